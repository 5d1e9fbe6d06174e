// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <system_error>

#include "core/io/drive_utils.h"
#include "core/io/drives.h"

namespace zarnik::test {

// Drives played by folders: each registered folder is the root of a drive of a given type.
// Free space is the capacity less the bytes of the files below the root, so it shrinks as
// portions are written; `freeOverride` can script it instead. `typeOverride` scripts the
// type answers (a stick unmounted between two questions), and `realErase` makes Erase the
// program's own erase of the folder tree.
class FakeDrives : public Drives {
public:
    struct Drive {
        DriveType type = DriveType::Fixed;
        std::int64_t capacity = std::int64_t{1} << 40;
        std::function<std::int64_t()> freeOverride;
        std::function<DriveType()> typeOverride;
        bool realErase = false;
        int erases = 0;
        std::uint64_t device = 0;  // a device number of its own
    };

    // Registers `root` (a real folder) as a drive.
    Drive& Add(const std::filesystem::path& root, DriveType type, std::int64_t capacity) {
        Drive& d = m_drives[std::filesystem::weakly_canonical(root)];
        d.type = type;
        d.capacity = capacity;
        d.device = 1000 + m_drives.size();
        return d;
    }
    Drive* Find(const std::filesystem::path& path) {
        const auto p = std::filesystem::weakly_canonical(path);
        Drive* best = nullptr;
        std::size_t bestLength = 0;
        for (auto& [root, drive] : m_drives) {
            const auto rel = p.lexically_relative(root);
            if (!rel.empty() && *rel.begin() != ".." && root.native().size() >= bestLength) {
                best = &drive;
                bestLength = root.native().size();
            }
        }
        return best;
    }

    DriveType Type(const std::filesystem::path& path) override {
        Drive* d = Find(path);
        if (d && d->typeOverride) {
            return d->typeOverride();
        }
        return d ? d->type : DriveType::Fixed;
    }
    std::uint64_t Device(const std::filesystem::path& path) override {
        Drive* d = Find(path);
        return d ? d->device : Drives::Device(path);
    }
    std::int64_t FreeSpace(const std::filesystem::path& path) override {
        Drive* d = Find(path);
        if (!d) {
            return std::int64_t{1} << 40;
        }
        if (d->freeOverride) {
            return d->freeOverride();
        }
        return d->capacity - UsedBytes(RootOf(path));
    }
    std::filesystem::path Root(const std::filesystem::path& path) override { return RootOf(path); }
    void Erase(const std::filesystem::path& path) override {
        if (Drive* d = Find(path)) {
            ++d->erases;
            if (d->realErase) {
                EraseDrive(RootOf(path));
                return;
            }
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(RootOf(path), ec)) {
                std::filesystem::remove_all(entry.path(), ec);
            }
        }
    }

private:
    std::filesystem::path RootOf(const std::filesystem::path& path) {
        const auto p = std::filesystem::weakly_canonical(path);
        std::filesystem::path best = p.root_path();
        for (auto& [root, drive] : m_drives) {
            const auto rel = p.lexically_relative(root);
            if (!rel.empty() && *rel.begin() != ".." && root.native().size() >= best.native().size()) {
                best = root;
            }
        }
        return best;
    }
    static std::int64_t UsedBytes(const std::filesystem::path& root) {
        std::int64_t used = 0;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file(ec)) {
                used += static_cast<std::int64_t>(it->file_size(ec));
            }
        }
        return used;
    }
    std::map<std::filesystem::path, Drive> m_drives;
};

}  // namespace zarnik::test
