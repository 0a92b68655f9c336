#include "app/DatabaseFields.h"

#include <QUrl>

namespace tavrel::ui {

namespace {

const QString kSqlitePrefix = QStringLiteral("sqlite:");
const QString kPostgresScheme = QStringLiteral("postgresql");

DatabaseFields DefaultFields() {
    DatabaseFields fields;
    fields.sqliteFile = QString::fromLatin1(app::kDefaultDatabaseFile);
    return fields;
}

} // namespace

DatabaseFields FieldsFromConnection(const QString& connection) {
    const QString text = connection.trimmed();
    // The program folder only matters for the absolute SQLite path, which is not used here.
    const app::DatabaseLocationResult parsed = app::ParseDatabaseLocation(text, QString());
    if (!parsed.location)
        return DefaultFields();
    const app::DatabaseLocation& location = *parsed.location;
    DatabaseFields fields;
    fields.dialect = location.dialect;
    switch (location.dialect) {
    case app::SqlDialect::Sqlite:
        // The empty string and the historic default parse as SQLite without the prefix.
        if (!text.startsWith(kSqlitePrefix, Qt::CaseInsensitive))
            return DefaultFields();
        fields.sqliteFile = text.mid(kSqlitePrefix.size());
        return fields;
    case app::SqlDialect::PostgreSql:
        fields.host = location.host;
        fields.port = QUrl(text).port(0);
        fields.databaseName = location.databaseName;
        fields.user = location.user;
        fields.password = location.password;
        return fields;
    case app::SqlDialect::Odbc:
        break;
    }
    return DefaultFields();
}

QString ConnectionFromFields(const DatabaseFields& fields) {
    if (fields.dialect != app::SqlDialect::PostgreSql)
        return kSqlitePrefix + fields.sqliteFile.trimmed();
    QUrl url;
    url.setScheme(kPostgresScheme);
    url.setUserName(fields.user.trimmed(), QUrl::DecodedMode);
    if (!fields.password.isEmpty())
        url.setPassword(fields.password, QUrl::DecodedMode);
    url.setHost(fields.host.trimmed(), QUrl::DecodedMode);
    if (fields.port > 0)
        url.setPort(fields.port);
    url.setPath(QLatin1Char('/') + fields.databaseName.trimmed(), QUrl::DecodedMode);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace tavrel::ui
