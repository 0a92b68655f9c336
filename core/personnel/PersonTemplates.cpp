/*
 * Names a person's two fingerprint template files after the personnel number and tells whether
 * either file exists.
 */
#include "PersonTemplates.h"

#include "TemplateFile.h"
#include "UserRecord.h"

#include <QFile>
#include <variant>

namespace tavrel::personnel {

QStringList PersonTemplatePaths(const QString& programFolder, const QString& userid) {
    const auto parsed = ParsePersonnelNumber(userid);
    const auto* number = std::get_if<std::uint32_t>(&parsed);
    // The number must print back as exactly the given text, so the parser's leniency cannot alias
    // another person's files.
    if (!number || QString::number(*number) != userid)
        return {};
    return {TemplateFilePath(programFolder, *number, 0),
            TemplateFilePath(programFolder, *number, 1)};
}

bool HasFingerprint(const QString& programFolder, const QString& userid, int finger) {
    const QStringList paths = PersonTemplatePaths(programFolder, userid);
    // Finger 1 is index 0; without paths every finger reads false.
    return finger >= 1 && finger <= paths.size() && QFile::exists(paths[finger - 1]);
}

} // namespace tavrel::personnel
