// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/engine_context.h"
#include "core/io/file.h"
#include "core/io/unnamed_file.h"

namespace zarnik {

// base + suffix names a file of a split set when the suffix is a portion number (digits) or
// names one of the set's companion files (NAME.exe, NAME.sha256, the recovery files
// NAME.par2 and NAME.volA+B.par2). Every file a split writes beside its numbered
// portions is listed here, so that a split over an older set asks about, replaces and removes
// all of them with the portions.
bool IsSetFileSuffix(std::string_view suffix);

// Everything one split writes, as one unit. Before the first byte the older files under the
// set's names are found (Survey) and the person is asked about them once; a name that was free
// is taken only while it is still free, and a name is replaced only while it holds the file
// the person agreed to replace. A split that fails removes every file it created (by
// identity); one that completes removes the older set's files it did not replace.
class SplitOutputs {
public:
    enum class Kind { Portion, Program };
    enum class Status { Created, Taken, Failed };
    struct Entry {
        std::filesystem::path path;
        FileIdentity identity;
    };

    // The permission bits of what the split writes: the source's, masked by the umask, as a
    // copy gets them; the self-rebuilding portion is also executable where it is readable.
    void TakeModes(mode_t sourceMode);

    // Finds the older files under this set's names in `folder`: base + a number, base + a
    // companion suffix. The one the split writes first (base + `firstSuffix`) comes first, then
    // the numbered portions in order, then the companions.
    void Survey(const std::filesystem::path& folder, const std::string& base, std::string_view firstSuffix);
    const std::vector<Entry>& Older() const { return m_older; }
    // The person agreed to replace the older files found.
    void AgreeToReplaceOlder();
    // The person agreed to replace the file `path` holds now (a later disk's clash).
    void AgreeToReplace(const std::filesystem::path& path);
    // The next disk is in the drive: what this split wrote before, and what it found, is out
    // of reach.
    void NextDisk();

    // Creates `path` afresh for writing (exclusively: a file saved there since the survey is
    // Taken, and stays). A file the person agreed to replace is unlinked first; a folder there
    // or a file that is not writable is Failed, as a truncating open would fail.
    Status Create(const std::filesystem::path& path, Kind kind, File& out);
    // Puts a file written whole under its name by the same rules.
    Status Place(UnnamedFile& file);

    // For files a companion names by its own means (the recovery files): the file the person
    // agreed to replace under `path`, the mode a file written there gets (never wider than the
    // one it replaces), and the record of one put there, open on `fd`.
    std::optional<FileIdentity> AgreedAt(const std::filesystem::path& path) const { return Agreed(path); }
    mode_t PortionModeAt(const std::filesystem::path& path) const;
    void RecordCreated(const std::filesystem::path& path, int fd) { Record(path, fd); }

    // Whether `path` still holds the file this split created there.
    bool Holds(const std::filesystem::path& path) const;
    // The split failed: removes every file it created that is still the same file.
    void RemoveCreated();
    // The split completed: removes the older files it did not replace (higher portions of a
    // longer set, a self-rebuilding portion or a checksum file this split did not write).
    void RemoveOlderLeft();

private:
    // The file under `path` the person agreed to replace, if any.
    std::optional<FileIdentity> Agreed(const std::filesystem::path& path) const;
    bool CreatedHere(const std::filesystem::path& path) const;
    void Record(const std::filesystem::path& path, int fd);

    mode_t m_portionMode = 0644;
    mode_t m_programMode = 0755;
    std::vector<Entry> m_older;
    std::vector<Entry> m_agreed;
    std::vector<Entry> m_created;
};

// "A file was saved under this name meanwhile": shown once for a name Create or Place found taken.
void ShowNameTaken(EngineContext& ctx, const std::filesystem::path& path);

}  // namespace zarnik
