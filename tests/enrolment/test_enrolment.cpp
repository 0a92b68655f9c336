// Fingerprint enrolment from the scanner to the template file and on to a terminal: the
// simulated scanner, stand-ins for the scanner library, the capture flow on its own thread
// and the template cache of the duplicate check.
#include "../link/LinkFixture.h"
#include "SimConfig.h"
#include "app/SystemSettings.h"
#include "enrolment/EnrolmentMessages.h"
#include "enrolment/FingerEnrolment.h"
#include "enrolment/SimulatedScanner.h"
#include "personnel/TemplateFile.h"
#include "personnel/UserTransferPayload.h"
#include "personnel/UserTransfers.h"
#include "terminal/TerminalSession.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::enrolment;
using Outcome = FingerEnrolment::Outcome;
using Presentation = SimulatedScanner::Presentation;

namespace {

// Long enough for a press (a 200 ms settle) on a busy machine, short enough for the tests
// that wait it out.
constexpr std::chrono::milliseconds kPressTimeout{1500};
constexpr int kFlowWaitMs = 10000;
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

// The simulated scanner, noting which threads use it.
class WatchedScanner : public SimulatedScanner {
public:
    using SimulatedScanner::SimulatedScanner;
    std::optional<QByteArray> unpackFeature(const QByteArray& file) override {
        QMutexLocker lock(&mutex);
        threads.insert(QThread::currentThread());
        unpacks.fetchAndAddRelaxed(1);
        return SimulatedScanner::unpackFeature(file);
    }
    bool find() override {
        finds.fetchAndAddRelaxed(1);
        return SimulatedScanner::find();
    }
    QMutex mutex;
    QSet<QThread*> threads;
    QAtomicInt finds;
    QAtomicInt unpacks;
};

// A scanner that holds the first template file it is given until the test lets it go.
class GatedScanner : public WatchedScanner {
public:
    using WatchedScanner::WatchedScanner;
    std::optional<QByteArray> unpackFeature(const QByteArray& file) override {
        entered.release();
        gate.acquire();
        return WatchedScanner::unpackFeature(file);
    }
    QSemaphore entered;
    QSemaphore gate;
};

// What the enrolment page would show.
struct Page {
    explicit Page(FingerEnrolment& enrolment) : done(&enrolment, &FingerEnrolment::finished) {
        QObject::connect(&enrolment, &FingerEnrolment::info,
                         [this](const QString& text, const QColor& colour) {
                             infos << text;
                             colours << colour;
                         });
        QObject::connect(&enrolment, &FingerEnrolment::statusText,
                         [this](const QString& text) { status << text; });
        QObject::connect(&enrolment, &FingerEnrolment::fingerImage,
                         [this](int press, const QImage& image) { images[press] = image; });
        QObject::connect(&enrolment, &FingerEnrolment::scannerOpened,
                         [this](bool open) { opened = open; });
    }
    // Waits for the enrolment to end and gives its outcome.
    std::optional<Outcome> outcome() {
        if (done.isEmpty() && !done.wait(kFlowWaitMs))
            return std::nullopt;
        return done.takeFirst().at(1).value<Outcome>();
    }
    QStringList infos;
    QList<QColor> colours;
    QStringList status;
    QImage images[2];
    std::optional<bool> opened;
    QSignalSpy done;
};

QStringList texts(std::initializer_list<EnrolmentMessage> messages) {
    QStringList list;
    for (const auto& message : messages)
        list << message.text();
    return list;
}

// An editor's enrolment page over a simulated scanner, opened as the editor opens it.
template <typename SimScanner = SimulatedScanner>
struct Station {
    Station(const QString& fingers, const EnrolmentOptions& options, TemplateCache* cache = nullptr)
        : scanner(new SimScanner(fingers)),
          enrolment(std::unique_ptr<Scanner>(scanner), options, cache ? *cache : ownCache),
          page(enrolment) {
        enrolment.openScanner();
    }
    TemplateCache ownCache;
    SimScanner* scanner; // owned by the enrolment
    FingerEnrolment enrolment;
    Page page;
};

} // namespace

class TestEnrolment : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QString m_fingers;

    QString folder() const { return m_home.path() + u'/'; }
    QString templatePath(std::uint32_t number, int slot) const {
        return personnel::TemplateFilePath(folder(), number, slot);
    }
    EnrolmentOptions options(bool enable1N = false,
                             std::chrono::milliseconds pressTimeout = kPressTimeout) const {
        EnrolmentOptions options;
        options.programFolder = folder();
        options.enable1N = enable1N;
        options.pressTimeout = pressTimeout;
        options.retryPause = std::chrono::milliseconds(20);
        return options;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        m_fingers = m_home.filePath(QStringLiteral("fingers"));
        QVERIFY(SimulatedScanner::WriteSampleFingers(m_fingers, 4));
    }
    void cleanup() { QDir(folder() + QStringLiteral("Template")).removeRecursively(); }

    // Two presses of one finger: the file holds the better press's feature in both halves,
    // and the images came from memory.
    void enrolsTheBetterPress_data() {
        QTest::addColumn<int>("firstQuality");
        QTest::addColumn<int>("secondQuality");
        QTest::addColumn<int>("keptPress");
        QTest::newRow("first press better") << 200 << 100 << 0;
        QTest::newRow("second press better") << 100 << 200 << 1;
        QTest::newRow("a tie keeps the second") << 150 << 150 << 1;
        QTest::newRow("bytes compare unsigned") << 0x90 << 0x10 << 0;
    }
    void enrolsTheBetterPress() {
        QFETCH(int, firstQuality);
        QFETCH(int, secondQuality);
        QFETCH(int, keptPress);
        Station station(m_fingers, options());
        auto& [cache, sim, enrolment, page] = station;
        const QList<SimulatedScanner::Press> presses{{1, quint8(firstQuality), 2, 0x11},
                                                     {1, quint8(secondQuality), 2, 0x22}};
        sim->present(presses);
        QVERIFY(!enrolment.enrol(QStringLiteral("1024"), 2));
        QVERIFY(!enrolment.enrol(QString(), 1));
        QVERIFY(enrolment.enrol(QStringLiteral("1024"), 1));
        QVERIFY(!enrolment.enrol(QStringLiteral("1024"), 0)); // one capture at a time
        QCOMPARE(page.outcome(), std::optional(Outcome::Enrolled));
        QCOMPARE(page.opened, std::optional(true));
        QCOMPARE(page.infos,
                 texts({kScannerConnected, kPlaceFinger, kPlaceFingerAgain, kEnrolled}));
        QCOMPARE(page.colours, (QList<QColor>{kBlue, kBlue, kBlue, QColor()}));
        for (const QImage& image : page.images)
            QCOMPARE(image.size(), QSize(280, 280));

        const QByteArray half =
            sim->pressFeature(presses.at(keptPress)).first(personnel::kTemplateHalfSize);
        QFile file(templatePath(1024, 1));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), personnel::EncodeTemplateFile(half, half));
        QVERIFY(!QFile::exists(templatePath(1024, 0)));
        QVERIFY(!QFile::exists(QStringLiteral("Finger.bmp")));
        QCOMPARE(cache.count(), 1);
    }

    // The enrolled file goes to a simulated terminal over TCP as the template of that slot.
    void enrolledTemplateUploads() {
        auto config = sim::ParseSimConfig(
            R"({"terminals": [{"serial": 15, "model": "HY20", "userList": {"generate": 9}}]})");
        QVERIFY2(config.ok(), qPrintable(config.error));
        sim::Simulator simulator(config.terminals);
        QString error;
        QVERIFY2(simulator.start(&error), qPrintable(error));

        Station station(m_fingers, options());
        const SimulatedScanner::Press press{0, 90, 2, 0x33};
        station.scanner->present({press, press});
        const QByteArray half =
            station.scanner->pressFeature(press).first(personnel::kTemplateHalfSize);
        QVERIFY(station.enrolment.enrol(QStringLiteral("7"), 1));
        QCOMPARE(station.page.outcome(), std::optional(Outcome::Enrolled));

        link::TerminalLink link(test::fastSettings(), link::PortDirectory({}, {}),
                                std::make_shared<link::FrameLog>(m_home.path()));
        auto& machine = link.machineInfo();
        machine.TerminalNo = 15;
        machine.SerialNo = 15;
        machine.LinkMode = link::Transport::Tcp;
        machine.Address = simulator.endpoints().first().address;
        QVERIFY(link.ConnectTerminal());
        app::TerminalItem item;
        struct : terminal::ResultLog {
            void appendResultLine(const QString&) override {}
        } results;
        std::atomic<bool> running{true};
        terminal::TerminalSession session(link, item, results, running);
        QVERIFY(personnel::UploadTemplate(session, folder(), 7, 2));
        link.DisconnectTerminal();

        QCOMPARE(simulator.state(15)->userList.users.at(6).templates[1], half + half);
    }

    // Attempts that end without a file.
    void endsWithoutFile_data() {
        QTest::addColumn<QList<SimulatedScanner::Press>>("presses");
        QTest::addColumn<QStringList>("infos");
        QTest::addColumn<QList<QColor>>("colours");
        QTest::newRow("no finger")
            << QList<SimulatedScanner::Press>{} << texts({kPlaceFinger, kTimedOut})
            << QList<QColor>{kBlue, kBlue};
        QTest::newRow("other finger, then none")
            << QList<SimulatedScanner::Press>{{0}, {2}}
            << texts({kPlaceFinger, kPlaceFingerAgain, kPressesDiffer, kPlaceFinger, kTimedOut})
            << QList<QColor>{kBlue, kBlue, kRed, kBlue, kBlue};
        QTest::newRow("a press without a feature is no press")
            << QList<SimulatedScanner::Press>{{0, 100, 2, 0, false}}
            << texts({kPlaceFinger, kTimedOut}) << QList<QColor>{kBlue, kBlue};
        QTest::newRow("finger never lifted is no second press")
            << QList<SimulatedScanner::Press>{{0, 100, 1000}}
            << texts({kPlaceFinger, kPlaceFingerAgain, kTimedOut})
            << QList<QColor>{kBlue, kBlue, kBlue};
    }
    void endsWithoutFile() {
        QFETCH(QList<SimulatedScanner::Press>, presses);
        QFETCH(QStringList, infos);
        QFETCH(QList<QColor>, colours);
        Station station(m_fingers, options());
        auto& [cache, sim, enrolment, page] = station;
        sim->present(presses);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(enrolment.enrol(QStringLiteral("5"), 0));
        QCOMPARE(page.outcome(), std::optional(Outcome::TimedOut));
        QVERIFY(timer.elapsed() >= kPressTimeout.count());
        QCOMPARE(page.infos.mid(1), infos); // after the scanner's own message
        QCOMPARE(page.colours.mid(1), colours);
        QVERIFY(!QFile::exists(templatePath(5, 0)));
        QVERIFY(!enrolment.isCapturing());
    }

    // A time-out changed while a press is awaited ends that wait by the new one.
    void pressTimeoutChangedMidCapture() {
        Station station(m_fingers, options(false, std::chrono::seconds(10)));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(station.enrolment.enrol(QStringLiteral("5"), 0));
        station.enrolment.setPressTimeout(std::chrono::milliseconds(100));
        QCOMPARE(station.page.outcome(), std::optional(Outcome::TimedOut));
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(station.page.infos.last(), kTimedOut.text());
    }

    // A finger enrolled for one person, presented again for another or the same.
    void duplicateCheck_data() {
        QTest::addColumn<bool>("enable1N");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("refused");
        QTest::newRow("another person") << true << "2048" << true;
        QTest::newRow("the same person again") << true << "1024" << false;
        QTest::newRow("check off") << false << "2048" << false;
    }
    void duplicateCheck() {
        QFETCH(bool, enable1N);
        QFETCH(QString, number);
        QFETCH(bool, refused);
        Station station(m_fingers, options(enable1N));
        auto& [cache, sim, enrolment, page] = station;
        sim->present(Presentation::SameFinger);
        QVERIFY(enrolment.enrol(QStringLiteral("1024"), 0));
        QCOMPARE(page.outcome(), std::optional(Outcome::Enrolled));

        page.infos.clear();
        sim->present(Presentation::AlreadyEnrolled);
        QVERIFY(enrolment.enrol(number, 1));
        QCOMPARE(page.outcome(), std::optional(refused ? Outcome::TimedOut : Outcome::Enrolled));
        QCOMPARE(page.infos.contains(kAlreadyEnrolled.text()), refused);
        QCOMPARE(QFile::exists(templatePath(number.toUInt(), 1)), !refused);
    }

    // The cache is read from the template files on the scanner's thread, once, with the
    // status texts; a file the scanner cannot read is deleted, one too large is left alone.
    void cacheLoadsFromFilesOffTheCallingThread() {
        {
            Station earlierRun(m_fingers, options());
            earlierRun.scanner->present(Presentation::SameFinger);
            QVERIFY(earlierRun.enrolment.enrol(QStringLiteral("1024"), 0));
            QCOMPARE(earlierRun.page.outcome(), std::optional(Outcome::Enrolled));
        }
        QFile broken(templatePath(77, 0));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(360, '\x11'));
        broken.close();
        QFile large(templatePath(88, 1));
        QVERIFY(large.open(QIODevice::WriteOnly));
        large.write(QByteArray(600, '\x11'));
        large.close();

        Station<WatchedScanner> station(m_fingers, options(true));
        auto& [cache, watched, enrolment, page] = station;
        watched->present(Presentation::SameFinger); // the finger of 1024
        QVERIFY(enrolment.enrol(QStringLiteral("2048"), 0));
        QCOMPARE(page.outcome(), std::optional(Outcome::TimedOut));
        QVERIFY(page.infos.contains(kAlreadyEnrolled.text()));
        QCOMPARE(page.status, texts({kLoadingTemplates, kTemplatesLoaded}));
        QCOMPARE(cache.count(), 1);
        QVERIFY(cache.isLoaded());
        QVERIFY(!QFile::exists(templatePath(77, 0)));
        QVERIFY(QFile::exists(templatePath(88, 1)));
        {
            QMutexLocker lock(&watched->mutex);
            QCOMPARE(watched->threads.size(), 1);
            QVERIFY(!watched->threads.contains(QThread::currentThread()));
        }

        // A second editor of the same run does not read the files again.
        Station<WatchedScanner> reopened(m_fingers, options(true), &cache);
        QVERIFY(reopened.enrolment.enrol(QStringLiteral("3"), 0));
        QCOMPARE(reopened.page.outcome(), std::optional(Outcome::TimedOut));
        QVERIFY(reopened.page.status.isEmpty());
        QMutexLocker lock(&reopened.scanner->mutex);
        QVERIFY(reopened.scanner->threads.isEmpty());
    }

    // Closing the editor while the templates load leaves the cache for the next editor.
    void closingStopsCacheLoad() {
        QVERIFY(QDir(folder()).mkpath(QStringLiteral("Template")));
        for (std::uint32_t number = 1; number <= 3; ++number) {
            const QByteArray half(personnel::kTemplateHalfSize, char(number));
            QVERIFY(personnel::WriteTemplateFile(templatePath(number, 0), half, half));
        }
        TemplateCache cache;
        Station<GatedScanner> station(m_fingers, options(true), &cache);
        QVERIFY(station.scanner->entered.tryAcquire(1, kFlowWaitMs));
        station.enrolment.closeScanner();
        station.scanner->gate.release(3);
        QTRY_COMPARE(station.page.status, QStringList({kLoadingTemplates.text(), QString()}));
        QVERIFY(!cache.isLoaded());
        QCOMPARE(cache.count(), 0);
        QCOMPARE(station.scanner->threads.size(), 1);
    }

    // The cache holds 10000 features: loading stops there, leaving the other files as they
    // are, and a further enrolment is not added.
    void cacheCapacity() {
        QVERIFY(QDir(folder()).mkpath(QStringLiteral("Template")));
        for (int number = 1; number <= kTemplateCacheCapacity + 2; ++number) {
            QByteArray half(personnel::kTemplateHalfSize, '\0');
            qToBigEndian(quint32(number), half.data() + 1);
            QFile file(templatePath(std::uint32_t(number), 0));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(personnel::EncodeTemplateFile(half, half));
        }
        WatchedScanner scanner(m_fingers);
        TemplateCache cache;
        const std::atomic<bool> running{true};
        QVERIFY(cache.load(folder(), scanner, running));
        QCOMPARE(cache.count(), kTemplateCacheCapacity);
        QCOMPARE(scanner.unpacks.loadRelaxed(), kTemplateCacheCapacity);
        QCOMPARE(QDir(folder() + QStringLiteral("Template")).entryList(QDir::Files).size(),
                 kTemplateCacheCapacity + 2);
        QVERIFY(!cache.append(QByteArray(kFeatureBytes, '\x7F'), QStringLiteral("99")));
        QCOMPARE(cache.count(), kTemplateCacheCapacity);
    }

    // Device type 1 has no enrolment on the PC: the scanner is not even searched.
    void deviceTypeOneNeverSearches() {
        auto withoutScanner = options(true);
        withoutScanner.deviceType = 1;
        Station<WatchedScanner> station(m_fingers, withoutScanner);
        auto& [cache, watched, enrolment, page] = station;
        QVERIFY(enrolment.enrol(QStringLiteral("1"), 0));
        QCOMPARE(page.outcome(), std::optional(Outcome::NoScanner));
        QCOMPARE(watched->finds.loadRelaxed(), 0);
        QVERIFY(page.status.isEmpty());
        QVERIFY(!cache.isLoaded());
    }

    // Cancelling and closing end a capture at once, without a message or a file.
    void stopEndsCapture_data() {
        QTest::addColumn<bool>("close");
        QTest::newRow("cancel") << false;
        QTest::newRow("close the scanner") << true;
    }
    void stopEndsCapture() {
        QFETCH(bool, close);
        Station station(m_fingers, options(false, std::chrono::minutes(1)));
        auto& [cache, sim, enrolment, page] = station;
        QVERIFY(enrolment.enrol(QStringLiteral("9"), 0));
        QTRY_COMPARE(page.infos.size(), 2); // waiting for the finger
        QElapsedTimer timer;
        timer.start();
        close ? enrolment.closeScanner() : enrolment.cancel();
        QCOMPARE(page.outcome(), std::optional(Outcome::Cancelled));
        QVERIFY(timer.elapsed() < 2000);
        QCOMPARE(page.infos.size(), 2);
        QVERIFY(!QFile::exists(templatePath(9, 0)));
    }

    // A new enrolment right after a cancel is a capture of its own: the cancelled one ends
    // first and the new one gets the finger.
    void enrolAgainRightAfterCancel() {
        Station station(m_fingers, options(false, std::chrono::minutes(1)));
        auto& [cache, sim, enrolment, page] = station;
        QVERIFY(enrolment.enrol(QStringLiteral("9"), 0));
        QTRY_COMPARE(page.infos.size(), 2); // waiting for the finger
        enrolment.cancel();
        QDeadlineTimer deadline(kFlowWaitMs);
        bool accepted = false;
        while (!(accepted = enrolment.enrol(QStringLiteral("10"), 1)) && !deadline.hasExpired())
            QTest::qWait(1);
        QVERIFY(accepted);
        sim->present(Presentation::SameFinger);
        QCOMPARE(page.outcome(), std::optional(Outcome::Cancelled));
        QCOMPARE(page.outcome(), std::optional(Outcome::Enrolled));
        QVERIFY(QFile::exists(templatePath(10, 1)));
        QVERIFY(!QFile::exists(templatePath(9, 0)));
    }

    // A simulated scanner named with a folder that does not exist yet makes its own fingers
    // there; a folder that exists is taken as it is, empty or not.
    void simulatedScannerFolder() {
        const auto scanner = ConfiguredScanner(folder(), QStringLiteral("simulated:demo-fingers"));
        const auto* simulated = dynamic_cast<const SimulatedScanner*>(scanner.get());
        QVERIFY(simulated);
        QVERIFY(simulated->fingerCount() > 1);
        QVERIFY(QDir().mkpath(folder() + QStringLiteral("empty-fingers")));
        const auto empty = ConfiguredScanner(folder(), QStringLiteral("simulated:empty-fingers"));
        QVERIFY(!empty->find());
        QVERIFY(QDir(folder() + QStringLiteral("empty-fingers")).isEmpty());
    }

    // The scanner the settings file names: a library is loaded and used; a missing library,
    // one lacking a function, or none at all is "not connected", and enrolment refuses.
    void configuredScanner_data() {
        QTest::addColumn<QString>("library");
        QTest::addColumn<bool>("works");
        QTest::addColumn<QColor>("colour"); // of the first message
        QTest::newRow("library") << QStringLiteral(FAKE_SCANNER_LIBRARY) << true << kBlue;
        QTest::newRow("library missing")
            << folder() + QStringLiteral("nowhere.so") << false << kRed;
        QTest::newRow("function missing")
            << QStringLiteral(FAKE_SCANNER_WITHOUT_MATCHN) << false << kRed;
        QTest::newRow("none configured") << QString() << false << kRed;
        // Found but not opened: the label keeps its colour.
        QTest::newRow("scanner does not open")
            << QStringLiteral(FAKE_SCANNER_OPEN_FAILS) << false << QColor();
    }
    void configuredScanner() {
        QFETCH(QString, library);
        QFETCH(bool, works);
        QFETCH(QColor, colour);
        QFile settingsFile(app::SettingsFilePath(folder()));
        QVERIFY(settingsFile.open(QIODevice::WriteOnly));
        settingsFile.write("[System]\r\nEnable1N=1\r\nScannerLibrary=" + library.toUtf8() + "\r\n");
        settingsFile.close();
        const auto settings = app::LoadSystemSettings(folder());
        auto scannerOptions = EnrolmentOptionsFrom(folder(), settings);
        scannerOptions.pressTimeout = kPressTimeout;
        TemplateCache cache;
        FingerEnrolment enrolment(ConfiguredScanner(folder(), settings.ScannerLibrary),
                                  scannerOptions, cache);
        Page page(enrolment);
        enrolment.openScanner();
        QVERIFY(enrolment.enrol(QStringLiteral("31"), 0));
        QCOMPARE(page.outcome(), std::optional(works ? Outcome::Enrolled : Outcome::NoScanner));
        QCOMPARE(page.opened, std::optional(works));
        QCOMPARE(page.colours.first(), colour);
        if (!works) {
            QCOMPARE(page.infos.first(), QStringLiteral("指纹仪未连接！"));
            QVERIFY(!QFile::exists(templatePath(31, 0)));
            return;
        }
        QCOMPARE(page.infos.first(), QStringLiteral("指纹仪连接正常"));
        QCOMPARE(page.status, texts({kLoadingTemplates, kTemplatesLoaded}));
        QCOMPARE(page.images[1].size(), QSize(280, 280));
        const auto stored = personnel::ReadTemplateFile(templatePath(31, 0));
        QVERIFY(stored);
        QCOMPARE(quint8(stored->at(0)), quint8(0xC0));
        QCOMPARE(stored->first(personnel::kTemplateHalfSize),
                 stored->sliced(personnel::kTemplateHalfSize));
        QCOMPARE(cache.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestEnrolment)
#include "test_enrolment.moc"
