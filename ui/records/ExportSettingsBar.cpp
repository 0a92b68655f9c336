/*
 * Builds the export settings strip of the ribbon. It holds format, fields, date pattern, ID width,
 * separator, separator count and encoding, each with a caption label on its left, in a three-row
 * grid. settings() reads the controls into an ExportSettings at each call. formatChanged enables
 * the separator controls only for text, and the encoding for every format but xlsx. The encoding
 * choice is loaded from the program folder at start and saved there whenever it changes.
 * applyTexts relabels captions, hints and list items in the active language, keeping each list's
 * choice.
 */
#include "records/ExportSettingsBar.h"

#include "app/FormTexts.h"
#include "app/MainTexts.h"
#include "records/ExportEncodingSetting.h"
#include "records/ExportFields.h"
#include "records/ExportMessages.h"
#include "records/FieldCheckList.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <algorithm>

namespace tavrel::ui {

namespace {

// Dynamic property name: the label keeps its built-in caption here, so each relabelling starts
// from it.
constexpr char kBuiltInCaption[] = "tavrelBuiltInCaption";
constexpr int kEditHeight = 22;
constexpr int kComboChrome = 50;      // frame, margins and the drop-down button
constexpr int kSeparatorTabIndex = 5; // "Tab" in OfferedSeparatorNames()

// The validator allows at most maxDigits digits. With 2, "", "7" and "12" pass, while "123" and
// "1a" are refused.
QLineEdit* DigitsEdit(const char* name, int maxDigits, const QString& value, QWidget* parent) {
    auto* edit = new QLineEdit(value, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(maxDigits);
    // `E_ULengthKeyPress`, `E_SLengthKeyPress`: digits only (backspace edits as usual).
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(maxDigits)), edit));
    edit->setFixedSize(40, kEditHeight);
    return edit;
}

// The items of a list from "<name>.Items.Text", keeping the choice by position.
void ApplyItems(QComboBox* list, const QStringList& builtIn) {
    // An empty text means no language text was found, and the built-in list is used. Otherwise
    // items are one per line, with '\r' dropped from CRLF texts.
    const QString text = MainText(list->objectName() + QStringLiteral(".Items.Text"), "");
    QStringList items = text.isEmpty() ? builtIn : text.split(u'\n');
    for (QString& item : items)
        item.remove(u'\r');
    QStringList current;
    for (int i = 0; i < list->count(); ++i)
        current << list->itemText(i);
    // An unchanged list is left alone, choice and typed text included.
    if (items == current)
        return;
    const int chosen = list->currentIndex();
    const QString typed = list->isEditable() ? list->currentText() : QString();
    // Blocked, so clearing and refilling sends no index change to the handlers connected in the
    // constructor.
    const QSignalBlocker blocker(list);
    list->clear();
    list->addItems(items);
    if (list->isEditable())
        list->setEditText(typed);
    else
        list->setCurrentIndex(chosen < list->count() ? chosen : 0);
}

int Digits(const QLineEdit* edit) {
    // Empty or "0": nothing added or put between.
    return edit->text().toInt();
}

} // namespace

// The label starts with the built-in caption and also stores it in the property. As buddy, it
// gives focus to the control.
QLabel* RibbonCaption(QWidget* control, const char* caption, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setProperty(kBuiltInCaption, QString::fromUtf8(caption));
    label->setBuddy(control);
    // The window's own relabelling goes by control name; this caption belongs to the control
    // and is relabelled with it (ApplyRibbonCaption).
    control->setProperty(kNoLanguageTexts, true);
    return label;
}

void ApplyRibbonCaption(QLabel* caption, QWidget* control, bool withHint) {
    const QString name = control->objectName();
    // Looked up in FrmMain under "<control name>.Caption", e.g. "E_Format.Caption", falling back
    // to the built-in caption.
    const QString text = app::LangText(QStringLiteral("FrmMain"), name + QStringLiteral(".Caption"),
                                       caption->property(kBuiltInCaption).toString());
    caption->setText(text);
    // The hint falls back to the caption text just found.
    if (withHint)
        control->setToolTip(
            app::LangText(QStringLiteral("FrmMain"), name + QStringLiteral(".Hint"), text));
}

ExportSettingsBar::ExportSettingsBar(const QString& programFolder, QWidget* parent)
    : QWidget(parent), m_format(new QComboBox(this)), m_fields(new FieldCheckList(this)),
      m_datePattern(new QComboBox(this)),
      m_idWidth(DigitsEdit("E_ULength", 2, QString::number(records::kDefaultIdWidth), this)),
      m_separator(new QComboBox(this)),
      m_separatorCount(
          DigitsEdit("E_SLength", 1, QString::number(records::kDefaultSeparatorCount), this)),
      m_encoding(new QComboBox(this)), m_programFolder(programFolder) {
    setObjectName(QStringLiteral("ExportSettingsBar"));
    m_format->setObjectName(QStringLiteral("E_Format"));
    m_format->addItems(records::ExportFormatCaptions());
    // Index 0 is the one format() maps to text.
    m_format->setCurrentIndex(0);
    m_format->setFixedSize(130, kEditHeight);

    m_fields->setObjectName(QStringLiteral("E_Field"));
    m_fields->setDescriptions(records::ExportHeadings(records::kAllExportFields));
    m_fields->setMask(records::kDefaultFieldMask);
    m_fields->setFixedSize(150, kEditHeight);

    m_datePattern->setObjectName(QStringLiteral("E_DTFormat"));
    // Editable, so a pattern outside the list can be typed; NoInsert keeps typed patterns out of
    // the list.
    m_datePattern->setEditable(true);
    m_datePattern->addItems(records::OfferedDatePatterns());
    m_datePattern->setCurrentIndex(0);
    m_datePattern->setInsertPolicy(QComboBox::NoInsert);
    // Wide enough for the longest offered pattern in the box's own font.
    m_datePattern->setFixedSize(std::max(170, m_datePattern->fontMetrics().horizontalAdvance(
                                                  records::OfferedDatePatterns().value(0)) +
                                                  kComboChrome),
                                kEditHeight);

    m_separator->setObjectName(QStringLiteral("E_Space"));
    m_separator->addItems(records::OfferedSeparatorNames());
    m_separator->setCurrentIndex(kSeparatorTabIndex);
    m_separator->setFixedSize(70, kEditHeight);

    m_encoding->setObjectName(QStringLiteral("E_Encoding"));
    for (const auto encoding : {records::ExportEncoding::Gbk, records::ExportEncoding::Utf8WithBom})
        m_encoding->addItem(records::ExportEncodingName(encoding), int(encoding));
    // Selects the encoding stored in the program folder. This happens before the connect below, so
    // loading does not save it back.
    m_encoding->setCurrentIndex(
        m_encoding->findData(int(records::LoadExportEncoding(m_programFolder))));
    m_encoding->setFixedSize(70, kEditHeight);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 0, 2, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    // The label goes in the given column and the control in the next one, so columns 0, 2 and 4
    // hold labels. Each pair is kept for applyTexts.
    const auto place = [&](QWidget* control, const char* caption, int row, int column) {
        QLabel* label = RibbonCaption(control, caption, this);
        grid->addWidget(label, row, column);
        grid->addWidget(control, row, column + 1);
        m_captioned.append({label, control});
    };
    place(m_format, "导出格式", 0, 0);
    place(m_fields, "导出字段", 1, 0);
    place(m_datePattern, "日期格式", 2, 0);
    place(m_idWidth, "人员编号位数", 0, 2);
    place(m_separator, "间隔符号", 1, 2);
    place(m_separatorCount, "间隔符号位数", 2, 2);
    place(m_encoding, "导出编码", 0, 4);

    connect(m_format, &QComboBox::currentIndexChanged, this, [this] { formatChanged(); });
    connect(m_encoding, &QComboBox::currentIndexChanged, this, [this] { encodingChanged(); });
    // Sets the enabled state for the initial text format.
    formatChanged();
}

records::ExportFormat ExportSettingsBar::format() const {
    // Index 1 gives csv, index 2 gives xlsx, and any other index, -1 included, gives text.
    switch (m_format->currentIndex()) {
    case 1:
        return records::ExportFormat::Csv;
    case 2:
        return records::ExportFormat::Xlsx;
    default:
        return records::ExportFormat::Text;
    }
}

records::ExportSettings ExportSettingsBar::settings() const {
    records::ExportSettings settings;
    settings.format = format();
    settings.fieldMask = m_fields->mask();
    // The pattern as typed, unchanged (`E_DTFormatCurChange`).
    settings.datePattern = m_datePattern->currentText();
    settings.idWidth = Digits(m_idWidth);
    const QStringList separators = records::OfferedSeparatorNames();
    const int chosen = m_separator->currentIndex();
    // The separator is found by its offered name. An index outside the list uses "Tab", and a name
    // without a character gives '\t'.
    settings.separator =
        records::SeparatorCharacter(separators.value(chosen, QStringLiteral("Tab")))
            .value_or(u'\t');
    settings.separatorCount = Digits(m_separatorCount);
    // The encoding comes from the chosen item's int data.
    settings.encoding = records::ExportEncoding(m_encoding->currentData().toInt());
    return settings;
}

void ExportSettingsBar::formatChanged() {
    // Separator settings apply to text only. Csv keeps the encoding choice, and xlsx disables it.
    const bool text = format() == records::ExportFormat::Text;
    m_separator->setEnabled(text);
    m_separatorCount->setEnabled(text);
    m_encoding->setEnabled(format() != records::ExportFormat::Xlsx);
}

void ExportSettingsBar::encodingChanged() {
    // A failed save only logs a warning; the box keeps the new choice for this session.
    if (!records::SaveExportEncoding(m_programFolder, settings().encoding))
        qWarning() << "the export code page cannot be stored in" << m_programFolder;
}

void ExportSettingsBar::applyTexts() {
    for (const auto& [label, control] : m_captioned)
        ApplyRibbonCaption(label, control, control != m_fields);
    ApplyItems(m_format, records::ExportFormatCaptions());
    ApplyItems(m_datePattern, records::OfferedDatePatterns());
    ApplyItems(m_separator, records::OfferedSeparatorNames());
    // The field descriptions are rebuilt from the headings in the active language.
    m_fields->setDescriptions(records::ExportHeadings(records::kAllExportFields));
}

} // namespace tavrel::ui
