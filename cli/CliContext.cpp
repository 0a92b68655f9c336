/*
 * Builds the state every database command starts from: OpenCliContext resolves the program folder,
 * loads its settings and language, then opens and starts the database, writing any problem to
 * standard error. OpenCliSession takes the folder lock first when asked, so a refused lock opens
 * no database.
 */
#include "CliContext.h"

#include "FolderLock.h"
#include "app/ActiveLanguage.h"
#include "app/DatabaseStart.h"
#include "app/ProgramFolder.h"

#include <QTextStream>

namespace tavrel::cli {

std::unique_ptr<CliContext> OpenCliContext(const QString& homeOption) {
    auto context = std::make_unique<CliContext>();
    context->folder = app::ResolveProgramFolder(homeOption);
    context->settings = app::LoadSystemSettings(context->folder);

    // Only the language name is used from the window settings.
    const QString languageName = app::LoadWindowSettings(context->folder, QSize()).language;
    // A refused language file is reported but does not stop the command.
    if (const QString refused = app::ActivateLanguage(context->folder, languageName);
        !refused.isEmpty())
        QTextStream(stderr) << "the language file is not used, the built-in texts are shown: "
                            << refused << "\n";

    auto opened = app::OpenDatabase(context->settings.DBConnection, context->folder);
    if (!opened.ok()) {
        QTextStream(stderr) << app::LangText(QStringLiteral("Message"),
                                             QString::fromLatin1(app::kLinkDbErrorKey),
                                             QString::fromUtf8(app::kLinkDbErrorDefault))
                            << "\n(" << opened.error << ")\n";
        return nullptr;
    }
    context->database = std::move(opened.connection);
    // Every line of the start-up report goes to standard error; the status table may come back
    // empty, which callers check.
    app::DatabaseStart start = app::StartDatabase(*context->database);
    for (const QString& line : start.report)
        QTextStream(stderr) << line << "\n";
    context->statuses = std::move(start.statuses);
    return context;
}

std::optional<CliSession> OpenCliSession(const QString& homeOption, bool locked) {
    CliSession session;
    if (locked) {
        // A failed lock returns nothing before any context or database is opened.
        session.lock = LockProgramFolder(app::ResolveProgramFolder(homeOption));
        if (!session.lock)
            return std::nullopt;
    }
    session.context = OpenCliContext(homeOption);
    if (!session.context)
        return std::nullopt;
    return session;
}

} // namespace tavrel::cli
