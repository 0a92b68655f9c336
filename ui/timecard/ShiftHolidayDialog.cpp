/*
 * Builds the modal dialog that holds the shift page and the holiday page on two tabs, with a
 * single close button. The pages store their own changes, so closing only rejects the dialog.
 */
#include "timecard/ShiftHolidayDialog.h"

#include "app/FormTexts.h"
#include "timecard/HolidayPage.h"
#include "timecard/ShiftPage.h"
#include "timecard/ShiftTexts.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tavrel::ui {
namespace {
constexpr QSize kDialogSize(640, 520);
}

ShiftHolidayDialog::ShiftHolidayDialog(const app::DatabaseConnection& db, Prompter& prompter,
                                       QWidget* parent)
    : QDialog(parent), m_pages(new QTabWidget(this)), m_shifts(new ShiftPage(db, prompter)),
      m_holidays(new HolidayPage(db)) {
    setObjectName(kShiftForm);
    setWindowTitle(QStringLiteral("班次与假日"));
    m_pages->setObjectName(QStringLiteral("PC_Pages"));
    m_pages->addTab(m_shifts, ShiftText("TS_Shifts.Caption", "班次"));
    m_pages->addTab(m_holidays, ShiftText("TS_Holidays.Caption", "假日"));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close =
        buttons->addButton(QStringLiteral("关闭(&C)"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("S_Exit"));
    // Not auto-default, so pressing Enter in a page's fields does not close the dialog.
    close->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(buttons);
    resize(kDialogSize);
    ApplyFormTexts(this, kShiftForm);
}

void OpenShiftHolidayDialog(QWidget* parent, const app::DatabaseConnection& db,
                            Prompter& prompter) {
    // The dialog lives on the stack: exec blocks until it closes, and the pages are destroyed with
    // it.
    ShiftHolidayDialog dialog(db, prompter, parent);
    dialog.exec();
}

} // namespace tavrel::ui
