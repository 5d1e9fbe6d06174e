// SPDX-License-Identifier: MIT
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/io/file.h"
#include "core/io/temp_file.h"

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

// How a temporary file came to its final name.
enum class PlaceResult { Yes, NameTaken, Failed };

// Puts the temporary file `temp` under `name` in its folder, by the rule every output of a set
// follows (portions, checksum and recovery files, repaired portions). A free name is taken
// only while it is still free: a file saved there meanwhile is NameTaken and stays as it is.
// A name that holds `replace` is replaced at once by the new file; a name holding anything
// else is NameTaken. Where the file system refuses the exclusive rename (FUSE, NFS, SMB) a
// second link takes the name, which fails on a taken one; where it has no links either (FAT)
// the name is looked at just before a plain rename. The temporary file keeps no second name
// once placed; its descriptor stays open.
PlaceResult PlaceTemporary(TempFile& temp, const std::string& name,
                           const std::optional<FileIdentity>& replace);

// The free-name step of PlaceTemporary for a file under a hidden name, once
// renameat2(RENAME_NOREPLACE) of that name to `name` has given `renameError` (0: renamed).
// Apart so that what follows a refused rename can be tried on any file system.
PlaceResult TakeFreeNameAfterRename(TempFile& temp, const std::string& name, int renameError);

// A new file written whole before it gets its name: a temporary file (core/temp_file.h) in the
// folder of its final name, without a name where the file system allows it, put in place by
// Place. A file never placed is gone once the object is.
class UnnamedFile {
public:
    using Placed = PlaceResult;

    UnnamedFile() = default;
    ~UnnamedFile();
    UnnamedFile(const UnnamedFile&) = delete;
    UnnamedFile& operator=(const UnnamedFile&) = delete;

    // `naming` Hidden gives the file the hidden name a file system without unnamed files gives
    // it (tests).
    bool Create(const std::filesystem::path& finalPath, TempNaming naming = TempNaming::UnnamedWherePossible);
    File& file() { return m_file; }
    const std::filesystem::path& FinalPath() const { return m_final; }

    // Closes the file and puts it under its final name (PlaceTemporary).
    Placed Place(const std::optional<FileIdentity>& replace);
    // Removes the file without placing it.
    void Discard();

private:
    TempFile m_temp;
    File m_file;  // the descriptor written to; the temporary file keeps its own
    std::filesystem::path m_final;
};

}  // namespace zarnik
