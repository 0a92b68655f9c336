// The program folder's lock as two programs meet at it: a live holder keeps it, a holder
// that is gone or that never got to write its name does not.
#include "app/ProgramLock.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using tavrel::app::ProgramLock;

class TestProgramLock : public QObject {
    Q_OBJECT

    static QString lockPath(const QTemporaryDir& folder) {
        return QDir(folder.path()).filePath(QStringLiteral("Q7_2008-12.lock"));
    }

private slots:
    void liveHolderKeepsTheFolder() {
        QTemporaryDir folder;
        ProgramLock first(folder.path());
        QVERIFY(first.tryLock());
        ProgramLock second(folder.path());
        QVERIFY(!second.tryLock());
        QVERIFY(second.heldByAnother());
        const QString why = second.refusal();
        QVERIFY2(why.contains(QStringLiteral("in use")) &&
                     why.contains(QString::number(QCoreApplication::applicationPid())),
                 qPrintable(why));
    }

    void staleLockIsTakenOver_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty, as a power cut leaves it") << QByteArray();
        QTest::newRow("unreadable") << QByteArray("\x01\x02 not a lock\n");
        QTest::newRow("holder gone")
            << QByteArray("999999\ntavrel\n") + QSysInfo::machineHostName().toUtf8() + '\n';
    }
    void staleLockIsTakenOver() {
        QFETCH(QByteArray, content);
        QTemporaryDir folder;
        QFile file(lockPath(folder));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        ProgramLock lock(folder.path());
        QVERIFY(lock.tryLock());
        // It is a real lock again: nobody else gets the folder now.
        ProgramLock other(folder.path());
        QVERIFY(!other.tryLock());
    }
};

QTEST_GUILESS_MAIN(TestProgramLock)
#include "test_program_lock.moc"
