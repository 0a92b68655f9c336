/*
 * Tests IniFile, a reader and writer for INI-style settings files, through Qt Test data-driven
 * cases. Each case writes raw bytes into a fresh numbered file in one temporary directory, opens
 * it through IniFile with a code page, and compares either the string or number read back or the
 * exact bytes left on disk after a write. The cases expect section and key lookups that ignore
 * case and surrounding blanks, that let the first match win, and that skip damaged lines. Writes
 * are expected to change only the line they touch, to copy the file's line-end style, and to leave
 * the file untouched when refused. Reads must also follow changes another writer makes to the
 * file.
 */
#include "app/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavrel::app;

namespace {

// Returns an empty array when the file cannot be opened, so callers compare exact disk bytes after
// a write without a separate existence check.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A literal with its NUL bytes, which a plain QByteArray from a literal stops at.
template <qsizetype N>
QByteArray Bytes(const char (&text)[N]) {
    // N counts the terminating NUL that the compiler adds, so N - 1 keeps every written byte,
    // including embedded NULs; "a\0b" has N = 4 and yields 3 bytes.
    return QByteArray(text, N - 1);
}

// On failure, QVERIFY and QCOMPARE return only from this helper; the failure is recorded, but the
// calling test keeps running with a file that may be short.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A settings file as a user may have edited it: comments, blank lines, odd spacing, CRLF.
const QByteArray kEditedFile = "; settings\r\n"
                               "[System]\r\n"
                               "Style = Black\r\n"
                               "  Language=English  \r\n"
                               "\r\n"
                               "[SYSCONTROL]\r\n"
                               ";DelayTime=100\r\n"
                               "COM_RespTimeout=3\r\n"
                               "\r\n"
                               "[Other]\r\n"
                               "X=1";

} // namespace

// Each private slot is a test, and each slot with a _data partner runs once per row that the
// partner adds.
class TestIniFile : public QObject {
    Q_OBJECT
private:
    // One directory serves the whole run, and QTemporaryDir removes it when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    // Names files "1.ini", "2.ini" and so on from m_count, so every data row gets its own file and
    // no case sees another case's content.
    QString fileWith(const QByteArray& bytes) {
        const QString path = m_dir.filePath(QStringLiteral("%1.ini").arg(++m_count));
        WriteBytes(path, bytes);
        return path;
    }
    int m_count = 0;

private slots:
    // Runs before every test; without a valid directory, each fileWith would write into a path
    // that does not exist.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The expected value "default" is the fallback that readString passes, so a row expecting it
    // asserts that the lookup missed.
    void readString_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        const QByteArray basic = "[System]\nStyle=Black\n";
        QTest::newRow("exact") << basic << "System"
                               << "Style"
                               << "Black";
        QTest::newRow("case of section and key") << basic << "SYSTEM"
                                                 << "style"
                                                 << "Black";
        // The caller's section and key are trimmed as well as the names in the file.
        QTest::newRow("caller's blanks") << basic << " System "
                                         << " Style"
                                         << "Black";
        QTest::newRow("missing section") << basic << "Nope"
                                         << "Style"
                                         << "default";
        QTest::newRow("missing key") << basic << "System"
                                     << "Nope"
                                     << "default";
        QTest::newRow("blanks trimmed")
            << QByteArray("[ System ]\n \t Style \t=  a b  \r\n") << "System"
            << "Style"
            << "a b";
        QTest::newRow("double quotes removed") << QByteArray("[S]\nk=\" padded \"\n") << "S"
                                               << "k"
                                               << " padded ";
        QTest::newRow("single quotes removed") << QByteArray("[S]\nk='x'\n") << "S"
                                               << "k"
                                               << "x";
        QTest::newRow("unpaired quotes kept") << QByteArray("[S]\nk=\"x'\n") << "S"
                                              << "k"
                                              << "\"x'";
        QTest::newRow("lone quote kept") << QByteArray("[S]\nk=\"\n") << "S"
                                         << "k"
                                         << "\"";
        // A key that is present with nothing after "=" returns an empty string, not the fallback.
        QTest::newRow("empty value is not the default") << QByteArray("[S]\nk=\n") << "S"
                                                        << "k"
                                                        << "";
        QTest::newRow("value with equals sign") << QByteArray("[S]\nk=a=b\n") << "S"
                                                << "k"
                                                << "a=b";
        QTest::newRow("comment is no key") << QByteArray("[S]\n;k=1\n") << "S"
                                           << "k"
                                           << "default";
        // "K" matches "k" because case is ignored, but the first line wins, so the result is "1".
        QTest::newRow("first key of two") << QByteArray("[S]\nk=1\nK=2\n") << "S"
                                          << "k"
                                          << "1";
        // "[s]" is the same section as "[S]" by case, yet only the first one is searched, so k in
        // the second block is not found.
        QTest::newRow("first section of two") << QByteArray("[S]\na=1\n[s]\nk=2\n") << "S"
                                              << "k"
                                              << "default";
        // A key above every header belongs to no section.
        QTest::newRow("key before any section") << QByteArray("k=1\n[S]\n") << "S"
                                                << "k"
                                                << "default";
        // Text after the closing bracket is ignored, and the header still opens S.
        QTest::newRow("text after the bracket") << QByteArray("[S] ; note\nk=1\n") << "S"
                                                << "k"
                                                << "1";
        QTest::newRow("last line without line end") << QByteArray("[S]\r\nk=last") << "S"
                                                    << "k"
                                                    << "last";
        QTest::newRow("UTF-8 byte order mark is no part of the name")
            << QByteArray("\xEF\xBB\xBF[S]\nk=1\n") << "S"
            << "k"
            << "1";
        // Damaged files: the readable lines still count.
        const QByteArray withNul = Bytes("[S]\n"
                                         "\x01\x02\xFF\xFE junk\n"
                                         "no equals sign\n"
                                         "nul=a\0b\n"
                                         "=no key\n"
                                         "[Unterminated\n"
                                         "after=still S\n");
        // The line holding a NUL is dropped whole rather than cut at the NUL, so "nul" is not
        // found.
        QTest::newRow("damaged: NUL line skipped") << withNul << "S"
                                                   << "nul"
                                                   << "default";
        // "[Unterminated" opens no section, so "after" still belongs to S.
        QTest::newRow("damaged: unterminated bracket starts nothing") << withNul << "S"
                                                                      << "after"
                                                                      << "still S";
        QTest::newRow("damaged: line without equals is no key") << withNul << "S"
                                                                << "no equals sign"
                                                                << "default";
    }
    // Reads through a const object, with "default" as the fallback that the data rows compare
    // against.
    void readString() {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const IniFile file(fileWith(content), "UTF-8");
        QCOMPARE(file.readString(section, key, QStringLiteral("default")), expected);
    }

    // Every row reads through fallback 99, so 99 means the whole value was rejected: trailing
    // text, a decimal point, two numbers or a blank after the sign all reject rather than parse a
    // prefix.
    void readInt_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << QByteArray("12") << 12;
        QTest::newRow("blanks around") << QByteArray("  12  ") << 12;
        QTest::newRow("digits then text") << QByteArray("  12abc") << 99;
        QTest::newRow("digit then letter") << QByteArray("3x") << 99;
        QTest::newRow("negative") << QByteArray("-5") << -5;
        QTest::newRow("plus sign") << QByteArray("+7") << 7;
        QTest::newRow("hex") << QByteArray("0x10") << 16;
        QTest::newRow("upper-case hex") << QByteArray("0X1f") << 31;
        QTest::newRow("negative hex") << QByteArray("-0x10") << -16;
        QTest::newRow("zero then x") << QByteArray("0x") << 99;
        QTest::newRow("decimal point") << QByteArray("1.9") << 99;
        QTest::newRow("two numbers") << QByteArray("1 2") << 99;
        QTest::newRow("quoted") << QByteArray("\"42\"") << 42;
        // These rows expect the number to be taken modulo 2^32 and read as a signed 32-bit value:
        // 4294967295 = 2^32 - 1 gives -1, and 4294967298 = 2^32 + 2 gives 2.
        QTest::newRow("unsigned maximum is minus one") << QByteArray("4294967295") << -1;
        QTest::newRow("wraps at 2^32") << QByteArray("4294967298") << 2;
        QTest::newRow("no digits") << QByteArray("abc") << 99;
        QTest::newRow("empty") << QByteArray("") << 99;
        QTest::newRow("sign only") << QByteArray("-") << 99;
        QTest::newRow("blank after sign") << QByteArray("- 5") << 99;
        QTest::newRow("full-width digits are text") << QByteArray("\xEF\xBC\x91") << 99;
    }
    // The file spells the key "n" while the lookup asks for "N", so each row also checks
    // case-insensitive key matching; the row's value sits between "n=" and "\n".
    void readInt() {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        const IniFile file(fileWith("[S]\nn=" + value + "\n"), "UTF-8");
        QCOMPARE(file.readInt(QStringLiteral("S"), QStringLiteral("N"), 99), expected);
    }

    // A missing file reads as empty, and with no lines to copy a line end from, the first write
    // creates it using CRLF.
    void missingFileGivesDefaultsAndIsCreatedOnWrite() {
        const QString path = m_dir.filePath(QStringLiteral("missing.ini"));
        IniFile file(path);
        QCOMPARE(file.readString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")),
                 QStringLiteral("d"));
        QCOMPARE(file.readInt(QStringLiteral("S"), QStringLiteral("k"), -3), -3);
        QVERIFY(file.sections().isEmpty());
        QVERIFY(file.writeInt(QStringLiteral("S"), QStringLiteral("k"), 5));
        QCOMPARE(ReadBytes(path), QByteArray("[S]\r\nk=5\r\n"));
    }

    // Each row gives the complete bytes expected after one write, built by editing copies of the
    // input, so every unrelated byte, including comments, blank lines and CRLF, must survive.
    void writeKeepsEveryOtherLine_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        QByteArray replaced = kEditedFile;
        // The caller writes "system"/"LANGUAGE", but the line keeps its own spelling and leading
        // indent; only the value, trailing blanks included, is replaced.
        replaced.replace("  Language=English  ", "  Language=Chinese");
        QTest::newRow("existing key, other case") << kEditedFile << "system"
                                                  << "LANGUAGE"
                                                  << "Chinese" << replaced;
        QByteArray spaced = kEditedFile;
        // The blanks around "=" belong to the line and are kept, so only the value text changes.
        spaced.replace("Style = Black", "Style = Silver");
        QTest::newRow("spacing before the value kept") << kEditedFile << "System"
                                                       << "Style"
                                                       << "Silver" << spaced;
        QByteArray added = kEditedFile;
        // A new key goes after the section's last key line, ahead of the blank line that separates
        // it from [Other].
        added.replace("COM_RespTimeout=3\r\n", "COM_RespTimeout=3\r\nNET_RespTimeout=9\r\n");
        QTest::newRow("new key before the blank line") << kEditedFile << "SYSCONTROL"
                                                       << "NET_RespTimeout"
                                                       << "9" << added;
        // The file ends in "X=1" with no line end, so the write first adds "\r\n" to finish that
        // line, then appends the new key with CRLF.
        QTest::newRow("new key in the last section, no final line end")
            << kEditedFile << "Other"
            << "Y"
            << "2" << kEditedFile + "\r\nY=2\r\n";
        QTest::newRow("new section at the end")
            << kEditedFile << "SerialPorts"
            << "COM3"
            << "/dev/ttyUSB0" << kEditedFile + "\r\n[SerialPorts]\r\nCOM3=/dev/ttyUSB0\r\n";
        // The new section uses LF because the file's existing lines end in LF.
        QTest::newRow("LF file gets LF lines") << QByteArray("[A]\nx=1\n") << "B"
                                               << "y"
                                               << "2" << QByteArray("[A]\nx=1\n[B]\ny=2\n");
        // A new key goes directly under the header of an empty section, even though another
        // section follows it.
        QTest::newRow("empty section gets its first key") << QByteArray("[A]\n[B]\n") << "A"
                                                          << "k"
                                                          << "v" << QByteArray("[A]\nk=v\n[B]\n");
        // Control bytes and an embedded NUL on other lines are copied back byte for byte.
        QTest::newRow("damaged lines survive a write")
            << Bytes("[A]\n\x01\xFF\nnul=\0x\nx=1\n") << "A"
            << "x"
            << "2" << Bytes("[A]\n\x01\xFF\nnul=\0x\nx=2\n");
        // The value is written inside double quotes, so the trimming and quote removal on read
        // return " padded " exactly.
        QTest::newRow("value that needs its quotes")
            << QByteArray("[A]\n") << "A"
            << "k"
            << " padded " << QByteArray("[A]\nk=\" padded \"\n");
        // The final bare "\r" is completed to "\r\n", and the appended lines use CRLF.
        QTest::newRow("last line ending in a bare carriage return")
            << QByteArray("[A]\r\nk=1\r") << "B"
            << "y"
            << "2" << QByteArray("[A]\r\nk=1\r\n[B]\r\ny=2\r\n");
        // A lone "\r" is not taken as the file's line-end style; it is completed to CRLF, and the
        // new key uses CRLF too.
        QTest::newRow("bare carriage return is no line end to copy")
            << QByteArray("[A]\r") << "A"
            << "k"
            << "v" << QByteArray("[A]\r\nk=v\r\n");
        // An empty value is written as "k=" with no quotes.
        QTest::newRow("empty value") << QByteArray("[A]\nk=1\n") << "A"
                                     << "k"
                                     << "" << QByteArray("[A]\nk=\n");
    }
    // After the byte comparison, the same object must also read back its own write.
    void writeKeepsEveryOtherLine() {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        const QString path = fileWith(before);
        IniFile file(path, "UTF-8");
        QVERIFY(file.writeString(section, key, value));
        QCOMPARE(ReadBytes(path), after);
        QCOMPARE(file.readString(section, key, QStringLiteral("default")), value);
    }

    // Each value would change if stored bare: blanks get trimmed, quotes get stripped, or text
    // looks like a comment, a section or an extra "=". The row passes only if the value reads back
    // unchanged.
    void valuesReadBackAsWritten_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("blanks") << QStringLiteral("  a  ");
        QTest::newRow("quoted") << QStringLiteral("\"q\"");
        QTest::newRow("single-quoted") << QStringLiteral("'q'");
        QTest::newRow("semicolon") << QStringLiteral(";not a comment");
        QTest::newRow("brackets") << QStringLiteral("[x]");
        QTest::newRow("connection string")
            << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x/Viz2003.mdb");
    }
    void valuesReadBackAsWritten() {
        QFETCH(QString, value);
        // No code page is given here, so the default one is used for both the writer and the
        // second reader.
        IniFile file(fileWith("[A]\nk=1\n"));
        QVERIFY(file.writeString(QStringLiteral("A"), QStringLiteral("k"), value));
        QCOMPARE(file.readString(QStringLiteral("A"), QStringLiteral("k")), value);
        // A second reader of the same file agrees.
        QCOMPARE(IniFile(file.path()).readString(QStringLiteral("a"), QStringLiteral("K")), value);
    }

    // Each row would add a line, split a line or hide a key if written. This covers line breaks
    // and NUL, keys with "=" or starting with ";" or "[", blank names, and a character GBK cannot
    // encode.
    void writesThatWouldBreakTheFileAreRefused_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("line break in value") << "A"
                                             << "k"
                                             << "1\n[B]";
        QTest::newRow("carriage return in value") << "A"
                                                  << "k"
                                                  << "1\rx";
        QTest::newRow("NUL in value") << "A"
                                      << "k" << QString(QChar(0));
        QTest::newRow("equals in key") << "A"
                                       << "k=x"
                                       << "1";
        QTest::newRow("key that is a comment") << "A"
                                               << ";k"
                                               << "1";
        QTest::newRow("key that is a section") << "A"
                                               << "[k"
                                               << "1";
        // The key is only blanks, so after trimming it counts as empty.
        QTest::newRow("empty key") << "A"
                                   << "  "
                                   << "1";
        QTest::newRow("empty section") << ""
                                       << "k"
                                       << "1";
        QTest::newRow("line break in section") << "A\nB"
                                               << "k"
                                               << "1";
        QTest::newRow("not in the code page") << "A"
                                              << "k" << QStringLiteral("\U0001F600");
    }
    // One warning matching "refused" or "code page" is expected, the write must return false, and
    // the file bytes must stay exactly as they were.
    void writesThatWouldBreakTheFileAreRefused() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QByteArray before = "[A]\r\nk=old\r\n";
        const QString path = fileWith(before);
        IniFile file(path, "GBK");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused|code page")));
        QVERIFY(!file.writeString(section, key, value));
        QCOMPARE(ReadBytes(path), before);
    }

    // The parent folders do not exist; the write fails with a "cannot write" warning instead of
    // creating them.
    void unwritablePlaceFails() {
        IniFile file(m_dir.filePath(QStringLiteral("no/such/folder/x.ini")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot write")));
        QVERIFY(!file.writeInt(QStringLiteral("A"), QStringLiteral("k"), 1));
    }

    // Two identical ignoreMessage calls expect two warnings, one from the read and one from the
    // write. The read returns fallback 7 although k=1 is in the file, and the file is left
    // untouched.
    void unknownCodePageReadsDefaultsAndNeverWrites() {
        const QByteArray before = "[A]\nk=1\n";
        const QString path = fileWith(before);
        IniFile file(path, "no-such-code-page");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unknown code page")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unknown code page")));
        QCOMPARE(file.readInt(QStringLiteral("A"), QStringLiteral("k"), 7), 7);
        QVERIFY(!file.writeInt(QStringLiteral("A"), QStringLiteral("k"), 2));
        QCOMPARE(ReadBytes(path), before);
    }

    // The new file gets CRLF line ends, and a second object with the same code page must decode
    // the written bytes back to the original text.
    void gbkTextRoundTripsThroughTheBytesOnDisk() {
        const QString path = m_dir.filePath(QStringLiteral("gbk.ini"));
        IniFile file(path, "GBK");
        const QString text = QStringLiteral("宋体 系统提示");
        QVERIFY(file.writeString(QStringLiteral("语言"), QStringLiteral("字体"), text));
        QCOMPARE(ReadBytes(path), QByteArray("[\xD3\xEF\xD1\xD4]\r\n"
                                             "\xD7\xD6\xCC\xE5=\xCB\xCE\xCC\xE5 "
                                             "\xCF\xB5\xCD\xB3\xCC\xE1\xCA\xBE\r\n"));
        QCOMPARE(IniFile(path, "GBK").readString(QStringLiteral("语言"), QStringLiteral("字体")),
                 text);
    }

    // Both the section name and the value must come back whole, so bracket scanning must not split
    // a two-byte character at its trail byte.
    void gbkTrailBytesThatLookLikeBrackets() {
        // "輂" is 0xDD 0x5D in GBK: its trail byte is "]". The name still reads whole.
        const QString path = fileWith("[\xDD\x5D]\r\nk=\xDD\x5D\r\n");
        IniFile file(path, "GBK");
        QCOMPARE(file.sections(), QStringList{QStringLiteral("輂")});
        QCOMPARE(file.readString(QStringLiteral("輂"), QStringLiteral("k")), QStringLiteral("輂"));
    }

    // The write completes the trailing "\r" to "\r\n" and leaves "a\x95" untouched. The later read
    // is compared with the first read, not with a fixed string.
    void lastLineReadsTheSameAfterAWriteCompletesItsEnd() {
        // 0x95 is a GBK lead byte: whether the file's last "\r" follows it or a line end
        // does, the value must read the same before and after another key is written.
        const QString path = fileWith("[S]\r\nk=a\x95\r");
        IniFile file(path, "GBK");
        const QString before = file.readString(QStringLiteral("S"), QStringLiteral("k"));
        QVERIFY(file.writeString(QStringLiteral("System"), QStringLiteral("Language"),
                                 QStringLiteral("English")));
        QCOMPARE(ReadBytes(path), QByteArray("[S]\r\nk=a\x95\r\n[System]\r\nLanguage=English\r\n"));
        QCOMPARE(file.readString(QStringLiteral("S"), QStringLiteral("k")), before);
    }

    // The file uses mixed-case names while the lookup uses lower case, and the multibyte UTF-8
    // value must decode intact.
    void utf8File() {
        const QString path = fileWith("[Message]\nMsg52=请只选择一个考勤机！\n");
        IniFile file(path, "UTF-8");
        QCOMPARE(file.readString(QStringLiteral("message"), QStringLiteral("msg52")),
                 QStringLiteral("请只选择一个考勤机！"));
    }

    // "[b]" repeats B, so sections lists B once, in first-seen order. keys lists "b" once,
    // although "B=2" repeats it, and skips the "; c=3" comment and "k0" above every header. The
    // later "[b]" block's "z" is not included.
    void sectionsAndKeysInFileOrder() {
        const IniFile file(fileWith("k0=x\n[B]\nb=1\nB=2\n; c=3\nc=3\n[A]\na=1\n[b]\nz=9\n"));
        QCOMPARE(file.sections(), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
        QCOMPARE(file.keys(QStringLiteral("b")),
                 (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
        QVERIFY(file.keys(QStringLiteral("missing")).isEmpty());
    }

    // The reader is const, yet each read must reflect the file as it is on disk now.
    void anotherWriterIsSeen() {
        const QString path = fileWith("[A]\nk=1\n");
        const IniFile reader(path);
        QCOMPARE(reader.readInt(QStringLiteral("A"), QStringLiteral("k"), 0), 1);
        IniFile writer(path);
        QVERIFY(writer.writeInt(QStringLiteral("A"), QStringLiteral("k"), 2)); // same size
        // Writing "k=2" over "k=1" keeps the file length the same, so this check passes only if
        // the reader notices the rewrite by more than the file's size.
        QCOMPARE(reader.readInt(QStringLiteral("A"), QStringLiteral("k"), 0), 2);
        QVERIFY(QFile::remove(path));
        // Once the file is removed, reads fall back to the default.
        QCOMPARE(reader.readInt(QStringLiteral("A"), QStringLiteral("k"), 0), 0);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication. The .moc include that follows is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestIniFile)
#include "test_ini_file.moc"
