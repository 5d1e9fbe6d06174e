/*
 * Creates uniquely named temporary files, hands the open descriptor to the caller's File, and
 * deletes a leftover by its recorded path.
 */
#include "core/temp_file.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace zarnik {

std::filesystem::path TempFolder() {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    // Also taken when TMPDIR names something that is not a directory.
    return ec ? std::filesystem::path("/tmp") : folder;
}

std::filesystem::path CreateTempFile(File& file) {
    std::string pattern = (TempFolder() / "ZARXXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkstemp overwrites the six X's in place, so it needs a writable, null-terminated copy.
    const int fd = ::mkstemp(buffer.data());
    if (fd < 0) {
        return {};
    }
    file.Adopt(fd);
    return std::filesystem::path(buffer.data());
}

void TempFileRecord::RemoveLeftover() {
    if (!path.empty()) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        // Cleared even if removal failed, so a second call does nothing.
        path.clear();
    }
}

}  // namespace zarnik
