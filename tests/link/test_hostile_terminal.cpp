// tavrel-cli against a terminal that keeps it waiting without ever answering:
// interim replies without end, or the answer one byte at a time. A command ends
// at the exchange's limit, and monitor ends on SIGTERM and Ctrl-C while the
// link waits.
#include "../cli/CliBackground.h"
#include "../cli/CliProcess.h"
#include "LinkFixture.h"
#include "engine/BackgroundDownloads.h"
#include "protocol/CommandCodes.h"

#include <QtTest>

using namespace tavrel;

Q_DECLARE_METATYPE(tavrel::sim::FaultPlan)

namespace {

constexpr std::uint32_t kTcpSerial = 3001;
constexpr std::uint32_t kComSerial = 3002;
// The time-outs of the program folder (1 s) and of a monitoring poll.
constexpr link::Milliseconds kTimeout{1000};
const link::Milliseconds kLimit = kTimeout * link::kExchangeLimitFactor;
const link::Milliseconds kMonitorLimit = engine::kMonitorReadTimeout * link::kExchangeLimitFactor;
// Generous bounds for a machine under load: three limits and ten seconds more.
int boundFor(link::Milliseconds limit) {
    return int(3 * limit.count() + 10000);
}

sim::FaultPlan endlessInterimReplies() {
    sim::FaultPlan faults;
    faults.endlessInterimReplies = true;
    faults.interimGapMs = 200;
    return faults;
}

sim::FaultPlan oneByteAtATime() {
    sim::FaultPlan faults;
    faults.pieceSize = 1;
    faults.pieceGapMs = 500;
    return faults;
}

} // namespace

class TestHostileTerminal : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::Simulator> m_sim;
    QTemporaryDir m_home;

    // Requests of any kind the terminal has heard.
    int requestsSeen(std::uint32_t serial) const {
        return int(m_sim->state(serial)->receivedCommands.size());
    }

private slots:
    void initTestCase() {
        m_sim = std::make_unique<sim::Simulator>(
            QList<sim::TerminalConfig>{test::simTerminal(kTcpSerial, sim::Transport::Tcp),
                                       test::simTerminal(kComSerial, sim::Transport::Pty)});
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        const auto endpoints = m_sim->endpoints();
        QVERIFY(test::WriteQuickLinkSettings(m_home.path(), endpoints.at(1).address, 0));
        const auto tcp =
            test::RunCliIn(m_home.path(), {"terminal", "add", "--number", "1", "--serial",
                                           QString::number(kTcpSerial), "--name", "Gate", "--tcp",
                                           endpoints.at(0).address});
        QVERIFY2(tcp.exitCode == 0, qPrintable(tcp.err));
        const auto com = test::RunCliIn(m_home.path(), {"terminal", "add", "--number", "2",
                                                        "--serial", QString::number(kComSerial),
                                                        "--name", "Door", "--com", "3"});
        QVERIFY2(com.exitCode == 0, qPrintable(com.err));
    }
    void cleanup() {
        m_sim->setFaults(kTcpSerial, {});
        m_sim->setFaults(kComSerial, {});
    }

    void infoFailsAtTheLimit_data() {
        QTest::addColumn<std::uint32_t>("serial");
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<sim::FaultPlan>("faults");
        QTest::newRow("tcp, interim replies without end")
            << kTcpSerial << "1" << endlessInterimReplies();
        QTest::newRow("tcp, one byte every 0.5 s") << kTcpSerial << "1" << oneByteAtATime();
        QTest::newRow("com port, interim replies without end")
            << kComSerial << "2" << endlessInterimReplies();
        QTest::newRow("com port, one byte every 0.5 s") << kComSerial << "2" << oneByteAtATime();
    }
    void infoFailsAtTheLimit() {
        QFETCH(std::uint32_t, serial);
        QFETCH(QString, terminal);
        QFETCH(sim::FaultPlan, faults);
        m_sim->setFaults(serial, faults);
        const int before = test::RequestsHeard(*m_sim, serial, protocol::Command::ReadRecordCounts);
        const auto result =
            test::RunCliIn(m_home.path(), {"info", "--terminal", terminal}, boundFor(kLimit));
        QVERIFY2(result.exitCode == 1, qPrintable(QStringLiteral("exit %1 (-1: still running "
                                                                 "after %2 ms)\n%3%4")
                                                      .arg(result.exitCode)
                                                      .arg(boundFor(kLimit))
                                                      .arg(result.out, result.err)));
        // The terminal was reached and asked; it is the answer that never came.
        QVERIFY(test::RequestsHeard(*m_sim, serial, protocol::Command::ReadRecordCounts) > before);
    }

    // A poll whose terminal never answers ends at the limit, and the next poll
    // follows.
    void monitorPollEndsAtTheLimit() {
        m_sim->setFaults(kTcpSerial, endlessInterimReplies());
        const int before = requestsSeen(kTcpSerial);
        test::CliBackground monitor(m_home.path(),
                                    {"monitor", "--terminal", "1", "--interval", "1"});
        QVERIFY2(monitor.waitFor([&] { return requestsSeen(kTcpSerial) >= before + 2; },
                                 boundFor(kMonitorLimit)),
                 qPrintable(monitor.err()));
        QCOMPARE(monitor.terminate(), 0);
    }

    // The stop reaches the link while it waits: the command ends long before the
    // exchange could have reached its limit.
    void monitorEndsOnSignalWhileTheLinkWaits_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void monitorEndsOnSignalWhileTheLinkWaits() {
        QFETCH(int, signal);
        m_sim->setFaults(kTcpSerial, endlessInterimReplies());
        const int before = requestsSeen(kTcpSerial);
        test::CliBackground monitor(m_home.path(), {"monitor", "--terminal", "1"});
        QVERIFY2(monitor.waitFor([&] { return requestsSeen(kTcpSerial) > before; },
                                 boundFor(kMonitorLimit)),
                 qPrintable(monitor.err()));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(monitor.endWith(signal, int(kMonitorLimit.count())), 0);
        QVERIFY2(clock.elapsed() < kMonitorLimit.count(),
                 qPrintable(QString::number(clock.elapsed())));
        // Nothing was asked of the terminal after the stop.
        QCOMPARE(requestsSeen(kTcpSerial), before + 1);
    }
};

QTEST_GUILESS_MAIN(TestHostileTerminal)
#include "test_hostile_terminal.moc"
