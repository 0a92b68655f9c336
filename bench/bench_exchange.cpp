// Round trips per second of ExchangeFrame against a simulated terminal over loopback TCP,
// against a bare socket loop that writes the same request and reads the same reply bytes
// from the same terminal. The ratio is what the link's framing, checks and log cost.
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

constexpr int kRoundTrips = 2000;
constexpr int kRepetitions = 5;
constexpr int kReadTimeoutMs = 5000;

// Median of several runs, in round trips per second; 0 when a run failed.
double measure(const std::function<bool()>& roundTrip) {
    std::vector<double> rates;
    for (int run = 0; run < kRepetitions; ++run) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kRoundTrips; ++i) {
            if (!roundTrip())
                return 0;
        }
        rates.push_back(kRoundTrips * 1e9 / double(std::max<qint64>(clock.nsecsElapsed(), 1)));
    }
    std::sort(rates.begin(), rates.end());
    return rates[rates.size() / 2];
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

    QTcpSocket bare;
    bare.connectToHost(hostPort.host, hostPort.port);
    if (!bare.waitForConnected(kReadTimeoutMs))
        return 1;
    const double bareRate = measure([&] {
        bare.write(request);
        while (bare.bytesAvailable() < replySize) {
            if (!bare.waitForReadyRead(kReadTimeoutMs))
                return false;
        }
        return bare.read(replySize).size() == replySize;
    });
    bare.disconnectFromHost();

    auto linkRate = [&](std::shared_ptr<link::FrameLog> log) {
        link::TerminalLink terminal(link::LinkSettings{}, link::PortDirectory(), log);
        terminal.machineInfo().SerialNo = 1;
        terminal.machineInfo().Address = address;
        if (!terminal.ConnectTerminal())
            return 0.0;
        protocol::ReplyFrame reply;
        const double rate = measure([&] { return terminal.ExchangeFrame(request, reply); });
        terminal.DisconnectTerminal();
        return rate;
    };
    QTemporaryDir logFolder;
    const double unloggedRate = linkRate(nullptr);
    const double loggedRate = linkRate(std::make_shared<link::FrameLog>(logFolder.path()));

    out << QStringLiteral(
               "round trips of a model read over loopback TCP, median of %1 runs of %2\n")
               .arg(kRepetitions)
               .arg(kRoundTrips);
    out << QStringLiteral("bare socket loop          %1 /s\n").arg(bareRate, 0, 'f', 0);
    out << QStringLiteral("ExchangeFrame, no log     %1 /s  ratio %2\n")
               .arg(unloggedRate, 0, 'f', 0)
               .arg(unloggedRate / bareRate, 0, 'f', 3);
    out << QStringLiteral("ExchangeFrame, daily log  %1 /s  ratio %2\n")
               .arg(loggedRate, 0, 'f', 0)
               .arg(loggedRate / bareRate, 0, 'f', 3);
    return bareRate > 0 && unloggedRate > 0 && loggedRate > 0 ? 0 : 1;
}
