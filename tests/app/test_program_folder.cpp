// Where the program keeps its files: the option, the environment, a user folder for an
// installed program, the executable's folder where it was built; and the language files an
// installed program brings into a program folder.
#include "app/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tavrel::app;

namespace {

bool WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestProgramFolder : public QObject {
    Q_OBJECT

private slots:
    void choice_data() {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("installedData");
        QTest::addColumn<QString>("expected");
        const QString data = QStringLiteral("/usr/share/tavrel");
        QTest::newRow("option first") << "/srv/a"
                                      << "/srv/b" << data << "/srv/a/";
        QTest::newRow("then the environment") << ""
                                              << "/srv/b/" << data << "/srv/b/";
        QTest::newRow("installed: the user's folder")
            << ""
            << "" << data << "/home/ann/.local/share/tavrel/";
        QTest::newRow("built: beside the executable") << ""
                                                      << ""
                                                      << ""
                                                      << "/usr/bin/";
    }
    void choice() {
        QFETCH(QString, home);
        QFETCH(QString, environment);
        QFETCH(QString, installedData);
        QFETCH(QString, expected);
        QCOMPARE(ChooseProgramFolder(home, environment, QStringLiteral("/usr/bin"), installedData,
                                     QStringLiteral("/home/ann/.local/share")),
                 expected);
    }

    // The data folder is found beside an installed layout only, and its language files fill
    // the gaps of a program folder without replacing what the administrator edited.
    void installedLanguageFiles() {
        QTemporaryDir prefix;
        QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
        const QString executableFolder = prefix.filePath(QStringLiteral("bin"));
        QCOMPARE(InstalledDataFolder(executableFolder), QString());

        QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("share/tavrel/lang")));
        const QString data = InstalledDataFolder(executableFolder);
        QCOMPARE(data, QDir::cleanPath(prefix.filePath(QStringLiteral("share/tavrel"))));
        QVERIFY(WriteFile(data + QStringLiteral("/lang/English.ini"), "[Message]\nMsg1=shipped\n"));
        QVERIFY(WriteFile(data + QStringLiteral("/lang/Chinese.ini"), "[Message]\nMsg1=zh\n"));

        QTemporaryDir folder;
        QVERIFY(WriteFile(folder.filePath(QStringLiteral("English.ini")), "edited"));
        QVERIFY(SeedLanguageFiles(folder.path(), data));
        QCOMPARE(ReadFile(folder.filePath(QStringLiteral("English.ini"))), QByteArray("edited"));
        QCOMPARE(ReadFile(folder.filePath(QStringLiteral("Chinese.ini"))),
                 QByteArray("[Message]\nMsg1=zh\n"));
    }
};

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "test_program_folder.moc"
