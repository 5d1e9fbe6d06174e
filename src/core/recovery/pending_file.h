// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/io/temp_file.h"
#include "core/io/unnamed_file.h"

namespace zarnik::recovery {

// The identity of a file: the same device and inode is the same file, whatever its name.
using FileIdentity = zarnik::FileIdentity;

// An output that has no name until it is whole: a temporary file (core/temp_file.h) in its
// destination folder, unnamed where the file system allows it, else under a hidden
// ".zarnik-recovery-<pid>-" name that the next run into the folder removes once this process
// is gone. It is named by the rule every output of a set follows (PlaceTemporary), and is gone
// when the object goes away unplaced.
class PendingFile {
public:
    PendingFile() = default;
    PendingFile(PendingFile&&) noexcept = default;
    PendingFile& operator=(PendingFile&&) noexcept = default;

    // Creates the file in `folder` with `mode` (set on the descriptor), first removing the
    // temporary files of dead runs there. `naming` Hidden gives it the hidden name a file
    // system without unnamed files gives it (tests).
    bool Create(const std::filesystem::path& folder, mode_t mode,
                TempNaming naming = TempNaming::UnnamedWherePossible);
    // The file's descriptor, open until the object goes (placed or not); -1 before Create.
    int Descriptor() const { return m_temp ? m_temp->Descriptor() : -1; }
    bool WriteAt(const void* data, std::size_t size, std::int64_t offset);
    bool ReadAt(void* data, std::size_t size, std::int64_t offset) const;
    bool Truncate(std::int64_t size);

    // Gives the file the name `name` in its folder: a free name only while it is free, a
    // name that holds `replace` only while it still holds that file (PlaceTemporary). With
    // `sync` the data reaches the disk before the name does: for a file that takes the place
    // of one the person had.
    PlaceResult Place(const std::string& name, const std::optional<FileIdentity>& replace, bool sync = false);

private:
    std::unique_ptr<TempFile> m_temp;
    bool m_placed = false;
};

}  // namespace zarnik::recovery
