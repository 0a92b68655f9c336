/*
 * Wires the ribbon buttons `S_ImportU` and `S_ExportU`, and a grid pop-up entry for each, to the
 * import and export handlers. Import asks the file chooser for a file and hands it to a
 * self-deleting `PersonImportDialog`, whose `imported` signal refreshes the personnel area. Export
 * asks for a target file, reads the grid's listed persons afresh from the database, writes them
 * with the saved export encoding and reports the outcome through the prompter. The chooser is
 * replaceable, and both handlers do nothing without a database.
 */
#include "personnel/PersonFileCommands.h"

#include "app/ActiveLanguage.h"
#include "app/ExportFile.h"
#include "app/FileDialog.h"
#include "app/MainTexts.h"
#include "app/ProgramStart.h"
#include "app/Prompter.h"
#include "app/Ribbon.h"
#include "personnel/DepartmentTreeWidget.h"
#include "personnel/PersonExport.h"
#include "personnel/PersonGridModel.h"
#include "personnel/PersonImportDialog.h"
#include "personnel/PersonSearch.h"
#include "personnel/PersonnelArea.h"
#include "records/ExportEncodingSetting.h"
#include "terminal/Message.h"

#include <QApplication>
#include <QMenu>
#include <QSqlError>
#include <QToolButton>

namespace tavrel::ui {
namespace {

// Looks the key up in section "Message" of `app::LangText`, with the built-in Chinese text as the
// fallback.
QString message(const char* key, const char* defaultText) {
    return app::LangText(QStringLiteral("Message"), QString::fromLatin1(key),
                         QString::fromUtf8(defaultText));
}

// The folder is captured by copy. The parent is whichever window is active when the chooser runs,
// not when it was made.
PersonFileCommands::FileChooser chooserIn(const QString& programFolder) {
    return [programFolder](bool save, const QString& filter) {
        QWidget* parent = QApplication::activeWindow();
        return save ? ChooseExportFile(parent, programFolder, filter)
                    : ChooseFile(parent, {FileDialogKind::Open, {}, {}, filter, {}});
    };
}

} // namespace

PersonFileCommands::PersonFileCommands(ProgramContext& context, Ribbon& ribbon, PersonnelArea& area,
                                       Prompter& prompter, QObject* parent)
    : QObject(parent), m_context(context), m_area(area), m_prompter(prompter),
      m_choose(chooserIn(context.folder)) {
    // One row per command: the ribbon button's name, its default caption and the handler its click
    // runs.
    const struct {
        const char* name;
        const char* caption;
        void (PersonFileCommands::*handler)();
    } commands[] = {
        {"S_ImportU", "导入人员", &PersonFileCommands::S_ImportUClick},
        {"S_ExportU", "导出人员", &PersonFileCommands::S_ExportUClick},
    };
    for (const auto& command : commands) {
        QToolButton* button = ribbon.button(QString::fromLatin1(command.name));
        // A ribbon without this button gets neither the connection nor a menu entry.
        if (!button)
            continue;
        // Both commands need a database. The menu entry copies this enabled state once, here.
        button->setEnabled(m_context.database != nullptr);
        connect(button, &QToolButton::clicked, this, command.handler);
        QAction* entry = m_area.gridMenu()->addAction(button->text());
        entry->setObjectName(button->objectName());
        entry->setEnabled(button->isEnabled());
        // The menu entry clicks the button, so both paths reach the same handler.
        connect(entry, &QAction::triggered, button, &QToolButton::click);
        // In the language chosen since.
        connect(m_area.gridMenu(), &QMenu::aboutToShow, entry, [entry, command] {
            entry->setText(MainCaption(entry->objectName(), command.caption));
        });
    }
}

void PersonFileCommands::S_ImportUClick() {
    const QString fileName =
        m_choose(false, MainText(QStringLiteral("PersonFileFilter"), "人员文件 (*.csv *.xlsx)"));
    // The database is checked after the choice, so a cancelled choice and a missing database both
    // end here without a dialog.
    if (fileName.isEmpty() || !m_context.database)
        return;
    auto* dialog =
        new PersonImportDialog(m_context.settings.DBConnection, m_context.folder, fileName,
                               m_area.tree().selectedDepartment(), m_area.window());
    // The dialog deletes itself when closed, so nothing here holds it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &PersonImportDialog::imported, &m_area, &PersonnelArea::refresh);
    dialog->open();
    // Emitted after `open()`, so listeners receive a dialog already shown.
    emit importDialogOpened(dialog);
}

void PersonFileCommands::S_ExportUClick() {
    if (!m_context.database)
        return;
    const QString fileName =
        m_choose(true, MainText(QStringLiteral("PersonFileFilter"), "人员文件 (*.csv *.xlsx)"));
    // Stops on a cancelled choice or when `MayReplaceExportFile` returns false.
    if (fileName.isEmpty() || !MayReplaceExportFile(m_prompter, fileName))
        return;
    // The persons the grid lists, as the database holds them now: the grid keeps the rows it
    // read until its query runs again, and a move or a change since is not in them.
    const auto persons = personnel::ReadPersons(*m_context.database, m_area.model().userids());
    // An empty result means the read failed. The database's last error text replaces `%s`.
    if (!persons) {
        m_prompter.notice(
            message("PersonExportFailed", "导出人员失败：%s")
                .replace(QStringLiteral("%s"), m_context.database->database().lastError().text()));
        return;
    }
    const auto result = personnel::ExportPersons(*m_context.database, *persons, fileName,
                                                 records::LoadExportEncoding(m_context.folder));
    if (!result.ok()) {
        m_prompter.notice(message("PersonExportFailed", "导出人员失败：%s")
                              .replace(QStringLiteral("%s"), result.error));
        return;
    }
    // `%d` takes the count written, then `%s` the path. For example, 3 persons to a.csv reads
    // "已导出3个人员到a.csv。".
    m_prompter.notice(terminal::Message{"PersonExported", "已导出%d个人员到%s。"}
                          .format({result.persons})
                          .replace(QStringLiteral("%s"), fileName));
}

} // namespace tavrel::ui
