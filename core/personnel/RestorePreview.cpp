/*
 * Previews a restore to a terminal. `PreviewRestore` reads the persons paired with the terminal
 * and every known personnel number from the database, then the terminal's user count and records.
 * For models that take templates it also supplies a function that inspects each person's template
 * files. `CompareRestore` matches records to persons by decoded number and lets `Compare` encode
 * each person as the restore would; `ChangedFields` then compares the result span by span against
 * the held record. Terminal records that no person matched become Unpaired or Unknown lines,
 * depending on whether the database knows the number.
 */
#include "RestorePreview.h"

#include "TemplateFile.h"
#include "TerminalUserRows.h"
#include "UserBackup.h"
#include "UserMessages.h"
#include "UserTransfers.h"
#include "app/QueryRows.h"
#include "records/RecordCounts.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace tavrel::personnel {
namespace {

// Reserved and Flags share one word, which `add` reports only once; a null word means the span is
// not compared.
const char* FieldWord(UserField field) {
    switch (field) {
    case UserField::Password:
        return "password";
    case UserField::Card:
        return "card";
    case UserField::Name:
        return "name";
    case UserField::Department:
        return "department";
    case UserField::Group:
        return "group";
    case UserField::Mode:
        return "mode";
    case UserField::Reserved:
    case UserField::Flags:
        return "flags";
    case UserField::Number: // the same, or the person would be another user
    case UserField::Fingerprints:
        return nullptr;
    }
    return nullptr;
}

// The bits of the flag byte that hold the authority.
constexpr std::uint8_t kAuthorityBits = 0xC0;

// Which slots the terminal holds templates for: the second fingerprint byte's bits.
int HeldFingerprints(UserFormat format, const QByteArray& held) {
    // Takes the last byte of the fingerprint span; its low two bits line up with the slot bits of
    // `TemplatesOnFile`. A format without that span yields 0, so every template sent counts as
    // missing.
    for (const UserFieldSpan& span : UserRecordFields(format)) {
        if (span.field == UserField::Fingerprints)
            return std::uint8_t(held.at(span.offset + span.width - 1));
    }
    return 0;
}

QStringList ChangedFields(UserFormat format, const QByteArray& sent, const QByteArray& held,
                          int templatesSent) {
    QStringList changed;
    // Keeps each word once, since several spans can map to the same word.
    const auto add = [&changed](const char* word) {
        if (!changed.contains(QLatin1String(word)))
            changed << QString::fromLatin1(word);
    };
    for (const UserFieldSpan& span : UserRecordFields(format)) {
        // Both records are sliced at the same spans, so the sent and held records must have the
        // format's full length.
        const QByteArrayView before = QByteArrayView(held).sliced(span.offset, span.width);
        const QByteArrayView after = QByteArrayView(sent).sliced(span.offset, span.width);
        const char* word = FieldWord(span.field);
        if (!word || before == after)
            continue;
        if (span.field == UserField::Flags) {
            // Only the span's first byte is examined. For example, 0x40 against 0x80 differs by
            // 0xC0, which adds only "authority"; 0x41 against 0x40 differs by 0x01, which adds
            // only "flags".
            const auto differing = std::uint8_t(before[0] ^ after[0]);
            if ((differing & kAuthorityBits) != 0)
                add("authority");
            if ((differing & ~kAuthorityBits) != 0)
                add(word);
            continue;
        }
        add(word);
    }
    const int heldFingerprints = HeldFingerprints(format, held);
    for (const int slot : {1, 2}) {
        // For example, templates sent 3 while the terminal holds bits 1 gives "fingerprint2" only.
        if ((templatesSent & slot) != 0 && (heldFingerprints & slot) == 0)
            changed << QStringLiteral("fingerprint%1").arg(slot);
    }
    return changed;
}

// A refused encoding ends as NotSent with its reason; otherwise the line is Add without a held
// record, else Leave or Change by the details found.
RestorePreviewLine Compare(UserFormat format, const PersonToSend& person, const QByteArray* held,
                           const TemplateFiles& templateFiles) {
    const auto record = EncodeUserRecord(format, person);
    if (const auto* refusal = std::get_if<UserRefusal>(&record))
        return {person.userid, RestoreChange::NotSent, {UserRefusalText(*refusal)}};
    // A record was encoded, so the number is a decimal that fits.
    const auto number = std::get<std::uint32_t>(ParsePersonnelNumber(person.userid));
    // A terminal without template transfer has no readable or unreadable slots.
    const TemplatesOnFile files = templateFiles ? templateFiles(number) : TemplatesOnFile{};
    RestorePreviewLine line{person.userid, RestoreChange::Add, {}};
    if (held) {
        line.details = ChangedFields(format, std::get<QByteArray>(record), *held, files.readable);
        // Leave or Change is decided before the unreadable-file details are appended, so an Add or
        // Leave line can still carry details.
        line.change = line.details.isEmpty() ? RestoreChange::Leave : RestoreChange::Change;
    }
    for (const int slot : {1, 2}) {
        if ((files.unreadable & slot) != 0)
            line.details << QStringLiteral("fingerprint%1-unreadable").arg(slot);
    }
    return line;
}

std::optional<QSet<QString>> ReadKnownUserids(const app::DatabaseConnection& db, QString* error) {
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT Userid FROM Userinfo"))) {
        *error = query.lastError().text();
        return std::nullopt;
    }
    QSet<QString> known;
    while (query.next())
        known.insert(query.value(0).toString());
    // A read that fails partway ends `next()` early, which alone would look like the last row;
    // this check catches it.
    if (!app::AllRowsRead(query)) {
        *error = query.lastError().text();
        return std::nullopt;
    }
    return known;
}

} // namespace

QString RestoreChangeWord(RestoreChange change) {
    switch (change) {
    case RestoreChange::Add:
        return QStringLiteral("add");
    case RestoreChange::Change:
        return QStringLiteral("change");
    case RestoreChange::Leave:
        return QStringLiteral("leave");
    case RestoreChange::NotSent:
        return QStringLiteral("not-sent");
    case RestoreChange::Unpaired:
        return QStringLiteral("unpaired");
    case RestoreChange::Unknown:
        return QStringLiteral("unknown");
    }
    return {};
}

std::vector<RestorePreviewLine> CompareRestore(UserFormat format,
                                               const std::vector<PersonToSend>& persons,
                                               const std::vector<QByteArray>& held,
                                               const QSet<QString>& knownUserids,
                                               const TemplateFiles& templateFiles) {
    QHash<QString, const QByteArray*> byNumber;
    for (const QByteArray& record : held)
        byNumber.insert(QString::number(DecodePersonnelNumber(record)), &record);
    std::vector<RestorePreviewLine> lines;
    lines.reserve(persons.size() + held.size());
    QSet<QString> matched;
    for (const PersonToSend& person : persons) {
        // The terminal holds the number as a number: "0012" would be user 12.
        const auto number = ParsePersonnelNumber(person.userid);
        // Text that does not parse as a number is looked up unchanged.
        const QString key = std::holds_alternative<std::uint32_t>(number)
                                ? QString::number(std::get<std::uint32_t>(number))
                                : person.userid;
        const QByteArray* record = byNumber.value(key, nullptr);
        if (record)
            matched.insert(key);
        lines.push_back(Compare(format, person, record, templateFiles));
    }
    // The second pass keeps the terminal's order for the records no person matched.
    for (const QByteArray& record : held) {
        const QString number = QString::number(DecodePersonnelNumber(record));
        if (matched.contains(number))
            continue;
        lines.push_back(
            {number,
             knownUserids.contains(number) ? RestoreChange::Unpaired : RestoreChange::Unknown,
             {}});
    }
    return lines;
}

std::optional<std::vector<RestorePreviewLine>>
PreviewRestore(terminal::TerminalSession& session, const UserJob& job, UserFormat format) {
    QString error;
    const auto persons =
        ReadPairedPersons(job.database, session.item().record.clientNumber, &error);
    // Known numbers are read only after the persons were read; either failure writes one result
    // line with the error text.
    const auto known = persons ? ReadKnownUserids(job.database, &error) : std::nullopt;
    if (!persons || !known) {
        session.writeResult(kPersonsUnreadable.text() + error);
        return std::nullopt;
    }
    const auto counts = records::ReadRecordCounts(session);
    if (!counts)
        return std::nullopt;
    std::vector<QByteArray> held;
    // A terminal that reports no users is not asked for records, so every person becomes Add or
    // NotSent.
    if (counts->UserCount > 0) {
        auto read = ReadTerminalUsers(session, job, format, counts->UserCount);
        if (!read)
            return std::nullopt;
        held = std::move(*read);
    }
    TemplateFiles templateFiles;
    if (!WithoutTemplateTransfer(session.machine().Model)) {
        // Slot 1 and 2 serve both as bits and, minus one, as the file index. A file that exists
        // but is not read for sending counts as unreadable; a file that is missing counts as
        // neither.
        templateFiles = [folder = job.programFolder](std::uint32_t number) {
            TemplatesOnFile files;
            for (const int slot : {1, 2}) {
                if (TemplateToSend(folder, number, slot))
                    files.readable |= slot;
                else if (QFileInfo::exists(TemplateFilePath(folder, number, slot - 1)))
                    files.unreadable |= slot;
            }
            return files;
        };
    }
    return CompareRestore(format, *persons, held, *known, templateFiles);
}

} // namespace tavrel::personnel
