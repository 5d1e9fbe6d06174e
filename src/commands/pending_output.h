// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/io/file.h"
#include "core/io/temp_file.h"

namespace zarnik {

// Which file a name led to, the name's own (a link is itself): its device and inode, and the
// file system's handle for it where it gives one. An inode number freed by a deletion may be
// given at once to a new file; the handle, which holds the inode's generation, tells them apart.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::string handle;  // empty where the file system gives none
};

// Whether two identities are of one file.
bool SameIdentity(const FileIdentity& a, const FileIdentity& b);

// The identity of what `name` (relative to the folder open as `folder`, or AT_FDCWD) names now,
// links not followed; nothing when the name is free or cannot be looked at.
std::optional<FileIdentity> IdentityAt(int folder, const std::string& name);
std::optional<FileIdentity> IdentityOfName(const std::filesystem::path& path);

// How a rebuilt file came to its final name.
enum class PlaceOutcome {
    Placed,
    // The name was free when the rebuild started and another file took it meanwhile.
    NameTaken,
    // The file the person agreed to replace is no longer the one under the name.
    NameChanged,
    Failed,
};

// A rebuilt file while it is written: a temporary file in the folder of its final name, without
// a name where the file system allows it, put under the final name only by Commit, once the
// rebuild has been verified. Until then a file under the final name is untouched, and a pending
// output that is never committed leaves nothing behind, even when its process is killed.
class PendingOutput {
public:
    PendingOutput() = default;
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    // Creates the temporary file beside `finalPath`. `replaced` is the file the person agreed
    // to replace (its identity when they were asked); without it the name must still be free
    // at the end. False with Error() set when the folder takes no new file.
    bool Create(const std::filesystem::path& finalPath, std::optional<FileIdentity> replaced,
                TempNaming naming = TempNaming::UnnamedWherePossible);
    int Error() const { return m_temp.Error(); }
    // A descriptor of the file for the writer, which closes it when it is done.
    File Writer() const { return m_temp.Duplicate(); }
    // Gives the file the permission bits `mode` (never wider than those of a file it replaces,
    // whose owner it keeps when run by root), all on the open file, then puts it under the
    // final name: a free name only if it is still free, a replaced file only if it is still the
    // one agreed to. A link under the name is replaced itself, never followed.
    PlaceOutcome Commit(mode_t mode);
    // Removes the temporary file.
    void Discard() { m_temp.Discard(); }

private:
    PlaceOutcome TakeFreeName();
    PlaceOutcome ReplaceAgreed();

    TempFile m_temp;
    std::string m_name;
    std::optional<FileIdentity> m_replaced;
};

}  // namespace zarnik
