// SPDX-License-Identifier: MIT
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/file.h"
#include "core/temp_file.h"

namespace zarnik {

// Which file a name holds: two paths name the same file when device and inode agree.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const struct stat& st);
// What `path` itself holds (a link is not followed), or nothing when the name is free or
// cannot be looked at.
std::optional<FileIdentity> IdentityAt(const std::filesystem::path& path);

// A new file written whole before it gets its name: a temporary file (core/temp_file.h) in the
// folder of its final name, without a name where the file system allows it, put in place by
// Place. A file never placed is gone once the object is.
class UnnamedFile {
public:
    enum class Placed { Yes, NameTaken, Failed };

    UnnamedFile() = default;
    ~UnnamedFile();
    UnnamedFile(const UnnamedFile&) = delete;
    UnnamedFile& operator=(const UnnamedFile&) = delete;

    // `naming` Hidden gives the file the hidden name a file system without unnamed files gives
    // it (tests).
    bool Create(const std::filesystem::path& finalPath, TempNaming naming = TempNaming::UnnamedWherePossible);
    File& file() { return m_file; }
    const std::filesystem::path& FinalPath() const { return m_final; }

    // Closes the file and puts it under its final name. A free name is taken only while it is
    // still free: a file saved there meanwhile is NameTaken and stays as it is. A name that
    // holds `replace` is replaced at once by the new file; a name holding anything else is
    // NameTaken.
    Placed Place(const std::optional<FileIdentity>& replace);
    // Removes the file without placing it.
    void Discard();

private:
    Placed TakeFreeName(const std::string& name);
    Placed ReplaceAgreed(const std::string& name);

    TempFile m_temp;
    File m_file;  // the descriptor written to; the temporary file keeps its own
    std::filesystem::path m_final;
};

}  // namespace zarnik
