// Round trips per second of ExchangeFrame against a simulated terminal over loopback TCP,
// against a bare socket loop that writes the same request and reads the same reply bytes
// from the same terminal. The ratios are what the link's framing, checks and log cost: the
// link without its log against the bare loop, and the link with its daily log against the
// link without it.
#include "Simulator.h"
#include "link/TerminalLink.h"
#include "protocol/CommandCodes.h"
#include "protocol/Frame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>

using namespace tavrel;

namespace {

constexpr int kRoundTrips = 5000;
constexpr int kRepetitions = 9;
constexpr int kReadTimeoutMs = 5000;

// Round trips per second of one timed run; 0 when a round trip failed.
double timedRun(const std::function<bool()>& roundTrip) {
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kRoundTrips; ++i) {
        if (!roundTrip())
            return 0;
    }
    return kRoundTrips * 1e9 / double(std::max<qint64>(clock.nsecsElapsed(), 1));
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    sim::TerminalConfig config;
    config.serial = 1;
    config.model = QStringLiteral("MK700");
    sim::Simulator simulator({config});
    QString error;
    if (!simulator.start(&error)) {
        out << "simulator: " << error << "\n";
        return 1;
    }
    const QString address = simulator.endpoints().at(0).address;
    const auto hostPort = *link::ParseTerminalAddress(address);
    const QByteArray request = *protocol::EncodeRequest(1, protocol::Command::ReadModel);
    const int replySize = protocol::kReplyOverhead + 8;

    // One run of each kind per repetition, so that both see the same machine load; the
    // ratios are taken within a repetition and their median reported.
    const auto bareRun = [&]() -> double {
        QTcpSocket bare;
        bare.connectToHost(hostPort.host, hostPort.port);
        if (!bare.waitForConnected(kReadTimeoutMs))
            return 0;
        return timedRun([&] {
            bare.write(request);
            while (bare.bytesAvailable() < replySize) {
                if (!bare.waitForReadyRead(kReadTimeoutMs))
                    return false;
            }
            return bare.read(replySize).size() == replySize;
        });
    };
    const auto linkRun = [&](std::shared_ptr<link::FrameLog> log) -> double {
        link::TerminalLink terminal(link::LinkSettings{}, link::PortDirectory(), log);
        terminal.machineInfo().SerialNo = 1;
        terminal.machineInfo().Address = address;
        if (!terminal.ConnectTerminal())
            return 0;
        protocol::ReplyFrame reply;
        const double rate = timedRun([&] { return terminal.ExchangeFrame(request, reply); });
        terminal.DisconnectTerminal();
        return rate;
    };
    QTemporaryDir logFolder;
    const auto log = std::make_shared<link::FrameLog>(logFolder.path());
    std::vector<double> bareRates, unloggedRates, loggedRates, unloggedRatios, loggedRatios,
        logCostRatios;
    for (int run = 0; run < kRepetitions; ++run) {
        bareRates.push_back(bareRun());
        unloggedRates.push_back(linkRun(nullptr));
        loggedRates.push_back(linkRun(log));
        if (bareRates.back() <= 0 || unloggedRates.back() <= 0 || loggedRates.back() <= 0)
            return 1;
        unloggedRatios.push_back(unloggedRates.back() / bareRates.back());
        loggedRatios.push_back(loggedRates.back() / bareRates.back());
        logCostRatios.push_back(loggedRates.back() / unloggedRates.back());
    }
    const double bareRate = median(bareRates);
    const double unloggedRate = median(unloggedRates);
    const double loggedRate = median(loggedRates);

    out << QStringLiteral("round trips of a model read over loopback TCP, medians of %1 "
                          "interleaved runs of %2\n")
               .arg(kRepetitions)
               .arg(kRoundTrips);
    out << QStringLiteral("bare socket loop          %1 /s\n").arg(bareRate, 0, 'f', 0);
    out << QStringLiteral("ExchangeFrame, no log     %1 /s  ratio %2\n")
               .arg(unloggedRate, 0, 'f', 0)
               .arg(median(unloggedRatios), 0, 'f', 3);
    out << QStringLiteral("ExchangeFrame, daily log  %1 /s  ratio %2\n")
               .arg(loggedRate, 0, 'f', 0)
               .arg(median(loggedRatios), 0, 'f', 3);
    out << QStringLiteral("daily log against no log           ratio %1\n")
               .arg(median(logCostRatios), 0, 'f', 3);
    return 0;
}
