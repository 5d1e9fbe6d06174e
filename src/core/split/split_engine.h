// SPDX-License-Identifier: MIT
#pragma once

#include "core/engine/engine_context.h"
#include "core/split/set_companion.h"
#include "core/split/split_request.h"

namespace zarnik {

// The split driver: opens the source, settles the clashes of the whole set with one question
// before anything is written, makes room, creates the first portion (with the self-rebuilder
// stub when asked), writes the header and hands over to portion writing, which ends with the
// checksum file, the removal of the older set's leftovers and the success message. A split
// that does not complete leaves none of its files.
//
// A first portion whose data room would be zero or negative is refused before anything is
// created: the driver shows error 04 with the smallest portion size that works and returns
// Stopped.
//
// A `companion` writes its files once the portions (and the checksum file) are complete and
// before success is announced; the older set's files under its names are part of the survey.
SplitOutcome SplitFile(const SplitRequest& request, EngineContext& ctx, SplitReport* report = nullptr,
                       SetCompanion* companion = nullptr);

// The bytes the stub takes from the first portion's room: its size plus 512, or 0 when the
// split makes no stub (the data file is missing, which provisioning will report).
std::int64_t ExpectedStubBytes(const SplitRequest& request, const EngineContext& ctx);

// The smallest portion size at which the first portion keeps at least one data byte, never
// below the command's lower limit of 60,000.
std::int64_t SmallestWorkingPortion(std::int64_t headerLength, std::int64_t stubBytes);

}  // namespace zarnik
