/*
 * Implements every OperationView callback by appending a prefixed text to events, such as
 * "progress:1/3" or "mark:0:1", so a test can compare the whole sequence or filter it by prefix.
 * Result lines are also kept in lines without their time stamp. confirm answers through the
 * replaceable answer function, which agrees unless a test sets it.
 */
#pragma once

#include "engine/OperationView.h"

#include <QRegularExpression>
#include <QStringList>
#include <functional>

namespace tavrel::test {

// Records everything an operation shows, one text per event, for tests to compare.
class RecordingView : public engine::OperationView {
public:
    QStringList events;
    QStringList lines; // result lines without their time stamp
    std::function<bool(const QString&)> answer = [](const QString&) { return true; };

    void appendResultLine(const QString& line) override {
        // "[yyyy-mm-dd hh:mm:ss]" is 21 characters.
        lines << line.mid(21);
        events << QStringLiteral("line:") + line.mid(21);
    }
    void showNotice(const QString& text) override { events << QStringLiteral("notice:") + text; }
    bool confirm(const QString& text, engine::DefaultButton button) override {
        events << QStringLiteral("confirm:%1:")
                          .arg(button == engine::DefaultButton::Ok ? "ok" : "cancel") +
                      text;
        return answer(text);
    }
    void setStatusText(const QString& text) override { events << QStringLiteral("status:") + text; }
    void setProgress(int position, int maximum) override {
        events << QStringLiteral("progress:%1/%2").arg(position).arg(maximum);
    }
    void setStopEnabled(bool enabled) override {
        events << QStringLiteral("stop:%1").arg(int(enabled));
    }
    void setControlsEnabled(engine::Controls controls, bool enabled) override {
        // The control flags are recorded as their integer value, so a test expects text such as
        // "controls:7:0".
        events << QStringLiteral("controls:%1:%2").arg(int(controls.toInt())).arg(int(enabled));
    }
    void terminalChanged(int index, const app::TerminalItem& item) override {
        // Records the item's SubItemReached text, which tests read as 1 for a reached terminal and
        // 0 for one that was not.
        events << QStringLiteral("mark:%1:%2").arg(index).arg(item.subItem(app::SubItemReached));
    }

    QStringList eventsStartingWith(const QString& prefix) const {
        // The prefix is escaped and anchored, so characters such as "[" match literally and only
        // at the start.
        return events.filter(QRegularExpression(u'^' + QRegularExpression::escape(prefix)));
    }
};

} // namespace tavrel::test
