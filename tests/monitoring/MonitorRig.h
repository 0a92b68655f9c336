#pragma once

// tavrel-cli monitor and schedule as a service runs them: a program folder on either
// database with simulated terminals registered, the command as a real process whose output
// may go to a file or to another process, and the database read back beside it.
#include "../cli/CliProcess.h"
#include "BackgroundProcess.h"
#include "PostgresCluster.h"
#include "app/DatabaseConnection.h"
#include "app/ProgramFolder.h"
#include "app/SystemSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>

namespace tavrel::test {

// Set-up takes a few seconds; a scheduled time closer than this is taken a minute later.
inline constexpr int kScheduleSetUpSeconds = 20;

// The first whole minute of the clock that leaves room for the set-up: the earliest time a
// test can schedule and be sure to see come.
inline QDateTime FirstFreeMinute() {
    const QDateTime at = QDateTime::currentDateTime().addSecs(kScheduleSetUpSeconds + 60);
    return QDateTime(at.date(), QTime(at.time().hour(), at.time().minute()));
}

// A program folder whose settings name a fresh database of the dialect (SQLite: the
// folder's own file), with tavrel-cli run in it and its database opened beside it.
class MonitorHome {
public:
    MonitorHome(TestDatabases& databases, app::SqlDialect dialect) {
        if (dialect != app::SqlDialect::PostgreSql)
            return;
        const QString connection = databases.emptyConnectionString(dialect, &m_error);
        QFile settings(QDir(m_dir.path()).filePath(QStringLiteral("RIRuzuz.dat")));
        if (connection.isEmpty() || !settings.open(QIODevice::WriteOnly)) {
            m_error += QStringLiteral(" (no PostgreSQL database for the program folder)");
            return;
        }
        settings.write("[SYSCONTROL]\r\nDBConnection=" + connection.toUtf8() + "\r\n");
    }
    bool valid() const { return m_error.isEmpty() && m_dir.isValid(); }
    const QString& error() const { return m_error; }
    QString path() const { return m_dir.path(); }

    CliResult cli(const QStringList& arguments) const { return RunCliIn(path(), arguments); }
    QStringList monitorArguments(const QStringList& arguments) const {
        return QStringList{QStringLiteral("--home"), path()} + arguments;
    }

    bool addTerminal(int number, std::uint32_t serial, const QString& address) const {
        const CliResult result = cli({"terminal", "add", "--number", QString::number(number),
                                      "--serial", QString::number(serial), "--name",
                                      QStringLiteral("T%1").arg(number), "--tcp", address});
        if (result.exitCode != 0)
            qWarning() << result.err;
        return result.exitCode == 0;
    }

    // The folder's database as the program opens it; null when it cannot be opened.
    std::unique_ptr<app::DatabaseConnection> open() const {
        const QString folder = app::ResolveProgramFolder(path());
        auto opened = app::OpenDatabase(app::LoadSystemSettings(folder).DBConnection, folder);
        return std::move(opened.connection);
    }

    // `Logid` of every stored record, in order.
    QList<qint64> storedLogids() const {
        QList<qint64> logids;
        const auto db = open();
        if (!db)
            return logids;
        QSqlQuery query(db->database());
        query.exec(QStringLiteral("SELECT Logid FROM Checkinout ORDER BY Logid"));
        while (query.next())
            logids << query.value(0).toLongLong();
        return logids;
    }

private:
    QTemporaryDir m_dir;
    QString m_error;
};

} // namespace tavrel::test
