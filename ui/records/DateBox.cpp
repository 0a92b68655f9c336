/*
 * A date edit with a calendar popup and yyyy-MM-dd display. A filter on its own line edit turns a
 * plain left click into a selection of the date part under the pointer. keyPressEvent swallows a
 * single separator typed right after digits have moved the cursor to the next part. This way,
 * typing a full date with its dashes places each part in its own section.
 */
#include "records/DateBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace tavrel::ui {

DateBox::DateBox(const QDate& date, QWidget* parent) : QDateEdit(date, parent) {
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Mouse events reach the inner line edit rather than the date box, so the filter is installed
    // there.
    lineEdit()->installEventFilter(this);
}

bool DateBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // After the edit has placed its cursor; a drag that selected text keeps its selection.
        const bool handled = QDateEdit::eventFilter(watched, event);
        if (!lineEdit()->hasSelectedText())
            setSelectedSection(currentSection());
        return handled;
    }
    return QDateEdit::eventFilter(watched, event);
}

void DateBox::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    // A separator is any single printable non-digit character, such as '-' or '/'.
    const bool separator = typed.size() == 1 && !typed[0].isDigit() && typed[0].isPrint();
    if (separator && m_movedOn) {
        m_movedOn = false;
        event->accept();
        return;
    }
    const Section before = currentSection();
    QDateEdit::keyPressEvent(event);
    // Set only when a digit made the cursor move to another part; any other key clears it.
    // Example: typing two month digits moves to the day part, and the '-' typed next is swallowed
    // instead of skipping the day.
    m_movedOn = typed.size() == 1 && typed[0].isDigit() && currentSection() != before;
}

} // namespace tavrel::ui
