// SPDX-License-Identifier: MIT
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/io/file.h"

namespace zarnik {

// The temporary folder: TMPDIR, else /tmp.
std::filesystem::path TempFolder();

// How a temporary file is made.
enum class TempNaming {
    // Without a name (O_TMPFILE) where the folder's file system allows it, else with a hidden one.
    UnnamedWherePossible,
    // Always with a hidden name: what a file system without O_TMPFILE gets.
    Hidden,
};

// What a hidden temporary file's name begins with: ".ZAR", or ".zarnik-recovery-" for a recovery
// file or a repaired portion, which may be as large as a portion and which a person who finds
// one should know for what it is.
enum class TempLabel { Plain, Recovery };

// The name a hidden temporary file of process `pid` may get: ".ZAR<pid>-" (or
// ".zarnik-recovery-<pid>-") and six letters or digits. `pid` tells a later run whether the
// file's maker is still there.
bool IsTemporaryName(const std::string& name, long& pid);

// A new, empty file in a folder, open for reading and writing, that goes away with its process
// whatever ends it. Where the file system allows it the file has no name at all (O_TMPFILE):
// nothing of it is left after a crash or `kill -9`. Elsewhere it gets a hidden name that holds
// its process number, and stays locked while it is open, so that a later run into the folder
// removes it once its maker is gone. The object removes a named file it still holds.
class TempFile {
public:
    TempFile() = default;
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Creates the file in `folder`, first removing the hidden files of dead runs there. False
    // with Error() set when the folder cannot take a new file.
    bool Create(const std::filesystem::path& folder, TempNaming naming = TempNaming::UnnamedWherePossible,
                TempLabel label = TempLabel::Plain);
    int Error() const { return m_error; }

    int Descriptor() const { return m_fd; }
    // The folder, open (as a path) for the operations that name files in it.
    int FolderDescriptor() const { return m_folder; }
    // A second descriptor of the file, for a writer that closes what it is given: the file
    // lives on through this object's own.
    File Duplicate() const;
    // What reaches the file by path in this process: its hidden name, or /proc/self/fd/N.
    std::filesystem::path Path() const;
    // The hidden name in the folder; empty while the file has none.
    const std::string& HiddenName() const { return m_name; }
    // Gives a file without a name a hidden one in its folder (a file that has one keeps it).
    bool Name();
    // The hidden name now belongs to someone else (the file was renamed or exchanged away):
    // it is forgotten, never removed.
    void ForgetName() { m_name.clear(); }
    // Removes the hidden name while it still leads to this file; the file stays open (and,
    // when it has another name by now, under that one).
    void DropName();
    // Removes the hidden name, if any, and closes the file.
    void Discard();

private:
    std::filesystem::path m_folderPath;
    int m_folder = -1;
    int m_fd = -1;
    int m_error = 0;
    std::string m_name;
    TempLabel m_label = TempLabel::Plain;
};

// Removes from the folder open as `folder` the hidden temporary files whose process is gone
// and which nobody holds locked. Cheap: one pass over the folder's names, and only the names
// of temporary files are looked at further.
void RemoveDeadLeftovers(int folder);
// The same for the folder at `folder`, for a run that may end without making a file there (a
// repair that finds nothing to do still leaves no leftover behind).
void RemoveDeadLeftovers(const std::filesystem::path& folder);

// Links the open file `fd` under `name` in `folder`; fails with EEXIST when the name is taken.
// Works for a file without a name (O_TMPFILE) as for any other.
bool LinkDescriptor(int fd, int folder, const std::string& name);

// What a person is shown for a path the program uses: a file reached through its descriptor
// (/proc/self/fd/N) by the name the system gives it, without " (deleted)".
std::string ShownPath(const std::filesystem::path& path);

// The permission bits new files get from this process's umask.
mode_t CurrentUmask();

// The record of the current temporary file (a rebuild's joined file, a compare's rebuilt
// copy), so that the command that ran the operation can remove a leftover. Splits need none.
struct TempFileRecord {
    std::filesystem::path path;
    // Deletes the named file if it exists and clears the record.
    void RemoveLeftover();
};

}  // namespace zarnik
