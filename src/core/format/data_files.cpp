// SPDX-License-Identifier: MIT
#include "core/format/data_files.h"

#include <system_error>

namespace zarnik {

std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) {
        return std::filesystem::current_path(ec);
    }
    return self.parent_path();
}

std::filesystem::path DataFilePath(const std::filesystem::path& programFolder, std::string_view name) {
    const std::filesystem::path beside = programFolder / name;
    std::error_code ec;
    if (std::filesystem::exists(beside, ec)) {
        return beside;
    }
    // The stubs are programs and go with the architecture's files; help pages and pictures are
    // shared. The names differ, so each folder is simply tried in turn.
    for (const char* installed : {ZARNIK_INSTALL_STUB_DIR, ZARNIK_INSTALL_DATA_DIR}) {
        const std::filesystem::path path = (programFolder / installed / name).lexically_normal();
        if (std::filesystem::exists(path, ec)) {
            return path;
        }
    }
    return beside;
}

}  // namespace zarnik
