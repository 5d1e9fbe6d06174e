#pragma once

#include <filesystem>

#include "core/file.h"

namespace zarnik {

// A rebuilt file while it is written: a new hidden file beside its final name, put under that
// name only by Commit, once the rebuild has been verified. Until then a file under the final
// name is untouched; a pending output that is never committed is removed.
class PendingOutput {
public:
    PendingOutput() = default;
    ~PendingOutput();
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    // Creates the hidden file in the folder of `finalPath` and opens it into `file`.
    bool Create(const std::filesystem::path& finalPath, File& file);
    const std::filesystem::path& TempPath() const { return m_temp; }
    // Gives the file the usual permissions and renames it over the final name (a link there
    // is replaced, never followed). True when the final name then holds the rebuilt file.
    bool Commit();
    // Removes the hidden file.
    void Discard();

private:
    std::filesystem::path m_final;
    std::filesystem::path m_temp;
};

}  // namespace zarnik
