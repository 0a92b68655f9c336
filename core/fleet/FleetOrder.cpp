/*
 * Derives what the fleet list shows from a FleetRow: the fill share, usage texts, a Health verdict
 * and an order by trouble. Each function reads only the row it is given. HealthOf and
 * SortByTrouble both build on MemoryFill and Unreachable, so a change to either one shifts both
 * the verdict and the order.
 */
#include "FleetOrder.h"

#include <algorithm>
#include <tuple>

namespace tavrel::fleet {
namespace {

double share(int used, const std::optional<int>& limit) {
    // A missing or non-positive limit gives 0 instead of a division, and 450 used of 500 gives
    // 0.9.
    return limit && *limit > 0 ? double(used) / double(*limit) : 0.0;
}

bool recordsWaiting(const FleetRow& row) {
    return row.counts && row.counts->NewRecordCount > 0;
}

// Earlier is worse; never is the worst of all.
qint64 sinceKey(const QDateTime& time) {
    // The smallest qint64 sorts a never-reached terminal ahead of every reached one in the
    // ascending sort.
    return time.isValid() ? time.toSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

} // namespace

double MemoryFill(const FleetRow& row) {
    if (!row.counts)
        return 0.0;
    const protocol::RecordCounts& c = *row.counts;
    // For example, users 450/500 gives 0.9, templates 100/1000 gives 0.1 and an unset record
    // capacity gives 0, so the result is 0.9, which is nearly full.
    return std::max({share(c.UserCount, row.capacity.users),
                     share(c.FingerprintCount, row.capacity.templates),
                     share(c.RecordCount, row.capacity.records)});
}

QString MemoryUseText(const FleetRow& row) {
    // A fill of 0.905 becomes qRound(90.5), which is 91, shown as "91%".
    return row.counts ? QStringLiteral("%1%").arg(qRound(MemoryFill(row) * 100))
                      : QStringLiteral("-");
}

bool PastRecordAlarm(const FleetRow& row) {
    // A threshold of zero or less counts as no alarm.
    return row.counts && row.recordAlarm && *row.recordAlarm > 0 &&
           row.counts->RecordCount >= *row.recordAlarm;
}

bool Unreachable(const FleetRow& row) {
    return row.failureStreak > 0 || !row.lastContact.isValid();
}

QString UsageText(const FleetRow& row, Memory memory) {
    if (!row.counts)
        return QStringLiteral("-");
    const protocol::RecordCounts& c = *row.counts;
    const auto text = [](int used, const std::optional<int>& limit) {
        return limit ? QStringLiteral("%1/%2").arg(used).arg(*limit) : QString::number(used);
    };
    switch (memory) {
    case Memory::Users:
        return text(c.UserCount, row.capacity.users);
    case Memory::Templates:
        return text(c.FingerprintCount, row.capacity.templates);
    case Memory::Records:
        return text(c.RecordCount, row.capacity.records);
    case Memory::NewRecords:
        break;
    }
    // New records have no capacity, so this is always a bare number.
    return QString::number(c.NewRecordCount);
}

Health HealthOf(const FleetRow& row) {
    // Failures without any contact are still Unreachable and not Unknown.
    if (!row.lastContact.isValid() && row.failureStreak == 0)
        return Health::Unknown;
    if (Unreachable(row))
        return Health::Unreachable;
    // Unreachable outranks nearly full, and nearly full outranks the record alarm.
    if (MemoryFill(row) >= kNearlyFull)
        return Health::NearlyFull;
    return PastRecordAlarm(row) ? Health::RecordAlarm : Health::Ok;
}

std::optional<double> HoursSinceContact(const FleetRow& row, const QDateTime& now) {
    if (!row.lastContact.isValid())
        return std::nullopt;
    // The result is negative when the last contact lies after now.
    return double(row.lastContact.secsTo(now)) / 3600.0;
}

std::vector<FleetRow> SortByTrouble(std::vector<FleetRow> rows) {
    const auto key = [](const FleetRow& row) {
        // Tuples compare field by field. The tier comes first, then the older time, then the
        // higher fill because it is negated, then the numeric terminal number, then its text.
        // toLongLong gives 0 for a non-numeric number, so such terminals fall back to sorting by
        // text.
        const int tier = Unreachable(row) ? 0 : recordsWaiting(row) ? 1 : 2;
        const qint64 since = tier == 0   ? sinceKey(row.lastContact)
                             : tier == 1 ? sinceKey(row.lastDownload)
                                         : 0;
        return std::make_tuple(tier, since, -MemoryFill(row), row.number.toLongLong(), row.number);
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [&key](const FleetRow& a, const FleetRow& b) { return key(a) < key(b); });
    return rows;
}

} // namespace tavrel::fleet
