#pragma once

#include <filesystem>

#include "core/file.h"

namespace zarnik {

// The temporary folder: TMPDIR, else /tmp.
std::filesystem::path TempFolder();

// Creates a new, empty file with a unique name that starts with "ZAR" in the temporary
// folder (TMPDIR, else /tmp). Returns an empty path when that fails.
std::filesystem::path CreateTempFile(File& file);

// The record of the current temporary file (a rebuild's joined file, a compare's rebuilt
// copy), so that the command that ran the operation can remove a leftover. Splits need none.
struct TempFileRecord {
    std::filesystem::path path;
    // Deletes the named file if it exists and clears the record.
    void RemoveLeftover();
};

}  // namespace zarnik
