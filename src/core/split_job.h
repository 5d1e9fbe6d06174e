#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/engine_context.h"
#include "core/file.h"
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

    // The portion file being written.
    std::filesystem::path PortionPath() const {
        if (portionNumber == 1 && selfRebuildingFirst) {
            return destination / (base + "exe");
        }
        return destination / (base + std::to_string(portionNumber));
    }
};

}  // namespace zarnik
