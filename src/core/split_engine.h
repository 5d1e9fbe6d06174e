#pragma once

#include "core/engine_context.h"
#include "core/split_request.h"

namespace zarnik {

// The split driver: opens the source, settles the clash on the first portion, makes room,
// creates the first portion (with the self-rebuilder stub when asked), writes the header and
// hands over to portion writing. Returns one of the kSplit* outcome codes.
//
// A first portion whose data room would be zero or negative is refused before anything is
// created: the driver shows error 04 with the smallest portion size that works and returns
// kSplitDone with report.completed false.
int SplitFile(const SplitRequest& request, EngineContext& ctx, SplitReport* report = nullptr);

// The smallest portion size at which the first portion keeps at least one data byte, never
// below the command's lower limit of 60,000.
std::int64_t SmallestWorkingPortion(std::int64_t headerLength, std::int64_t stubBytes);

}  // namespace zarnik
