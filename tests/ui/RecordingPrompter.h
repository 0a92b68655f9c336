#pragma once

#include "app/Prompter.h"

#include <QStringList>

namespace tavrel::test {

// Answers every message box at once and remembers what was asked.
class RecordingPrompter : public ui::Prompter {
public:
    QStringList asked; // "notice:TEXT" or "confirm:ok|cancel:TEXT"
    bool answer = true;

    void notice(const QString& text) override { asked << QStringLiteral("notice:") + text; }
    bool confirm(const QString& text, engine::DefaultButton defaultButton) override {
        asked << QStringLiteral("confirm:%1:")
                         .arg(defaultButton == engine::DefaultButton::Ok ? "ok" : "cancel") +
                     text;
        return answer;
    }
};

} // namespace tavrel::test
