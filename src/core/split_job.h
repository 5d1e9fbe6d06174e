#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/engine_context.h"
#include "core/file.h"
#include "core/format.h"
#include "core/split_digests.h"
#include "core/split_request.h"

namespace zarnik {

// The state of the split in progress, shared by the driver and the portion writers.
struct SplitJob {
    enum class Stop { None, CancelledAtPrompt, PortionNotCreated };

    SplitJob(const SplitRequest& r, EngineContext& c) : request(r), ctx(c) {}

    const SplitRequest& request;
    EngineContext& ctx;

    File source;
    std::int64_t originalSize = 0;
    std::filesystem::path destination;
    std::string base;  // source file name and a dot
    std::int64_t portionSize = 0;
    bool freeSpaceMode = false;
    bool askOnClash = true;
    bool removable = false;
    bool selfRebuildingFirst = false;  // the first portion is base + "exe"

    std::int64_t portionNumber = 1;
    File portion;
    std::int64_t firstPortionBytes = 0;  // stub result plus header length
    Stop stop = Stop::None;
    bool completed = false;

    // The path as the header stores it, and where the header starts in the first portion.
    std::string storedPath;
    std::int64_t headerOffset = 0;
    // The device of the destination when the split began; an erase must find it unchanged.
    std::uint64_t device = 0;
    // Set once an erase was refused: Erase Disk is not offered again.
    bool eraseRefused = false;

    // The portion files this split created, by identity: a cancelled split removes exactly
    // these, never a file that has taken one's name since (another disk in the drive).
    struct Created {
        std::filesystem::path path;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    };
    std::vector<Created> created;

    // With the checksum file option: the digests taken as the bytes pass.
    std::unique_ptr<SplitDigests> digests;

    // The portion file being written.
    std::filesystem::path PortionPath() const {
        return PortionName(destination, base, portionNumber, selfRebuildingFirst);
    }
};

}  // namespace zarnik
