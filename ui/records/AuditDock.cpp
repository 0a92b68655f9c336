#include "AuditDock.h"

#include "audit/AuditTrail.h"

namespace tavrel::ui {

AuditDock::AuditDock(const app::DatabaseConnection* database, QWidget* parent)
    : ReadOnlyTableDock(QStringLiteral("AuditDock"), parent), m_database(database) {
    applyTexts();
}

void AuditDock::applyTexts() {
    setTexts({"AuditDock.Caption", "操作审计"}, {{"AuditColumn1.Caption", "时间"},
                                                 {"AuditColumn2.Caption", "程序"},
                                                 {"AuditColumn3.Caption", "系统用户"},
                                                 {"AuditColumn4.Caption", "操作"},
                                                 {"AuditColumn5.Caption", "终端"},
                                                 {"AuditColumn6.Caption", "结果"}});
}

bool AuditDock::showRange(const QDate& from, const QDate& to) {
    clearRows();
    const auto entries = m_database ? audit::LoadAudit(*m_database, from, to) : std::nullopt;
    if (!entries)
        return false;
    for (const audit::AuditEntry& entry : *entries)
        appendRow({entry.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), entry.program,
                   entry.osUser, entry.operation, entry.terminals, entry.result});
    fitColumns();
    return true;
}

} // namespace tavrel::ui
