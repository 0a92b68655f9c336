#include "RestorePreview.h"

#include "TemplateFile.h"
#include "TerminalUserRows.h"
#include "UserBackup.h"
#include "UserMessages.h"
#include "app/QueryRows.h"
#include "records/RecordCounts.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace tavrel::personnel {
namespace {

// The values of a user that a restore writes, each with the word that names it.
struct ComparedField {
    const char* word;
    bool (*differs)(const MemUser& sent, const MemUser& held);
};

constexpr ComparedField kComparedFields[] = {
    {"name", [](const MemUser& a, const MemUser& b) { return a.Uname != b.Uname; }},
    {"password", [](const MemUser& a, const MemUser& b) { return a.Upwd != b.Upwd; }},
    {"card", [](const MemUser& a, const MemUser& b) { return a.UCardNo != b.UCardNo; }},
    {"group", [](const MemUser& a, const MemUser& b) { return a.Ugroup != b.Ugroup; }},
    {"mode", [](const MemUser& a, const MemUser& b) { return a.Uattmode != b.Uattmode; }},
    {"authority", [](const MemUser& a, const MemUser& b) { return a.UAuth != b.UAuth; }},
};

QStringList ChangedFields(const MemUser& sent, const MemUser& held, int templatesSent) {
    QStringList changed;
    for (const ComparedField& field : kComparedFields) {
        if (field.differs(sent, held))
            changed << QString::fromLatin1(field.word);
    }
    for (const int slot : {1, 2}) {
        const int bit = slot == 1 ? 1 : 2;
        if ((templatesSent & bit) != 0 && (held.UFP2 & bit) == 0)
            changed << QStringLiteral("fingerprint%1").arg(slot);
    }
    return changed;
}

RestorePreviewLine Compare(UserFormat format, const PersonToSend& person, const MemUser* held,
                           const TemplatesOnFile& templatesOnFile) {
    const auto record = EncodeUserRecord(format, person);
    if (const auto* refusal = std::get_if<UserRefusal>(&record))
        return {person.userid, RestoreChange::NotSent, {UserRefusalText(*refusal)}};
    if (!held)
        return {person.userid, RestoreChange::Add, {}};
    const auto sent = DecodeUserRecord(format, std::get<QByteArray>(record));
    const int templatesSent = templatesOnFile ? templatesOnFile(std::uint32_t(held->Ucode)) : 0;
    const QStringList changed = sent ? ChangedFields(*sent, *held, templatesSent) : QStringList();
    return {person.userid, changed.isEmpty() ? RestoreChange::Leave : RestoreChange::Change,
            changed};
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
                                               const std::vector<MemUser>& held,
                                               const QSet<QString>& knownUserids,
                                               const TemplatesOnFile& templatesOnFile) {
    QHash<QString, const MemUser*> byNumber;
    for (const MemUser& user : held)
        byNumber.insert(QString::number(user.Ucode), &user);
    std::vector<RestorePreviewLine> lines;
    lines.reserve(persons.size() + held.size());
    QSet<QString> matched;
    for (const PersonToSend& person : persons) {
        // The terminal holds the number as a number: "0012" would be user 12.
        const auto number = ParsePersonnelNumber(person.userid);
        const QString key = std::holds_alternative<std::uint32_t>(number)
                                ? QString::number(std::get<std::uint32_t>(number))
                                : person.userid;
        const MemUser* user = byNumber.value(key, nullptr);
        if (user)
            matched.insert(key);
        lines.push_back(Compare(format, person, user, templatesOnFile));
    }
    for (const MemUser& user : held) {
        const QString number = QString::number(user.Ucode);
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
    const auto known = persons ? ReadKnownUserids(job.database, &error) : std::nullopt;
    if (!persons || !known) {
        session.writeResult(kPersonsUnreadable.text() + error);
        return std::nullopt;
    }
    const auto counts = records::ReadRecordCounts(session);
    if (!counts)
        return std::nullopt;
    std::vector<MemUser> held;
    if (counts->UserCount > 0) {
        auto read = ReadTerminalUsers(session, job, format, counts->UserCount);
        if (!read)
            return std::nullopt;
        held = std::move(*read);
    }
    TemplatesOnFile templatesOnFile;
    if (!WithoutTemplateTransfer(session.machine().Model)) {
        templatesOnFile = [folder = job.programFolder](std::uint32_t number) {
            int bits = 0;
            for (const int slot : {0, 1}) {
                if (QFileInfo::exists(TemplateFilePath(folder, number, slot)))
                    bits |= 1 << slot;
            }
            return bits;
        };
    }
    return CompareRestore(format, *persons, held, *known, templatesOnFile);
}

} // namespace tavrel::personnel
