#include "Confirmation.h"

#include <QTextStream>
#include <cstdio>
#include <unistd.h>

namespace tavrel::cli {

bool Confirm(const QString& question, bool assumeYes) {
    if (assumeYes)
        return true;
    QTextStream err(stderr);
    if (!isatty(fileno(stdin))) {
        err << question << "\nnot confirmed: no terminal to ask on; add --yes\n";
        return false;
    }
    err << question << " [y/N] ";
    err.flush();
    const QString answer = QTextStream(stdin).readLine().trimmed().toLower();
    return answer == QLatin1String("y") || answer == QLatin1String("yes");
}

} // namespace tavrel::cli
