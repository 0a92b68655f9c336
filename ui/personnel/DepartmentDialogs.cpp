/*
 * Two small modal dialogs, one asking for a department name and one for the department to move
 * persons to. Each connects its action button to its own S_OKClick, which keeps the dialog open
 * until it has a value, stores it and accepts; cancelling leaves the stored value empty or unset.
 */
#include "personnel/DepartmentDialogs.h"

#include "app/DialogButtons.h"
#include "app/FormTexts.h"
#include "personnel/DepartmentTree.h"
#include "personnel/DepartmentTreeWidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tavrel::ui {
namespace {
constexpr int kTreeWidth = 260;
constexpr int kTreeHeight = 300;
} // namespace

TFrmInputDept::TFrmInputDept(const QString& preset, QWidget* parent)
    : QDialog(parent), m_edit(new QLineEdit(preset, this)) {
    setObjectName(QStringLiteral("FrmInputDept"));
    setWindowTitle(QStringLiteral("输入部门名称"));
    m_edit->setObjectName(QStringLiteral("Edit1"));
    // The typed name can never be longer than personnel::kMaxDepartmentName.
    m_edit->setMaxLength(int(personnel::kMaxDepartmentName));
    auto* label = new QLabel(QStringLiteral("请输入部门名称："), this);
    label->setObjectName(QStringLiteral("Lbl_Edit1"));
    label->setBuddy(m_edit);
    const DialogButtons buttons = MakeDialogButtons(this);
    connect(buttons.action, &QPushButton::clicked, this, &TFrmInputDept::S_OKClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_edit);
    layout->addWidget(buttons.box);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ApplyFormTexts(this, objectName());
}

void TFrmInputDept::S_OKClick() {
    // An empty edit keeps the dialog open; blanks are for the caller to judge.
    if (m_edit->text().isEmpty())
        return;
    // The text is kept as typed, so a name of only blanks is accepted.
    m_result = m_edit->text();
    accept();
}

// The exec result is not looked at: a cancel leaves the result empty, so an empty string means
// cancelled.
QString TFrmInputDept::Ask(QWidget* parent, const QString& preset) {
    TFrmInputDept dialog(preset, parent);
    dialog.exec();
    return dialog.result();
}

TFrmSdept::TFrmSdept(QWidget* parent) : QDialog(parent), m_tree(new DepartmentTreeWidget(this)) {
    setObjectName(QStringLiteral("FrmSdept"));
    setWindowTitle(QStringLiteral("员工调动"));
    m_tree->setMinimumSize(kTreeWidth, kTreeHeight);
    auto* label = new QLabel(QStringLiteral("请选择要调动到的部门："), this);
    label->setObjectName(QStringLiteral("Lbl_cxTreeView1"));
    label->setBuddy(m_tree);
    const DialogButtons buttons = MakeDialogButtons(this);
    connect(buttons.action, &QPushButton::clicked, this, &TFrmSdept::S_OKClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    // The tree takes any extra height.
    layout->addWidget(m_tree, 1);
    layout->addWidget(buttons.box);
    ApplyFormTexts(this, objectName());
}

void TFrmSdept::S_OKClick() {
    // Stored even when nothing is selected; then it is empty and the dialog stays open.
    m_chosen = m_tree->selectedDepartment();
    if (m_chosen)
        accept();
}

} // namespace tavrel::ui
