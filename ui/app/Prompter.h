#pragma once

#include "engine/OperationView.h"

#include <QString>

class QWidget;

namespace tavrel::ui {

// The message boxes of the program: notices and confirmations. The window asks through this
// interface so that tests can answer without a modal box blocking them.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void notice(const QString& text) = 0;
    // True for OK.
    virtual bool confirm(const QString& text, engine::DefaultButton defaultButton) = 0;
    // A question with Yes and No under the confirmation caption; true for Yes.
    virtual bool askYesNo(const QString& text) { return confirm(text, engine::DefaultButton::Ok); }
};

// Modal message boxes with the captions of the active language and a question-mark icon.
class MessageBoxPrompter : public Prompter {
public:
    explicit MessageBoxPrompter(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    void notice(const QString& text) override;
    bool confirm(const QString& text, engine::DefaultButton defaultButton) override;
    bool askYesNo(const QString& text) override;

private:
    QWidget* m_parent;
};

} // namespace tavrel::ui
