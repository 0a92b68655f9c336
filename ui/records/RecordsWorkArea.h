#pragma once

#include "app/ProgramStart.h"
#include "records/RecordQuery.h"

#include <QWidget>
#include <functional>
#include <memory>

class QDateEdit;
class QLabel;
class QTableView;
class QToolButton;

namespace tavrel::records {
struct ExportResult;
}

namespace tavrel::ui {

class CommandEngine;
class ExportSettingsBar;
class Prompter;
class RecordGridModel;
class Ribbon;

// The work area of the ribbon tab "记录管理": the record grid `cxGrid3` with the query
// `QryRecord` behind it, the date fields `E_From` and `E_To` in the ribbon group "记录查询"
// (`dxBarManager1Bar8`, beside `S_Search`) and the export settings in the group "导出记录"
// (`dxBarManager1Bar9`, beside `S_Export`). It wires `S_Search` and `S_Export` itself.
//
// The query runs on the window's thread over a connection of the grid's own, opened afresh for
// every query (see gridDatabase()); the export runs on the engine thread
// with the engine's connection, under the operation-running flag and the stop button, and
// disables the ribbon while it runs. The area must live until the engine has ended its job
// (the window destroys the engine before its child widgets).
class RecordsWorkArea : public QWidget {
    Q_OBJECT
public:
    // Asks for the name to save an export under: the parent for the dialog, the folder it
    // starts in and the filter in Qt's form ("文本文件 (*.txt)"); empty when cancelled.
    using SaveFileChooser =
        std::function<QString(QWidget* parent, const QString& folder, const QString& filter)>;
    // Called on the engine thread after each exported record, with the number written so far;
    // for tests that need the export to be at a known point.
    using ExportObserver = std::function<void(qint64 written)>;

    RecordsWorkArea(ProgramContext& context, Ribbon& ribbon, CommandEngine& engine,
                    Prompter& prompter, QWidget* parent = nullptr);
    ~RecordsWorkArea() override;

    // `ApplyMainWindowTexts` for this area: the captions of the date fields and export settings
    // ("<name>.Caption", hints "<name>.Hint"), the lists' items, the field descriptions
    // ("E_Field.Items[i].Description") and the grid's column captions
    // ("cxGrid3DBTableView1Column<n>.Caption"), all in section "FrmMain".
    void applyTexts();
    // Another tab came to front: the query is closed and the grid emptied.
    void tabLeft();
    bool isExportEnabled() const;

    // The ribbon commands.
    void S_SearchClick();
    void S_ExportClick();

    // The save dialog; by default the program's file dialog (ChooseFile), without its own
    // overwrite question: the area asks "FileExist" itself.
    void setSaveFileChooser(SaveFileChooser chooser) { m_chooseFile = std::move(chooser); }
    void setExportObserver(ExportObserver observer) { m_observer = std::move(observer); }

    QTableView* grid() const { return m_grid; }
    RecordGridModel& model() const { return *m_model; }
    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }
    ExportSettingsBar& exportSettings() const { return *m_export; }
    // The range of the last query.
    records::RecordRange queriedRange() const { return m_range; }

signals:
    // The last query ran: its first rows are listed (false when the database refused it).
    void queried(bool ok);
    // An export ended on the engine thread and its notice was shown.
    void exportFinished(bool ok, bool stopped, qint64 records);

private:
    void buildGrid();
    // The designed widths, widened to what the headings and the listed cells need.
    void fitColumns();
    void fitTimeColumn();
    void buildQueryFields(Ribbon& ribbon);
    void buildExportFields(Ribbon& ribbon);
    void exportEnded(const records::ExportResult& result, const QString& fileName);
    const app::DatabaseConnection* gridDatabase();

    ProgramContext& m_context;
    // The grid's own connection, holding the open query while the grid is scrolled.
    std::unique_ptr<app::DatabaseConnection> m_gridDatabase;
    CommandEngine& m_engine;
    Prompter& m_prompter;
    RecordGridModel* m_model;
    QTableView* m_grid;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QLabel* m_fromCaption = nullptr;
    QLabel* m_toCaption = nullptr;
    ExportSettingsBar* m_export = nullptr;
    QToolButton* m_search = nullptr;
    QToolButton* m_exportButton = nullptr;
    records::RecordRange m_range;
    SaveFileChooser m_chooseFile;
    ExportObserver m_observer;
};

// "文本文件 (*.txt)|*.txt" (the language files' form: description|pattern pairs) as a Qt
// file-dialog filter, "文本文件 (*.txt)".
QString QtFileFilter(const QString& languageFilter);

} // namespace tavrel::ui
