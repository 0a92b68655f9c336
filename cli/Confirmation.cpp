/*
 * Asks yes-or-no questions on standard error and reads the answer from standard input; --yes skips
 * the question.
 */
#include "Confirmation.h"

#include "CommandOptions.h"
#include "records/ExportMessages.h"

#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

namespace tavrel::cli {

bool Confirm(const QString& question, bool assumeYes) {
    if (assumeYes)
        return true;
    QTextStream err(stderr);
    // With no terminal on standard input nothing could answer, so the question is printed with the
    // reason and treated as no.
    if (!isatty(fileno(stdin))) {
        err << question << "\nnot confirmed: no terminal to ask on; add --yes\n";
        return false;
    }
    err << question << " [y/N] ";
    err.flush();
    // Trimmed and lower-cased, so "Y" and " yes " confirm, while an empty line or anything else
    // does not.
    const QString answer = QTextStream(stdin).readLine().trimmed().toLower();
    return answer == QLatin1String("y") || answer == QLatin1String("yes");
}

bool ConfirmReplacing(const QString& fileName, bool assumeYes) {
    const QFileInfo file(fileName);
    // A file that does not exist needs no question; the question names the file without its
    // folder.
    return !file.exists() || Confirm(records::FileExistsQuestion(file.fileName()), assumeYes);
}

Option ReplaceOption() {
    return {.name = QStringLiteral("yes"),
            .description = QStringLiteral("Replace an existing file.")};
}

} // namespace tavrel::cli
