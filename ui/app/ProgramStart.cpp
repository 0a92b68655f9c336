/*
 * Runs the start-up in a fixed order: settings and window settings are read, the named language is
 * activated, the working folders are ensured, the login is asked, then the database is opened and
 * started and the terminal list read. Each step fills a field of the returned ProgramContext; a
 * failed login or database returns it early with the later fields empty, so the caller must check
 * loginFailed and database.
 */
#include "ProgramStart.h"

#include "LoginDialog.h"
#include "QtTranslations.h"
#include "app/ActiveLanguage.h"
#include "app/DatabaseStart.h"
#include "app/ProgramFolder.h"
#include "app/TerminalRegistry.h"

#include <QLoggingCategory>

namespace tavrel::ui {
namespace {

Q_LOGGING_CATEGORY(lcStart, "tavrel.ui.start")

void applyLanguage(const QString& folder, const QString& name) {
    // FollowActiveLanguage still runs after a refusal, so Qt's texts follow whichever language
    // stayed active.
    if (const QString refused = app::ActivateLanguage(folder, name); !refused.isEmpty())
        qCWarning(lcStart) << "language file not taken:" << refused;
    // The notices of the start-up come before the window: their buttons speak the language too.
    FollowActiveLanguage(name, folder);
}

} // namespace

bool ShowLoginDialog(const QString& adminPwd, app::RibbonStyle style) {
    LoginDialog dialog(adminPwd);
    dialog.setStyle(style);
    // The dialog's result code is ignored; only succeeded() decides.
    dialog.exec();
    return dialog.succeeded();
}

std::unique_ptr<ProgramContext> StartProgram(const QString& folder, QSize screen,
                                             Prompter& prompter, const LoginFunction& login) {
    auto context = std::make_unique<ProgramContext>();
    context->folder = folder;
    context->settings = app::LoadSystemSettings(folder);
    context->window = app::LoadWindowSettings(folder, screen);
    applyLanguage(folder, context->window.language);
    if (!app::EnsureProgramFolders(folder))
        qCWarning(lcStart) << "the working folders cannot be created in" << folder;
    // No password set means no login at all; a refused login stops before the database is touched.
    if (!context->settings.AdminPwd.isEmpty() &&
        !login(context->settings.AdminPwd, context->window.style)) {
        context->loginFailed = true;
        return context;
    }

    auto opened = app::OpenDatabase(context->settings.DBConnection, folder);
    if (!opened.ok()) {
        qCWarning(lcStart) << "database not opened:" << opened.error;
        prompter.notice(app::LangText(QStringLiteral("Resource"),
                                      QString::fromLatin1(app::kLinkDbErrorKey),
                                      QString::fromUtf8(app::kLinkDbErrorDefault)));
        return context;
    }
    context->database = std::move(opened.connection);
    app::DatabaseStart start = app::StartDatabase(*context->database);
    context->statuses = std::move(start.statuses);
    // Each line of the start report becomes one line of a single notice.
    if (!start.report.isEmpty())
        prompter.notice(start.report.join(u'\n'));
    // An unreadable list is only logged; the window then starts with no terminals.
    if (auto items = app::LoadTerminalItems(*context->database))
        context->terminals = std::move(*items);
    else
        qCWarning(lcStart) << "the terminal list cannot be read";
    return context;
}

} // namespace tavrel::ui
