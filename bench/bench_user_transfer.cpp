// Backup then restore of 3,000 users with two templates each, from a simulated terminal over
// loopback TCP into a fresh SQLite database and template folder, against the same exchanges
// with the database and the files left out: users per second and the ratio, in one run.
#include "BenchTerminal.h"
#include "Simulator.h"
#include "app/DatabaseConnection.h"
#include "app/ProgramFolder.h"
#include "app/SchemaUpgrade.h"
#include "personnel/UserBackup.h"
#include "personnel/UserFormatSelection.h"
#include "personnel/UserSending.h"
#include "personnel/UserTransferPayload.h"
#include "personnel/UserTransfers.h"
#include "protocol/CommandCodes.h"
#include "records/RecordCounts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextStream>

using namespace tavrel;
using personnel::MemUser;
using personnel::UserFormat;

namespace {

constexpr std::uint32_t kSerial = 1;
constexpr int kUsers = 3000;
constexpr int kFingerprints = 2;

// The users of the terminal and their templates, kept in memory by the exchanges alone.
struct HeldUsers {
    std::vector<MemUser> users;
    std::vector<std::pair<std::uint32_t, QByteArray>> templates; // number and 338 bytes
    std::vector<int> slotOf;                                     // the slot of each template
};

bool ReadTemplateOnly(terminal::TerminalSession& session, std::uint32_t number, int slot,
                      HeldUsers& held) {
    protocol::ReplyFrame reply;
    if (!session.exchange(protocol::Command::ReadTemplate,
                          personnel::EncodeTemplateReadRequest(number, std::uint8_t(slot)), reply))
        return false;
    const auto got = personnel::InterpretTemplateReadReply(reply.status(), reply.data());
    if (got.kind != personnel::TemplateReply::Kind::Template)
        return got.kind == personnel::TemplateReply::Kind::NoTemplate;
    held.templates.emplace_back(number, got.templateBytes);
    held.slotOf.push_back(slot);
    return true;
}

// The backup's exchanges: the user blocks and every template their fingerprint bytes name.
std::optional<HeldUsers> BackupExchangesOnly(terminal::TerminalSession& session,
                                             const personnel::UserJob& job, UserFormat format) {
    const auto counts = records::ReadRecordCounts(session);
    if (!counts)
        return std::nullopt;
    auto users = personnel::ReadTerminalUsers(session, job, format, counts->UserCount);
    if (!users)
        return std::nullopt;
    HeldUsers held{std::move(*users), {}, {}};
    for (const MemUser& user : held.users) {
        for (const int slot : {1, 2}) {
            if ((user.UFP2 & slot) != 0 &&
                !ReadTemplateOnly(session, std::uint32_t(user.Ucode), slot, held))
                return std::nullopt;
        }
    }
    return held;
}

// The restore's exchanges: the users in batches of twelve, then their templates.
bool RestoreExchangesOnly(terminal::TerminalSession& session, UserFormat format,
                          const HeldUsers& held) {
    std::vector<QByteArray> batch;
    const auto send = [&] {
        const bool sent = batch.empty() || personnel::SendUserBatch(session, format, batch).kind !=
                                               personnel::StoredMask::Kind::BatchFailed;
        batch.clear();
        return sent;
    };
    for (const MemUser& user : held.users) {
        const personnel::PersonToSend person{QString::number(user.Ucode),
                                             user.Upwd,
                                             user.UCardNo,
                                             user.Uname,
                                             std::uint8_t(user.Ugroup),
                                             std::uint8_t(user.Uattmode),
                                             user.UAuth};
        batch.push_back(std::get<QByteArray>(personnel::EncodeUserRecord(format, person)));
        if (int(batch.size()) == personnel::kMaxUsersPerBlock && !send())
            return false;
    }
    if (!send())
        return false;
    for (std::size_t i = 0; i < held.templates.size(); ++i) {
        protocol::ReplyFrame reply;
        const auto& [number, bytes] = held.templates[i];
        if (!session.exchange(
                protocol::Command::WriteTemplate,
                personnel::EncodeTemplateWriteRequest(number, std::uint8_t(held.slotOf[i]), bytes),
                reply))
            return false;
    }
    return true;
}

double UsersPerSecond(qint64 nsecs) {
    return kUsers * 1e9 / double(std::max<qint64>(nsecs, 1));
}

QString Ratio(double value) {
    return QString::number(value, 'f', 3);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("tavrel.db.info=false"));
    QTextStream out(stdout);
    QTemporaryDir dir;
    sim::TerminalConfig config;
    config.serial = kSerial;
    config.transport = sim::Transport::Tcp;
    config.users.count = kUsers;
    config.users.fingerprints = kFingerprints;
    config.users.capacity = kUsers;
    sim::Simulator simulator({config});
    QString error;
    if (!simulator.start(&error)) {
        out << "cannot start the simulator: " << error << "\n";
        return 1;
    }
    bench::Terminal terminal(dir.path(), kSerial, simulator.endpoints().first().address);
    auto session = terminal.session();
    const auto opened =
        app::OpenDatabase(QStringLiteral("sqlite:") + dir.filePath("users.db"), dir.path());
    if (!terminal.link.ConnectTerminal() || !opened.ok() ||
        !app::PrepareSchema(*opened.connection).complete() ||
        !app::EnsureProgramFolders(dir.path())) {
        out << "cannot set up\n";
        return 1;
    }
    const auto format = personnel::SelectUserFormat(session);
    if (!format) {
        out << "no user format\n";
        return 1;
    }
    const personnel::UserJob job{*opened.connection, dir.path(), false, {}, {}, {}};

    QElapsedTimer clock;
    clock.start();
    const auto held = BackupExchangesOnly(session, job, *format);
    const qint64 backupExchanges = clock.nsecsElapsed();
    clock.restart();
    const bool restoredExchanges = held && RestoreExchangesOnly(session, *format, *held);
    const qint64 restoreExchanges = clock.nsecsElapsed();

    clock.restart();
    const bool backedUp = personnel::BackupTerminalUsers(session, job, *format);
    const qint64 backup = clock.nsecsElapsed();
    clock.restart();
    const bool restored = personnel::RestoreTerminalUsers(session, job, *format);
    const qint64 restore = clock.nsecsElapsed();

    if (!held || !restoredExchanges || !backedUp || !restored ||
        held->templates.size() != std::size_t(kUsers * kFingerprints)) {
        out << "a transfer failed\n";
        return 1;
    }
    out << kUsers << " users with " << kFingerprints << " templates each, loopback TCP\n"
        << "  backup, exchanges only:  " << qRound64(UsersPerSecond(backupExchanges))
        << " users/s\n"
        << "  backup into the database and files: " << qRound64(UsersPerSecond(backup))
        << " users/s\n"
        << "  ratio (backup / exchanges only): " << Ratio(double(backupExchanges) / double(backup))
        << "\n"
        << "  restore, exchanges only: " << qRound64(UsersPerSecond(restoreExchanges))
        << " users/s\n"
        << "  restore from the database and files: " << qRound64(UsersPerSecond(restore))
        << " users/s\n"
        << "  ratio (restore / exchanges only): "
        << Ratio(double(restoreExchanges) / double(restore)) << "\n";
    return 0;
}
