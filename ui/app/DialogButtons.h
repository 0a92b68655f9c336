#pragma once

#include <QDialogButtonBox>
#include <QPushButton>

namespace tavrel::ui {

// The button row of every dialog: the action button (`S_OK` "确定(&O)" unless the dialog
// names another) as the default, and `S_Exit` "取消(&C)" that closes the dialog.
struct DialogButtons {
    QPushButton* action;
    QPushButton* exit;
    QDialogButtonBox* box;
};

DialogButtons MakeDialogButtons(QDialog* dialog, const char* actionName = "S_OK",
                                const QString& actionText = QStringLiteral("确定(&O)"));

} // namespace tavrel::ui
