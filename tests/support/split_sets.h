// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/format/format.h"
#include "temp_dir.h"

namespace zarnik::test {

// Writes a set: the first portion is `prefix` (stub and header) + the first cut of `stream`,
// later portions the following cuts, and the end marker closes the last. `cuts` gives the
// data bytes of every portion but the last, which takes the rest.
inline void WriteSet(const std::filesystem::path& folder, const std::string& firstName,
                     const std::string& base, const std::string& prefix, const std::string& stream,
                     const std::vector<std::size_t>& cuts) {
    std::size_t at = 0;
    std::vector<std::string> portions;
    for (const std::size_t cut : cuts) {
        portions.push_back(stream.substr(at, cut));
        at += cut;
    }
    portions.push_back(stream.substr(at) + std::string(kEndMarker));
    portions.front() = prefix + portions.front();
    for (std::size_t i = 0; i < portions.size(); ++i) {
        const std::string name = i == 0 ? firstName : PortionFileName(base, static_cast<std::int64_t>(i + 1));
        WriteFile(folder / name, portions[i]);
    }
}

// A stored (uncompressed) set of `original` named after `fileName` (fileName.1, fileName.2,
// ...), its header holding `storedPath`; `cuts` as for WriteSet.
inline void WriteStoredSet(const std::filesystem::path& folder, const std::string& fileName,
                           const std::string& storedPath, const std::string& original,
                           const std::vector<std::size_t>& cuts) {
    const std::string base = fileName + ".";
    WriteSet(folder, PortionFileName(base, 1), base,
             MakeSplitHeader(storedPath, static_cast<std::int64_t>(original.size()), false), original, cuts);
}

}  // namespace zarnik::test
