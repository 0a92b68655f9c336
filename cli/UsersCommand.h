#pragma once

#include "CommandOptions.h"

namespace tavrel::cli {

// `users backup|restore|upload|download-templates|delete`: the personnel commands on the
// chosen terminals, as batches; the last three for the persons named with --person.
Command UsersCommand();

} // namespace tavrel::cli
