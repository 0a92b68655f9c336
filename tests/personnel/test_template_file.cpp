// Fingerprint template files: their bytes, their checks and how they reach the disk.
#include "personnel/TemplateFile.h"
#include "personnel/TemplateFileBatch.h"
#include "personnel/UserTransferPayload.h"
#include "protocol/HexText.h"

#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace tavrel::personnel;
using tavrel::protocol::HexBytes;

namespace {

QByteArray makeTemplate(const std::function<char(int)>& byteAt) {
    QByteArray bytes(kTemplateSize, '\0');
    for (int i = 0; i < kTemplateSize; ++i)
        bytes[i] = byteAt(i);
    return bytes;
}

QByteArray fileOf(const QByteArray& templateBytes) {
    return EncodeTemplateFile(templateBytes.first(kTemplateHalfSize),
                              templateBytes.sliced(kTemplateHalfSize));
}

const QByteArray kPlain = makeTemplate([](int i) { return char(i % 100); });

} // namespace

class TestTemplateFile : public QObject {
    Q_OBJECT
private slots:
    void layout() {
        const QByteArray file = fileOf(kPlain);
        QCOMPARE(file.size(), 360);
        QCOMPARE(HexBytes(file.first(10)), QStringLiteral("C0 02 00 00 00 00 00 A9 00 01"));
        // The first packet's sum, its boundary, and the second packet's header.
        QCOMPARE(HexBytes(file.sliced(170, 20)),
                 QStringLiteral("3E 3F 40 41 42 43 44 1D 2B C0 C0 08 00 00 00 00 00 A9 45 46"));
    }

    // Each 0xC0 or 0xDB in a half or a sum takes one more byte in the file.
    void roundTrip_data() {
        QTest::addColumn<QByteArray>("templateBytes");
        QTest::addColumn<int>("fileSize");
        QTest::newRow("nothing to escape") << kPlain << 360;
        QTest::newRow("every byte escaped")
            << makeTemplate([](int i) { return char(i % 2 ? 0xDB : 0xC0); }) << 698;
        QTest::newRow("a sum escaped too")
            << makeTemplate([](int i) { return char(i * 3 % 256); }) << 365;
    }
    void roundTrip() {
        QFETCH(QByteArray, templateBytes);
        QFETCH(int, fileSize);
        const QByteArray file = fileOf(templateBytes);
        QCOMPARE(file.size(), fileSize);
        QCOMPARE(file.count('\xC0'), 4); // only the boundaries
        QCOMPARE(DecodeTemplateFile(file), std::optional(templateBytes));
    }

    void unreadable_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("readable");
        const QByteArray good = fileOf(kPlain);
        QTest::newRow("as written") << good << true;
        QTest::newRow("one byte short") << good.chopped(1) << false;
        QTest::newRow("empty") << QByteArray() << false;
        QByteArray first = good;
        first[20] = char(first[20] + 1);
        QTest::newRow("first half changed") << first << false;
        QByteArray second = good;
        second[300] = char(second[300] + 1);
        QTest::newRow("second half changed") << second << false;
        QByteArray sum = good;
        sum[358] = char(sum[358] ^ 1);
        QTest::newRow("second sum changed") << sum << false;
        // Zeros sum to zero, so only the size decides these.
        QTest::newRow("decodes to 512 bytes") << QByteArray(512, '\0') << true;
        QTest::newRow("decodes to 513 bytes") << QByteArray(513, '\0') << false;
        QTest::newRow("360 bytes that decode to 180")
            << QByteArray("\xDB\xDC").repeated(180) << false;
    }
    void unreadable() {
        QFETCH(QByteArray, file);
        QFETCH(bool, readable);
        QCOMPARE(DecodeTemplateFile(file).has_value(), readable);
    }

    void filesOnDisk() {
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Template")));
        const QString path = TemplateFilePath(home.path() + u'/', 1024, 0);
        QCOMPARE(path, home.path() + QStringLiteral("/Template/1024_0.qorv"));
        QCOMPARE(TemplateFilePath(home.path(), 7, 1), home.path() + "/Template/7_1.qorv");
        QVERIFY(!ReadTemplateFile(path));

        const QByteArray other = makeTemplate([](int i) { return char(0xC0 + i % 30); });
        QVERIFY(WriteTemplateFile(path, kPlain.first(169), kPlain.sliced(169)));
        QVERIFY(WriteTemplateFile(path, other.first(169), other.sliced(169)));
        QCOMPARE(ReadTemplateFile(path), std::optional(other));
        QCOMPARE(QDir(home.path() + "/Template").entryList(QDir::Files),
                 QStringList{"1024_0.qorv"}); // no temporary file left behind

        // The scanner's files carry the same feature in both packets.
        const QByteArray feature = kPlain.first(kTemplateHalfSize);
        QVERIFY(WriteTemplateFile(path, feature, feature));
        QCOMPARE(ReadTemplateFile(path), std::optional(feature + feature));

        QVERIFY(!WriteTemplateFile(home.path() + "/Missing/1_0.qorv", feature, feature));
        QVERIFY(!QFile::exists(home.path() + "/Missing"));
    }

    // Files written in a run of many are the same files, replace older ones whole, and leave
    // nothing else behind; a folder that does not exist fails the write and creates nothing.
    void batchOfFiles() {
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Template")));
        const QString first = TemplateFilePath(home.path(), 1, 0);
        const QString second = TemplateFilePath(home.path(), 2, 1);
        const QByteArray other = makeTemplate([](int i) { return char(0xDB - i % 7); });
        QVERIFY(WriteTemplateFile(first, kPlain.first(169), kPlain.sliced(169)));
        {
            TemplateFileBatch batch;
            QVERIFY(batch.write(first, other.first(169), other.sliced(169)));
            QVERIFY(batch.write(second, kPlain.first(169), kPlain.sliced(169)));
            QVERIFY(!batch.write(home.path() + "/Missing/1_0.qorv", other.first(169),
                                 other.sliced(169)));
            QVERIFY(batch.flush());
            QVERIFY(batch.flush()); // nothing left to flush
        }
        QCOMPARE(QFile(first).size(), fileOf(other).size());
        QCOMPARE(ReadTemplateFile(first), std::optional(other));
        QCOMPARE(ReadTemplateFile(second), std::optional(kPlain));
        QCOMPARE(QDir(home.path() + "/Template").entryList(QDir::Files),
                 (QStringList{"1_0.qorv", "2_1.qorv"}));
        QVERIFY(!QFile::exists(home.path() + "/Missing"));
    }

    // A file that cannot be completed under its final name (a folder stands there) fails the
    // flush that was to make it durable, leaves no partial file, and keeps the other files of
    // the batch whole; the batch goes on afresh after that flush.
    void batchFileThatCannotBeCompleted() {
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Template/3_0.qorv")));
        const QString blocked = TemplateFilePath(home.path(), 3, 0);
        const QString fine = TemplateFilePath(home.path(), 4, 0);
        TemplateFileBatch batch;
        batch.write(blocked, kPlain.first(169), kPlain.sliced(169));
        QVERIFY(batch.write(fine, kPlain.first(169), kPlain.sliced(169)));
        QVERIFY(!batch.flush());
        QCOMPARE(ReadTemplateFile(fine), std::optional(kPlain));
        QCOMPARE(QDir(home.path() + "/Template").entryList(QDir::Files), QStringList{"4_0.qorv"});
        QVERIFY(batch.write(fine, kPlain.first(169), kPlain.sliced(169)));
        QVERIFY(batch.flush());
    }
};

QTEST_GUILESS_MAIN(TestTemplateFile)
#include "test_template_file.moc"
