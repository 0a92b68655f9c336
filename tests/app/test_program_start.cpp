// The desktop program as it starts on a program folder: quiet on standard error in normal
// use, past a lock file that a power cut left empty, and saying why when another program
// holds the folder.
#include "app/ProgramLock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
constexpr int kRunningMs = 3000;  // a window that has not ended by then has started
constexpr int kRefusalMs = 10000; // a refused start ends well within this
} // namespace

class TestProgramStart : public QObject {
    Q_OBJECT

    struct Started {
        bool running = false; // still running after kRunningMs (then stopped by the test)
        int exitCode = -1;
        QString err;
    };

    // A start that should be refused is given the longer time to end.
    static Started start(const QString& home, const QStringList& extra = {}, bool refusal = false) {
        QProcess program;
        program.start(QStringLiteral(TAVREL_PATH),
                      QStringList{QStringLiteral("--home"), home} + extra);
        if (!program.waitForStarted())
            return {};
        Started started;
        started.running = !program.waitForFinished(refusal ? kRefusalMs : kRunningMs);
        if (started.running) {
            program.kill();
            program.waitForFinished(kRefusalMs);
        } else {
            started.exitCode = program.exitCode();
        }
        started.err = QString::fromUtf8(program.readAllStandardError());
        return started;
    }

private slots:
    void firstStartIsQuiet() {
        QTemporaryDir home;
        const Started started = start(home.path());
        QVERIFY(started.running);
        // The platform may have its own say; the program's categories have none.
        QVERIFY2(!started.err.contains(QStringLiteral("tavrel.")), qPrintable(started.err));
        QVERIFY(QFile::exists(QDir(home.path()).filePath(QStringLiteral("Viz2003.db"))));
    }

    void verboseShowsDiagnostics() {
        QTemporaryDir home;
        const Started started = start(home.path(), {QStringLiteral("--verbose")});
        QVERIFY(started.running);
        QVERIFY2(started.err.contains(QStringLiteral("created base tables")),
                 qPrintable(started.err));
    }

    void emptyLockFileDoesNotStopTheStart() {
        QTemporaryDir home;
        QFile lock(QDir(home.path()).filePath(QStringLiteral("Q7_2008-12.lock")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();
        QVERIFY(start(home.path()).running);
    }

    void heldFolderIsRefusedWithAReason() {
        QTemporaryDir home;
        tavrel::app::ProgramLock lock(home.path());
        QVERIFY(lock.tryLock());
        const Started started = start(home.path(), {}, true);
        QVERIFY(!started.running);
        QCOMPARE(started.exitCode, 0);
        QVERIFY2(started.err.contains(QStringLiteral("in use")) &&
                     started.err.contains(QString::number(QCoreApplication::applicationPid())),
                 qPrintable(started.err));
    }
};

QTEST_GUILESS_MAIN(TestProgramStart)
#include "test_program_start.moc"
