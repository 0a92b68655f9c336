// The terminal settings file: defaults for what it lacks, round trips of every section, the
// exact keys older installations read, and whole-write replacement.
#include "ParameterSets.h"
#include "settings/MachineInfoFile.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tavrel::settings;

namespace {

// Reads a whole file so a test can check its text. A file that cannot be opened gives an empty
// array, so the later contains checks fail instead of the test crashing.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes hand-made file content. A failed open or a short write stops the whole run with qFatal,
// because the test that follows would otherwise check a file other than the one it set up.
void WriteAll(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

// Every test works on one settings file in a temporary folder that lives as long as the test
// object. It reads through fresh MachineInfoFile objects to show what is actually on disk.
class TestMachineInfoFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;

private slots:
    // Runs before each test. Removing the file means each test starts from a missing file, so no
    // test sees another one's writes.
    void init() {
        m_path = MachineInfoPath(m_dir.path());
        QFile::remove(m_path);
    }

    // Reading a missing file gives the file defaults, an empty bell schedule with previousEnd 1,
    // an empty zone and a group of four zero zone ids. None of these reads creates the file, as
    // the last check shows.
    void missingFileGivesDefaults() {
        const MachineInfoFile file(m_path);
        const TerminalParameters p = file.readParameters();
        QCOMPARE(p, FileDefaultParameters());
        QCOMPARE(p.password, QString());
        QCOMPARE(p.sleepMinutes, std::optional(10));
        QCOMPARE(p.volume, std::optional(3));
        QCOMPARE(p.precision, 1);
        QCOMPARE(p.recordAlarm, std::optional(1000));
        QCOMPARE(p.repeatMinutes, std::optional(5));
        QCOMPARE(p.templateUpdate, 1);
        QCOMPARE(p.wiegandMode, 0);
        QCOMPARE(p.wiegandArea, std::nullopt);
        QCOMPARE(p.lockSeconds, std::optional(5));
        QCOMPARE(file.readBellSchedule().entries.size(), size_t(0));
        QCOMPARE(file.readBellSchedule().previousEnd, 1);
        QCOMPARE(file.readDoorTimeZone(7), (DoorTimeZone{7, {}}));
        QCOMPARE(file.readDoorGroup(2), (DoorGroup{2, {0, 0, 0, 0}}));
        QVERIFY(!QFile::exists(m_path));
    }

    // The file holds only some keys, in CRLF text. SleepTime with no value reads as an empty
    // field. LockTime=junk is not a number, so it keeps its default of 5, which is why expected
    // leaves lockSeconds untouched.
    void missingKeysGiveTheirDefaults() {
        WriteAll(m_path,
                 "[TCParam]\r\nVolume=1\r\nSleepTime=\r\nWiegandMode=2\r\nLockTime=junk\r\n");
        const TerminalParameters p = MachineInfoFile(m_path).readParameters();
        TerminalParameters expected = FileDefaultParameters();
        expected.volume = 1;
        expected.sleepMinutes = std::nullopt; // present but empty: an empty field
        expected.wiegandMode = 2;
        QCOMPARE(p, expected);
    }

    // p mixes a password with leading zeros, a zero, empty fields, a language and a precision of
    // 0. Comparing with a second MachineInfoFile shows the values come back from disk and not from
    // the writer.
    void parametersRoundTrip() {
        // Empty fields, leading zeros and a language, besides values of every kind.
        TerminalParameters p = tavrel::test::MaximumParameters();
        p.password = QStringLiteral("001234");
        p.sleepMinutes = 0;
        p.volume = std::nullopt;
        p.language = 2;
        p.precision = 0;
        p.repeatMinutes = std::nullopt;
        MachineInfoFile file(m_path);
        QVERIFY(file.writeParameters(p));
        TerminalParameters expected = p;
        expected.language = 0; // written for other programs, never read back
        QCOMPARE(MachineInfoFile(m_path).readParameters(), expected);

        // The keys and spellings earlier installations read: edits as their text, lists as
        // their index.
        const QString text = QString::fromLatin1(ReadAll(m_path));
        // An empty field is written as its key with nothing before the CR, so "Volume=\r" also
        // proves the value is empty rather than only a prefix of a longer one.
        for (const char* line :
             {"[TCParam]", "CommPassword=001234", "SleepTime=0", "Volume=\r", "Language=2",
              "DTFormat=2", "TTFormat=1", "VerPrecision=0", "RecordAlarm=5000", "RepeatAtt=\r",
              "WorkCode=1", "RealTime=1", "Ring=1", "UpdateFP=0", "WiegandMode=2",
              "WiegandHead=254", "LockTime=15"})
            QVERIFY2(text.contains(QString::fromLatin1(line)), line);
    }

    // previousEnd is one more than the number of entries read: three entries give 4, one gives 2.
    void bellScheduleRoundTrip() {
        MachineInfoFile file(m_path);
        const std::vector<BellEntry> three{{QStringLiteral("07:30"), 0x3E},
                                           {QStringLiteral("12:00"), 0x7F},
                                           {QStringLiteral("17:30"), 0x3E}};
        QVERIFY(file.writeBellSchedule(three));
        QCOMPARE(file.readBellSchedule().entries, three);
        QCOMPARE(file.readBellSchedule().previousEnd, 4);

        // A row without weekdays is saved, but ends the schedule when it is read again.
        std::vector<BellEntry> gap = three;
        // A weekdays mask of 0 in the second of three rows.
        gap[1].weekdays = 0;
        QVERIFY(file.writeBellSchedule(gap));
        QCOMPARE(file.readBellSchedule().entries, std::vector<BellEntry>{three[0]});
        QCOMPARE(file.readBellSchedule().previousEnd, 2);
        const QString text = QString::fromLatin1(ReadAll(m_path));
        QVERIFY(text.contains(QStringLiteral("RingTime3=17:30")));
        // Slots after the schedule are written out too, up to RingTime30, with an empty time and
        // weekday 0.
        QVERIFY(text.contains(QStringLiteral("RingTime30=\r")));
        QVERIFY(text.contains(QStringLiteral("RingWeek30=0")));

        std::vector<BellEntry> full;
        // Fills every slot with distinct times 06:00, 06:01 and so on. Each gets mask 1, so no row
        // ends the read early; reading back gives previousEnd 31.
        for (int n = 0; n < kBellSlotCount; ++n)
            full.push_back({QTime(6, n).toString(QStringLiteral("HH:mm")), 1});
        QVERIFY(file.writeBellSchedule(full));
        QCOMPARE(file.readBellSchedule().entries, full);
        QCOMPARE(file.readBellSchedule().previousEnd, 31);
    }

    void doorZonesAndGroupsRoundTrip() {
        MachineInfoFile file(m_path);
        DoorTimeZone zone{3, {}};
        // days[0] is written under StartTime1/EndTime1 and days[6] under StartTime7: the keys
        // count days from 1, and times carry seconds.
        zone.days[0] = {QTime(8, 0), QTime(18, 30)};
        zone.days[6] = {QTime(9, 15), QTime(12, 0)};
        QVERIFY(file.writeDoorTimeZone(zone));
        // A zone id of 0 is written as an empty value, which the text check sees as
        // "DoorTimeID1=\r".
        QVERIFY(file.writeDoorGroup({4, {0, 5, 0, 0}}));
        QCOMPARE(file.readDoorTimeZone(3), zone);
        QCOMPARE(file.readDoorGroup(4), (DoorGroup{4, {0, 5, 0, 0}}));
        const QString text = QString::fromLatin1(ReadAll(m_path));
        for (const char* line :
             {"[DoorTime3]", "StartTime1=08:00:00", "EndTime1=18:30:00", "StartTime7=09:15:00",
              "[DoorGroup4]", "DoorTimeID1=\r", "DoorTimeID2=5"})
            QVERIFY2(text.contains(QString::fromLatin1(line)), line);

        // A zone never written shows 00:00; a value that is no time leaves what was shown.
        QCOMPARE(file.readDoorTimeZone(9, zone), (DoorTimeZone{9, {}}));
        // Damages two values. "late" is no time, so EndTime1 keeps the 20:00 from shown. "9:15",
        // without a leading zero or seconds, still reads as 09:15.
        WriteAll(m_path, ReadAll(m_path)
                             .replace("EndTime1=18:30:00", "EndTime1=late")
                             .replace("StartTime7=09:15:00", "StartTime7=9:15"));
        DoorTimeZone shown{3, {}};
        shown.days[0].end = QTime(20, 0);
        QCOMPARE(file.readDoorTimeZone(3, shown).days[0], (DaySpan{QTime(8, 0), QTime(20, 0)}));
        QCOMPARE(file.readDoorTimeZone(3, shown).days[6].start, QTime(9, 15));
    }

    void writeKeepsOtherSectionsAndReplacesAsAWhole() {
        WriteAll(m_path, "; kept\r\n[Other]\r\nKey=value\r\n");
        MachineInfoFile file(m_path);
        QVERIFY(file.writeParameters(FileDefaultParameters()));
        // The comment and the foreign section stay at the start of the file; the parameters
        // section is added after them.
        QVERIFY(ReadAll(m_path).startsWith("; kept\r\n[Other]\r\nKey=value\r\n"));
        const QByteArray before = ReadAll(m_path);

        // The second entry cannot be written in the file's code page: the first one, already
        // in the copy, must not reach the file either.
        QVERIFY(!file.writeBellSchedule(
            {{QStringLiteral("07:30"), 0x3E}, {QStringLiteral("08:00\U0001F600"), 0x3E}}));
        // The failed write leaves the file byte for byte as it was. Only MachineInfo.dat remains
        // in the folder, with no leftover copy beside it.
        QCOMPARE(ReadAll(m_path), before);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"MachineInfo.dat"});
    }
};

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(TestMachineInfoFile)
#include "test_machine_info_file.moc"
