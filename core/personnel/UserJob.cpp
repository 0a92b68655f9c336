/*
 * Treats any terminal model whose name contains "LP" or "HY" as one whose users travel without
 * templates.
 */
#include "UserJob.h"

namespace tavrel::personnel {

bool WithoutTemplateTransfer(const QString& model) {
    return model.contains(QLatin1String("LP")) || model.contains(QLatin1String("HY"));
}

} // namespace tavrel::personnel
