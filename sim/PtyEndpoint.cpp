/*
 * Serves simulated terminals over a pseudo-terminal pair. open creates the pair, puts both ends in
 * raw mode, makes the master non-blocking, and gives each terminal its own SimSession, all sharing
 * the master descriptor. readMaster drains whatever the program under test wrote and hands the
 * same bytes to every session. Sessions answer through write, which queues into m_pendingOutput;
 * flushPending drains that queue and keeps the write notifier on only while bytes remain. The
 * notifiers exist only after a successful open.
 */
#include "PtyEndpoint.h"

#include "SimLog.h"
#include "SimSession.h"
#include "SimTerminal.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace tavrel::sim {
namespace {

// Bytes per read call; readMaster keeps reading until the master is empty, so larger input just
// takes more calls.
constexpr int kReadChunkSize = 512;

// cfmakeraw turns off echo, line editing and character translation, so frame bytes such as CR or
// 0x11 pass through unchanged.
bool makeRaw(int fd) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0)
        return false;
    cfmakeraw(&settings);
    return tcsetattr(fd, TCSANOW, &settings) == 0;
}

// Ors the given status flags into the existing ones and also sets close-on-exec; with statusFlags
// 0, as for the slave, only close-on-exec is added and the slave stays blocking.
bool addFlags(int fd, int statusFlags) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | statusFlags) == 0 &&
           fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

QString systemError(int error = errno) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

PtyEndpoint::PtyEndpoint(QList<SimTerminal*> terminals, QObject* parent)
    : SimEndpoint(parent), m_terminals(std::move(terminals)) {}

PtyEndpoint::~PtyEndpoint() {
    // The notifiers must go before the descriptors they watch.
    delete m_readNotifier;
    delete m_writeNotifier;
    // A failed open can leave descriptors open and notifiers null; both cases are handled here.
    if (m_slaveFd >= 0)
        ::close(m_slaveFd);
    if (m_masterFd >= 0)
        ::close(m_masterFd);
}

bool PtyEndpoint::open(QString* error) {
    // errno is read before anything else in the handler can overwrite it.
    const auto fail = [&](const QString& what) {
        const QString reason = systemError();
        if (error)
            *error = QStringLiteral("%1: %2: %3").arg(name(), what, reason);
        return false;
    };
    if (openpty(&m_masterFd, &m_slaveFd, nullptr, nullptr, nullptr) != 0)
        return fail(QStringLiteral("cannot create a pseudo-terminal"));
    if (!makeRaw(m_masterFd) || !makeRaw(m_slaveFd))
        return fail(QStringLiteral("cannot put the pseudo-terminal in raw mode"));
    if (!addFlags(m_masterFd, O_NONBLOCK) || !addFlags(m_slaveFd, 0))
        return fail(QStringLiteral("cannot configure the pseudo-terminal"));
    // The slave path is what address() reports and what the program under test opens as its serial
    // port.
    const char* name = ptsname(m_masterFd);
    if (!name)
        return fail(QStringLiteral("cannot name the pseudo-terminal"));
    m_slavePath = QString::fromLocal8Bit(name);

    // dropConnection has nothing to close on a serial line, so the session's close is a no-op
    // and the terminal just stays silent. Each terminal of a bus has a session of its own, so
    // a slow one answers late without holding up the others.
    for (SimTerminal* terminal : m_terminals)
        m_sessions.append(new SimSession(
            *terminal, [this](const QByteArray& bytes) { write(bytes); }, [] {}, this));
    m_readNotifier = new QSocketNotifier(m_masterFd, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyEndpoint::readMaster);
    m_writeNotifier = new QSocketNotifier(m_masterFd, QSocketNotifier::Write, this);
    // A pty with room in its buffer is always writable, so this notifier stays off until output is
    // queued.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PtyEndpoint::flushPending);
    return true;
}

void PtyEndpoint::readMaster() {
    QByteArray received;
    char chunk[kReadChunkSize];
    for (;;) {
        const ssize_t n = ::read(m_masterFd, chunk, sizeof chunk);
        if (n > 0) {
            received.append(chunk, n);
            continue;
        }
        // A read of 0 is treated as an error (EIO), so it stops reading instead of looping.
        const int error = n < 0 ? errno : EIO;
        if (error == EINTR)
            continue;
        if (error != EAGAIN && error != EWOULDBLOCK) {
            // With our own slave descriptor open this does not happen; should it, stop
            // watching rather than spin on the error.
            qCWarning(lcSim).noquote()
                << name() << "stops reading" << m_slavePath << ":" << systemError(error);
            m_readNotifier->setEnabled(false);
        }
        break;
    }
    if (received.isEmpty())
        return;
    // Every session gets the whole chunk, as every terminal on a bus hears every request.
    for (SimSession* session : std::as_const(m_sessions))
        session->receive(received);
}

void PtyEndpoint::write(const QByteArray& bytes) {
    // Appending before flushing keeps replies in order behind bytes still queued.
    m_pendingOutput.append(bytes);
    flushPending();
}

void PtyEndpoint::flushPending() {
    while (!m_pendingOutput.isEmpty()) {
        const ssize_t n =
            ::write(m_masterFd, m_pendingOutput.constData(), std::size_t(m_pendingOutput.size()));
        if (n > 0) {
            // A partial write removes only the bytes taken; the rest stay for the next try.
            m_pendingOutput.remove(0, n);
            continue;
        }
        // A write of 0 is treated like a full buffer: wait for the notifier.
        const int error = n < 0 ? errno : EAGAIN;
        if (error == EINTR)
            continue;
        if (error != EAGAIN && error != EWOULDBLOCK) {
            qCWarning(lcSim).noquote()
                << name() << "cannot write to" << m_slavePath << ":" << systemError(error);
            // On a hard error the queue is dropped, so later flushes do not retry it forever.
            m_pendingOutput.clear();
        }
        break;
    }
    m_writeNotifier->setEnabled(!m_pendingOutput.isEmpty());
}

QString PtyEndpoint::name() const {
    QStringList serials;
    for (const SimTerminal* terminal : m_terminals)
        serials << QString::number(terminal->serial());
    // Serials 5 and 7 give "terminal 5, 7".
    return QStringLiteral("terminal %1").arg(serials.join(QStringLiteral(", ")));
}

} // namespace tavrel::sim
