// SPDX-License-Identifier: MIT
#include "core/recovery/pending_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/io/positioned_io.h"

namespace zarnik::recovery {

// Collects an output in a temporary file and gives it a name only at the end. Create must succeed
// first, since without a temporary file the other operations fail. Place succeeds at most once for
// each file created.
bool PendingFile::Create(const std::filesystem::path& folder, mode_t mode, TempNaming naming) {
    m_placed = false;
    m_temp = std::make_unique<TempFile>();
    if (!m_temp->Create(folder, naming, TempLabel::Recovery) || ::fchmod(m_temp->Descriptor(), mode) != 0) {
        m_temp.reset();
        return false;
    }
    return true;
}

bool PendingFile::WriteAt(const void* data, std::size_t size, std::int64_t offset) {
    return m_temp && WriteFullAt(m_temp->Descriptor(), data, size, offset);
}

bool PendingFile::ReadAt(void* data, std::size_t size, std::int64_t offset) const {
    return m_temp && ReadFullAt(m_temp->Descriptor(), data, size, offset);
}

bool PendingFile::Truncate(std::int64_t size) {
    return m_temp && ::ftruncate(m_temp->Descriptor(), size) == 0;
}

PlaceResult PendingFile::Place(const std::string& name, const std::optional<FileIdentity>& replace,
                               bool sync) {
    // The sync comes before the naming, so a failed fsync leaves the destination name untouched.
    if (!m_temp || m_placed || (sync && ::fsync(m_temp->Descriptor()) != 0)) {
        return PlaceResult::Failed;
    }
    const PlaceResult placed = PlaceTemporary(*m_temp, name, replace);
    // Only success is remembered; after another result Place may be tried again, for example under
    // a different name.
    m_placed = placed == PlaceResult::Yes;
    return placed;
}

}  // namespace zarnik::recovery
