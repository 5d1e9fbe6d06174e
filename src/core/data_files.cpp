/*
 * Finds the running program's folder and resolves data file names against it, first beside the
 * program, then in a sibling share folder.
 */
#include "core/data_files.h"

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
    // From /usr/bin this gives /usr/share/zarnik/name; the ".." is folded as text, without
    // following symlinks.
    const std::filesystem::path shared =
        (programFolder / ".." / "share" / "zarnik" / name).lexically_normal();
    if (std::filesystem::exists(shared, ec)) {
        return shared;
    }
    // Found in neither place: the caller still gets a path, never an empty one, and must expect
    // opening it to fail.
    return beside;
}

}  // namespace zarnik
