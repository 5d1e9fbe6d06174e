// SPDX-License-Identifier: MIT
#include <csignal>

#include "cli/cli_common.h"
#include "cli/cli_options.h"
#include "cli/cli_texts.h"
#include "cli/commands.h"

namespace zarnik::cli {

bool OneOperand(const CommandLine& line, const char* name, std::string& operand, int& exit) {
    if (line.operands.empty()) {
        exit = UsageError(Fill(Text("ErrMissingOperand"), {name}), line.command);
        return false;
    }
    if (line.operands.size() > 1) {
        exit = UsageError(Fill(Text("ErrExtraOperand"), {line.operands[1]}), line.command);
        return false;
    }
    operand = line.operands[0];
    return true;
}

}  // namespace zarnik::cli

namespace {

int Run(int argc, char* argv[]) {
    using namespace zarnik::cli;
    CommandLine line;
    if (const auto code = ReadCommandLine(argc, argv, line)) {
        return *code;
    }
    switch (line.command) {
        case Command::Split:
            return RunSplit(line);
        case Command::Info:
            return RunInfo(line);
        case Command::Rebuild:
            return RunRebuild(line);
        case Command::Compare:
            return RunCompare(line);
        case Command::Verify:
            return RunVerify(line);
        case Command::Repair:
            return RunRepair(line);
        case Command::List:
            return RunList(line);
        case Command::Search:
            return RunSearch(line);
        case Command::None:
            break;
    }
    return zarnik::cli::kExitTrouble;
}

}  // namespace

int main(int argc, char* argv[]) {
    zarnik::cli::GuardStandardDescriptors();
    zarnik::cli::UseLocaleMessages();
    // A reader that went away (`| head -c1`) makes writes fail with EPIPE rather than end the
    // program at once: the command stops and removes what it was making, and the program then
    // ends by SIGPIPE, saying nothing, as every other writer of a pipe does.
    std::signal(SIGPIPE, SIG_IGN);
    // A result that never reached its reader is no success.
    return zarnik::cli::FinishStandardOutput(Run(argc, argv));
}
