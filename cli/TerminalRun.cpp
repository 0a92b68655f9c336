/*
 * Gathers what a command talking to terminals needs: the folder lock, the CLI context, the
 * terminal list with the named terminals checked, and a runner wired to a link, a view, a journal
 * and a lease. Open builds these in the order lock, context, list, selection. Each failure returns
 * null with the exit code set. While the object lives, SIGINT stops the runner and marks the run
 * interrupted. exitStatus turns terminal failures, an interruption or a runner failure into
 * ExitFailure.
 */
#include "TerminalRun.h"

#include "ExitCode.h"
#include "FolderLock.h"
#include "app/FrameLogSetting.h"
#include "app/ProgramFolder.h"
#include "app/TerminalRegistry.h"

#include <QSet>
#include <QTextStream>
#include <csignal>

namespace tavrel::cli {
namespace {

const QString kTerminal = QStringLiteral("terminal");

engine::OperationRunner* g_runner = nullptr;
std::atomic<bool> g_interrupted{false};

// g_interrupted is only ever set here, so once Ctrl-C has come, interrupted() stays true.
extern "C" void onInterrupt(int) {
    g_interrupted = true;
    if (g_runner)
        g_runner->stop();
}

// Prints the reason itself, so callers only return a failure.
std::optional<engine::TerminalList> loadItems(const app::DatabaseConnection& database) {
    auto items = app::LoadTerminalItems(database);
    if (!items)
        QTextStream(stderr) << "the terminal list cannot be read\n";
    return items;
}

} // namespace

// The exit code is preset to ExitFailure so each null return carries one. Only an unregistered
// terminal number turns it into a usage error.
std::unique_ptr<TerminalRun> TerminalRun::Open(const ParsedOptions& options, int* exitCode,
                                               Locking locking) {
    *exitCode = ExitFailure;
    // The lock comes first: a refused command does not touch the database either.
    std::unique_ptr<app::ProgramLock> lock;
    if (locking == Locking::Held) {
        lock = LockProgramFolder(app::ResolveProgramFolder(options.home()));
        if (!lock)
            return nullptr;
    }
    auto context = OpenCliContext(options.home());
    if (!context)
        return nullptr;
    auto items = loadItems(*context->database);
    if (!items)
        return nullptr;
    QSet<QString> wanted;
    // The --terminal numbers are compared as text with each record's clientNumber: 7 becomes "7".
    for (const qint64 number : options.integers(kTerminal))
        wanted.insert(QString::number(number));
    // Without --terminal the list keeps its loaded checked flags, and terminalsNamed is false.
    if (!wanted.isEmpty()) {
        QSet<QString> found;
        for (app::TerminalItem& item : *items) {
            item.checked = wanted.contains(item.record.clientNumber);
            if (item.checked)
                found.insert(item.record.clientNumber);
        }
        // Only the first missing number is reported; the set difference gives no fixed order.
        for (const QString& number : wanted - found) {
            *exitCode =
                options.usageError(QStringLiteral("terminal %1 is not registered").arg(number));
            return nullptr;
        }
    }
    app::EnsureProgramFolders(context->folder);
    return std::unique_ptr<TerminalRun>(new TerminalRun(std::move(lock), std::move(context),
                                                        std::move(*items), !wanted.isEmpty(),
                                                        options.isSet(QStringLiteral("yes"))));
}

// m_link reads m_context's settings and m_runner uses m_link and m_view, so those members must be
// ready before the ones that use them.
TerminalRun::TerminalRun(std::unique_ptr<app::ProgramLock> lock,
                         std::unique_ptr<CliContext> context, engine::TerminalList items,
                         bool terminalsNamed, bool assumeYes)
    : m_lock(std::move(lock)), m_context(std::move(context)), m_items(std::move(items)),
      m_terminalsNamed(terminalsNamed),
      m_link(app::LinkSettingsFrom(m_context->settings),
             link::PortDirectory::fromSystem(m_context->settings.SerialPorts),
             app::OpenFrameLog(m_context->folder)),
      m_view(assumeYes), m_runner(m_link, m_view),
      m_journal([this] { return m_context->database.get(); }),
      m_lease(lease::OpenTerminalLease(m_context->settings.DBConnection, m_context->folder)) {
    // The runner holds the journal and the lease only as pointers; both are members and live as
    // long as the runner.
    m_runner.setJournal(&m_journal);
    m_runner.setLease(m_lease.get());
    // One runner at a time receives SIGINT; the destructor clears it.
    g_runner = &m_runner;
    std::signal(SIGINT, onInterrupt);
}

// Restores default SIGINT handling only; SIGTERM is left as it was.
TerminalRun::~TerminalRun() {
    std::signal(SIGINT, SIG_DFL);
    g_runner = nullptr;
}

// Takes the lock later for a run opened without it; a lock already held is kept.
bool TerminalRun::lockFolder() {
    if (!m_lock)
        m_lock = LockProgramFolder(m_context->folder);
    return m_lock != nullptr;
}

// The list is replaced by a fresh load, so checked flags set from --terminal in Open are not
// applied again.
bool TerminalRun::reloadTerminals() {
    auto items = loadItems(*m_context->database);
    if (!items)
        return false;
    m_items = std::move(*items);
    return true;
}

bool TerminalRun::interrupted() const {
    return g_interrupted.load();
}

int TerminalRun::runBatch(const engine::BatchHandler& handler) {
    // A batch the runner will not prepare for these items ends as a usage error without running.
    if (!m_runner.prepareBatch(handler, m_items))
        return ExitUsage;
    m_runner.runBatch(handler, m_items);
    return exitStatus();
}

int TerminalRun::exitStatus() const {
    // Any terminal failure, an interruption or a runner ending on failure gives ExitFailure;
    // otherwise ExitSuccess.
    return m_view.anyTerminalFailed() || interrupted() || m_runner.endedByFailure() ? ExitFailure
                                                                                    : ExitSuccess;
}

} // namespace tavrel::cli
