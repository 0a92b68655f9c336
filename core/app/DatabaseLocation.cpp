#include "DatabaseLocation.h"

#include <QDir>
#include <QUrl>

namespace tavrel::app {

namespace {

const QString kSqlitePrefix = QStringLiteral("sqlite:");
const QString kPostgresScheme = QStringLiteral("postgresql");
const QString kOdbcPrefix = QStringLiteral("odbc:");
const QString kJetProvider = QStringLiteral("provider=microsoft.jet.oledb");
const QString kHistoricFileName = QStringLiteral("Viz2003.mdb");

DatabaseLocationResult Failure(const QString& error) {
    return {std::nullopt, error};
}

DatabaseLocationResult SqliteAt(const QString& path, const QString& programFolder) {
    DatabaseLocation location;
    location.dialect = SqlDialect::Sqlite;
    // Relative paths resolve against the program folder and absolute ones stay; e.g. folder /opt/t
    // with "data/../db.sqlite" gives "/opt/t/db.sqlite".
    location.sqliteFile = QDir::cleanPath(QDir(programFolder).absoluteFilePath(path));
    return {location, {}};
}

// The historic default points at an Access file that does not exist on this platform; the
// program's own default database takes its place. Any other Jet string names a file this
// build cannot read, which must not be silently swapped for another database.
bool IsHistoricDefault(const QString& connectionString) {
    if (!connectionString.trimmed().toLower().startsWith(kJetProvider))
        return false;
    // Only the first part keyed Data Source decides; parts without '=' are skipped.
    const QStringList parts = connectionString.split(u';', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const qsizetype equals = part.indexOf(u'=');
        if (equals < 0)
            continue;
        if (part.left(equals).trimmed().compare(QLatin1String("Data Source"),
                                                Qt::CaseInsensitive) != 0)
            continue;
        QString source = part.mid(equals + 1).trimmed();
        // Backslashes become slashes so that the last segment is the file name; e.g.
        // "C:\Prog\viz2003.MDB" matches, case ignored.
        source.replace(u'\\', u'/');
        return source.section(u'/', -1).compare(kHistoricFileName, Qt::CaseInsensitive) == 0;
    }
    return false;
}

DatabaseLocationResult ParsePostgres(const QString& connectionString) {
    // StrictMode rejects malformed addresses instead of repairing them.
    const QUrl url(connectionString, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != kPostgresScheme)
        return Failure(
            QStringLiteral("not a valid postgresql:// address: %1").arg(url.errorString()));
    DatabaseLocation location;
    location.dialect = SqlDialect::PostgreSql;
    location.host = url.host();
    // A port missing from the URL gives kDefaultPostgresPort.
    location.port = url.port(kDefaultPostgresPort);
    location.user = url.userName(QUrl::FullyDecoded);
    location.password = url.password(QUrl::FullyDecoded);
    // The path's leading slash is dropped; a path such as "/a/b" still holds a slash, names more
    // than one segment and is refused below.
    location.databaseName = url.path(QUrl::FullyDecoded).mid(1);
    if (location.host.isEmpty())
        return Failure(QStringLiteral("the postgresql:// address names no host"));
    if (location.user.isEmpty())
        return Failure(QStringLiteral("the postgresql:// address names no user"));
    if (location.databaseName.isEmpty() || location.databaseName.contains(u'/'))
        return Failure(QStringLiteral("the postgresql:// address names no single database"));
    return {location, {}};
}

} // namespace

DatabaseLocationResult ParseDatabaseLocation(const QString& connectionString,
                                             const QString& programFolder) {
    const QString text = connectionString.trimmed();
    // Empty text selects the default database file; whitespace alone counts as empty after
    // trimming.
    if (text.isEmpty() || IsHistoricDefault(text))
        return SqliteAt(QString::fromLatin1(kDefaultDatabaseFile), programFolder);
    // Prefixes match case-insensitively, so "SQLITE:db" works too; the path keeps its case.
    if (text.startsWith(kSqlitePrefix, Qt::CaseInsensitive)) {
        const QString path = text.mid(kSqlitePrefix.size());
        if (path.isEmpty())
            return Failure(QStringLiteral("sqlite: names no file"));
        return SqliteAt(path, programFolder);
    }
    if (text.startsWith(kPostgresScheme + QStringLiteral("://"), Qt::CaseInsensitive))
        return ParsePostgres(text);
    if (text.startsWith(kOdbcPrefix, Qt::CaseInsensitive)) {
        DatabaseLocation location;
        location.dialect = SqlDialect::Odbc;
        location.odbcConnection = text.mid(kOdbcPrefix.size());
        if (location.odbcConnection.isEmpty())
            return Failure(QStringLiteral("odbc: names no data source"));
        return {location, {}};
    }
    // Reached only by Jet strings that are not the historic default, which was handled at the top.
    if (text.toLower().startsWith(kJetProvider))
        return Failure(QStringLiteral("a Jet connection string can only name the default "
                                      "database here; use odbc: for another Access file"));
    return Failure(QStringLiteral("unknown kind of database connection: expected sqlite:, "
                                  "postgresql:// or odbc:"));
}

} // namespace tavrel::app
