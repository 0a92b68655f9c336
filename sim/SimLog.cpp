#include "SimLog.h"

// Per-frame traces are debug messages; QT_LOGGING_RULES="tavrel.sim.debug=true" shows them.
Q_LOGGING_CATEGORY(lcSim, "tavrel.sim", QtInfoMsg)
