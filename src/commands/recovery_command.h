// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_outcome.h"
#include "commands/recovery_companion.h"
#include "core/engine/engine_context.h"
#include "core/recovery/recovery_check.h"
#include "core/recovery/recovery_set.h"
#include "core/split/split_request.h"
#include "core/verify/verify_engine.h"

namespace zarnik {

// The recovery files of a split set (NAME.par2 and NAME.volA+B.par2 beside its last portion):
// how a split makes them, how verify and rebuild speak of them, and the repair command.

// A callback for the recovery engines that drives the progress display and reads Cancel. With
// `fromPercent`, the work fills the first bar from there to its end and never moves it back: the
// last phase of a split whose portions filled the bar up to there.
std::function<bool(std::int64_t, std::int64_t)> RecoveryProgressOf(EngineContext& ctx, int fromPercent = 0);

// The portion base name (ending with a dot) of the set that `entryName` belongs to: a portion,
// NAME.exe, NAME.par2 or one of its volumes.
std::string RecoveryBaseOf(std::string_view entryName);

// The set's first portion as it lies in `folder` now, when `entry` is one of the set's recovery
// files (the list row of a set whose first portion was lost, which a repair may since have
// restored); `entry` itself otherwise, or when no first portion is there.
std::string FirstPortionEntry(const std::filesystem::path& folder, std::string_view entry);

// How far the recovery files beside a set are its own. The set's own evidence (its header, end
// marker, the stream's check value and its checksum file) ranks above them: they are believed
// only where they agree with it.
enum class RecoveryStanding {
    Own,        // they describe this set, and nothing of the set contradicts them
    NotOwn,     // they describe other files: names that are no portions of this set
    Stale,      // they describe another split of this file: the set's own evidence contradicts them
    Undecided,  // a stored set without a checksum file, complete and of the described sizes, that
                // the recovery files find damaged: nothing of the set can tell damage from a newer
                // split, so they are believed, and the verdict says so
};

// What the recovery files of a set can do for it.
struct SetRecoveryStatus {
    recovery::RecoveryLoad load = recovery::RecoveryLoad::None;
    bool cancelled = false;
    recovery::RecoverySet set;
    recovery::RecoveryCheck check;
    std::string base;
    std::vector<std::int64_t> missing;  // portion numbers, ascending
    std::vector<std::int64_t> damaged;
    std::vector<std::string> otherMissing;  // protected files that are not portions
    std::vector<std::string> otherDamaged;
    std::uint32_t portionsCovered = 0;  // any this many lost portions can be restored
    RecoveryStanding standing = RecoveryStanding::Own;
    std::int64_t lastPortion = 0;  // the set's last portion as the recovery files describe it
    bool selfRebuilding = false;   // they describe NAME.exe as the first portion

    bool Present() const { return load != recovery::RecoveryLoad::None; }
    // Recovery files that describe something else than this set as it stands: never used.
    bool NotUsed() const {
        return load == recovery::RecoveryLoad::Ok && !cancelled &&
               (standing == RecoveryStanding::NotOwn || standing == RecoveryStanding::Stale);
    }
    bool Usable() const { return load == recovery::RecoveryLoad::Ok && !cancelled && !NotUsed(); }
    bool NeedsRepair() const { return Usable() && !check.AllIntact(); }
    bool Repairable() const { return NeedsRepair() && check.Repairable(); }
};

// Reads the recovery files of the set and checks every portion against them; writes nothing.
// Where they find portions lost or damaged, the set's own evidence is asked first: `own` when
// the caller has verified the set already, else the set is verified here. Progress goes to the
// host; Cancel stops it (cancelled).
SetRecoveryStatus CheckSetRecovery(EngineContext& ctx, const std::filesystem::path& folder,
                                   std::string_view entryName, const VerifyReport* own = nullptr);

// The verdict in the active language ("Portions 3 and 17 are missing; the recovery files can
// restore them."); empty when the set has no recovery files.
std::string RecoveryStatusText(const SetRecoveryStatus& status, const TranslationTable& table);

struct RepairCommandRequest {
    std::filesystem::path folder;
    std::string entry;  // any file of the set, as the file system spells it
    bool progressBars = true;
};

// Before a rebuild in the window, for a set with recovery files: the set is checked against
// them. Proceed when nothing is lost (or the recovery files cannot be used: the rebuild's own
// checks apply); a set they can repair is offered the repair ("Repair the set, then
// rebuild?"), Repaired once it is done; Declined, with nothing changed, when the person says
// no, cancels, the repair fails, or the damage is beyond the recovery files (error 37 shown).
enum class RepairOffer { Proceed, Repaired, Declined };
RepairOffer OfferRepairBeforeRebuild(const RepairCommandRequest& request, EngineContext& ctx);

// The repair command: restores the missing and damaged portions of the set in place from its
// recovery files and shows the outcome. Done also when there was nothing to repair.
CommandOutcome RunRepairCommand(const RepairCommandRequest& request, EngineContext& ctx);

}  // namespace zarnik
