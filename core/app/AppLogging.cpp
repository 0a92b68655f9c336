#include "AppLogging.h"

namespace tavrel::app {
Q_LOGGING_CATEGORY(lcApp, "tavrel.app", QtInfoMsg)
}
