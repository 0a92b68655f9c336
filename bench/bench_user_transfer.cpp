// Backup and then restore of users with two templates each, from and to a simulated terminal
// over loopback TCP, into a fresh SQLite database and real template files; against the same
// exchanges with nothing stored (records and templates kept in memory), in one run. Users per
// second for each half and for both, and the ratio of the real commands to the exchanges
// alone: what the database and the files cost a user of the commands. Two terminals:
// - 3,000 users from one that answers at once, which shows the program's own cost; three
//   rounds of both, in alternating order, each real round into a fresh database and template
//   folder, and the median of each half kept;
// - 300 users from one that takes 10 ms per answer, as a real terminal does at least, which
//   shows what a user of the commands waits for beyond the terminal; one round.
#include "BenchTerminal.h"
#include "Simulator.h"
#include "app/DatabaseConnection.h"
#include "app/ProgramFolder.h"
#include "app/SchemaUpgrade.h"
#include "personnel/UserBackup.h"
#include "personnel/UserFormatSelection.h"
#include "personnel/UserSending.h"
#include "personnel/UserTransferPayload.h"
#include "protocol/CommandCodes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <atomic>
#include <vector>

using namespace tavrel;
using personnel::UserFormat;

namespace {

constexpr int kFingerprints = 2;

struct Setting {
    std::uint32_t serial;
    int users;
    int answerDelayMs;
    int rounds;
};
constexpr Setting kLoopback{1, 3000, 0, 3};
constexpr Setting kRealistic{2, 300, 10, 1};

// Seconds each half took, and whether both went through.
struct Timing {
    double backup = 0;
    double restore = 0;
    bool ok = false;
};

double Seconds(const QElapsedTimer& clock) {
    return double(std::max<qint64>(clock.nsecsElapsed(), 1)) / 1e9;
}

struct HeldUser {
    QByteArray record;
    std::uint32_t number = 0;
    std::array<QByteArray, 2> templates;
};

// The exchanges of a backup (counts, user blocks, a template read per template) and of a
// restore (user batches, a template write per template), with users and templates held in
// memory instead of the database and the files.
Timing ExchangesOnly(terminal::TerminalSession& session, UserFormat format, int userCount) {
    Timing timing;
    QElapsedTimer clock;
    clock.start();
    protocol::ReplyFrame reply;
    if (!session.request(protocol::Command::ReadRecordCounts, {}, reply))
        return timing;
    std::vector<HeldUser> users;
    for (int asked = 0; asked < userCount; asked += personnel::kMaxUsersPerBlock) {
        const int count = std::min(userCount - asked, personnel::kMaxUsersPerBlock);
        const auto mode =
            asked == 0 ? personnel::UserRead::FirstBlock : personnel::UserRead::NextBlock;
        if (!session.request(personnel::ReadUsersCommand(format),
                             personnel::EncodeUserReadRequest(mode, std::uint8_t(count)), reply))
            return timing;
        for (const QByteArrayView record : personnel::SplitUserBlock(format, reply.data())) {
            const auto user = personnel::DecodeUserRecord(format, record);
            users.push_back({record.toByteArray(), std::uint32_t(user->Ucode), {}});
        }
    }
    for (HeldUser& user : users) {
        for (int slot = 1; slot <= kFingerprints; ++slot) {
            if (!session.request(
                    protocol::Command::ReadTemplate,
                    personnel::EncodeTemplateReadRequest(user.number, std::uint8_t(slot)), reply))
                return timing;
            user.templates[std::size_t(slot - 1)] = reply.data().toByteArray();
        }
    }
    timing.backup = Seconds(clock);

    clock.restart();
    for (std::size_t first = 0; first < users.size(); first += personnel::kMaxUsersPerBlock) {
        std::vector<QByteArray> records;
        const std::size_t last = std::min(users.size(), first + personnel::kMaxUsersPerBlock);
        for (std::size_t i = first; i < last; ++i)
            records.push_back(users[i].record);
        if (!session.request(personnel::WriteUsersCommand(format),
                             personnel::EncodeUserBlock(records), reply))
            return timing;
        for (std::size_t i = first; i < last; ++i) {
            for (int slot = 1; slot <= kFingerprints; ++slot) {
                if (!session.request(protocol::Command::WriteTemplate,
                                     personnel::EncodeTemplateWriteRequest(
                                         users[i].number, std::uint8_t(slot),
                                         users[i].templates[std::size_t(slot - 1)]),
                                     reply))
                    return timing;
            }
        }
    }
    timing.restore = Seconds(clock);
    timing.ok = int(users.size()) == userCount;
    return timing;
}

// Whether the backup stored every user and both templates of each.
bool EverythingStored(const app::DatabaseConnection& db, const QString& folder, int users) {
    QSqlQuery count(db.database());
    const int files = int(QDir(folder + QStringLiteral("/Template")).entryList(QDir::Files).size());
    return count.exec(QStringLiteral("Select count(*) from UserPower")) && count.next() &&
           count.value(0).toInt() == users && files == users * kFingerprints;
}

// The program's own backup and restore, into a fresh database and template folder.
Timing BackupAndRestore(terminal::TerminalSession& session, UserFormat format,
                        const QString& folder, int users) {
    Timing timing;
    const auto opened = app::OpenDatabase(QStringLiteral("sqlite:") + folder + "/Viz2003.db", {});
    if (!opened.ok() || !app::EnsureProgramFolders(folder))
        return timing;
    app::PrepareSchema(*opened.connection);
    const personnel::UserJob job{*opened.connection, folder, false, {}, {}, {}};
    QElapsedTimer clock;
    clock.start();
    if (!personnel::BackupTerminalUsers(session, job, format))
        return timing;
    timing.backup = Seconds(clock);
    if (!EverythingStored(*opened.connection, folder, users))
        return timing;
    clock.restart();
    timing.ok = personnel::RestoreTerminalUsers(session, job, format);
    timing.restore = Seconds(clock);
    return timing;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of each half over the rounds.
Timing Medians(const std::vector<Timing>& rounds) {
    std::vector<double> backups;
    std::vector<double> restores;
    for (const Timing& timing : rounds) {
        backups.push_back(timing.backup);
        restores.push_back(timing.restore);
    }
    return {Median(backups), Median(restores), true};
}

QString Ratio(double value) {
    return QString::number(value, 'f', 3);
}

// Both runs against one terminal of the setting, in a program folder of its own; false when
// something failed (said on `out`).
bool Compare(const Setting& setting, const QString& folder, QTextStream& out) {
    sim::TerminalConfig config;
    config.serial = setting.serial;
    config.users = {setting.users, kFingerprints, setting.users};
    config.faults.delayMs = setting.answerDelayMs;
    sim::Simulator simulator({config});
    QString error;
    if (!simulator.start(&error)) {
        out << "cannot start the simulator: " << error << "\n";
        return false;
    }
    bench::Terminal terminal(folder, setting.serial, simulator.endpoints().first().address);
    if (!terminal.link.ConnectTerminal()) {
        out << "cannot connect\n";
        return false;
    }
    auto session = terminal.session();
    const auto format = personnel::SelectUserFormat(session);
    if (!format) {
        out << "cannot read the terminal's model\n";
        return false;
    }
    // Rounds of both, the order alternating between rounds, keeping the medians: neither side
    // carries the first run's warming up, nor a moment when the machine was busy elsewhere.
    std::vector<Timing> bareRounds;
    std::vector<Timing> realRounds;
    for (int round = 0; round < setting.rounds; ++round) {
        const QString roundFolder = folder + QStringLiteral("/round%1").arg(round);
        if (!QDir().mkpath(roundFolder)) {
            out << "cannot make " << roundFolder << "\n";
            return false;
        }
        if (round % 2 == 0)
            bareRounds.push_back(ExchangesOnly(session, *format, setting.users));
        realRounds.push_back(BackupAndRestore(session, *format, roundFolder, setting.users));
        if (round % 2 == 1)
            bareRounds.push_back(ExchangesOnly(session, *format, setting.users));
        if (!bareRounds.back().ok || !realRounds.back().ok) {
            out << "a transfer failed\n";
            return false;
        }
    }
    const Timing bare = Medians(bareRounds);
    const Timing real = Medians(realRounds);
    const auto row = [&](const char* what, double bareSeconds, double realSeconds) {
        out << "  " << what << ": exchanges only " << qRound64(setting.users / bareSeconds)
            << " users/s, with database and files " << qRound64(setting.users / realSeconds)
            << " users/s, ratio " << Ratio(bareSeconds / realSeconds) << "\n";
    };
    out << setting.users << " users with " << kFingerprints << " templates each, terminal taking "
        << setting.answerDelayMs << " ms per answer\n";
    row("backup ", bare.backup, real.backup);
    row("restore", bare.restore, real.restore);
    row("both   ", bare.backup + bare.restore, real.backup + real.restore);
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("tavrel.db.info=false\ntavrel.sim.info=false"));
    QTextStream out(stdout);
    QTemporaryDir loopback;
    QTemporaryDir realistic;
    return Compare(kLoopback, loopback.path(), out) && Compare(kRealistic, realistic.path(), out)
               ? 0
               : 1;
}
