#pragma once

#include "app/Notice.h"
#include "settings/TerminalParameters.h"

#include <QDialog>
#include <functional>
#include <map>
#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavrel::ui {

// The terminal parameters dialog (form `FrmSet`). It shows what it is given (the first checked
// terminal's values, or the settings file's) and hands the values to its writer, which sends
// them to the checked terminals away from the window and says when it is done. Values out of
// range are refused here with a notice naming the field, and nothing is handed on.
class ParametersDialog : public QDialog {
    Q_OBJECT
public:
    // Starts the write and calls `done` once it has ended; false when it could not start.
    using Writer = std::function<bool(const settings::TerminalParameters& parameters,
                                      std::function<void()> done)>;

    // deviceType: the feature profile, which disables the settings such terminals lack.
    ParametersDialog(qint32 deviceType, Writer writer, NoticeFunction notice = {},
                     QWidget* parent = nullptr);

    // Fills every field; until then the dialog waits for its values and writes nothing. A value
    // out of range is shown as it is (a list shows the number), to be refused at OK rather than
    // changed. `source` says where the values came from; none: not said.
    void showParameters(const settings::TerminalParameters& parameters, const QString& source = {});
    settings::TerminalParameters parameters() const;

public slots:
    void S_defaultClick();
    void S_OKClick();

private:
    // `digits`: the widest value a terminal can report in the field, so that it shows whole.
    QLineEdit* addEdit(const char* name, const char* label, int digits);
    QComboBox* addList(const char* name, const char* label, const QStringList& items);
    void addRow(QLabel* label, QWidget* field);
    void disableWithLabel(QWidget* field);
    void followWiegandMode();

    Writer m_writer;
    NoticeFunction m_notice;
    qint32 m_deviceType;
    QGridLayout* m_grid = nullptr;
    std::vector<std::pair<QLabel*, QWidget*>> m_rows; // in the order of the form
    std::map<settings::ParameterField, QWidget*> m_fields;
    std::map<QWidget*, QWidget*> m_labels;
    QLineEdit* m_pass = nullptr;
    QLineEdit* m_sleep = nullptr;
    QLineEdit* m_volume = nullptr;
    QComboBox* m_language = nullptr;
    QComboBox* m_dateFormat = nullptr;
    QComboBox* m_timeFormat = nullptr;
    QComboBox* m_precision = nullptr;
    QLineEdit* m_record = nullptr;
    QLineEdit* m_space = nullptr;
    QComboBox* m_workCode = nullptr;
    QComboBox* m_realTime = nullptr;
    QComboBox* m_ring = nullptr;
    QComboBox* m_update = nullptr;
    QComboBox* m_wiegand = nullptr;
    QLineEdit* m_wiegandArea = nullptr;
    QLineEdit* m_lockTime = nullptr;
    QLabel* m_source = nullptr;
    QPushButton* m_default = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_loaded = false;
};

} // namespace tavrel::ui
