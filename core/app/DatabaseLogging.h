#pragma once

#include <QLoggingCategory>

namespace tavrel::app {
Q_DECLARE_LOGGING_CATEGORY(lcDb)
}
