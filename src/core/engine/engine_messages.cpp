// SPDX-License-Identifier: MIT
#include "core/engine/engine_messages.h"

#include "core/format/format.h"

namespace zarnik {
namespace {

using M = EngineMessage;
using K = MessageKind;

// Each row gives id, key, keyAfter and kind; the buttons default to a single Ok unless named.
// Several ids may share one key: UnexpEOF serves SourceEndedEarly, HeaderDamaged and
// PortionEndedEarlyAt, so a change to that text shows in all three.
constexpr std::array<EngineMessageEntry, static_cast<std::size_t>(M::Count)> kEngineMessages = {{
    {M::DiskFull, "DiskFull", "", K::Trouble},
    {M::PortionNoDataRoom, "BitTooSmall", "BytesText", K::Trouble},
    {M::PortionNotWritten, "UnableWrite", "", K::Trouble},
    {M::StubMissing, "SelfExtNotFound", "", K::Trouble},
    {M::NoRoomForStub, "NoSpaceRebuilder", "", K::Trouble, Buttons::AbortRetry},
    {M::SplitNameTaken, "SplitNameTaken", "", K::Trouble},
    {M::EraseRefused, "EraseRefused", "", K::Trouble},
    {M::NextDisk, "NextDisk", "", K::Trouble, Buttons::OkCancel},
    {M::NextPortionNotCreated, "UnableOpenWrite", "", K::Trouble},
    {M::SourceEndedEarly, "UnexpEOF", "", K::Damage},
    {M::HeaderUnreadable, "HeaderUnreadable", "", K::Trouble},
    {M::SplitDone, "SplitOK", "", K::Success},
    {M::FirstPortionUnreadable, "UnableOpenRead", "", K::Trouble},
    {M::DamagedSelfRebuilder, "ErrorInEXEFile", "", K::Damage},
    {M::NotSplitFile, "NotZarnikFile", "", K::Trouble},
    {M::HeaderDamaged, "UnexpEOF", "", K::Damage},
    {M::HeaderSizeBeyond, "HeaderSizeBeyond", "", K::Damage},
    {M::RebuiltNotWritten, "UnableWriteOut", "", K::Trouble},
    {M::DataDamaged, "DamagedData", "", K::Damage},
    {M::DataDamagedAt, "DamagedData", "", K::Damage},
    {M::PortionEndedEarlyAt, "UnexpEOF", "", K::Damage},
    {M::PortionUnreadableAt, "UnableOpenRead", "", K::Damage},
    {M::PortionEndMissing, "VerifyNoEnd", "", K::Damage},
    {M::PortionGap, "VerifyGap", "", K::Damage},
    {M::FirstPortionMissing, "FirstPortionMissingOpen", "", K::Trouble},
    {M::SealingNotStarted, "SealNoStart", "", K::Trouble},
    {M::SealedPasswordNeeded, "SealNeedPassword", "", K::Trouble},
    {M::SealedWrongPassword, "SealWrongPassword", "", K::Trouble},
    {M::SealedNewerFormat, "SealNewer", "", K::Trouble},
    {M::SealedCostBeyond, "SealCostBeyond", "", K::Trouble},
    {M::SealedHeaderDamaged, "SealHeaderDamaged", "", K::Damage},
    {M::SealedPortionDamagedAt, "SealPortionDamaged", "", K::Damage},
    {M::SealedPortionForeignAt, "SealPortionForeign", "", K::Damage},
    {M::SealedPortionMisplacedAt, "SealPortionMisplaced", "", K::Damage},
    {M::SealedPortionMissingAt, "SealPortionMissing", "", K::Damage},
}};
// The array's size comes from Count, so a forgotten row leaves the last slot value-initialised:
// its key is empty while composed is false, which fails here.
static_assert(RowsInOrder(kEngineMessages), "every engine message has its row, in the order of the enum");

}  // namespace

// Joins the parts with nothing between them, so the detail must bring its own spacing. For
// PortionNoDataRoom with detail "512" the result is the text of BitTooSmall, then 512, then the
// text of BytesText.
std::string ComposeMessage(const TranslationTable& text, std::string_view key, std::string_view keyAfter,
                           std::string_view detail) {
    // A composed row has an empty key; the lookup is skipped and the detail opens the text.
    std::string composed = key.empty() ? std::string() : text.Translate(key);
    composed += detail;
    if (!keyAfter.empty()) {
        composed += text.Translate(keyAfter);
    }
    return composed;
}

// The enum value is the index, which holds because of the static_assert above. Count or a larger
// value makes at() throw std::out_of_range. The reference stays valid, as the table has static
// storage.
const EngineMessageEntry& EntryOf(EngineMessage id) {
    return kEngineMessages.at(static_cast<std::size_t>(id));
}

std::string AtPortionDetail(const EngineContext& ctx, const std::filesystem::path& portion) {
    // The leading spaces set the portion apart from the fault's text, since ComposeMessage adds no
    // separator.
    return "  " + ctx.Tr("PortionAtFault") + DisplayText(portion.string());
}

}  // namespace zarnik
