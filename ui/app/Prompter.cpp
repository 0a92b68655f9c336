/*
 * Implements the prompts as modal message boxes parented to the widget given in the constructor or
 * setParent, each blocking until it is answered.
 */
#include "Prompter.h"

#include "app/ActiveLanguage.h"

#include <QMessageBox>

namespace tavrel::ui {

void MessageBoxPrompter::notice(const QString& text) {
    QMessageBox box(QMessageBox::Question, app::ActiveLanguage()->noticeCaption(), text,
                    QMessageBox::Ok, m_parent);
    box.exec();
}

bool MessageBoxPrompter::confirm(const QString& text, engine::DefaultButton defaultButton) {
    QMessageBox box(QMessageBox::Question, app::ActiveLanguage()->confirmationCaption(), text,
                    QMessageBox::Ok | QMessageBox::Cancel, m_parent);
    // The default button decides what Enter answers.
    box.setDefaultButton(defaultButton == engine::DefaultButton::Ok ? QMessageBox::Ok
                                                                    : QMessageBox::Cancel);
    // Any result but OK, such as Cancel or closing the box, counts as no.
    return box.exec() == QMessageBox::Ok;
}

bool MessageBoxPrompter::askYesNo(const QString& text) {
    QMessageBox box(QMessageBox::Question, app::ActiveLanguage()->confirmationCaption(), text,
                    QMessageBox::Yes | QMessageBox::No, m_parent);
    // Here Yes is always the default, unlike confirm.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

} // namespace tavrel::ui
