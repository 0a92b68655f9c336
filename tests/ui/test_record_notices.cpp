// The notices of real-time monitoring in the desktop program: a poll of simulated terminals
// on real sockets stores records in the program's SQLite database, and each new record of a
// small poll shows a notice from the window's own notifier.
#include "../records/DownloadRig.h"
#include "WindowSession.h"
#include "app/ProgramFolder.h"
#include "app/SettingsCommands.h"
#include "app/TerminalListModel.h"
#include "app/TerminalRegistry.h"
#include "engine/BackgroundDownloads.h"
#include "monitoring/MonitoringWorkArea.h"
#include "notice/PopupNotifier.h"
#include "notice/PopupWindow.h"
#include "notice/RecordNotices.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>

using namespace tavrel;

namespace {

constexpr std::uint32_t kSerial = 21;
constexpr int kLifeMs = 5000;      // sliding in, 1.5 s shown, sliding out, with room to spare
constexpr int kPollWaitMs = 15000; // the tab's first poll comes within its 5-second interval
constexpr int kOpenWaitMs = 10000; // the notices of one pass opening, one per turn
const QSize kNoticeSize(250, 150);

QImage Portrait(const QColor& colour) {
    QImage image(100, 120, QImage::Format_RGB32);
    image.fill(colour);
    QPainter(&image).drawEllipse(20, 20, 60, 80);
    return image;
}

QByteArray Bmp(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The pipeline of one monitoring run, over the window's database, with every stored row handed
// to the window's notices as the monitoring tab hands them.
struct MonitorRig {
    MonitorRig(const QString& home, const app::DatabaseConnection& db, ui::RecordNotices& notices)
        : link(test::fastSettings(), link::PortDirectory({}, {}),
               std::make_shared<link::FrameLog>(home)),
          runner(link, view), run(db, *app::EnsureStatusRows(db).table, false, view),
          session(db, [&notices](const monitoring::MonitorRow& row, int blockSizeAsked) {
              notices.recordArrived(row, blockSizeAsked);
              return true;
          }) {
        session.start();
    }
    bool pass(engine::TerminalList items) {
        return engine::RunMonitorPass(runner, link, run, session, items);
    }

    test::RecordingView view;
    link::TerminalLink link;
    engine::OperationRunner runner;
    engine::RecordRun run;
    monitoring::MonitorSession session;
};

} // namespace

class TestRecordNotices : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::Simulator> m_sim;
    QTemporaryDir m_home;
    QString m_folder;
    QImage m_noPhoto; // the picture shipped beside the program
    QImage m_photo = Portrait(QColor(200, 120, 60));
    std::unique_ptr<test::Session> m_session;
    QList<QPointer<ui::TfrmPopUp>> m_popups;
    QList<QPointer<ui::TPopUp>> m_notifiers;

    ui::RecordNotices& notices() const { return *m_session->window->recordNotices(); }
    const app::DatabaseConnection& db() const { return *m_session->context->database; }

    // New records on the terminal, of personnel numbers 100, 101, ..., on the given day.
    void addRecords(int count, int day = 5) {
        test::addRecords(*m_sim, kSerial, count, QDateTime(QDate(2024, 3, day), QTime(8, 0)));
    }
    // A pass, and the notices of its records opened: they open one per turn of the loop.
    bool poll() {
        MonitorRig rig(m_home.path(), db(), notices());
        const bool passed = rig.pass(m_session->window->terminalArea().model().items());
        QDeadlineTimer deadline(kOpenWaitMs);
        while (notices().waitingNotices() > 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return passed && notices().waitingNotices() == 0;
    }
    int storedCount() const {
        return test::column(db(), QStringLiteral("Select count(*) from Checkinout"))
            .value(0)
            .toInt();
    }
    bool allClosed() const {
        return std::all_of(m_popups.begin(), m_popups.end(), [](const auto& p) { return !p; });
    }

private slots:
    void initTestCase() {
        m_folder = app::ResolveProgramFolder(m_home.path());
        auto terminal = test::simTerminal(kSerial, sim::Transport::Tcp);
        terminal.firmware = QString::fromLatin1(test::kSecondsFirmware);
        m_sim = std::make_unique<sim::Simulator>(QList<sim::TerminalConfig>{terminal});
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        {
            auto opened =
                app::OpenDatabase(app::LoadSystemSettings(m_folder).DBConnection, m_folder);
            QVERIFY2(opened.ok(), qPrintable(opened.error));
            const app::DatabaseConnection& database = *opened.connection;
            app::PrepareSchema(database);
            const auto added =
                app::AddTerminal(database, {"21", "21", "Gate", 0, 0, app::kLinkModeNetwork,
                                            m_sim->endpoints()[0].address, 1});
            QVERIFY2(added.ok(), qPrintable(app::RegistryMessage(added)));
            QVERIFY(test::exec(database, QStringLiteral("Insert into Dept(Deptid, DeptName, "
                                                        "SupDeptid) values(5, '销售部', 0)")));
            QSqlQuery person(database.database());
            person.prepare(QStringLiteral("Insert into Userinfo(Userid, Name, Deptid, Duty, "
                                          "Picture) values(:Userid, :Name, 5, :Duty, :Picture)"));
            for (const auto& [userid, name, picture] : {std::tuple{"100", "张三", Bmp(m_photo)},
                                                        std::tuple{"101", "李四", QByteArray()}}) {
                person.bindValue(QStringLiteral(":Userid"), QString::fromLatin1(userid));
                person.bindValue(QStringLiteral(":Name"), QString::fromUtf8(name));
                person.bindValue(QStringLiteral(":Duty"), QStringLiteral("经理"));
                person.bindValue(QStringLiteral(":Picture"),
                                 picture.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>())
                                                   : QVariant(picture));
                QVERIFY2(person.exec(), qPrintable(person.lastError().text()));
            }
        }
        const QString noPhoto = QDir(m_folder).filePath(QStringLiteral("NoPhoto.bmp"));
        QVERIFY(QFile::copy(QStringLiteral(TAVREL_NO_PHOTO), noPhoto));
        m_noPhoto = QImage(noPhoto).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(m_noPhoto.size(), QSize(100, 120));
        for (const char* language : {"English.ini", "Chinese.ini"})
            QVERIFY(QFile::copy(QDir(QStringLiteral(TAVREL_LANG_DIR)).filePath(language),
                                QDir(m_folder).filePath(QString::fromLatin1(language))));
        m_session = std::make_unique<test::Session>(m_folder);
        QVERIFY(m_session->window->recordNotices());
        connect(&notices(), &ui::RecordNotices::notifierMade, this, [this](ui::TPopUp* notifier) {
            m_notifiers << notifier;
            connect(notifier, &ui::TPopUp::shown, this,
                    [this](ui::TfrmPopUp* popup) { m_popups << popup; });
        });
    }
    void init() {
        test::resetTerminal(*m_sim, kSerial);
        QVERIFY(test::exec(db(), QStringLiteral("Delete from Checkinout")));
    }
    void cleanup() {
        for (const auto& popup : m_popups) {
            if (popup)
                popup->close();
        }
        QTRY_VERIFY(allClosed());
        m_popups.clear();
        // Each notifier goes once its notice has closed.
        QTRY_VERIFY(
            std::all_of(m_notifiers.begin(), m_notifiers.end(), [](const auto& n) { return !n; }));
        m_notifiers.clear();
    }

    // A poll that brings 4 records raises 4 notices, one over the other at the work area's
    // corner; one that brings 5 stores them all and raises none.
    void noticesOnlyForSmallPolls() {
        addRecords(4);
        QVERIFY(poll());
        QCOMPARE(storedCount(), 4);
        QCOMPARE(m_popups.size(), 4);
        const QRect area = m_session->window->screen()->availableGeometry();
        // Nothing tells where a taskbar is on this screen: placed as for a bottom one.
        const QRect corner(QPoint(area.left() + area.width() - 16 - kNoticeSize.width(),
                                  area.top() + area.height() - 2 - kNoticeSize.height()),
                           kNoticeSize);
        for (const auto& popup : m_popups) {
            QVERIFY(popup && popup->isVisible());
            QVERIFY(popup->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            QVERIFY(popup->windowFlags().testFlag(Qt::FramelessWindowHint));
            QVERIFY(popup->testAttribute(Qt::WA_ShowWithoutActivating));
            QCOMPARE(popup->fullRect(), corner);
        }
        // It slides in from the bottom and, after its time, out again and away.
        QTRY_COMPARE(m_popups.first()->geometry(), corner);
        QVERIFY(QApplication::activeWindow() != m_popups.first());
        QTRY_VERIFY_WITH_TIMEOUT(allClosed(), kLifeMs);

        addRecords(5, 6);
        QVERIFY(poll());
        QCOMPARE(storedCount(), 9);
        QCOMPARE(m_popups.size(), 4);
    }

    // The monitoring tab's own polls raise the notices: the window hands each new row to them.
    void noticesFromTheMonitoringTab() {
        addRecords(3);
        m_session->window->ribbon().tabs()->setCurrentIndex(ui::Ribbon::RealTimeTab);
        QTest::mouseClick(m_session->button("S_Start"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_popups.size(), 3, kPollWaitMs);
        QCOMPARE(storedCount(), 3);
        // The ribbon is locked while a pass runs; between passes S_End ends monitoring.
        QTRY_VERIFY_WITH_TIMEOUT(m_session->button("S_End")->isEnabled(), kPollWaitMs);
        QTest::mouseClick(m_session->button("S_End"), Qt::LeftButton);
        QVERIFY(!m_session->window->monitoringArea().monitoring());
        QTRY_VERIFY_WITH_TIMEOUT(!m_session->window->operationBusy(), kPollWaitMs);
    }

    // The records of one poll open their notices one per turn of the window's loop, in the
    // order they arrived, so the window is never held up by all of them at once.
    void noticesOpenOnePerTurn() {
        for (const char* number : {"100", "101", "102"}) {
            monitoring::MonitorRow row;
            row.userid = QString::fromLatin1(number);
            notices().recordArrived(row, 1);
        }
        QCOMPARE(m_popups.size(), 0);
        QCOMPARE(notices().waitingNotices(), 3);
        QTRY_COMPARE(m_popups.size(), 3);
        QCOMPARE(notices().waitingNotices(), 0);
        QStringList numbers;
        for (const auto& popup : m_popups)
            numbers << (popup ? popup->bodyText().section(u'\n', 0, 0) : QString());
        QCOMPARE(numbers, (QStringList{"编号：100", "编号：101", "编号：102"}));
    }

    // Number, name, department and duty after their captions; the stored photo, or
    // "NoPhoto.bmp" for a person without one and for a number nobody has.
    void noticeShowsThePerson() {
        addRecords(3);
        QVERIFY(poll());
        QCOMPARE(m_popups.size(), 3);
        QStringList texts;
        QList<QImage> icons;
        for (const auto& popup : m_popups) {
            QVERIFY(popup);
            texts << popup->bodyText();
            icons << popup->settings().iconBitmap.convertToFormat(QImage::Format_RGB32);
            QCOMPARE(popup->titleText(), QString());
            QCOMPARE(popup->titlePosition().x(), ui::TfrmPopUp::kTitleLeft);
        }
        QCOMPARE(texts, (QStringList{"编号：100\n姓名：张三\n部门：销售部\n职务：经理",
                                     "编号：101\n姓名：李四\n部门：销售部\n职务：经理",
                                     "编号：102\n姓名：\n部门：\n职务："}));
        QCOMPARE(icons.value(0), m_photo);
        QCOMPARE(icons.value(1), m_noPhoto);
        QCOMPARE(icons.value(2), m_noPhoto);
        // The photo is drawn onto the notice's background at 8, 8.
        QTRY_COMPARE(m_popups.first()->geometry().size(), kNoticeSize);
        const QImage drawn = m_popups.first()->grab().toImage();
        QCOMPARE(drawn.pixelColor(8 + 2, 8 + 2), m_photo.pixelColor(2, 2));
        QVERIFY(test::SaveShot(m_popups.first(), QStringLiteral("notice-chinese")));
        QTRY_COMPARE(m_popups.value(1)->geometry().size(), kNoticeSize);
        QVERIFY(test::SaveShot(m_popups.value(1), QStringLiteral("notice-no-photo")));
    }

    // A program folder without its own "NoPhoto.bmp" (a fresh folder of an installed program)
    // shows the picture shipped with the program, not an empty notice.
    void noPhotoWithoutTheFolderCopy() {
        const QString copy = QDir(m_folder).filePath(QStringLiteral("NoPhoto.bmp"));
        QVERIFY(QFile::remove(copy));
        addRecords(2);
        const bool polled = poll();
        QVERIFY(QFile::copy(QStringLiteral(TAVREL_NO_PHOTO), copy));
        QVERIFY(polled);
        QCOMPARE(m_popups.size(), 2);
        QVERIFY(m_popups.value(1));
        QCOMPARE(m_popups.value(1)->settings().iconBitmap.convertToFormat(QImage::Format_RGB32),
                 m_noPhoto);
        QTRY_COMPARE(m_popups.value(1)->geometry().size(), kNoticeSize);
        QVERIFY(test::SaveShot(m_popups.value(1), QStringLiteral("notice-no-photo-shipped")));
    }

    void noticeFollowsTheLanguage() {
        m_session->window->changeLanguage(QStringLiteral("English"));
        addRecords(1);
        QVERIFY(poll());
        m_session->window->changeLanguage(QStringLiteral("Chinese"));
        QCOMPARE(m_popups.size(), 1);
        QCOMPARE(m_popups.first()->bodyText(),
                 QStringLiteral("No.: 100\nName: 张三\nDepartment: 销售部\nPosition: 经理"));
        QTRY_COMPARE(m_popups.first()->geometry().size(), kNoticeSize);
        QVERIFY(test::SaveShot(m_popups.first(), QStringLiteral("notice-english")));
    }

    // A click anywhere closes a notice at once: on its background, on its text, with either
    // button.
    void clickCloses_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("background") << "" << Qt::LeftButton;
        QTest::newRow("title") << "lblTitle" << Qt::LeftButton;
        QTest::newRow("text") << "lblText" << Qt::LeftButton;
        QTest::newRow("text, right button") << "lblText" << Qt::RightButton;
    }
    void clickCloses() {
        QFETCH(QString, target);
        QFETCH(Qt::MouseButton, button);
        addRecords(1);
        QVERIFY(poll());
        QCOMPARE(m_popups.size(), 1);
        const QPointer<ui::TfrmPopUp> popup = m_popups.first();
        QTRY_COMPARE(popup->geometry().size(), kNoticeSize);
        QWidget* widget = target.isEmpty() ? popup.data() : popup->findChild<QWidget*>(target);
        QVERIFY(widget);
        // The passive parts let the click through to the notice.
        QTest::mouseClick(widget, button, {}, QPoint(2, 2));
        QTRY_VERIFY_WITH_TIMEOUT(!popup, 500); // long before it would slide out by itself
    }

    // The base settings' speech switch starts a fresh voice thread and stops it; a start with
    // speech on starts it, and closing the window stops it.
    void voiceFollowsTheSpeechSwitch() {
        ui::TFrmMain& window = *m_session->window;
        QVERIFY(!window.voiceThread().running());
        const auto switchSpeech = [&](bool on) {
            window.settingsCommands()->setDialogRunner([on](QDialog& dialog) {
                dialog.findChild<QCheckBox*>(QStringLiteral("CB2"))->setChecked(on);
                QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("S_OK")),
                                  Qt::LeftButton);
                return dialog.result();
            });
            window.ribbon().menuEntry(QStringLiteral("S_BaseSet"))->trigger();
        };
        switchSpeech(true);
        QVERIFY(window.voiceThread().running());
        switchSpeech(false);
        QVERIFY(!window.voiceThread().running());
        switchSpeech(true);
        QVERIFY(window.voiceThread().running());
        {
            test::Session started(m_folder); // reads the switch the dialog stored
            QVERIFY(started.window->voiceThread().running());
            QVERIFY(started.window->close());
            QVERIFY(!started.window->voiceThread().running());
        }
        switchSpeech(false);
        QVERIFY(!window.voiceThread().running());
    }

    // With speech on, each noticed record leaves the department and name to speak; a large
    // poll leaves nothing.
    void voiceTextForNoticedRecords() {
        app::SystemSettings settings;
        settings.EnableTTS = true;
        voice::PendingVoiceText pending;
        ui::RecordNotices spoken(m_folder, settings, pending);
        monitoring::MonitorRow row;
        row.userid = QStringLiteral("100");
        row.name = QStringLiteral("张三");
        row.department = QStringLiteral("销售部");
        spoken.recordArrived(row, 5);
        QCOMPARE(pending.take(), QString());
        spoken.recordArrived(row, 4);
        QCOMPARE(pending.take(), QStringLiteral("销售部 张三"));
        settings.EnableTTS = false;
        spoken.recordArrived(row, 1);
        QCOMPARE(pending.take(), QString());
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<ui::TfrmPopUp*>(widget))
                widget->close();
        }
    }
};

QTEST_MAIN(TestRecordNotices)
#include "test_record_notices.moc"
