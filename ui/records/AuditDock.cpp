/*
 * Builds the audit dock: a row with the from and to date boxes and a refresh button, above the
 * read-only table. The table is filled from the audit trail of the chosen range. A change to
 * either date, the refresh button and each showing of the dock all reload the entries. applyTexts
 * resets the captions and redraws the rows already held in m_entries, without reading the
 * database. A missing connection or a refused read leaves the list empty.
 */
#include "AuditDock.h"

#include "AuditTexts.h"
#include "DateBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tavrel::ui {

AuditDock::AuditDock(const app::DatabaseConnection* database, QWidget* parent)
    : ReadOnlyTableDock(QStringLiteral("AuditDock"), parent), m_database(database) {
    auto* body = new QWidget(this);
    const QDate today = QDate::currentDate();
    // With kDefaultDays 7, from is today minus 6, so seven days including today.
    m_from = new DateBox(today.addDays(1 - kDefaultDays), body);
    m_from->setObjectName(QStringLiteral("E_AuditFrom"));
    m_to = new DateBox(today, body);
    m_to->setObjectName(QStringLiteral("E_AuditTo"));
    m_fromLabel = new QLabel(body);
    m_fromLabel->setBuddy(m_from);
    m_toLabel = new QLabel(body);
    m_toLabel->setBuddy(m_to);
    m_refresh = new QPushButton(body);
    m_refresh->setObjectName(QStringLiteral("S_AuditRefresh"));
    auto* dates = new QHBoxLayout;
    for (QWidget* widget : {static_cast<QWidget*>(m_fromLabel), static_cast<QWidget*>(m_from),
                            static_cast<QWidget*>(m_toLabel), static_cast<QWidget*>(m_to),
                            static_cast<QWidget*>(m_refresh)})
        dates->addWidget(widget);
    dates->addStretch(1);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(dates);
    layout->addWidget(table(), 1);
    setWidget(body);

    // Every date change reads the database again at once.
    connect(m_from, &QDateEdit::dateChanged, this, &AuditDock::refresh);
    connect(m_to, &QDateEdit::dateChanged, this, &AuditDock::refresh);
    connect(m_refresh, &QPushButton::clicked, this, &AuditDock::refresh);
    // applyTexts also draws the still-empty entries, so the table starts with headings only until
    // the first read.
    applyTexts();
}

void AuditDock::applyTexts() {
    setTexts({"AuditDock.Caption", "操作审计"}, {{"AuditColumn1.Caption", "时间"},
                                                 {"AuditColumn2.Caption", "程序"},
                                                 {"AuditColumn3.Caption", "系统用户"},
                                                 {"AuditColumn4.Caption", "操作"},
                                                 {"AuditColumn5.Caption", "终端"},
                                                 {"AuditColumn6.Caption", "结果"}});
    m_fromLabel->setText(FleetText("AuditFrom.Caption", "从"));
    m_toLabel->setText(FleetText("AuditTo.Caption", "到"));
    m_refresh->setText(FleetText("AuditRefresh.Caption", "刷新"));
    showEntries();
}

bool AuditDock::refresh() {
    return showRange(m_from->date(), m_to->date());
}

bool AuditDock::showRange(const QDate& from, const QDate& to) {
    // Cleared first, so a failed read shows no rows from an earlier range.
    m_entries.clear();
    // With no connection the result is nullopt, which is treated the same as a refused read.
    auto entries = m_database ? audit::LoadAudit(*m_database, from, to) : std::nullopt;
    if (entries)
        m_entries = std::move(*entries);
    showEntries();
    // True even when the range has no entries.
    return entries.has_value();
}

void AuditDock::showEntries() {
    clearRows();
    for (const audit::AuditEntry& entry : m_entries)
        appendRow({entry.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), entry.program,
                   entry.osUser, AuditOperationText(entry.operation), entry.terminals,
                   AuditResultText(entry.result)});
    // Columns are fitted once, after all rows are in.
    fitColumns();
}

void AuditDock::showEvent(QShowEvent* event) {
    ReadOnlyTableDock::showEvent(event);
    // Reloads each time the dock becomes visible, so entries written while it was hidden appear.
    refresh();
}

} // namespace tavrel::ui
