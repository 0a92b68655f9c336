// The desktop program as it starts on a program folder: quiet on standard error in normal
// use, past a lock file that a power cut left empty, holding the folder while it runs, and
// saying why, without touching the folder, when another program holds it.
#include "app/ProgramLock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
constexpr int kStartTimeoutMs = 30000; // a start shows its window, or is refused, well within
// The one line the program says once its window is up; enabled alone, so that every other
// line of the program's own categories still shows as noise.
const QString kShown = QStringLiteral("tavrel.ui.main: window shown");
const QString kShownRule = QStringLiteral("tavrel.ui.main.info=true");
} // namespace

class TestProgramStart : public QObject {
    Q_OBJECT

    struct Started {
        bool shown = false;      // the window came up (then the test stopped the program)
        bool heldFolder = false; // meanwhile nobody else could lock the folder
        bool ended = false;      // ended by itself, with exitCode
        int exitCode = -1;
        QString err; // without the line that says the window is up
    };

    // Runs the program until its window is up or it ends by itself.
    static Started start(const QString& home, const QStringList& extra = {}) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), kShownRule);
        program.setProcessEnvironment(environment);
        program.setReadChannel(QProcess::StandardError);
        program.start(QStringLiteral(TAVREL_PATH),
                      QStringList{QStringLiteral("--home"), home} + extra);
        if (!program.waitForStarted())
            return {};
        Started started;
        const QDeadlineTimer deadline(kStartTimeoutMs);
        while (!started.err.contains(kShown) &&
               program.waitForReadyRead(int(deadline.remainingTime())))
            started.err += QString::fromUtf8(program.readAllStandardError());
        started.shown = started.err.contains(kShown);
        if (program.state() == QProcess::Running) {
            tavrel::app::ProgramLock other(home);
            started.heldFolder = !other.tryLock();
            program.kill();
            program.waitForFinished(kStartTimeoutMs);
        } else {
            started.ended = true;
            started.exitCode = program.exitCode();
        }
        started.err += QString::fromUtf8(program.readAllStandardError());
        started.err.remove(kShown);
        return started;
    }

private slots:
    void firstStartIsQuiet() {
        QTemporaryDir home;
        const Started started = start(home.path());
        QVERIFY2(started.shown, qPrintable(started.err));
        QVERIFY(started.heldFolder);
        // The platform may have its own say; the program's categories have none.
        QVERIFY2(!started.err.contains(QStringLiteral("tavrel.")), qPrintable(started.err));
        QVERIFY(QFile::exists(QDir(home.path()).filePath(QStringLiteral("Viz2003.db"))));
    }

    void verboseShowsDiagnostics() {
        QTemporaryDir home;
        const Started started = start(home.path(), {QStringLiteral("--verbose")});
        QVERIFY2(started.shown, qPrintable(started.err));
        QVERIFY2(started.err.contains(QStringLiteral("created base tables")),
                 qPrintable(started.err));
    }

    void emptyLockFileDoesNotStopTheStart() {
        QTemporaryDir home;
        QFile lock(QDir(home.path()).filePath(QStringLiteral("Q7_2008-12.lock")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();
        const Started started = start(home.path());
        QVERIFY2(started.shown, qPrintable(started.err));
        QVERIFY(started.heldFolder);
    }

    // One desktop program per folder: the second start ends at once without a window, says
    // who holds the folder and leaves the folder as it was.
    void heldFolderIsRefusedWithAReason() {
        QTemporaryDir home;
        tavrel::app::ProgramLock lock(home.path());
        QVERIFY(lock.tryLock());
        const Started started = start(home.path());
        QVERIFY(!started.shown);
        QVERIFY(started.ended);
        QCOMPARE(started.exitCode, 0);
        QVERIFY2(started.err.contains(QStringLiteral("in use")) &&
                     started.err.contains(QString::number(QCoreApplication::applicationPid())),
                 qPrintable(started.err));
        QVERIFY(!QFileInfo::exists(QDir(home.path()).filePath(QStringLiteral("Log"))));
    }
};

QTEST_GUILESS_MAIN(TestProgramStart)
#include "test_program_start.moc"
