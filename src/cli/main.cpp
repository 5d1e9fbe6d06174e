#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.h"

namespace zarnik::cli {

const char* const kUsage =
    "usage: zarnik-cli COMMAND [ARGS]\n"
    "  split SOURCE [--dest DIR] [--size 720K|1.44M|1.63M|free|BYTES]\n"
    "        [--compress fastest|normal|best] [--self-rebuilding[=linux|windows]] [--checksum]\n"
    "        [--lang en|fr] [--overwrite]\n"
    "  info PORTION\n"
    "  rebuild PORTION [--dest DIR | --output FILE] [--overwrite] [--lang en|fr]\n"
    "  verify PORTION [--lang en|fr]\n"
    "  compare FILE1 FILE2\n"
    "  compare PORTION\n"
    "  list DIR\n"
    "  search DIR\n";

}  // namespace zarnik::cli

int main(int argc, char* argv[]) {
    using namespace zarnik::cli;
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const Args args(argv + 2, argv + argc);
    if (command == "split")
        return RunSplit(args);
    if (command == "info")
        return RunInfo(args);
    if (command == "rebuild")
        return RunRebuild(args);
    if (command == "compare")
        return RunCompare(args);
    if (command == "verify")
        return RunVerify(args);
    if (command == "list")
        return RunList(args);
    if (command == "search")
        return RunSearch(args);
    std::fprintf(stderr, "zarnik-cli: unknown command '%s'\n", command.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}
