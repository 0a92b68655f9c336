#pragma once

#include <QByteArray>
#include <QString>

namespace tavrel::audit {

// What one row of the trail holds, each column as stored. The chain covers these; the row's
// `Logid` is the database's to give and only orders the chain.
struct AuditRowText {
    QString time; // `EventTime`
    QString program;
    QString osUser;
    QString operation;
    QString terminals;
    QString result;
};

// The columns of `AuditRowText` in its order, for the statements that read rows to hash.
inline constexpr char kAuditChainColumns[] =
    "EventTime, Program, OsUser, Operation, Terminals, Result";

// The bytes a row's hash is taken over: the tag "tavrel-audit-1", then the previous row's
// hash, then each column in table order, every one of them framed as its UTF-8 length in
// decimal, ':', the UTF-8 bytes and ','. The framing keeps text from passing for a column
// boundary ("a" + "bc" and "ab" + "c" differ). A missing value counts as empty text; the
// first row's previous hash is empty.
QByteArray AuditRowContent(const AuditRowText& row, const QString& previousHash);

// The row's hash: SHA-256 of its content, 64 lowercase hexadecimal digits.
QString AuditRowHash(const AuditRowText& row, const QString& previousHash);

} // namespace tavrel::audit
