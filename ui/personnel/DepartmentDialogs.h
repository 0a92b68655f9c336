#pragma once

#include <QDialog>
#include <optional>

class QLineEdit;

namespace tavrel::ui {

class DepartmentTreeWidget;

// `TFrmInputDept`: asks for a department's name.
class TFrmInputDept : public QDialog {
    Q_OBJECT
public:
    explicit TFrmInputDept(const QString& preset = {}, QWidget* parent = nullptr);

    // The text entered; empty when cancelled.
    QString result() const { return m_result; }
    // Shows the dialog modally and returns what it gave.
    static QString Ask(QWidget* parent, const QString& preset = {});

private:
    void S_OKClick();

    QLineEdit* m_edit;
    QString m_result;
};

// `TFrmSdept`: asks for the department the selected persons move to.
class TFrmSdept : public QDialog {
    Q_OBJECT
public:
    // Without a tree (the departments could not be read) the dialog opens empty.
    explicit TFrmSdept(QWidget* parent = nullptr);

    DepartmentTreeWidget& tree() const { return *m_tree; }
    // The department chosen with OK.
    std::optional<int> chosen() const { return m_chosen; }

private:
    void S_OKClick();

    DepartmentTreeWidget* m_tree;
    std::optional<int> m_chosen;
};

} // namespace tavrel::ui
