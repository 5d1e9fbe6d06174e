// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/engine/engine_context.h"
#include "core/engine/message_catalogue.h"

namespace zarnik {

// Every message the engines show themselves: the failures that arise inside a split, a
// rebuild or a verify, and the questions asked on the way. The commands show the refusals
// before and the outcomes after (commands/messages.h), in the same kind of table.
enum class EngineMessage {
    DiskFull,                // free-space portions on a disk with no room left
    PortionNoDataRoom,       // error 04 from the driver, with the smallest size that works
    PortionNotWritten,       // error 07: writing a portion failed
    StubMissing,             // error 15: the self-rebuilder's data file is missing
    NoRoomForStub,           // error 19: Abort or Retry
    SplitNameTaken,          // a name of the set was taken meanwhile, with the name
    EraseRefused,            // the drive may not be erased after all
    NextDisk,                // insert the next disk: OK or Cancel
    NextPortionNotCreated,   // error 06 for a portion after the first
    SourceEndedEarly,        // error 11: the source ended before its size
    HeaderUnreadable,        // the first portion's header does not read back
    SplitDone,               // "Split completed successfully"
    FirstPortionUnreadable,  // error 02 of a rebuild's first portion
    DamagedSelfRebuilder,    // the self-rebuilding first portion holds no header
    NotSplitFile,            // error 14
    HeaderDamaged,           // error 11 in the first portion's header
    HeaderSizeBeyond,        // the header's size is more than the portions can hold
    RebuiltNotWritten,       // error 08
    DataDamaged,             // the compressed stream is damaged
    DataDamagedAt,           // the same, with the portion at fault
    PortionEndedEarlyAt,     // error 11, with the portion at fault
    PortionUnreadableAt,     // error 02 of a later portion, with the portion at fault
    PortionEndMissing,       // the last portion there is lacks the end marker, with its name
    PortionGap,              // portions missing, with their numbers
    FirstPortionMissing,     // error 02 of a rebuild whose first portion does not exist
    // Password-protected sets (core/sealed/).
    SealingNotStarted,         // the key derivation could not have its memory
    SealedPasswordNeeded,      // a sealed set, and no password given
    SealedWrongPassword,       // the password is not the set's
    SealedNewerFormat,         // a sealed set of a format this version does not read
    SealedCostBeyond,          // the set asks more of the key derivation than a reader pays
    SealedHeaderDamaged,       // the first portion's sealed header, with the portion
    SealedPortionDamagedAt,    // a chunk failed: changed or cut short, with the portion
    SealedPortionForeignAt,    // a portion of another set, with the portion
    SealedPortionMisplacedAt,  // another portion of this set, with its number and the portion
    SealedPortionMissingAt,    // no file under a portion's name, with the portion
    Count                      // not a message: the number of messages above
};

using EngineMessageEntry = MessageRow<EngineMessage>;

// The row of a message; MessageText and ShowMessage (core/message_catalogue.h) take the id.
const EngineMessageEntry& EntryOf(EngineMessage id);
constexpr MessageSource SourceOf(EngineMessage) {
    return MessageSource::Engine;
}

// The detail of the *At messages: the portion at fault, after the text of the fault.
std::string AtPortionDetail(const EngineContext& ctx, const std::filesystem::path& portion);

}  // namespace zarnik
