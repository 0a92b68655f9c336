#pragma once

#include "CommandOptions.h"

namespace tavrel::cli {

// `report timecard|summary`: the time card of persons over days, and their monthly counts.
const Command& ReportCommand();

} // namespace tavrel::cli
