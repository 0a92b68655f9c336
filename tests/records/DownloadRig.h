#pragma once

// One simulated terminal's turn against a real database of either dialect: the link, the list
// item, a recording view, the storage and the record job, as a handler's operation sees them.

#include "../app/PostgresCluster.h"
#include "../engine/RecordingView.h"
#include "../link/LinkFixture.h"
#include "RefusingDatabase.h"
#include "SimRecords.h"
#include "Simulator.h"
#include "app/SchemaUpgrade.h"
#include "records/RecordDownload.h"

#include <QSqlQuery>
#include <atomic>

namespace tavrel::test {

inline constexpr char kSecondsFirmware[] = "V1.53 80";
inline constexpr char kLegacyFirmware[] = "V1.52 7F";

inline app::TerminalItem recordTerminalItem(std::uint32_t serial, const QString& address) {
    app::TerminalRecord record;
    record.clientNumber = QString::number(serial);
    record.clientid = QString::number(serial);
    record.clientName = QStringLiteral("T%1").arg(serial);
    record.linkMode = app::kLinkModeNetwork;
    record.ipAddress = address;
    return app::TerminalItemFromRecord(record, false);
}

// Runs one query and returns the first column of every row as text.
inline QStringList column(const app::DatabaseConnection& db, const QString& statement) {
    QSqlQuery query(db.database());
    QStringList values;
    if (!query.exec(statement))
        return {QStringLiteral("error: ") + query.lastError().text()};
    while (query.next()) {
        const QVariant value = query.value(0);
        values << (value.metaType().id() == QMetaType::QDateTime
                       ? value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                       : value.toString());
    }
    return values;
}

inline bool exec(const app::DatabaseConnection& db, const QString& statement) {
    QSqlQuery query(db.database());
    if (query.exec(statement))
        return true;
    qWarning() << statement << query.lastError().text();
    return false;
}

// A new database of the dialect with every table of the program; null on failure.
inline std::unique_ptr<app::DatabaseConnection> openPrepared(TestDatabases& databases,
                                                             app::SqlDialect dialect) {
    QString error;
    auto db = databases.openEmpty(dialect, &error);
    if (!db) {
        qWarning() << error;
        return nullptr;
    }
    app::PrepareSchema(*db);
    return db;
}

class DownloadRig {
public:
    DownloadRig(const QString& home, const QString& address, std::uint32_t serial,
                const app::DatabaseConnection& db, bool autoDelRec = false)
        : link(fastSettings(), link::PortDirectory({}, {}), std::make_shared<link::FrameLog>(home)),
          item(recordTerminalItem(serial, address)), database(db),
          storage(db, *app::EnsureStatusRows(db).table), job{storage, autoDelRec, {}} {
        job.progress = [this](int position, int maximum) { view.setProgress(position, maximum); };
    }

    // Fills the current terminal as the runner does and connects.
    bool connect(bool secondsTimestamps) {
        auto& machine = link.machineInfo();
        machine.TerminalNo = item.record.clientNumber.toInt();
        machine.SerialNo = item.record.clientid.toLongLong();
        machine.Name = item.record.clientName;
        machine.LinkMode = link::Transport::Tcp;
        machine.Address = item.record.ipAddress;
        machine.SecondsTimestamps = secondsTimestamps;
        machine.NewRecordsOnly = true;
        return link.ConnectTerminal();
    }
    terminal::TerminalSession session() {
        return terminal::TerminalSession(link, item, view, running);
    }

    RecordingView view;
    link::TerminalLink link;
    app::TerminalItem item;
    std::atomic<bool> running{true};
    const app::DatabaseConnection& database;
    records::RecordStorage storage;
    records::RecordJob job;
};

// The data bytes of every request of this command the terminal heard, in hex.
inline QStringList requestsOf(const sim::Simulator& simulator, std::uint32_t serial,
                              std::uint8_t command) {
    QStringList requests;
    const auto state = simulator.state(serial); // the list lives as long as this copy
    for (const auto& request : state->receivedCommands) {
        if (request.command == command)
            requests << QString::fromLatin1(request.data.toHex(' '));
    }
    return requests;
}

// Empties the terminal's records and command log and clears its faults.
inline void resetTerminal(sim::Simulator& simulator, std::uint32_t serial) {
    simulator.setFaults(serial, {});
    simulator.updateState(serial, [](sim::SimTerminalState& state) {
        sim::ClearRecords(state);
        state.receivedCommands.clear();
    });
}

// Personnel numbers of the records the terminal holds as read but the database lacks: a
// record the program let the terminal forget without storing it.
inline QStringList readButNotStored(const sim::Simulator& simulator, std::uint32_t serial,
                                    const app::DatabaseConnection& db) {
    const QStringList stored = column(db, QStringLiteral("Select Userid from Checkinout"));
    QStringList lost;
    const auto state = simulator.state(serial); // the list lives as long as this copy
    for (const sim::SimRecord& record : state->records) {
        const QString userid = QString::number(record.record.userid);
        if (!record.isNew && !stored.contains(userid))
            lost << userid;
    }
    return lost;
}

inline void addRecords(sim::Simulator& simulator, std::uint32_t serial, int count,
                       const QDateTime& first = QDateTime(QDate(2024, 3, 5), QTime(8, 0),
                                                          Qt::UTC)) {
    simulator.updateState(serial, [&](sim::SimTerminalState& state) {
        for (int i = 0; i < count; ++i)
            sim::AddRecord(state, std::uint64_t(100 + i), first.addSecs(60 * i));
    });
}

} // namespace tavrel::test
