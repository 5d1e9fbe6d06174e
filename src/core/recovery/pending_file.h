// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace zarnik::recovery {

// The identity of a file: the same device and inode is the same file, whatever its name.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// An output that has no name until it is whole: an unnamed temporary file (O_TMPFILE) in its
// destination folder, or a hidden named one where the file system has no unnamed files; the
// named one is removed when the object goes away unplaced.
class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&& other) noexcept;

    // Creates the file in `folder` with `mode` (set on the descriptor).
    bool Create(const std::filesystem::path& folder, mode_t mode);
    int Descriptor() const { return m_fd; }
    bool WriteAt(const void* data, std::size_t size, std::int64_t offset);
    bool ReadAt(void* data, std::size_t size, std::int64_t offset) const;
    bool Truncate(std::int64_t size);

    // Gives the file the name `name` in its folder. A free name is taken only while it is
    // free (RENAME_NOREPLACE). With `replace`, a file under the name is replaced; when
    // `expected` is given, only while the name still holds that file. With `sync` the data
    // reaches the disk before the name does: for a file that replaces one the person had.
    bool Place(const std::string& name, bool replace, const FileIdentity* expected = nullptr,
               bool sync = false);

private:
    void Discard();
    bool LinkUnder(const std::string& name);

    std::filesystem::path m_folder;
    int m_fd = -1;
    std::string m_tempName;  // a named temporary file's name; empty for an unnamed one
    bool m_placed = false;
};

// The identity of the file at `path` (not following a final symbolic link); false when none.
bool IdentityOf(const std::filesystem::path& path, FileIdentity& identity);

}  // namespace zarnik::recovery
