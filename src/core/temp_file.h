#pragma once

#include <filesystem>

#include "core/file.h"

namespace zarnik {

// The temporary folder: TMPDIR, else /tmp.
std::filesystem::path TempFolder();

// Creates a new, empty file with a unique name that starts with "ZAR" in the temporary
// folder (TMPDIR, else /tmp). Returns an empty path when that fails.
std::filesystem::path CreateTempFile(File& file);

// The record of the current temporary file (a split's staging file or a rebuild's joined
// file), so that the command that ran the operation can remove a leftover.
struct TempFileRecord {
    std::filesystem::path path;
    // Deletes the named file if it exists and clears the record.
    void RemoveLeftover();
};

}  // namespace zarnik
