#pragma once

#include "app/DatabaseConnection.h"
#include "app/Notice.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace tavrel::ui {

// `TFrmAutoDown`: whether records are downloaded at fixed times of day, and up to five such
// times, kept in `BasePara`.
class TFrmAutoDown : public QDialog {
    Q_OBJECT
public:
    TFrmAutoDown(const app::DatabaseConnection& database, NoticeFunction notice = {},
                 QWidget* parent = nullptr);

signals:
    // The setting was stored: the schedule is to be read again.
    void saved();

private:
    void FormShow();
    void CB1Click();
    void S_AddClick();
    void S_ClearClick();
    void S_OKClick();

    const app::DatabaseConnection& m_database;
    NoticeFunction m_notice;
    QCheckBox* m_enabled = nullptr;
    QGroupBox* m_group = nullptr;
    QLineEdit* m_times = nullptr;
    QTimeEdit* m_time = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_clear = nullptr;
};

} // namespace tavrel::ui
