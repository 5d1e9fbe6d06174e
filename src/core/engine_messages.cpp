// SPDX-License-Identifier: MIT
#include "core/engine_messages.h"

#include "core/format.h"

namespace zarnik {
namespace {

using M = EngineMessage;
using F = MessageForm;
using C = BoxCaption;
using I = BoxIcon;
using K = DialogKind;
using H = HelpTopic;

// Each row holds the id, the text key, the key of the text after the detail, then form, caption,
// icon, kind, help topic and cue; buttons come last, only where a row needs other than the
// default. PresentMessage reads caption and icon only for a Box, and kind, help topic and cue only
// for a Dialog. Rows may share a text: SourceEndedEarly and HeaderDamaged both use "UnexpEOF" but
// lead to different help topics. A new id needs its row at the same place as in the enum.
constexpr std::array<EngineMessageEntry, static_cast<std::size_t>(M::Count)> kEngineMessages = {{
    {M::DiskFull, "DiskFull", "", F::Dialog, C::AppTitle, I::None, K::Information, H::PortionNotWritten,
     Cue::None},
    {M::PortionNoDataRoom, "BitTooSmall", "BytesText", F::Box, C::ErrorText, I::None, K::Information, H::None,
     Cue::None},
    {M::PortionNotWritten, "UnableWrite", "", F::Dialog, C::AppTitle, I::None, K::Information,
     H::PortionNotWritten, Cue::None},
    {M::StubMissing, "SelfExtNotFound", "", F::Box, C::AppTitle, I::None, K::Information, H::None, Cue::None},
    {M::NoRoomForStub, "NoSpaceRebuilder", "", F::Dialog, C::AppTitle, I::None, K::Warning, H::NoRoomForStub,
     Cue::None, Buttons::AbortRetry},
    {M::SplitNameTaken, "SplitNameTaken", "", F::Dialog, C::AppTitle, I::None, K::Information,
     H::FileNotCreated, Cue::None},
    {M::EraseRefused, "EraseRefused", "", F::Dialog, C::AppTitle, I::None, K::Warning, H::SplitDestination,
     Cue::None},
    {M::NextDisk, "NextDisk", "", F::Box, C::AppTitle, I::None, K::Information, H::None, Cue::None,
     Buttons::OkCancel},
    {M::NextPortionNotCreated, "UnableOpenWrite", "", F::Dialog, C::AppTitle, I::None, K::Information,
     H::FileNotCreated, Cue::None},
    {M::SourceEndedEarly, "UnexpEOF", "", F::Dialog, C::AppTitle, I::None, K::Information,
     H::CancelledOrUnreadable, Cue::None},
    {M::HeaderUnreadable, "HeaderUnreadable", "", F::Dialog, C::AppTitle, I::None, K::Information,
     H::PortionNotWritten, Cue::None},
    {M::SplitDone, "SplitOK", "", F::Box, C::AppTitle, I::Information, K::Information, H::None, Cue::None},
    {M::FirstPortionUnreadable, "UnableOpenRead", "", F::Dialog, C::AppTitle, I::None, K::Information,
     H::OpeningSplitFile, Cue::None},
    {M::DamagedSelfRebuilder, "ErrorInEXEFile", "", F::Dialog, C::AppTitle, I::None, K::Error,
     H::DamagedSelfRebuilder, Cue::None},
    {M::NotSplitFile, "NotZarnikFile", "", F::Dialog, C::AppTitle, I::None, K::Information, H::NotSplitFile,
     Cue::None},
    {M::HeaderDamaged, "UnexpEOF", "", F::Dialog, C::AppTitle, I::None, K::Information, H::FileNotCreated,
     Cue::None},
    {M::HeaderSizeBeyond, "HeaderSizeBeyond", "", F::Dialog, C::AppTitle, I::None, K::Information,
     H::FileNotCreated, Cue::None},
    {M::RebuiltNotWritten, "UnableWriteOut", "", F::Dialog, C::AppTitle, I::None, K::Information,
     H::RebuiltNotWritten, Cue::None},
    {M::DataDamaged, "DamagedData", "", F::Dialog, C::AppTitle, I::None, K::Error, H::CancelledOrUnreadable,
     Cue::None},
    {M::DataDamagedAt, "DamagedData", "", F::Dialog, C::AppTitle, I::None, K::Error, H::CancelledOrUnreadable,
     Cue::None},
    {M::PortionEndedEarlyAt, "UnexpEOF", "", F::Dialog, C::AppTitle, I::None, K::Error,
     H::CancelledOrUnreadable, Cue::None},
    {M::PortionUnreadableAt, "UnableOpenRead", "", F::Dialog, C::AppTitle, I::None, K::Error,
     H::NextPortionMissing, Cue::None},
    {M::PortionEndMissing, "VerifyNoEnd", "", F::Dialog, C::AppTitle, I::None, K::Error,
     H::CancelledOrUnreadable, Cue::None},
    {M::PortionGap, "VerifyGap", "", F::Dialog, C::AppTitle, I::None, K::Error, H::NextPortionMissing,
     Cue::None},
    {M::FirstPortionMissing, "FirstPortionMissingOpen", "", F::Dialog, C::AppTitle, I::None, K::Information,
     H::OpeningSplitFile, Cue::None},
    {M::SealingNotStarted, "SealNoStart", "", F::Dialog, C::AppTitle, I::None, K::Error, H::None, Cue::None},
    {M::SealedPasswordNeeded, "SealNeedPassword", "", F::Dialog, C::AppTitle, I::None, K::Information,
     H::OpeningSplitFile, Cue::None},
    {M::SealedWrongPassword, "SealWrongPassword", "", F::Dialog, C::AppTitle, I::None, K::Error,
     H::OpeningSplitFile, Cue::None},
    {M::SealedNewerFormat, "SealNewer", "", F::Dialog, C::AppTitle, I::None, K::Information, H::NotSplitFile,
     Cue::None},
    {M::SealedCostBeyond, "SealCostBeyond", "", F::Dialog, C::AppTitle, I::None, K::Error, H::NotSplitFile,
     Cue::None},
    {M::SealedHeaderDamaged, "SealHeaderDamaged", "", F::Dialog, C::AppTitle, I::None, K::Error,
     H::CancelledOrUnreadable, Cue::None},
    {M::SealedPortionDamagedAt, "SealPortionDamaged", "", F::Dialog, C::AppTitle, I::None, K::Error,
     H::CancelledOrUnreadable, Cue::None},
    {M::SealedPortionForeignAt, "SealPortionForeign", "", F::Dialog, C::AppTitle, I::None, K::Error,
     H::CancelledOrUnreadable, Cue::None},
    {M::SealedPortionMisplacedAt, "SealPortionMisplaced", "", F::Dialog, C::AppTitle, I::None, K::Error,
     H::CancelledOrUnreadable, Cue::None},
    {M::SealedPortionMissingAt, "SealPortionMissing", "", F::Dialog, C::AppTitle, I::None, K::Error,
     H::NextPortionMissing, Cue::None},
}};
// EntryOf takes the enum value as the index and compares no id, so a swapped row would show
// another message's text. The array's size comes from M::Count, so a forgotten row would still
// compile as an empty entry at the end without this check.
static_assert(RowsInOrder(kEngineMessages), "every engine message has its row, in the order of the enum");

// The key of a box's caption: the main table calls it ErrorText, the destination chooser's own
// table Error.
std::string_view CaptionKey(BoxCaption caption) {
    // AppTitle has no key and would come out as "Error" here; PresentMessage handles it before
    // calling.
    return caption == BoxCaption::ErrorText ? "ErrorText" : "Error";
}

}  // namespace

// Joins the text of `key`, the detail as given and the text of `keyAfter`. For PortionNoDataRoom
// with the detail "512" that is the "BitTooSmall" text, 512, then the "BytesText" text. No blanks
// are put between the parts, so they must bring their own, as AtPortionDetail does with its two
// leading ones. With an empty `key` the message starts with the detail.
std::string ComposeMessage(const TranslationTable& text, const MessageLook& look, std::string_view detail) {
    std::string composed = look.key.empty() ? std::string() : text.Translate(look.key);
    composed += detail;
    if (!look.keyAfter.empty()) {
        composed += text.Translate(look.keyAfter);
    }
    return composed;
}

// Returns the host's answer unchanged, so what Abort, Retry or Cancel leads to is up to the
// caller.
Answer PresentMessage(Host& host, const TranslationTable& text, const MessageLook& look,
                      std::string_view detail) {
    const std::string composed = ComposeMessage(text, look, detail);
    if (look.form == MessageForm::Box) {
        // The application title is a fixed string and is not looked up in the table; the other
        // captions follow the active language.
        const std::string caption = look.caption == BoxCaption::AppTitle
                                        ? std::string(kAppTitle)
                                        : text.Translate(CaptionKey(look.caption));
        return host.MessageBox(composed, caption, look.buttons, look.icon);
    }
    // The cue has to be up before the dialog, since the call below comes back only with the
    // answer.
    if (look.cue != Cue::None) {
        host.ShowCue(look.cue);
    }
    // The answer is kept in a variable so that the cue can be taken down before returning.
    const Answer answer =
        host.MessageDialog(composed, look.kind, look.buttons, static_cast<int>(look.helpTopic));
    // Same condition as above: a message without a cue of its own leaves the host's cue untouched.
    if (look.cue != Cue::None) {
        host.ShowCue(Cue::None);
    }
    return answer;
}

// The reference is to the constant table, so it stays valid for the whole run and callers may keep
// it. An id outside the table, M::Count included, makes at() throw std::out_of_range.
const EngineMessageEntry& EntryOf(EngineMessage id) {
    return kEngineMessages.at(static_cast<std::size_t>(id));
}

// Made to be passed as the `detail` of a message: the two leading blanks set it off from the text
// before it. File names are raw bytes here, so DisplayText turns a path that is not valid UTF-8
// into readable text; a lone byte 0xE9, for example, is shown as é. The result is for display only
// and may no longer open the file.
std::string AtPortionDetail(const EngineContext& ctx, const std::filesystem::path& portion) {
    return "  " + ctx.Tr("PortionAtFault") + DisplayText(portion.string());
}

}  // namespace zarnik
