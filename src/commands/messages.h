// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "core/engine/engine_context.h"
#include "core/engine/host.h"
#include "core/engine/message_catalogue.h"

namespace zarnik {

// Every message the split, rebuild and compare commands show themselves. The engines show
// the failures that arise inside them; these are the refusals before and the outcomes after.
enum class CommandMessage {
    NoSourceSelected,          // error 01
    PortionTooSmall,           // error 04, with the smallest size
    ReadOnlyDestination,       // error 05, with the drive-type name
    DestinationMissing,        // the destination folder does not exist
    SourceUnreadable,          // error 02
    SourceSmallerThanPortion,  // error 03
    PortionNotCreated,         // error 06, with the portion number
    SplitCancelled,            // "Operation Cancelled", information icon
    NoSetSelectedToRebuild,    // error 09
    NoSetSelectedToCompare,    // error 10
    OutputNotCreated,          // error 06 of a rebuild
    OutputIsPortion,           // error 06: the output is one of the set's own portions, with its name
    OutputFolderMissing,       // the rebuild's destination folder does not exist
    OutputNoRoom,              // the destination disk cannot hold the rebuilt file
    OutputNotPlaced,           // error 08: the verified file could not be put under its name
    OutputSystemName,          // error 06: the name is the system's (/dev, /proc, /sys), with the name
    OutputNotRegular,          // error 06: a folder, device or pipe (or a link to one), with the name
    OutputTaken,               // error 08: a free name was taken meanwhile, with the name
    OutputChanged,             // error 08: the file agreed to be replaced was replaced meanwhile
    RebuildCancelled,          // "Operation Cancelled", no icon
    RebuildDone,               // "Rebuild completed successfully."
    RebuiltChecksumDiffers,    // error 30: the rebuilt file is not the one the set's checksum file names
    ChecksumFileDamaged,       // error 27: the set's checksum file cannot be used
    ChecksumOtherSet,          // error 28: the checksum file beside the set describes another set
    ChecksumNotWritten,        // error 31: the split's checksum file could not be written
    RecoverySourceChanged,     // error 32: the source could not give the portions' bytes again
    RecoveryTooManyPortions,   // error 33: the description does not fit a recovery file of this size
    RecoveryNotWritten,        // error 34: the recovery files could not be written
    RepairNoRecoveryFiles,     // error 35: no recovery files beside the set
    RepairUnusable,            // error 36: recovery files that hold no usable description
    RepairNotEnough,           // error 37, with the verdict: too few recovery slices
    RepairFailed,              // error 38: reading, writing or the rebuilt files' check failed
    RepairPartlyDone,          // error 38 once some portions were restored, with their names
    RepairCancelled,           // "Operation Cancelled"
    RepairNothingToDo,         // every portion matches the recovery files
    RepairDone,                // "Repair completed", with the restored files
    VerifyCancelled,           // "Operation Cancelled", no icon
    PartsTooFew,               // a split into fewer than 2 portions
    PartsTooMany,              // a split into more portions than the smallest size gives, with that count
    VerifyWhole,               // a verify's verdict on a whole set (composed: portions, verdict, recovery)
    VerifyFaulty,              // a verify's verdict on a set with a fault (composed the same way)
    RepairBeforeRebuild,       // the recovery files' verdict, then "Repair the set, then rebuild?"
    StrayPortions,             // error 22 of a rebuild: portions numbered after the last, with their numbers
    RepairNothingToRestore,    // the set is whole; its recovery files are not its own or stale (the detail)
    RepairCannotMend,          // error 40: the set is not whole and its recovery files cannot mend it
    RepairNotWhole,            // error 41: restored as described, but the set's own checks still fail
    RecoveryNotUsed,           // before a rebuild: the recovery files beside the set are not its own or stale
    SourceMissing,             // error 02 of a split whose source does not exist
    VerifyTrouble,             // the terminal's verify that could not reach a verdict (composed: the reason)
    // Password-protected sets.
    SealEmptyPassword,    // a split with an empty password
    SealNoSelfRebuilder,  // a self-rebuilding first portion asked for with a password, no sealed stub built
    SealNoWindowsRebuilder,   // a Windows self-rebuilding first portion asked for with a password
    SealVerifyNeedsPassword,  // a verify without the password: what it checked, and the rest
    Count                     // not a message: the number of messages above
};

// How one message is shown (core/message_catalogue.h): the text of `key`, the detail the
// command supplies (a number, a drive-type name), then the text of `keyAfter` when there is one.
using MessageEntry = MessageRow<CommandMessage>;

// The row of a message; MessageText and ShowMessage (core/message_catalogue.h) take the id.
const MessageEntry& EntryOf(CommandMessage id);
constexpr MessageSource SourceOf(CommandMessage) {
    return MessageSource::Command;
}

// How a command goes on past a checksum file that it cannot hold the set against: one that
// cannot be used, one of another set, or one the rebuilt data does not match.
enum class ChecksumChoice {
    Ask,     // the window: the person chooses; the default answer stops
    Refuse,  // the terminal: stop, and say which option goes on
    Ignore,  // --ignore-checksum: the file is not read at all
};

// Shows message `id` (about the checksum file, its name included) followed by the way past
// it: with Ask a question whose OK goes on without the file and whose Cancel, the default,
// stops; with Refuse the option that goes on. True when the command goes on.
bool ShowChecksumMessage(EngineContext& ctx, CommandMessage id, std::string_view detail,
                         ChecksumChoice choice);

}  // namespace zarnik
