/*
 * Shows the program's standard notice box, stands in for an empty notice function, and reads texts
 * of the "Message" section of the active language with a fallback.
 */
#include "app/Notice.h"

#include "app/ActiveLanguage.h"

#include <QMessageBox>

namespace tavrel::ui {

void ShowNotice(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Question, app::ActiveLanguage()->noticeCaption(), text,
                    QMessageBox::Ok, parent);
    box.exec();
}

NoticeFunction NoticeOrDefault(NoticeFunction notice) {
    return notice ? std::move(notice) : NoticeFunction(&ShowNotice);
}

QString MessageText(const char* key, const QString& defaultText) {
    return app::LangText(QStringLiteral("Message"), QString::fromLatin1(key), defaultText);
}

} // namespace tavrel::ui
