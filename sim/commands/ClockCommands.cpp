#include "CommandTable.h"
#include "protocol/CommandCodes.h"

#include <QDate>
#include <QTime>

namespace tavrel::sim {
namespace {

constexpr int kClockDataSize = 6;
constexpr int kYearBase = 2000;

HandlerResult setClock(SimTerminalState& state, const protocol::Request& request) {
    if (request.data.size() != kClockDataSize)
        return {kStatusRefused, {}};
    const auto field = [&](int i) { return int(static_cast<std::uint8_t>(request.data[i])); };
    // QDate and QTime reject the 31st of a short month, a 24th hour and the like.
    const QDate date(kYearBase + field(0), field(1), field(2));
    const QTime time(field(3), field(4), field(5));
    if (!date.isValid() || !time.isValid())
        return {kStatusRefused, {}};
    state.setClock(QDateTime(date, time));
    return {};
}

} // namespace

void AddClockCommands(CommandTable& table) {
    table.add(protocol::Command::SetClock, setClock);
}

} // namespace tavrel::sim
