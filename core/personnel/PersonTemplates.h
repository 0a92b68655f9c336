#pragma once

#include <QString>
#include <QStringList>

namespace tavrel::personnel {

// The template files of fingerprint 1 and 2 of the person, whether they exist or not; none
// for a number that no file can be named after (not a plain decimal number within 32 bits:
// "0123" must not stand for person 123's files).
QStringList PersonTemplatePaths(const QString& programFolder, const QString& userid);

// Whether the person has fingerprint 1 or 2 (`finger` 1 or 2): the file exists.
bool HasFingerprint(const QString& programFolder, const QString& userid, int finger);

} // namespace tavrel::personnel
