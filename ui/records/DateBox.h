#pragma once

#include <QDateEdit>

namespace tavrel::ui {

// A date box of the records tab ("yyyy-MM-dd" with a calendar drop-down). A click into the
// text selects the part of the date under the pointer, so that typing replaces it at once:
// a plain date edit leaves only a cursor there, and digits typed into a full year are refused.
class DateBox : public QDateEdit {
    Q_OBJECT
public:
    DateBox(const QDate& date, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The last digit filled its part and moved on to the next: a separator typed now is the
    // one the user wrote after that part, not a request to skip another.
    bool m_movedOn = false;
};

} // namespace tavrel::ui
