#include "records/RecordsWorkArea.h"

#include "app/ColumnFit.h"
#include "app/CommandEngine.h"
#include "app/ExportFile.h"
#include "app/MainTexts.h"
#include "app/Prompter.h"
#include "app/Ribbon.h"
#include "records/DateBox.h"
#include "records/ExportFields.h"
#include "records/ExportMessages.h"
#include "records/ExportSettingsBar.h"
#include "records/RecordExport.h"
#include "records/RecordGridModel.h"

#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace tavrel::ui {

namespace {

Q_LOGGING_CATEGORY(lcRecordsArea, "tavrel.ui.records")

const QString kSection = QStringLiteral("FrmMain");
const QString kQueryGroup = QStringLiteral("dxBarManager1Bar8");
const QString kExportGroup = QStringLiteral("dxBarManager1Bar9");
const QString kSearchName = QStringLiteral("S_Search");
const QString kExportName = QStringLiteral("S_Export");
constexpr int kDateEditWidth = 110;
constexpr int kDateEditHeight = 22;
// The progress bar is told about the export this often, not after every record, so that a
// million records do not queue a million updates to the window.
constexpr int kProgressIntervalMs = 100;

QDateEdit* DateField(const char* name, QWidget* parent) {
    auto* edit = new DateBox(QDate::currentDate(), parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedSize(kDateEditWidth, kDateEditHeight);
    return edit;
}

// Puts `fields` into the named ribbon group in front of its command button; without the group
// the fields stay in `fallback`, out of sight.
void PlaceInGroup(Ribbon& ribbon, const QString& groupName, QWidget* fields, QWidget* fallback) {
    QGroupBox* group = ribbon.group(groupName);
    auto* layout = group ? qobject_cast<QBoxLayout*>(group->layout()) : nullptr;
    if (!layout) {
        qCWarning(lcRecordsArea) << "the ribbon has no group" << groupName;
        fields->setParent(fallback);
        fields->hide();
        return;
    }
    fields->setParent(group);
    layout->insertWidget(0, fields);
}

int ProgressValue(qint64 value) {
    return int(std::clamp<qint64>(value, 0, INT_MAX));
}

} // namespace

QString QtFileFilter(const QString& languageFilter) {
    const QStringList parts = languageFilter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString pattern = i + 1 < parts.size() ? parts[i + 1].trimmed() : QString();
        if (pattern.isEmpty() || description.contains(u'('))
            filters << description;
        else
            filters << QStringLiteral("%1 (%2)").arg(description,
                                                     QString(pattern).replace(u';', u' '));
    }
    return filters.join(QStringLiteral(";;"));
}

RecordsWorkArea::RecordsWorkArea(ProgramContext& context, Ribbon& ribbon, CommandEngine& engine,
                                 Prompter& prompter, QWidget* parent)
    : QWidget(parent), m_context(context), m_engine(engine), m_prompter(prompter),
      m_model(new RecordGridModel(this)), m_grid(new QTableView(this)),
      m_chooseFile(&ChooseExportFile) {
    setObjectName(QStringLiteral("RecordsWorkArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    buildGrid();
    buildQueryFields(ribbon);
    buildExportFields(ribbon);

    // Both commands need the window's database; the export also the engine's.
    if (m_context.database) {
        m_search = ribbon.wire(kSearchName);
        if (m_search)
            connect(m_search, &QToolButton::clicked, this, &RecordsWorkArea::S_SearchClick);
        if (m_engine.hasRecordStorage()) {
            m_exportButton = ribbon.wire(kExportName);
            if (m_exportButton) {
                connect(m_exportButton, &QToolButton::clicked, this,
                        &RecordsWorkArea::S_ExportClick);
                // Enabled only while the last query returned rows.
                m_exportButton->setEnabled(false);
            }
        }
    }
}

RecordsWorkArea::~RecordsWorkArea() {
    // The query goes before the connection it runs on.
    m_model->close();
}

void RecordsWorkArea::buildGrid() {
    m_grid->setObjectName(QStringLiteral("cxGrid3"));
    m_grid->setModel(m_model);
    // The rows come sorted from the query; no sorting, moving or filtering by the grid.
    SetUpRecordGrid(*m_grid, RecordGridModel::ColumnCount, &RecordGridModel::DesignWidth);
    fitTimeColumn();
    m_grid->setColumnHidden(RecordGridModel::AttFlagColumn, true);
}

void RecordsWorkArea::fitColumns() {
    FitColumns(*m_grid, *m_grid->horizontalHeader(), &RecordGridModel::DesignWidth);
    fitTimeColumn();
}

void RecordsWorkArea::fitTimeColumn() {
    // The designed 120 pixels hold a date-time in the designed 9-point font; a larger font
    // gets the width it needs rather than cut times.
    const int needed =
        m_grid->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 12;
    QHeaderView* header = m_grid->horizontalHeader();
    const int column = RecordGridModel::CheckTimeColumn;
    header->resizeSection(column, std::max({RecordGridModel::DesignWidth(column),
                                            header->sectionSize(column), needed}));
}

void RecordsWorkArea::buildQueryFields(Ribbon& ribbon) {
    auto* fields = new QWidget(this);
    fields->setObjectName(QStringLiteral("RecordQueryFields"));
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(2, 0, 2, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    m_from = DateField("E_From", fields);
    m_to = DateField("E_To", fields);
    m_fromCaption = RibbonCaption(m_from, "开始日期", fields);
    m_toCaption = RibbonCaption(m_to, "结束日期", fields);
    grid->addWidget(m_fromCaption, 0, 0);
    grid->addWidget(m_from, 0, 1);
    grid->addWidget(m_toCaption, 1, 0);
    grid->addWidget(m_to, 1, 1);
    PlaceInGroup(ribbon, kQueryGroup, fields, this);
}

void RecordsWorkArea::buildExportFields(Ribbon& ribbon) {
    m_export = new ExportSettingsBar(m_context.folder, this);
    PlaceInGroup(ribbon, kExportGroup, m_export, this);
}

void RecordsWorkArea::applyTexts() {
    ApplyRibbonCaption(m_fromCaption, m_from, false);
    ApplyRibbonCaption(m_toCaption, m_to, false);
    m_export->applyTexts();
    for (int column = 0; column < RecordGridModel::ColumnCount; ++column) {
        m_model->setCaption(
            column, app::LangText(kSection,
                                  RecordGridModel::ColumnName(column) + QStringLiteral(".Caption"),
                                  RecordGridModel::DefaultCaption(column)));
    }
    fitColumns();
}

void RecordsWorkArea::tabLeft() {
    // Another tab in front closes the query, as it always has: the grid comes back empty and
    // no read stays open on the database (which would keep SQLite's log from shrinking).
    m_model->close();
    if (m_exportButton)
        m_exportButton->setEnabled(false);
}

bool RecordsWorkArea::isExportEnabled() const {
    return m_exportButton && m_exportButton->isEnabled();
}

const app::DatabaseConnection* RecordsWorkArea::gridDatabase() {
    // The grid reads its query bit by bit for as long as it is shown, so the query gets a
    // connection of its own: on PostgreSQL any other statement on the window's connection would
    // throw away the rows not read yet, and on SQLite the window's writes stay apart from the
    // grid's read. Opened for every query, it follows a change of the database settings.
    m_model->close();
    m_gridDatabase.reset();
    auto opened = app::OpenDatabase(m_context.settings.DBConnection, m_context.folder);
    if (opened.ok()) {
        m_gridDatabase = std::move(opened.connection);
        return m_gridDatabase.get();
    }
    qCWarning(lcRecordsArea) << "the grid lists over the window's connection:" << opened.error;
    return m_context.database.get();
}

void RecordsWorkArea::S_SearchClick() {
    if (!m_context.database)
        return;
    // `QryRecord.Close`, then the range: whole days from E_From through E_To.
    const app::DatabaseConnection* database = gridDatabase();
    m_range = records::RecordRange{m_from->date(), m_to->date()};
    const bool ok = database && m_model->open(*database, m_range);
    if (!ok) {
        qCWarning(lcRecordsArea) << "the record query failed:" << m_model->error();
        m_prompter.notice(m_model->error());
    }
    if (m_exportButton)
        m_exportButton->setEnabled(ok && m_model->rowCount() > 0);
    fitColumns();
    emit queried(ok);
}

void RecordsWorkArea::S_ExportClick() {
    if (!m_context.database || m_engine.busy())
        return;
    const records::ExportSettings settings = m_export->settings();
    if ((settings.fieldMask & records::kAllExportFields) == 0) {
        m_prompter.notice(records::NoFieldsMessage());
        return;
    }
    const QString chosen = m_chooseFile(this, m_context.folder,
                                        QtFileFilter(records::ExportSaveFilter(settings.format)));
    if (chosen.isEmpty())
        return;
    const QString fileName =
        QDir(m_context.folder).absoluteFilePath(records::ExportFileName(chosen, settings.format));
    if (!MayReplaceExportFile(m_prompter, fileName))
        return;

    const records::RecordRange range = m_range;
    const ExportObserver observer = m_observer;
    engine::OperationView& view = m_engine.view();
    auto job = [this, &view, range, settings, fileName, observer](
                   const app::DatabaseConnection& database, const std::atomic<bool>& running) {
        // The progress bar runs from 0 to the number of records the query lists.
        const qint64 total = records::CountRecords(database, range).value_or(0);
        const int maximum = ProgressValue(total);
        view.setProgress(0, maximum);
        // The export stops when the stop button has cleared the operation-running flag; the
        // flag is looked at after every record.
        std::atomic<bool> stop{!running.load()};
        QElapsedTimer sinceShown;
        sinceShown.start();
        qint64 written = 0;
        const auto progress = [&](qint64 count) {
            written = count;
            if (observer)
                observer(count);
            if (!running.load())
                stop = true;
            if (sinceShown.elapsed() >= kProgressIntervalMs) {
                view.setProgress(ProgressValue(count), maximum);
                sinceShown.restart();
            }
        };
        const records::ExportResult result =
            records::ExportRecords(database, range, settings, fileName, &stop, progress);
        view.setProgress(ProgressValue(written), maximum);
        QMetaObject::invokeMethod(
            this, [this, result, fileName] { exportEnded(result, fileName); },
            Qt::QueuedConnection);
    };
    if (!m_engine.startStoppable(std::move(job), engine::Control::Ribbon))
        qCWarning(lcRecordsArea) << "the export did not start: the engine is busy or has no "
                                    "database";
}

void RecordsWorkArea::exportEnded(const records::ExportResult& result, const QString& fileName) {
    // A stopped export keeps what it wrote and says so with the same notice; a file that
    // could not be written gives the system's message.
    m_prompter.notice(result.ok ? records::ExportedMessage(fileName) : result.error);
    emit exportFinished(result.ok, result.stopped, result.records);
}

} // namespace tavrel::ui
