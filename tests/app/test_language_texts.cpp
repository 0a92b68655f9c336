/*
 * Tests how language files, INI text with sections, keys and a [LanguageOptions] block, are loaded
 * into LanguageTexts, and the helpers around them. Most tests write a fixture into a temporary
 * folder and load it with LanguageTexts::load, whose LanguageLoad result holds either the texts or
 * an error message. They then check lookups, options, fonts, captions and refusals. Other tests
 * cover the shared active language, listing and locating language files, and mapping page codes to
 * encodings. The last two check that the shipped English.ini holds exactly the keys listed in
 * keys.txt.
 */
#include "app/ActiveLanguage.h"
#include "app/CodePages.h"
#include "app/LanguageFiles.h"
#include "app/LanguageTexts.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace tavrel::app;

namespace {

const QString kLangDir = QStringLiteral(TAVREL_LANG_DIR);

// Stops the whole run with qFatal if the file cannot be opened or the write is short, so no test
// runs against a partial fixture. Returns the full path.
QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes) {
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
    return path;
}

// hasError is set when a character cannot be represented in the named encoding. The run is then
// stopped rather than writing a fixture with replacement bytes.
QByteArray encode(const QString& text, const char* encoding) {
    QStringEncoder encoder(encoding);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) {
        qFatal("cannot encode fixture in %s", encoding);
    }
    return bytes;
}

// Used where loading must succeed; a failed load stops the run and prints the loader's own error
// text.
std::shared_ptr<const LanguageTexts> loadOrFail(const QString& path) {
    const LanguageLoad loaded = LanguageTexts::load(path);
    if (!loaded.texts) {
        qFatal("load failed: %s", qPrintable(loaded.error));
    }
    return loaded.texts;
}

// section<TAB>key lines of lang/keys.txt, comments skipped.
QList<QPair<QString, QString>> requiredKeys() {
    // Lines are trimmed, and blank lines and lines starting with '#' are skipped. Any other line
    // must split on tabs into exactly two parts, so "Message<TAB>Msg52" gives ("Message",
    // "Msg52"); any other count stops the run.
    QFile file(QDir(kLangDir).filePath(QStringLiteral("keys.txt")));
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read keys.txt");
    }
    QList<QPair<QString, QString>> keys;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() != 2) {
            qFatal("bad keys.txt line: %s", qPrintable(line));
        }
        keys.append({parts.at(0), parts.at(1)});
    }
    return keys;
}

} // namespace

// QTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name.
class TestLanguageTexts : public QObject {
    Q_OBJECT

private slots:
    void lookup_data();
    void lookup();
    void missingFileGivesDefaultsAndBuiltInOptions();
    void longValueIsCutTo511Characters();
    void gbkFileWithChineseText();
    void utf8FileFollowsItsPageCode();
    void badOptionIsRefused_data();
    void badOptionIsRefused();
    void oversizedFileIsRefused();
    void largeFileKeepsEveryKey();
    void fontSettingsAndCaptions();
    void activeLanguageIsShared();
    void listLanguageFiles();
    void languageFilePath();
    void pageCodeMapping_data();
    void pageCodeMapping();
    void unknownPageCodeHasNoEncoding();
    void englishFileIsComplete();
    void englishFileHasNoUnknownKeys();
};

// Every row is looked up in the one fixture that lookup writes. The fallback comes back whenever
// the section or key is absent, or the value is empty.
void TestLanguageTexts::lookup_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QString fallback = QStringLiteral("默认");
    QTest::newRow("present") << "Message"
                             << "Msg52"
                             << "Select one terminal!";
    QTest::newRow("section and key in other case") << "message"
                                                   << "MSG52"
                                                   << "Select one terminal!";
    QTest::newRow("missing key") << "Message"
                                 << "Msg53" << fallback;
    QTest::newRow("missing section") << "FrmNew"
                                     << "Msg52" << fallback;
    QTest::newRow("empty value") << "Message"
                                 << "Empty" << fallback;
    // The value is two escaped breaks and nothing else; expecting the fallback shows that such a
    // value counts as empty.
    QTest::newRow("only line breaks") << "Message"
                                      << "OnlyBreaks" << fallback;
    QTest::newRow("two words on two lines") << "Message"
                                            << "TwoLines"
                                            << "first\nsecond";
    // In the file, each escaped break written as backslash-r backslash-n becomes a single "\n". A
    // leading break is dropped, while inner and trailing ones are kept.
    QTest::newRow("leading break dropped") << "Message"
                                           << "Leading"
                                           << "text\nmore";
    QTest::newRow("inner empty line kept") << "Message"
                                           << "Inner"
                                           << "a\n\nb";
    QTest::newRow("trailing break kept") << "Message"
                                         << "Trailing"
                                         << "a\n";
    QTest::newRow("placeholders untouched") << "Message"
                                            << "Format"
                                            << "%d of %s";
    QTest::newRow("quoted keeps blanks") << "Message"
                                         << "Quoted"
                                         << " lead";
    // Keys match without regard to case, so "twice" repeats "Twice"; the first value read is kept.
    QTest::newRow("first duplicate wins") << "Message"
                                          << "Twice"
                                          << "one";
    // A second header that matches "Message" without regard to case is ignored as a whole. Its
    // "Later" is therefore missing, and its Msg52 does not replace the first one.
    QTest::newRow("repeated section is not read") << "Message"
                                                  << "Later" << fallback;
}

void TestLanguageTexts::lookup() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    // The C++ "\\r\\n" puts the two-character escapes into the file, not real line ends.
    // PageCode=65001 makes the file read as UTF-8.
    const QString path = writeFile(dir.path(), QStringLiteral("Test.ini"),
                                   "[LanguageOptions]\nPageCode=65001\n"
                                   "[Message]\n"
                                   "Msg52=Select one terminal!\n"
                                   "Empty=\n"
                                   "OnlyBreaks=\\r\\n\\r\\n\n"
                                   "TwoLines=first\\r\\nsecond\n"
                                   "Leading=\\r\\ntext\\r\\nmore\n"
                                   "Inner=a\\r\\n\\r\\nb\n"
                                   "Trailing=a\\r\\n\n"
                                   "Format=%d of %s\n"
                                   "Quoted=\" lead\"\n"
                                   "Twice=one\n"
                                   "twice=two\n"
                                   "[MESSAGE]\n"
                                   "Later=late\n"
                                   "Msg52=other\n");
    // The same fallback as in lookup_data is passed, so rows that expect the fallback compare
    // equal.
    QCOMPARE(loadOrFail(path)->text(section, key, QStringLiteral("默认")), expected);
}

void TestLanguageTexts::missingFileGivesDefaultsAndBuiltInOptions() {
    QTemporaryDir dir;
    // A missing file is not an error. The load returns texts with built-in defaults: page code 0,
    // which maps to GBK, and a 9-point 宋体 font with charSet 1.
    const LanguageLoad loaded = LanguageTexts::load(dir.filePath(QStringLiteral("Gone.ini")));
    QVERIFY2(loaded.texts, qPrintable(loaded.error));
    QCOMPARE(loaded.texts->text("Message", "Msg52", "请只选择一个考勤机！"),
             QStringLiteral("请只选择一个考勤机！"));
    QCOMPARE(loaded.texts->pageCode(), 0);
    QCOMPARE(loaded.texts->encoding(), QByteArray("GBK"));
    QCOMPARE(loaded.texts->font().name, QStringLiteral("宋体"));
    QCOMPARE(loaded.texts->font().pointSize, 9);
    QCOMPARE(loaded.texts->font().charSet, 1);
}

void TestLanguageTexts::longValueIsCutTo511Characters() {
    QTemporaryDir dir;
    const QByteArray longValue(600, 'x');
    // A pair of surrogates straddling the limit must go as a whole.
    const QString straddling = QString(510, QLatin1Char('y')) + QString::fromUtf8("😀z");
    // Worked numbers: Long has 600 x, cut to 511. Exact has 511 e and stays whole. Pair is 510 y,
    // a two-unit surrogate pair and z, 513 UTF-16 units in all. A cut at 511 would split the pair,
    // so the pair goes and 510 y remain. BreakAtEnd is 509 b plus the four-character escape;
    // cutting to 511 leaves 509 b and a literal backslash-r.
    const QString path =
        writeFile(dir.path(), QStringLiteral("Long.ini"),
                  "[LanguageOptions]\nPageCode=65001\n[Resource]\nLong=" + longValue +
                      "\nExact=" + QByteArray(511, 'e') + "\nPair=" + straddling.toUtf8() +
                      "\nBreakAtEnd=" + QByteArray(509, 'b') + "\\r\\n\n");
    const auto texts = loadOrFail(path);
    QCOMPARE(texts->text("Resource", "Long", {}), QString(511, QLatin1Char('x')));
    QCOMPARE(texts->text("Resource", "Exact", {}), QString(511, QLatin1Char('e')));
    QCOMPARE(texts->text("Resource", "Pair", {}), QString(510, QLatin1Char('y')));
    // The cut comes first: a "\r\n" cut in half stays as text.
    QCOMPARE(texts->text("Resource", "BreakAtEnd", {}),
             QString(509, QLatin1Char('b')) + QStringLiteral("\\r"));
    // A built-in default is never cut.
    const QString longDefault(600, QLatin1Char('d'));
    QCOMPARE(texts->text("Resource", "Missing", longDefault), longDefault);
}

void TestLanguageTexts::gbkFileWithChineseText() {
    QTemporaryDir dir;
    // The file is written as GBK bytes with CRLF line ends. PageCode=936 makes the whole file
    // decode as GBK. The caption's inner space survives, and the escaped break in Msg1 becomes
    // "\n".
    const QString content = QStringLiteral("[LanguageOptions]\r\nPageCode=936\r\n"
                                           "FontName=黑体\r\n[FrmMain]\r\n"
                                           "FrmMain.Caption=考勤 管理\r\n"
                                           "[Message]\r\nMsg1=同步时间失败\\r\\n请重试\r\n");
    const QString path =
        writeFile(dir.path(), QStringLiteral("Chinese.ini"), encode(content, "GBK"));
    const auto texts = loadOrFail(path);
    QCOMPARE(texts->pageCode(), 936);
    QCOMPARE(texts->encoding(), QByteArray("GBK"));
    QCOMPARE(texts->font().name, QStringLiteral("黑体"));
    QCOMPARE(texts->text("FrmMain", "FrmMain.Caption", {}), QStringLiteral("考勤 管理"));
    QCOMPARE(texts->text("Message", "Msg1", {}), QStringLiteral("同步时间失败\n请重试"));
}

void TestLanguageTexts::utf8FileFollowsItsPageCode() {
    QTemporaryDir dir;
    // The code page is stated after the texts: the whole file must still be read as UTF-8.
    const QString path = writeFile(dir.path(), QStringLiteral("Deutsch.ini"),
                                   QStringLiteral("[Message]\nMsg2=Zeit übertragen – ok\n"
                                                  "[LanguageOptions]\nPageCode=65001\n")
                                       .toUtf8());
    const auto texts = loadOrFail(path);
    QCOMPARE(texts->encoding(), QByteArray("UTF-8"));
    // ü and the en dash are multi-byte in UTF-8, so they would come out wrong if the text before
    // the PageCode line were decoded with the GBK default.
    QCOMPARE(texts->text("Message", "Msg2", {}), QStringLiteral("Zeit übertragen – ok"));
}

// Each row is one bad option line. "named" is the text the error must contain: the option name, or
// the value itself for a page code that parses but has no encoding. A font size of 0 and a char
// set of 256, beyond one byte, are refused.
void TestLanguageTexts::badOptionIsRefused_data() {
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<QString>("named");

    QTest::newRow("page code not a number") << QByteArray("PageCode=abc") << "PageCode";
    QTest::newRow("page code unknown") << QByteArray("PageCode=12345") << "12345";
    QTest::newRow("font size not a number") << QByteArray("FontSize=nine") << "FontSize";
    QTest::newRow("font size zero") << QByteArray("FontSize=0") << "FontSize";
    QTest::newRow("char set not a number") << QByteArray("FontCharSet=x1") << "FontCharSet";
    QTest::newRow("char set beyond a byte") << QByteArray("FontCharSet=256") << "FontCharSet";
}

void TestLanguageTexts::badOptionIsRefused() {
    QFETCH(QByteArray, options);
    QFETCH(QString, named);

    QTemporaryDir dir;
    const QString path = writeFile(dir.path(), QStringLiteral("Bad.ini"),
                                   "[LanguageOptions]\n" + options + "\n[Message]\nMsg1=x\n");
    const LanguageLoad loaded = LanguageTexts::load(path);
    // A refused file gives no texts at all, not a fallback to the defaults.
    QVERIFY(!loaded.texts);
    QVERIFY2(loaded.error.contains(named), qPrintable(loaded.error));
}

// A file far beyond any language file is refused at once, with its size in the message,
// instead of holding up the start while it is read.
void TestLanguageTexts::oversizedFileIsRefused() {
    QTemporaryDir dir;
    const QString path = writeFile(dir.path(), QStringLiteral("Huge.ini"), "[Message]\nMsg1=x\n");
    QFile file(path);
    // The resize pads the small fixture with zero bytes to one past the limit. The error must then
    // name that exact byte count.
    QVERIFY(file.resize(tavrel::app::kMaxLanguageFileBytes + 1));
    const LanguageLoad loaded = LanguageTexts::load(path);
    QVERIFY(!loaded.texts);
    QVERIFY2(loaded.error.contains(QString::number(tavrel::app::kMaxLanguageFileBytes + 1)),
             qPrintable(loaded.error));
}

// Every key of a large file is read, each section's own.
void TestLanguageTexts::largeFileKeepsEveryKey() {
    QTemporaryDir dir;
    QByteArray content;
    // 40 sections of 500 keys give 20000 entries, such as [Frm3] K7=3.7.
    constexpr int kSections = 40;
    constexpr int kKeys = 500;
    for (int section = 0; section < kSections; ++section) {
        content += "[Frm" + QByteArray::number(section) + "]\n";
        for (int key = 0; key < kKeys; ++key)
            content += "K" + QByteArray::number(key) + "=" + QByteArray::number(section) + "." +
                       QByteArray::number(key) + "\n";
    }
    const auto language = loadOrFail(writeFile(dir.path(), QStringLiteral("Big.ini"), content));
    for (int section = 0; section < kSections; ++section) {
        for (int key = 0; key < kKeys; ++key) {
            const QString expected = QStringLiteral("%1.%2").arg(section).arg(key);
            // The lookup uses lower-case "frm" and "k" against the file's "Frm" and "K", so
            // case-insensitive matching is checked on every entry.
            const QString found = language->text(QStringLiteral("frm%1").arg(section),
                                                 QStringLiteral("k%1").arg(key), QString());
            // QFAIL is called on the first mismatch only, naming both values, instead of 20000
            // separate comparisons.
            if (found != expected)
                QFAIL(qPrintable(expected + QStringLiteral(" read as ") + found));
        }
    }
}

void TestLanguageTexts::fontSettingsAndCaptions() {
    QTemporaryDir dir;
    // Section and option names are written in lower case and still recognised. The font size " 11
    // " has blanks around it and still parses as 11. MsgCaption2 is empty, so the confirmation
    // caption keeps its built-in text.
    const QString path =
        writeFile(dir.path(), QStringLiteral("En.ini"),
                  "[languageoptions]\npagecode=1252\nfontname=Tahoma\nfontsize= 11 \n"
                  "fontcharset=0\n[Message]\nMsgCaption1=Notice\nMsgCaption2=\n");
    const auto texts = loadOrFail(path);
    QCOMPARE(texts->pageCode(), 1252);
    QCOMPARE(texts->encoding(), QByteArray("windows-1252"));
    QCOMPARE(texts->font().name, QStringLiteral("Tahoma"));
    QCOMPARE(texts->font().pointSize, 11);
    QCOMPARE(texts->font().charSet, 0);
    QCOMPARE(texts->noticeCaption(), QStringLiteral("Notice"));
    QCOMPARE(texts->confirmationCaption(), QStringLiteral("请确认..."));

    // A default-constructed LanguageTexts has no file behind it and answers with the built-in
    // captions.
    const LanguageTexts builtIn;
    QCOMPARE(builtIn.noticeCaption(), QStringLiteral("系统提示"));
    QCOMPARE(builtIn.confirmationCaption(), QStringLiteral("请确认..."));
}

void TestLanguageTexts::activeLanguageIsShared() {
    QTemporaryDir dir;
    const QString path = writeFile(dir.path(), QStringLiteral("A.ini"), "[Message]\nMsg1=one\n");
    // LangText reads through the active language and returns the given default when none is set.
    // No other slot in this file sets one, so the default comes back here.
    QCOMPARE(LangText("Message", "Msg1", "同步时间失败"), QStringLiteral("同步时间失败"));

    SetActiveLanguage(loadOrFail(path));
    // The shared pointer taken here keeps the language alive after SetActiveLanguage(nullptr)
    // below.
    const auto held = ActiveLanguage();
    QCOMPARE(LangText("Message", "Msg1", "同步时间失败"), QStringLiteral("one"));

    SetActiveLanguage(nullptr);
    QCOMPARE(LangText("Message", "Msg1", "同步时间失败"), QStringLiteral("同步时间失败"));
    // Whoever took the old language keeps reading it.
    QCOMPARE(held->text("Message", "Msg1", {}), QStringLiteral("one"));
}

void TestLanguageTexts::listLanguageFiles() {
    QTemporaryDir dir;
    // Names ending in ".ini" are kept with the extension dropped, whatever its case. ".ini" alone,
    // the .txt and .bak files, and the folder named Folder.ini made below are all left out.
    for (const char* name : {"English.ini", "deutsch.INI", ".hidden.ini", ".ini", "notes.txt",
                             "Chinese.ini.bak", "中文.ini"}) {
        writeFile(dir.path(), QString::fromUtf8(name), "[Message]\n");
    }
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Folder.ini")));

    // The expected order puts deutsch before English, so the listing is sorted without regard to
    // case; the hidden file is listed as ".hidden".
    QCOMPARE(ListLanguageFiles(dir.path()),
             QStringList({QStringLiteral(".hidden"), QStringLiteral("deutsch"),
                          QStringLiteral("English"), QStringLiteral("中文")}));

    QTemporaryDir empty;
    // An empty folder and a folder that does not exist both give an empty list rather than an
    // error.
    QVERIFY(ListLanguageFiles(empty.path()).isEmpty());
    QVERIFY(ListLanguageFiles(empty.filePath(QStringLiteral("missing"))).isEmpty());
}

void TestLanguageTexts::languageFilePath() {
    QTemporaryDir dir;
    const QString upper = writeFile(dir.path(), QStringLiteral("Deutsch.INI"), "[Message]\n");
    const QString exact = writeFile(dir.path(), QStringLiteral("English.ini"), "[Message]\n");

    // The extension is matched without regard to case, so "Deutsch" finds Deutsch.INI. The name
    // must match exactly; when no file matches, the folder path with name + ".ini" is returned.
    QCOMPARE(LanguageFilePath(dir.path(), QStringLiteral("English")), exact);
    QCOMPARE(LanguageFilePath(dir.path(), QStringLiteral("Deutsch")), upper);
    // The name itself is compared exactly: "english" is another language, without a file.
    QCOMPARE(LanguageFilePath(dir.path(), QStringLiteral("english")),
             QDir(dir.path()).filePath(QStringLiteral("english.ini")));
    QCOMPARE(LanguageFilePath(dir.path(), QStringLiteral("DEUTSCH")),
             QDir(dir.path()).filePath(QStringLiteral("DEUTSCH.ini")));
    QCOMPARE(LanguageFilePath(dir.path(), QStringLiteral("Klingon")),
             QDir(dir.path()).filePath(QStringLiteral("Klingon.ini")));
    // Names containing "../" or a backslash, and an empty name, give an empty path.
    QVERIFY(LanguageFilePath(dir.path(), QStringLiteral("../English")).isEmpty());
    QVERIFY(LanguageFilePath(dir.path(), QStringLiteral("a\\b")).isEmpty());
    QVERIFY(LanguageFilePath(dir.path(), QString()).isEmpty());
}

void TestLanguageTexts::pageCodeMapping_data() {
    QTest::addColumn<int>("pageCode");
    QTest::addColumn<QByteArray>("encoding");

    // Page code 0, the system page, maps to GBK, the same as 936.
    QTest::newRow("system") << 0 << QByteArray("GBK");
    QTest::newRow("simplified Chinese") << 936 << QByteArray("GBK");
    QTest::newRow("GB18030") << 54936 << QByteArray("GB18030");
    QTest::newRow("traditional Chinese") << 950 << QByteArray("Big5");
    QTest::newRow("Japanese") << 932 << QByteArray("Shift_JIS");
    QTest::newRow("Korean") << 949 << QByteArray("windows-949");
    QTest::newRow("Thai") << 874 << QByteArray("windows-874");
    QTest::newRow("central Europe") << 1250 << QByteArray("windows-1250");
    QTest::newRow("Cyrillic") << 1251 << QByteArray("windows-1251");
    QTest::newRow("western Europe") << 1252 << QByteArray("windows-1252");
    QTest::newRow("Greek") << 1253 << QByteArray("windows-1253");
    QTest::newRow("Turkish") << 1254 << QByteArray("windows-1254");
    QTest::newRow("Vietnamese") << 1258 << QByteArray("windows-1258");
    QTest::newRow("Latin-1") << 28591 << QByteArray("ISO-8859-1");
    QTest::newRow("UTF-8") << 65001 << QByteArray("UTF-8");
}

void TestLanguageTexts::pageCodeMapping() {
    QFETCH(int, pageCode);
    QFETCH(QByteArray, encoding);

    const std::optional<QByteArray> mapped = EncodingForPageCode(pageCode);
    QVERIFY(mapped);
    QCOMPARE(*mapped, encoding);
    // The name is only worth something if Qt can decode with it.
    QVERIFY2(QStringDecoder(mapped->constData()).isValid(), mapped->constData());
}

void TestLanguageTexts::unknownPageCodeHasNoEncoding() {
    // These values, including 65000 next to UTF-8's 65001, have no mapping and give an empty
    // optional.
    for (const int pageCode : {-1, 1, 12345, 65000}) {
        QVERIFY2(!EncodingForPageCode(pageCode), qPrintable(QString::number(pageCode)));
    }
}

void TestLanguageTexts::englishFileIsComplete() {
    const QString path = QDir(kLangDir).filePath(QStringLiteral("English.ini"));
    QVERIFY(QFile::exists(path));
    const auto english = loadOrFail(path);
    // The shipped English.ini must declare the UTF-8 page code.
    QCOMPARE(english->encoding(), QByteArray("UTF-8"));

    const auto keys = requiredKeys();
    // Requiring more than 500 keys keeps a truncated or misread keys.txt from passing with nothing
    // to check.
    QVERIFY(keys.size() > 500);
    // The sentinel starts with the control character \x01, which no real text holds, so a key
    // comes back as the sentinel only when it is absent. An empty value also comes back as the
    // sentinel and is listed as untranslated.
    const QString missing = QStringLiteral("\x01missing");
    QStringList untranslated;
    for (const auto& [section, key] : keys) {
        const QString text = english->text(section, key, missing);
        if (text == missing) {
            untranslated.append(section + QLatin1Char('/') + key);
        }
    }
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QStringLiteral(", "))));
}

void TestLanguageTexts::englishFileHasNoUnknownKeys() {
    // A misspelt key would never be looked up, and its text would silently stay Chinese.
    QSet<QString> known;
    for (const auto& [section, key] : requiredKeys()) {
        // Pairs are case-folded on both sides, matching the loader's case-insensitive lookup, so a
        // difference only in case is not reported.
        known.insert((section + QLatin1Char('/') + key).toCaseFolded());
    }
    QFile file(QDir(kLangDir).filePath(QStringLiteral("English.ini")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString section;
    QStringList unknown;
    // A small parser of its own: lines are trimmed, and ';' lines are skipped. A bracketed line
    // sets the current section, and the key is the trimmed text before the first '='. Lines before
    // any header get an empty section and are reported as unknown.
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const QString key = line.section(QLatin1Char('='), 0, 0).trimmed();
        // LanguageOptions holds settings rather than texts, so its keys are never compared with
        // keys.txt.
        if (section.compare(QStringLiteral("LanguageOptions"), Qt::CaseInsensitive) != 0 &&
            !known.contains((section + QLatin1Char('/') + key).toCaseFolded())) {
            unknown.append(section + QLatin1Char('/') + key);
        }
    }
    QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(QStringLiteral(", "))));
}

// Runs the slots without starting a GUI. The .moc include is needed because a Q_OBJECT class is
// defined in this .cpp file.
QTEST_GUILESS_MAIN(TestLanguageTexts)
#include "test_language_texts.moc"
