#include <cstdio>

#include "cli/commands.h"

namespace zarnik::cli {

int RunSplit(const Args&) {
    std::fputs("zarnik-cli: not available yet\n", stderr);
    return 2;
}

int RunInfo(const Args&) {
    std::fputs("zarnik-cli: not available yet\n", stderr);
    return 2;
}

}  // namespace zarnik::cli
