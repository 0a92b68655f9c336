#pragma once

#include "CommandOptions.h"

namespace tavrel::cli {

// `holiday add|delete|list`: the dates on which nobody is expected.
const Command& HolidayCommand();

} // namespace tavrel::cli
