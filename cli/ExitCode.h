#pragma once

namespace tavrel::cli {

// Exit status of every tavrel-cli command.
enum ExitCode : int {
    ExitSuccess = 0, // every terminal succeeded
    ExitFailure = 1, // a terminal failed or refused
    ExitUsage = 2,   // the command line was wrong
};

} // namespace tavrel::cli
