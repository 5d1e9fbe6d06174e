// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/engine_context.h"
#include "core/recovery/recovery_plan.h"
#include "core/split/split_request.h"
#include "lang/translation_table.h"

namespace zarnik {

// The text of `key` in the table's language, filled with `values` (lang/text_fill.h).
std::string FillText(const TranslationTable& table, std::string_view key,
                     const std::vector<std::string>& values);

// What a choice of recovery data brings back, worked out by the planning the recovery files
// are made by (the slices of a portion, the recovery slices of a choice, the files they fill):
// said before a split for the file chosen, and after it for the set written.
struct RecoveryPromise {
    bool fits = true;                  // recovery files of the portion size can describe the set
    std::uint32_t lostPortions = 0;    // any this many lost portions can be rebuilt
    std::int64_t portions = 0;         // of the set
    std::uint32_t recoverySlices = 0;  // of the choice
    std::uint64_t sliceSize = 0;
    std::uint64_t recoveryBytes = 0;  // the recovery files' size
    std::int64_t disks = 0;           // portion-sized disks they take
};

// The promise of `amount` for the portions of `lengths` (in order) of the set named after
// `base`, with recovery files of at most `maxFileSize` bytes.
RecoveryPromise PromiseFor(const recovery::RecoveryAmount& amount, std::string_view base,
                           const std::vector<std::uint64_t>& lengths, bool selfRebuilding,
                           std::uint64_t maxFileSize);

// The lengths of the portions a split of `request` into portions of a fixed size makes, the
// stub and header of the first and the end marker of the last counted (a compressed split as
// its longest stream); empty when the source cannot be looked at or the size is not fixed.
std::vector<std::uint64_t> PlannedPortionLengths(const SplitRequest& request, EngineContext& ctx);

// Before a split: "For REPORT.DOC (4 portions): any 1 lost portion can be rebuilt; the recovery
// files take … (1 disk)." A choice that covers no whole portion says so and names the one that
// does. Empty when no recovery data is chosen.
std::string PromiseText(const RecoveryPromise& promise, const recovery::RecoveryAmount& amount,
                        std::string_view fileName, const TranslationTable& table);

// After a split, or of a set's recovery files: "The split set can survive any 1 lost portion."
// or, when they cover no whole portion, that they repair damaged sectors only.
std::string SurvivalText(std::uint32_t lostPortions, const TranslationTable& table);

}  // namespace zarnik
