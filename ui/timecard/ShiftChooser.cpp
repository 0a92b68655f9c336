/*
 * Builds the modal shift picker: a line saying who gets the shift, one list row per shift in the
 * order given, and the dialog buttons. OK stays disabled until a row is current. OK or a
 * double-click records that row's shift name and accepts.
 */
#include "timecard/ShiftChooser.h"

#include "app/DialogButtons.h"
#include "app/FormTexts.h"
#include "timecard/ShiftTexts.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace tavrel::ui {
namespace {
const QString kChooserForm = QStringLiteral("FrmChooseShift");
constexpr QSize kChooserSize(360, 320);
} // namespace

ShiftChooser::ShiftChooser(const std::vector<timecard::Shift>& shifts, const QString& target,
                           QWidget* parent)
    : QDialog(parent), m_shifts(shifts), m_list(new QListWidget(this)) {
    setObjectName(kChooserForm);
    setWindowTitle(QStringLiteral("分配班次"));
    m_list->setObjectName(QStringLiteral("L_Shifts"));
    // Rows follow m_shifts one to one, so S_OKClick can read the shift by row number.
    for (const timecard::Shift& shift : m_shifts)
        m_list->addItem(shift.name + QStringLiteral("  (") + ShiftHours(shift) + u')');
    auto* who = new QLabel(target, this);
    who->setObjectName(QStringLiteral("L_Target"));
    who->setProperty(kNoLanguageTexts, true);
    who->setWordWrap(true);
    auto* label = new QLabel(QStringLiteral("请选择班次："), this);
    label->setObjectName(QStringLiteral("Lbl_L_Shifts"));
    label->setBuddy(m_list);
    const DialogButtons buttons = MakeDialogButtons(this);
    m_ok = buttons.action;
    m_ok->setEnabled(false);
    // currentRowChanged gives -1 when no row is current, which turns OK off again.
    connect(m_list, &QListWidget::currentRowChanged, this,
            [this](int row) { m_ok->setEnabled(row >= 0); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, &ShiftChooser::S_OKClick);
    connect(m_ok, &QPushButton::clicked, this, &ShiftChooser::S_OKClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(who);
    layout->addWidget(label);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons.box);
    resize(kChooserSize);
    // Runs last, once every child has its object name and default text.
    ApplyFormTexts(this, kChooserForm);
}

void ShiftChooser::S_OKClick() {
    const int row = m_list->currentRow();
    // Guards against a double-click or click that arrives with no current row, or with a row
    // outside the list.
    if (row < 0 || row >= int(m_shifts.size()))
        return;
    m_chosen = m_shifts[std::size_t(row)].name;
    accept();
}

} // namespace tavrel::ui
