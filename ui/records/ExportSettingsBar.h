#pragma once

#include "records/ExportSettings.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tavrel::ui {

class FieldCheckList;

// The export settings of the ribbon group "导出记录" (`dxBarManager1Bar9`): `E_Format`,
// `E_Field`, `E_DTFormat`, `E_ULength`, `E_Space` and `E_SLength`, each with its caption in
// front of it, and the code page of text and CSV files (`E_Encoding`), which is kept in the
// program folder's settings file. What the controls show is what an export uses: there is no
// other copy.
class ExportSettingsBar : public QWidget {
    Q_OBJECT
public:
    explicit ExportSettingsBar(const QString& programFolder, QWidget* parent = nullptr);

    // The settings as the controls show them now.
    records::ExportSettings settings() const;
    records::ExportFormat format() const;

    // Relabels the captions, hints and lists from section "FrmMain" of the active language.
    void applyTexts();

    QComboBox* formatList() const { return m_format; }
    FieldCheckList* fieldList() const { return m_fields; }
    QComboBox* datePatternList() const { return m_datePattern; }
    QLineEdit* idWidthEdit() const { return m_idWidth; }
    QComboBox* separatorList() const { return m_separator; }
    QLineEdit* separatorCountEdit() const { return m_separatorCount; }
    QComboBox* encodingList() const { return m_encoding; }

private:
    // `E_FormatChange`: the separator and its count apply to text files only, the code page
    // to text and CSV files.
    void formatChanged();
    void encodingChanged();

    QComboBox* m_format;
    FieldCheckList* m_fields;
    QComboBox* m_datePattern;
    QLineEdit* m_idWidth;
    QComboBox* m_separator;
    QLineEdit* m_separatorCount;
    QComboBox* m_encoding;
    QString m_programFolder;
    QList<QPair<QLabel*, QWidget*>> m_captioned; // caption label, control
};

// A caption label for a ribbon control, kept with it so that both are relabelled together.
QLabel* RibbonCaption(QWidget* control, const char* caption, QWidget* parent);

// Relabels a ribbon control's caption from "<name>.Caption" (default: the built-in caption)
// and, when `withHint`, its hint from "<name>.Hint" (default: the new caption).
void ApplyRibbonCaption(QLabel* caption, QWidget* control, bool withHint);

} // namespace tavrel::ui
