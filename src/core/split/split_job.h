// SPDX-License-Identifier: MIT
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/engine/engine_context.h"
#include "core/format/format.h"
#include "core/io/file.h"
#include "core/sealed/sealed_set.h"
#include "core/split/set_companion.h"
#include "core/split/split_digests.h"
#include "core/split/split_outputs.h"
#include "core/split/split_request.h"

namespace zarnik {

// The state of the split in progress, shared by the driver and the portion writers.
struct SplitJob {
    enum class Stop { None, CancelledAtPrompt, PortionNotCreated, CompanionRefused };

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

    // Every file this split writes, as one unit: the older set's files it may replace, and
    // what it created, by identity.
    SplitOutputs outputs;
    // The outcome the driver returns once portion writing has ended.
    SplitOutcome outcome = SplitOutcome::Stopped;

    // With the checksum file option: the digests taken as the bytes pass, and once the
    // split is complete what NAME.sha256 holds.
    std::unique_ptr<SplitDigests> digests;
    ChecksumList checksums;
    // Writes the set's files made from its finished portions (the recovery files), if any.
    SetCompanion* companion = nullptr;
    // With a companion, where the portions may go on several disks or into the room each
    // disk has: what each portion holds is kept as it is written (companion_feed.cpp), and
    // of a compressed split the deflated stream's length and CRC-32, against which it is
    // made again.
    bool spanning = false;
    std::vector<SetCompanion::PortionSource> spans;
    std::int64_t streamLength = 0;
    std::uint32_t streamCrc = 0;
    int deflateThreads = 1;  // one thread's stream differs from several threads' stream
    // A password-protected split: its header, keys and sealed contents.
    std::unique_ptr<sealed::SetSealer> sealing;
    // The source as it was opened: a source changed since cannot give the portions' bytes again.
    struct stat sourceInfo {};

    // The portion file being written.
    std::filesystem::path PortionPath() const {
        return PortionName(destination, base, portionNumber, selfRebuildingFirst);
    }
};

}  // namespace zarnik
