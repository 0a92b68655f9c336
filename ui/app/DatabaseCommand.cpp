#include "app/DatabaseCommand.h"

#include "app/ActiveLanguage.h"
#include "app/DatabaseConnection.h"

#include <QLoggingCategory>

namespace tavrel::ui {

namespace {

Q_LOGGING_CATEGORY(lcDatabaseCommand, "tavrel.ui.database")

QString ResourceText(const char* key, const char* defaultText) {
    return app::LangText(QStringLiteral("Resource"), QString::fromLatin1(key),
                         QString::fromUtf8(defaultText));
}

} // namespace

DatabaseCommandOutcome RunDatabaseCommand(app::SystemSettings& settings, const QString& edited,
                                          const QString& programFolder, Prompter& prompter) {
    if (edited == settings.DBConnection)
        return DatabaseCommandOutcome::Unchanged;
    if (!app::SaveDBConnection(programFolder, edited))
        qCWarning(lcDatabaseCommand) << "the new database connection was not written to"
                                     << app::SettingsFilePath(programFolder);
    settings.DBConnection = edited;

    const app::DatabaseOpenResult opened = app::OpenDatabase(edited, programFolder);
    if (!opened.ok()) {
        qCWarning(lcDatabaseCommand) << "the new database does not open:" << opened.error;
        prompter.notice(ResourceText(app::kLinkDbErrorKey, app::kLinkDbErrorDefault));
        return DatabaseCommandOutcome::GoOn;
    }
    prompter.notice(ResourceText(kLinkDbKey, kLinkDbDefault));
    return DatabaseCommandOutcome::EndProgram;
}

} // namespace tavrel::ui
