/*
 * Builds the length-framed bytes a trail row is hashed over and hashes them with SHA-256.
 * AuditRowHash hashes what AuditRowContent builds, and each row's hash becomes the previous hash
 * of the next row.
 */
#include "AuditChain.h"

#include <QCryptographicHash>

namespace tavrel::audit {
namespace {

constexpr char kChainTag[] = "tavrel-audit-1";

void appendField(QByteArray& content, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    content += QByteArray::number(bytes.size()) + ':' + bytes + ',';
}

} // namespace

QByteArray AuditRowContent(const AuditRowText& row, const QString& previousHash) {
    QByteArray content;
    appendField(content, QString::fromLatin1(kChainTag));
    // This field order fixes every hash in the chain. Reordering it would make every row stored
    // before fail verification.
    for (const QString* field : {&previousHash, &row.time, &row.program, &row.osUser,
                                 &row.operation, &row.terminals, &row.result})
        appendField(content, *field);
    return content;
}

QString AuditRowHash(const AuditRowText& row, const QString& previousHash) {
    return QString::fromLatin1(
        QCryptographicHash::hash(AuditRowContent(row, previousHash), QCryptographicHash::Sha256)
            .toHex());
}

} // namespace tavrel::audit
