#include "app/PasswordScramble.h"

#include <QtTest>

using namespace tavrel::app;

class TestPasswordScramble : public QObject {
    Q_OBJECT
private slots:
    void everyByteValueRoundTrips() {
        QByteArray all;
        for (int value = 0; value < 256; ++value)
            all.append(char(value));
        // Each byte at every position of a long text, and alone, where the key is fresh.
        QCOMPARE(UnscrambleText(ScrambleText(all)), all);
        for (int value = 0; value < 256; ++value) {
            const QByteArray one(1, char(value));
            QCOMPARE(UnscrambleText(ScrambleText(one)), one);
        }
    }

    void storedForm_data() {
        QTest::addColumn<QByteArray>("plain");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("ascii") << QByteArray("admin123");
        QTest::newRow("GBK bytes") << QByteArray("\xB9\xDC\xC0\xED\xD4\xB1");
        QTest::newRow("NUL inside") << QByteArray("a\0b", 3);
        QTest::newRow("fifty characters") << QByteArray(50, 'x');
    }
    void storedForm() {
        QFETCH(QByteArray, plain);
        const QString stored = ScrambleText(plain);
        QCOMPARE(stored.size(), plain.size() * 2);
        for (qsizetype i = 0; i < stored.size(); ++i) {
            const QChar letter = stored.at(i);
            const QChar last = i % 2 == 0 ? u'J' : u'Z';
            QVERIFY2(letter >= u'A' && letter <= last, qPrintable(stored));
        }
        QCOMPARE(UnscrambleText(stored), plain);
    }

    void knownScrambledForm() {
        // Hand-computed from the fixed constants: pins them, since every stored password
        // depends on them. 'a' = 0x61 XOR 0x3A (high byte of the start key) = 0x5B = 91
        // = 3 * 26 + 13 -> "DN".
        QCOMPARE(ScrambleText("a").left(2), QStringLiteral("DN"));
        QCOMPARE(UnscrambleText(QStringLiteral("DN")), QByteArray("a"));
    }

    void knownScrambledTexts_data() {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QString>("stored");
        // Worked out apart from this code from the start key, multiplier and addend, byte after
        // byte: from the second byte on each pair depends on all three, so a change to any of them,
        // or to how the key moves on, breaks these rows.
        QTest::newRow("ascii") << QByteArray("admin123") << QStringLiteral("DNHPJUFMJIGGAXIF");
        QTest::newRow("GBK bytes")
            << QByteArray("\xB9\xDC\xC0\xED\xD4\xB1") << QStringLiteral("FBIEFYEXCGBL");
        QTest::newRow("NUL bytes") << QByteArray(6, '\0') << QStringLiteral("CGHKJGCAJQEK");
    }
    void knownScrambledTexts() {
        QFETCH(QByteArray, plain);
        QFETCH(QString, stored);
        QCOMPARE(ScrambleText(plain), stored);
        QCOMPARE(UnscrambleText(stored), plain);
    }

    void theKeyChangesWithEveryByte() {
        // Equal bytes must not give equal letter pairs, or the password's shape shows through.
        const QString stored = ScrambleText(QByteArray(8, 'a'));
        QSet<QString> pairs;
        for (qsizetype i = 0; i < stored.size(); i += 2)
            pairs.insert(stored.mid(i, 2));
        QCOMPARE(pairs.size(), 8);
    }

    void anotherStartKeyGivesAnotherText() {
        const QByteArray plain("secret");
        QVERIFY(ScrambleText(plain, 1) != ScrambleText(plain));
        QCOMPARE(UnscrambleText(ScrambleText(plain, 1), 1), plain);
    }

    void oddOrForeignStoredText_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("bytes");
        QTest::newRow("one letter") << QStringLiteral("A") << 0;
        QTest::newRow("three letters") << QStringLiteral("DNB") << 1;
        QTest::newRow("lower case and digits") << QStringLiteral("ab09") << 2;
        QTest::newRow("beyond Z") << QStringLiteral("\u4E2D\u6587") << 1;
        QTest::newRow("below A") << QStringLiteral("\x01\x02 !") << 2;
    }
    void oddOrForeignStoredText() {
        QFETCH(QString, stored);
        QFETCH(int, bytes);
        QCOMPARE(UnscrambleText(stored).size(), bytes);
    }

    void oddLengthIgnoresTheLastLetter() {
        const QByteArray plain("pass");
        const QString stored = ScrambleText(plain);
        QCOMPARE(UnscrambleText(stored + u'Q'), plain);
    }
};

QTEST_GUILESS_MAIN(TestPasswordScramble)
#include "test_password_scramble.moc"
