#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace tavrel::test {

// One member of a workbook's package, as unzip reads it; empty when it cannot.
inline QByteArray WorkbookPart(const QString& workbook, const char* member) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), workbook, QString::fromLatin1(member)});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

// A workbook's worksheet and styles, the parts that hold what the user sees: the rest of the
// package holds the time it was made. Empty when unzip cannot read them.
inline QByteArray WorkbookParts(const QString& workbook) {
    QByteArray parts;
    for (const char* member : {"xl/worksheets/sheet1.xml", "xl/styles.xml"}) {
        const QByteArray part = WorkbookPart(workbook, member);
        if (part.isEmpty())
            return {};
        parts += part;
    }
    return parts;
}

} // namespace tavrel::test
