#include "CliContext.h"

#include "app/ActiveLanguage.h"
#include "app/LanguageFiles.h"
#include "app/LanguageTexts.h"
#include "app/ProgramFolder.h"
#include "app/SchemaUpgrade.h"

#include <QTextStream>

namespace tavrel::cli {

std::unique_ptr<CliContext> OpenCliContext(const QString& homeOption) {
    auto context = std::make_unique<CliContext>();
    context->folder = app::ResolveProgramFolder(homeOption);
    context->settings = app::LoadSystemSettings(context->folder);

    const QString languageName = app::LoadWindowSettings(context->folder, QSize()).language;
    const QString languageFile = app::LanguageFilePath(context->folder, languageName);
    if (!languageFile.isEmpty()) {
        auto loaded = app::LanguageTexts::load(languageFile);
        if (loaded.texts)
            app::SetActiveLanguage(loaded.texts);
    }

    auto opened = app::OpenDatabase(context->settings.DBConnection, context->folder);
    if (!opened.ok()) {
        QTextStream(stderr) << app::LangText(QStringLiteral("Message"),
                                             QString::fromLatin1(app::kLinkDbErrorKey),
                                             QString::fromUtf8(app::kLinkDbErrorDefault))
                            << "\n(" << opened.error << ")\n";
        return nullptr;
    }
    context->database = std::move(opened.connection);
    app::PrepareSchema(*context->database);
    return context;
}

} // namespace tavrel::cli
