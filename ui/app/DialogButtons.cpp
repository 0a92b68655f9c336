#include "DialogButtons.h"

#include <QDialog>

namespace tavrel::ui {

DialogButtons MakeDialogButtons(QDialog* dialog, const char* actionName,
                                const QString& actionText) {
    auto* action = new QPushButton(actionText, dialog);
    action->setObjectName(QString::fromLatin1(actionName));
    action->setDefault(true);
    auto* exit = new QPushButton(QStringLiteral("取消(&C)"), dialog);
    exit->setObjectName(QStringLiteral("S_Exit"));
    auto* box = new QDialogButtonBox(dialog);
    box->addButton(action, QDialogButtonBox::ActionRole);
    box->addButton(exit, QDialogButtonBox::RejectRole);
    QObject::connect(exit, &QPushButton::clicked, dialog, &QDialog::reject);
    return {action, exit, box};
}

} // namespace tavrel::ui
