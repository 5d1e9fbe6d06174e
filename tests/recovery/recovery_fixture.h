// SPDX-License-Identifier: MIT
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/format/format.h"
#include "core/recovery/recovery_check.h"
#include "core/recovery/recovery_repair.h"
#include "core/recovery/recovery_set.h"
#include "core/recovery/recovery_writer.h"
#include "noise.h"
#include "temp_dir.h"

namespace zarnik::test {

// One byte of a file changed in place.
inline void DamageByte(const std::filesystem::path& path, std::size_t at) {
    std::string bytes = ReadFile(path);
    bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
    WriteFile(path, bytes);
}

// A stand-in for a split set: `count` portions of `portionSize` bytes, the last of
// `lastSize`, named NAME.1 … (NAME.exe first when `selfRebuilding`), with recovery files.
struct RecoveredSet {
    std::filesystem::path folder;
    std::string base = "NAME.";
    std::vector<std::string> names;
    std::map<std::string, std::string> contents;
    recovery::RecoveryWriteReport written;

    void Write(std::size_t count, std::size_t portionSize, std::size_t lastSize, bool selfRebuilding,
               recovery::RecoveryAmount amount) {
        for (std::size_t n = 1; n <= count; ++n) {
            const std::string name = PortionFileName(base, static_cast<std::int64_t>(n), selfRebuilding);
            names.push_back(name);
            contents[name] = Noise(n == count ? lastSize : portionSize, static_cast<std::uint32_t>(n));
            WriteFile(folder / name, contents[name]);
        }
        recovery::RecoveryWriteRequest request;
        request.folder = folder;
        request.base = base;
        request.names = names;
        request.maxFileSize = portionSize;
        request.amount = amount;
        result = recovery::WriteRecoveryFiles(request, written);
    }

    recovery::RecoveryWriteResult result = recovery::RecoveryWriteResult::WriteFailed;

    // Loads, checks and repairs the set as the repair command does, writing only portions.
    recovery::RepairResult Repair(recovery::RecoveryCheck* checked = nullptr) const {
        recovery::RecoverySet set;
        if (recovery::LoadRecoverySet(folder, base, set) != recovery::RecoveryLoad::Ok) {
            return recovery::RepairResult::ReadFailed;
        }
        recovery::RecoveryCheck check;
        recovery::CheckProtectedFiles(set, folder, check);
        if (checked != nullptr) {
            *checked = check;
        }
        recovery::RepairRequest request;
        request.folder = folder;
        recovery::RepairReport report;
        return recovery::RepairProtectedFiles(set, check, request, report);
    }

    // Whether every portion holds its bytes again.
    bool Whole() const {
        for (const auto& [name, bytes] : contents) {
            if (!std::filesystem::exists(folder / name) || ReadFile(folder / name) != bytes) {
                return false;
            }
        }
        return true;
    }

    // One byte of a portion changed in place.
    void Damage(const std::string& name, std::size_t at) const { DamageByte(folder / name, at); }
};

// Every entry of a folder with its bytes: what a failed repair must leave as it was.
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        entries[entry.path().filename().string()] = ReadFile(entry.path());
    }
    return entries;
}

}  // namespace zarnik::test
