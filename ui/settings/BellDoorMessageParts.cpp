/*
 * Small factories shared by the bell and door dialogs. They make buttons and field captions named
 * for the language texts, and notice and question callbacks that go to a Prompter. The callbacks
 * hold the prompter by reference, so it must outlive every dialog that keeps them.
 */
#include "settings/BellDoorMessageParts.h"

#include <QLabel>
#include <QPushButton>

namespace tavrel::ui {

QPushButton* BellDoorMessageButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Without auto-default, pressing Enter in a field does not press this button.
    button->setAutoDefault(false);
    return button;
}

QLabel* BellDoorMessageCaption(QWidget* parent, QWidget* field, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("Lbl_") + field->objectName());
    label->setBuddy(field);
    return label;
}

NoticeFunction BellDoorMessageNotice(Prompter& prompter) {
    return [&prompter](QWidget*, const QString& text) { prompter.notice(text); };
}

std::function<bool(const QString&)> BellDoorMessageQuestion(Prompter& prompter) {
    return [&prompter](const QString& question) {
        return prompter.confirm(question, engine::DefaultButton::Ok);
    };
}

} // namespace tavrel::ui
