/*
 * Gives tests a throwaway PostgreSQL server: the newest installed server's initdb builds a cluster
 * in the temporary folder, and the server is started on a free loopback port. Every server command
 * runs through runAsServerUser, which switches to the postgres account when running as root.
 * TestDatabases creates the cluster only when PostgreSQL is first asked for, and hands out
 * numbered SQLite files for the other dialects. Failures are kept as text in m_failure.
 */
#include "PostgresCluster.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <algorithm>
#include <pwd.h>
#include <unistd.h>

namespace tavrel::test {

namespace {

const QString kPostgresRoot = QStringLiteral("/usr/lib/postgresql");
const QString kServerUser = QStringLiteral("postgres");
constexpr int kCommandTimeoutMs = 60000;
constexpr int kStartAttempts = 3;

// The newest installed server version's bin folder, or empty.
QString FindBinDir() {
    // Names sort by numeric value, newest first, so "16" comes before "9.6"; a name that is not a
    // number reads as 0 and sorts last.
    QStringList versions = QDir(kPostgresRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toDouble() > b.toDouble(); });
    for (const QString& version : versions) {
        const QString bin = kPostgresRoot + u'/' + version + QStringLiteral("/bin");
        if (QFile::exists(bin + QStringLiteral("/initdb")) &&
            QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return {};
}

quint16 FreeLoopbackPort() {
    QTcpServer probe;
    // Port 0 asks the system for any free port, and the probe releases it when it goes out of
    // scope; 0 means no port was found.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

bool PostgresRequired() {
    // Only the value true, in any letter case, counts; an unset or other value means not required.
    return qEnvironmentVariable("CI").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString DialectName(app::SqlDialect dialect) {
    switch (dialect) {
    case app::SqlDialect::Sqlite:
        return QStringLiteral("sqlite");
    case app::SqlDialect::PostgreSql:
        return QStringLiteral("postgresql");
    case app::SqlDialect::Odbc:
        return QStringLiteral("odbc");
    }
    return {};
}

PostgresCluster::PostgresCluster() {
    m_running = start();
}

PostgresCluster::~PostgresCluster() {
    // A cluster that never started, or was stopped with stopServer, is not stopped again.
    if (!m_running)
        return;
    QString output;
    // Immediate mode stops the server without waiting for clients; the output and result are
    // ignored.
    runAsServerUser({m_binDir + QStringLiteral("/pg_ctl"), QStringLiteral("-D"),
                     m_dir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
                     QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
                    &output);
}

bool PostgresCluster::runAsServerUser(const QStringList& command, QString* output) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(m_dir.path());
    QStringList arguments = command;
    QString program = arguments.takeFirst();
    // As root, "initdb -D data" becomes "runuser -u postgres -- initdb -D data", because the
    // PostgreSQL tools will not run as root.
    if (::geteuid() == 0) {
        arguments = QStringList{QStringLiteral("-u"), kServerUser, QStringLiteral("--"), program} +
                    arguments;
        program = QStringLiteral("runuser");
    }
    process.start(program, arguments);
    // A command still running after kCommandTimeoutMs counts as failed; the output read so far is
    // still returned.
    const bool finished = process.waitForFinished(kCommandTimeoutMs);
    *output = QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool PostgresCluster::start() {
    m_binDir = FindBinDir();
    if (m_binDir.isEmpty()) {
        m_failure =
            QStringLiteral("no PostgreSQL server under %1 (install postgresql)").arg(kPostgresRoot);
        return false;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        m_failure = QStringLiteral("the Qt driver QPSQL is missing (install libqt6sql6-psql)");
        return false;
    }
    if (!m_dir.isValid()) {
        m_failure = QStringLiteral("no temporary folder");
        return false;
    }
    if (::geteuid() == 0) {
        const passwd* user = ::getpwnam(qPrintable(kServerUser));
        // The folder is handed to the postgres user so that initdb, run as that user, can create
        // the data folder inside it.
        if (!user || ::chown(qPrintable(m_dir.path()), user->pw_uid, user->pw_gid) != 0) {
            m_failure = QStringLiteral("cannot hand the cluster folder to user postgres");
            return false;
        }
    }
    const QString data = m_dir.filePath(QStringLiteral("data"));
    QString output;
    if (!runAsServerUser({m_binDir + QStringLiteral("/initdb"), QStringLiteral("-A"),
                          QStringLiteral("trust"), QStringLiteral("-U"), kServerUser,
                          QStringLiteral("-E"), QStringLiteral("UTF8"),
                          QStringLiteral("--no-locale"), QStringLiteral("--no-sync"),
                          QStringLiteral("-D"), data},
                         &output)) {
        m_failure = QStringLiteral("initdb failed: ") + output;
        return false;
    }
    // The port is free when probed but may be taken before the server binds it; retry.
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        // runServer reads m_port, so a new port must be set before each attempt.
        m_port = FreeLoopbackPort();
        if (runServer(QStringLiteral("start"), &output))
            return true;
    }
    QFile log(m_dir.filePath(QStringLiteral("server.log")));
    log.open(QIODevice::ReadOnly);
    m_failure =
        QStringLiteral("pg_ctl start failed: ") + output + QString::fromLocal8Bit(log.readAll());
    return false;
}

bool PostgresCluster::runServer(const QString& action, QString* output) {
    // -k puts the server's Unix socket in the temporary folder, and fsync=off gives up durability
    // for speed.
    const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off")
                                .arg(m_port)
                                .arg(m_dir.path());
    // -w makes pg_ctl wait until the action completes, so success on start means the server
    // accepts connections.
    return runAsServerUser({m_binDir + QStringLiteral("/pg_ctl"), QStringLiteral("-D"),
                            m_dir.filePath(QStringLiteral("data")), QStringLiteral("-l"),
                            m_dir.filePath(QStringLiteral("server.log")), QStringLiteral("-o"),
                            options, QStringLiteral("-m"), QStringLiteral("fast"),
                            QStringLiteral("-w"), action},
                           output);
}

bool PostgresCluster::stopServer() {
    QString output;
    if (!m_running || !runServer(QStringLiteral("stop"), &output)) {
        m_failure = QStringLiteral("pg_ctl stop failed: ") + output;
        return false;
    }
    m_running = false;
    return true;
}

bool PostgresCluster::startServer() {
    QString output;
    m_running = runServer(QStringLiteral("start"), &output);
    if (!m_running)
        m_failure = QStringLiteral("pg_ctl start failed: ") + output;
    return m_running;
}

QString PostgresCluster::connectionString(const QString& database) const {
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3")
        .arg(kServerUser)
        .arg(m_port)
        .arg(database);
}

QString PostgresCluster::createDatabase(QString* error) {
    if (!m_running) {
        *error = m_failure;
        return {};
    }
    // Each call takes a new name from the counter: tavrel_test_1, tavrel_test_2, and so on.
    const QString name = QStringLiteral("tavrel_test_%1").arg(++m_databases);
    const QString connectionName = QStringLiteral("tavrel.test.admin");
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        admin.setHostName(QStringLiteral("127.0.0.1"));
        admin.setPort(m_port);
        admin.setUserName(kServerUser);
        admin.setDatabaseName(kServerUser);
        if (!admin.open()) {
            *error = admin.lastError().text();
        } else {
            QSqlQuery query(admin);
            // The name is built here from a counter, never from outside input.
            if (!query.exec(QStringLiteral("CREATE DATABASE ") + name))
                *error = query.lastError().text();
        }
        admin.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    // Success is read from error staying empty, so any text already in error on entry also yields
    // an empty result.
    return error->isEmpty() ? connectionString(name) : QString();
}

PostgresCluster& TestDatabases::cluster() {
    // The cluster is started on first use only, and it is never retried: a failed cluster keeps
    // reporting the same reason.
    if (!m_cluster)
        m_cluster = std::make_unique<PostgresCluster>();
    return *m_cluster;
}

bool TestDatabases::available(app::SqlDialect dialect, QString* reason) {
    if (dialect != app::SqlDialect::PostgreSql)
        return true;
    if (cluster().running())
        return true;
    *reason = cluster().failure();
    return false;
}

QString TestDatabases::emptyConnectionString(app::SqlDialect dialect, QString* error) {
    if (dialect == app::SqlDialect::PostgreSql)
        return cluster().createDatabase(error);
    // Every other dialect, ODBC included, gets a new SQLite file in the test folder: db1.db,
    // db2.db, and so on.
    return QStringLiteral("sqlite:") + m_dir.filePath(QStringLiteral("db%1.db").arg(++m_files));
}

std::unique_ptr<app::DatabaseConnection> TestDatabases::openEmpty(app::SqlDialect dialect,
                                                                  QString* error) {
    const QString text = emptyConnectionString(dialect, error);
    if (text.isEmpty())
        return nullptr;
    app::DatabaseOpenResult opened = app::OpenDatabase(text, m_dir.path());
    if (!opened.ok())
        *error = opened.error;
    return std::move(opened.connection);
}

} // namespace tavrel::test
