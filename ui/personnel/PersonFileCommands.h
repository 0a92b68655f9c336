#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace tavrel::ui {

class PersonImportDialog;
class PersonnelArea;
class Prompter;
class Ribbon;
struct ProgramContext;

// Personnel files on the personnel tab: "导入人员" (`S_ImportU`) opens a file and shows the
// import dialog; "导出人员" (`S_ExportU`) writes the persons the grid lists, as the database
// holds them now, to a CSV or spreadsheet file, under the rule of every export (see
// app/ExportFile.h). Both are buttons of the group "数据库人员管理" and entries of the grid's
// pop-up menu.
class PersonFileCommands : public QObject {
    Q_OBJECT
public:
    // Asks for a file to open or (save) to write, of the filter's kinds: its path, or empty.
    using FileChooser = std::function<QString(bool save, const QString& filter)>;

    PersonFileCommands(ProgramContext& context, Ribbon& ribbon, PersonnelArea& area,
                       Prompter& prompter, QObject* parent = nullptr);

    // By default the program's open dialog, and the save dialog of every export.
    void setFileChooser(FileChooser chooser) { m_choose = std::move(chooser); }

    void S_ImportUClick();
    void S_ExportUClick();

signals:
    // The import dialog has opened (not modal: the window stays usable while it checks).
    void importDialogOpened(PersonImportDialog* dialog);

private:
    ProgramContext& m_context;
    PersonnelArea& m_area;
    Prompter& m_prompter;
    FileChooser m_choose;
};

} // namespace tavrel::ui
