#include "DatabaseStart.h"

#include "ActiveLanguage.h"

namespace tavrel::app {

DatabaseStart StartDatabase(const DatabaseConnection& connection) {
    DatabaseStart start;
    start.upgrade = PrepareSchema(connection);
    start.report = UpgradeReport(start.upgrade);
    StatusRowsResult statuses = EnsureStatusRows(connection);
    start.statuses = std::move(statuses.table);
    if (!start.statuses) {
        start.report << LangText(QStringLiteral("Resource"), QStringLiteral("StatusRowsError"),
                                 QStringLiteral("考勤状态表无法读取：")) +
                            statuses.error;
    }
    return start;
}

} // namespace tavrel::app
