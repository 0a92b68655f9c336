// What a restore would do, compared from the persons it sends and the users a terminal holds.
#include "personnel/RestorePreview.h"

#include <QtTest>

using namespace tavrel::personnel;

namespace {

// Fills PersonToSend in its field order: userid, password, card, name, group, verify mode,
// authority. Group 1, mode 0 and authority 1 are the defaults.
PersonToSend person(const char* userid, const char* password, const char* card, const QString& name,
                    std::uint8_t group = 1, std::uint8_t mode = 0, int authority = 1) {
    return {QString::fromLatin1(userid),
            QString::fromLatin1(password),
            QString::fromLatin1(card),
            name,
            group,
            mode,
            authority};
}

// The record a terminal of the format holds after receiving the person, with the fingerprints
// of `fingerprints` (bit 0: fingerprint 1, bit 1: fingerprint 2).
QByteArray heldAs(UserFormat format, const PersonToSend& sent, int fingerprints = 0) {
    // std::get throws std::bad_variant_access if encoding gives no byte array. Only persons a
    // record can carry may be passed here. The mask is then written into the byte after the start
    // of the Fingerprints field.
    QByteArray record = std::get<QByteArray>(EncodeUserRecord(format, sent));
    for (const UserFieldSpan& span : UserRecordFields(format)) {
        if (span.field == UserField::Fingerprints)
            record[span.offset + 1] = char(fingerprints);
    }
    return record;
}

struct Expected {
    QString userid;
    QString word;
    QStringList details;
};

} // namespace

class TestRestorePreview : public QObject {
    Q_OBJECT

private slots:
    void compare_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<std::vector<PersonToSend>>("persons");
        QTest::addColumn<std::vector<QByteArray>>("held");
        QTest::addColumn<int>("templatesOnFile");  // readable, for every person
        QTest::addColumn<int>("unreadableOnFile"); // for every person
        QTest::addColumn<QStringList>("expected"); // "userid word details"

        for (const auto format : {UserFormat::UserRecord27, UserFormat::UserRecord30}) {
            const QByteArray suffix = format == UserFormat::UserRecord27 ? " (27)" : " (30)";
            const PersonToSend ann = person("7", "0012", "1234567", QStringLiteral("Ann"));
            // A six-character Chinese name with non-default group, mode and authority must read
            // back as unchanged in both formats.
            const PersonToSend longName =
                person("8", "", "", QStringLiteral("张三李四王五"), 16, 3, 3);
            QTest::newRow("same values are left" + suffix)
                << int(format) << std::vector{ann, longName}
                << std::vector{heldAs(format, ann), heldAs(format, longName)} << 0 << 0
                << QStringList{"7 leave", "8 leave"};
            // The terminal holds nothing, so the person is added. Template counts give no details
            // for an add.
            QTest::newRow("a person the terminal lacks is added" + suffix)
                << int(format) << std::vector{ann} << std::vector<QByteArray>{} << 3 << 0
                << QStringList{"7 add"};
            // "0012" against "012" counts as a change, so passwords are compared as text. The
            // details name the changed fields in the order password, card, mode.
            PersonToSend changed = ann;
            changed.password = QStringLiteral("012");
            changed.card = QStringLiteral("7654321");
            changed.verifyMode = 2;
            QTest::newRow("changed fields are named" + suffix)
                << int(format) << std::vector{changed} << std::vector{heldAs(format, ann)} << 0 << 0
                << QStringList{"7 change password,card,mode"};
            // Both templates are on file (mask 3). Ann's terminal record holds only fingerprint 1
            // (mask 1), so fingerprint2 is missing. Person 8 holds mask 3 and is left alone.
            QTest::newRow("a template the terminal lacks is a change" + suffix)
                << int(format) << std::vector{ann, longName}
                << std::vector{heldAs(format, ann, 1), heldAs(format, longName, 3)} << 3 << 0
                << QStringList{"7 change fingerprint2", "8 leave"};
        }
        const PersonToSend ann = person("7", "0012", "1234567", QStringLiteral("Ann"));
        // Readable mask 2 and unreadable mask 1: fingerprint 2 is missing on the terminal and is
        // sent, while fingerprint 1 is only reported.
        QTest::newRow("a template file the restore cannot read is named, not sent")
            << int(UserFormat::UserRecord30) << std::vector{ann}
            << std::vector{heldAs(UserFormat::UserRecord30, ann)} << 2 << 1
            << QStringList{"7 change fingerprint2,fingerprint1-unreadable"};
        QByteArray cutName = heldAs(UserFormat::UserRecord30, ann);
        cutName[12 + 3] = '\xCD'; // "Ann" and half a character after it
        QTest::newRow("a name held with half a character after it")
            << int(UserFormat::UserRecord30) << std::vector{ann} << std::vector{cutName} << 0 << 0
            << QStringList{"7 change name"};
        // Person 9's password "12a" has a letter, so no record can carry it. Its line gives the
        // refusal text, and person 7 is still compared.
        QTest::newRow("a person no record can carry is not sent")
            << int(UserFormat::UserRecord30)
            << std::vector{person("9", "12a", "", QStringLiteral("Bad")), ann}
            << std::vector{heldAs(UserFormat::UserRecord30, ann)} << 0 << 0
            << QStringList{"9 not-sent " + UserRefusalText(UserRefusal::PasswordNotDigits),
                           "7 leave"};
        // Lines for sent persons come first, then terminal users nobody sends, in the order held.
        // User 5 is in the known set and shows "unpaired"; user 6 is not and shows "unknown".
        QTest::newRow("terminal users the restore does not send")
            << int(UserFormat::UserRecord30) << std::vector{ann}
            << std::vector{heldAs(UserFormat::UserRecord30,
                                  person("5", "", "", QStringLiteral("X"))),
                           heldAs(UserFormat::UserRecord30, ann),
                           heldAs(UserFormat::UserRecord30,
                                  person("6", "", "", QStringLiteral("Y")))}
            << 0 << 0 << QStringList{"7 leave", "5 unpaired", "6 unknown"};
    }
    void compare() {
        QFETCH(int, format);
        QFETCH(std::vector<PersonToSend>, persons);
        QFETCH(std::vector<QByteArray>, held);
        QFETCH(int, templatesOnFile);
        QFETCH(int, unreadableOnFile);
        QFETCH(QStringList, expected);
        const QSet<QString> known{QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("8")};
        const auto lines =
            CompareRestore(UserFormat(format), persons, held, known, [=](std::uint32_t) {
                return TemplatesOnFile{templatesOnFile, unreadableOnFile};
            });
        QStringList got;
        // Each line is joined as "userid word details" and trimmed, so a line without details
        // reads "7 leave" with no trailing space.
        for (const auto& line : lines)
            got << (line.userid + u' ' + RestoreChangeWord(line.change) + u' ' +
                    line.details.join(u','))
                       .trimmed();
        QCOMPARE(got, expected);
    }

    // Terminals that take no templates: nothing about fingerprints is a change.
    void noTemplateTerminal() {
        const PersonToSend ann = person("7", "", "", QStringLiteral("Ann"));
        // The empty known set and the empty templates callback describe a terminal that takes no
        // templates. The one line for Ann must still be a Leave.
        const auto lines = CompareRestore(UserFormat::UserRecord30, {ann},
                                          {heldAs(UserFormat::UserRecord30, ann)}, {}, {});
        QCOMPARE(lines.size(), std::size_t(1));
        QCOMPARE(lines[0].change, RestoreChange::Leave);
    }
};

QTEST_GUILESS_MAIN(TestRestorePreview)
#include "test_restore_preview.moc"
