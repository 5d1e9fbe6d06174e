// SPDX-License-Identifier: MIT
#include "commands/option_table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>

#include "commands/portion_size.h"
#include "core/deflate_stream.h"
#include "core/format.h"
#include "core/recovery/recovery_plan.h"

namespace zarnik::options {
namespace {

constexpr Command kCommandOrder[] = {Command::Split,  Command::Info,   Command::Rebuild, Command::Compare,
                                     Command::Verify, Command::Repair, Command::List,    Command::Search};

// ---- Lists of values ----

// The size list: three floppies, "Other" (the size typed beside the list), "Use free disk
// space", the media sizes and "Number of portions". Older versions store the place in this
// order, so the codes are the places.
constexpr std::array<Choice, 5 + kMediaSizes.size() + 1> MakeSizeChoices() {
    std::array<Choice, 5 + kMediaSizes.size() + 1> choices{};
    choices[0] = {"720K", 0, kFloppy720K, "Radio2"};
    choices[1] = {"1.44M", 1, kFloppy144M, "Radio4"};
    choices[2] = {"1.63M", 2, kFloppy163M, "Radio1"};
    choices[3] = {"", 3, 0, "RB5Text"};
    choices[4] = {"free", 4, kFreeSpacePortion, "Radio7"};
    for (std::size_t i = 0; i < kMediaSizes.size(); ++i) {
        const int code = kFirstMediaSizeIndex + static_cast<int>(i);
        choices[static_cast<std::size_t>(code)] = {kMediaSizes[i].name, code, kMediaSizes[i].bytes,
                                                   kMediaSizes[i].textKey};
    }
    // The size follows from the file when the split starts.
    choices[static_cast<std::size_t>(kPortionCountIndex)] = {"", kPortionCountIndex, kFreeSpacePortion,
                                                             "SizeParts"};
    return choices;
}
constexpr auto kSizeChoices = MakeSizeChoices();
static_assert(kSizeChoices[kCustomSizeChoice].value == 0 && kSizeChoices[kFreeSpaceChoice].word == "free");

constexpr Choice kLevelChoices[] = {
    {"fastest", 0, static_cast<std::int64_t>(CompressionLevel::Fastest), "Fastest"},
    {"normal", 1, static_cast<std::int64_t>(CompressionLevel::Normal), "Normal"},
    {"best", 2, static_cast<std::int64_t>(CompressionLevel::Best), "Best"},
};

constexpr Choice kSystemChoices[] = {
    {"linux", 0, static_cast<std::int64_t>(StubSystem::Linux), "StubSystemLinux"},
    {"windows", 1, static_cast<std::int64_t>(StubSystem::Windows), "StubSystemWindows"},
};

// None, the lost portions any of which can be rebuilt, then the percentages for scattered
// damage. The value is the amount; a code above stored::kRecoveryPortionsBase counts portions.
constexpr Choice kRecoveryChoices[] = {
    {"0", 0, 0, "RecoveryDataNone"},
    {"1p", stored::RecoveryDataValue(0, 1), 1, "RecoveryDataPortionOne"},
    {"2p", stored::RecoveryDataValue(0, 2), 2, "RecoveryDataPortions"},
    {"3p", stored::RecoveryDataValue(0, 3), 3, "RecoveryDataPortions"},
    {"5", stored::RecoveryDataValue(5, 0), 5, "RecoveryDataPercent"},
    {"10", stored::RecoveryDataValue(10, 0), 10, "RecoveryDataPercent"},
    {"20", stored::RecoveryDataValue(20, 0), 20, "RecoveryDataPercent"},
    {"30", stored::RecoveryDataValue(30, 0), 30, "RecoveryDataPercent"},
    {"50", stored::RecoveryDataValue(50, 0), 50, "RecoveryDataPercent"},
};

// ---- Parsers ----

bool AllDigits(std::string_view text, std::size_t most) {
    return !text.empty() && text.size() <= most &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

bool TakeFlag(const OptionRow& row, std::optional<std::string_view>, SplitOptions& split) {
    split.request.*row.requestFlag = true;
    return true;
}

bool TakeDestination(const OptionRow&, std::optional<std::string_view> value, SplitOptions& split) {
    split.request.destination = std::string(value.value_or(""));
    return true;
}

bool TakeSize(const OptionRow&, std::optional<std::string_view> value, SplitOptions& split) {
    const std::optional<std::int64_t> size = ParsePortionSize(value.value_or(""));
    if (!size) {
        return false;
    }
    split.request.portionSize = *size;
    split.sizeGiven = true;
    return true;
}

bool TakeParts(const OptionRow&, std::optional<std::string_view> value, SplitOptions& split) {
    // One portion would be the file itself: a count below 2 is bad usage, whatever the file
    // and its compression.
    const std::string text(value.value_or(""));
    if (!AllDigits(text, 18) || std::stoll(text) < 2) {
        return false;
    }
    split.parts = std::stoll(text);
    return true;
}

bool TakeLevel(const OptionRow&, std::optional<std::string_view> value, SplitOptions& split) {
    const Choice* choice = ChoiceByWord(kLevelChoices, value.value_or(""));
    if (choice == nullptr) {
        return false;
    }
    split.request.compressed = true;
    split.request.level = static_cast<CompressionLevel>(choice->value);
    return true;
}

bool TakeThreads(const OptionRow&, std::optional<std::string_view> value, SplitOptions& split) {
    const std::string text(value.value_or(""));
    split.request.threads = AllDigits(text, 4) ? std::stoi(text) : 0;
    return split.request.threads >= 1;
}

bool TakeSystem(const OptionRow&, std::optional<std::string_view> value, SplitOptions& split) {
    // Given without a value, the system is Linux.
    const Choice* choice = ChoiceByWord(kSystemChoices, value.value_or("linux"));
    if (choice == nullptr) {
        return false;
    }
    split.request.selfRebuilding = true;
    split.request.stubSystem = static_cast<StubSystem>(choice->value);
    return true;
}

bool TakeRecovery(const OptionRow&, std::optional<std::string_view> value, SplitOptions& split) {
    const std::optional<recovery::RecoveryAmount> amount = recovery::ParseRecoveryAmount(value.value_or(""));
    if (!amount) {
        return false;
    }
    split.request.recovery = *amount;
    return true;
}

bool TakeName(const OptionRow&, std::optional<std::string_view> value, SplitOptions& split) {
    // The name of a file in the destination, never a path to elsewhere.
    const std::string_view name = value.value_or("");
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) {
        return false;
    }
    split.name = std::string(name);
    return true;
}

bool TakeOverwrite(const OptionRow&, std::optional<std::string_view>, SplitOptions& split) {
    split.overwrite = true;
    return true;
}

constexpr unsigned kSplit = Bit(Command::Split);
constexpr unsigned kRebuild = Bit(Command::Rebuild);
constexpr unsigned kChecksumReaders = Bit(Command::Rebuild) | Bit(Command::Compare) | Bit(Command::Verify);

using stored::StoredValue;
using S = StoredSplitChoices;
constexpr const StoredValue* kNone = nullptr;

// clang-format off
constexpr OptionRow kRows[] = {
    // id, long, short, argument, value name, commands,
    // request member, request flag, parser, error key,
    // stored switch, stored value, their members, type, default, choices,
    // caption, hint, help, widget, value widget, place on the Config page
    {kOptLang, "lang", 0, Argument::Required, "LANG", kEveryCommand,
     "", nullptr, nullptr, "ErrLanguage",
     kNone, &stored::kLanguage, {}, {}, ValueType::Language, "", {},
     "GB8Caption", nullptr, "OptLang", "GroupBox8", nullptr, ConfigPlace::None},
    {kOptQuiet, "quiet", 'q', Argument::None, nullptr, kEveryCommand,
     "", nullptr, nullptr, nullptr,
     kNone, kNone, {}, {}, ValueType::Flag, "off", {},
     nullptr, nullptr, "OptQuiet", nullptr, nullptr, ConfigPlace::None},
    {kOptHelp, "help", 'h', Argument::None, nullptr, kEveryCommand,
     "", nullptr, nullptr, nullptr,
     kNone, kNone, {}, {}, ValueType::Flag, "off", {},
     nullptr, nullptr, "OptHelp", nullptr, nullptr, ConfigPlace::None},
    {kOptVersion, "version", 0, Argument::None, nullptr, kEveryCommand,
     "", nullptr, nullptr, nullptr,
     kNone, kNone, {}, {}, ValueType::Flag, "off", {},
     nullptr, nullptr, "OptVersion", nullptr, nullptr, ConfigPlace::None},

    {kOptDest, "dest", 'd', Argument::Required, "DIR", kSplit | kRebuild,
     "destination", nullptr, TakeDestination, nullptr,
     &stored::kSpecifyDest, &stored::kDestFolder, &S::specifyDest, {}, ValueType::Folder, "", {},
     "RB9Caption", nullptr, "OptDest", "rbtnSpecifyDest", "DirectoryOutline3", ConfigPlace::None},
    {kOptOutput, "output", 'o', Argument::Required, "FILE", kRebuild,
     "", nullptr, nullptr, nullptr,
     kNone, kNone, {}, {}, ValueType::File, "", {},
     nullptr, nullptr, "OptOutput", nullptr, nullptr, ConfigPlace::None},
    {kOptSize, "size", 's', Argument::Required, "SIZE", kSplit,
     "portionSize", nullptr, TakeSize, "ErrSize",
     kNone, &stored::kDiskSize, {}, &S::diskSize, ValueType::Size, "720K", kSizeChoices,
     "GB2Caption", nullptr, "OptSize", "ComboBox1", "spnDiskSize", ConfigPlace::None},
    {kOptParts, "parts", 0, Argument::Required, "N", kSplit,
     "portionSize", nullptr, TakeParts, "ErrParts",
     kNone, &stored::kPortionCount, {}, &S::portionCount, ValueType::Count, "2", {},
     "SizeParts", "PartsHint", "OptParts", "spnPortionCount", nullptr, ConfigPlace::None},
    {kOptCompress, "compress", 'c', Argument::Required, "LEVEL", kSplit,
     "compressed, level", nullptr, TakeLevel, "ErrCompress",
     &stored::kCompression, &stored::kCompressionLevel, &S::compression, &S::compressionLevel, ValueType::Choice, "normal", kLevelChoices,
     "UseCompression", nullptr, "OptCompress", "CheckBox4", "ComboBox2", ConfigPlace::None},
    {kOptThreads, "threads", 't', Argument::Required, "N", kSplit,
     "threads", nullptr, TakeThreads, "ErrThreads",
     kNone, kNone, {}, {}, ValueType::Count, "0", {},
     nullptr, nullptr, "OptThreads", nullptr, nullptr, ConfigPlace::None},
    {kOptSelfRebuilding, "self-rebuilding", 0, Argument::Optional, "SYSTEM", kSplit,
     "selfRebuilding, stubSystem", nullptr, TakeSystem, "ErrSystem",
     &stored::kSelfExt, &stored::kSelfExtSystem, &S::selfExt, &S::selfExtSystem, ValueType::Choice, "linux", kSystemChoices,
     "CB1Caption", nullptr, "OptSelfRebuilding", "CheckBox1", "cmbStubSystem", ConfigPlace::None},
    {kOptChecksum, "checksum", 0, Argument::None, nullptr, kSplit,
     "checksumFile", &SplitRequest::checksumFile, TakeFlag, nullptr,
     kNone, &stored::kChecksumFile, {}, &S::checksumFile, ValueType::Flag, "off", {},
     "chkChecksumFileCap", "chkChecksumFileHint", "OptChecksum", "chkChecksumFile", nullptr, ConfigPlace::BesidePortions},
    {kOptRecovery, "recovery", 0, Argument::Required, "AMOUNT", kSplit,
     "recovery", nullptr, TakeRecovery, "ErrRecovery",
     kNone, &stored::kRecoveryData, {}, &S::recoveryData, ValueType::Choice, "0", kRecoveryChoices,
     "lblRecoveryDataCap", "RecoveryDataHint", "OptRecovery", "cmbRecoveryData", nullptr, ConfigPlace::None},
    {kOptName, "name", 0, Argument::Required, "NAME", kSplit,
     "storedSource", nullptr, TakeName, "ErrBadName",
     kNone, kNone, {}, {}, ValueType::Text, "stdin", {},
     nullptr, nullptr, "OptName", nullptr, nullptr, ConfigPlace::None},
    {kOptOverwrite, "overwrite", 'f', Argument::None, nullptr, kSplit | kRebuild,
     "", nullptr, TakeOverwrite, nullptr,
     kNone, kNone, {}, {}, ValueType::Flag, "off", {},
     nullptr, nullptr, "OptOverwrite", nullptr, nullptr, ConfigPlace::None},
    {kOptIgnoreChecksum, "ignore-checksum", 0, Argument::None, nullptr, kChecksumReaders,
     "", nullptr, nullptr, nullptr,
     kNone, kNone, {}, {}, ValueType::Flag, "off", {},
     nullptr, nullptr, "OptIgnoreChecksum", nullptr, nullptr, ConfigPlace::None},

    // The window's own options.
    {kOptProgressBars, "", 0, Argument::None, nullptr, kNoCommand,
     "progressBars", &SplitRequest::progressBars, nullptr, nullptr,
     kNone, &stored::kProgress, {}, {}, ValueType::Flag, "on", {},
     "mnuBarsCap", nullptr, nullptr, "mnuBars", nullptr, ConfigPlace::None},
    {kOptFlashingCues, "", 0, Argument::None, nullptr, kNoCommand,
     "", nullptr, nullptr, nullptr,
     kNone, &stored::kFlash, {}, {}, ValueType::Flag, "on", {},
     "mnuCuesCap", nullptr, nullptr, "mnuCues", nullptr, ConfigPlace::None},
    {kOptToolBar, "", 0, Argument::None, nullptr, kNoCommand,
     "", nullptr, nullptr, nullptr,
     kNone, &stored::kToolBarOn, {}, {}, ValueType::Flag, "on", {},
     "CB2Caption", nullptr, nullptr, "CheckBox2", nullptr, ConfigPlace::None},
    {kOptWallpaper, "", 0, Argument::None, nullptr, kNoCommand,
     "", nullptr, nullptr, nullptr,
     kNone, &stored::kToolBarWallpaper, {}, {}, ValueType::Flag, "on", {},
     "CB3Caption", nullptr, nullptr, "chkToolBarWallpaper", nullptr, ConfigPlace::None},
    {kOptSaveOnExit, "", 0, Argument::None, nullptr, kNoCommand,
     "", nullptr, nullptr, nullptr,
     kNone, &stored::kSaveSettings, {}, {}, ValueType::Flag, "on", {},
     "chkSSOECaption", nullptr, nullptr, "chkSaveSettingsOnExit", nullptr, ConfigPlace::None},
    {kOptSplittableOnly, "", 0, Argument::None, nullptr, kNoCommand,
     "", nullptr, nullptr, nullptr,
     kNone, &stored::kSplittableOnly, {}, &S::splittableOnly, ValueType::Flag, "on", {},
     "chkOnlySplittableFilesCap", nullptr, nullptr, "chkOnlySplittableFiles", nullptr, ConfigPlace::None},
};
// clang-format on

}  // namespace

const char* CommandWord(Command command) {
    switch (command) {
        case Command::None:
            return nullptr;
        case Command::Split:
            return "split";
        case Command::Info:
            return "info";
        case Command::Rebuild:
            return "rebuild";
        case Command::Compare:
            return "compare";
        case Command::Verify:
            return "verify";
        case Command::Repair:
            return "repair";
        case Command::List:
            return "list";
        case Command::Search:
            return "search";
    }
    return nullptr;
}

std::span<const Command> Commands() {
    return kCommandOrder;
}

std::span<const OptionRow> Table() {
    return kRows;
}

const OptionRow* Find(int id) {
    const auto found =
        std::find_if(std::begin(kRows), std::end(kRows), [&](const OptionRow& r) { return r.id == id; });
    return found == std::end(kRows) ? nullptr : &*found;
}

bool Takes(const OptionRow& row, Command command) {
    if (row.longName.empty()) {
        return false;
    }
    return row.commands == kEveryCommand || (command != Command::None && (row.commands & Bit(command)) != 0);
}

std::span<const Choice> SizeChoices() {
    return kSizeChoices;
}

std::span<const Choice> LevelChoices() {
    return kLevelChoices;
}

std::span<const Choice> SystemChoices() {
    return kSystemChoices;
}

std::span<const Choice> RecoveryChoices() {
    return kRecoveryChoices;
}

const Choice* ChoiceByCode(std::span<const Choice> choices, int code) {
    const auto found =
        std::find_if(choices.begin(), choices.end(), [&](const Choice& c) { return c.storedCode == code; });
    return found == choices.end() ? nullptr : &*found;
}

const Choice* ChoiceByWord(std::span<const Choice> choices, std::string_view word) {
    const auto found = std::find_if(choices.begin(), choices.end(),
                                    [&](const Choice& c) { return !c.word.empty() && c.word == word; });
    return found == choices.end() ? nullptr : &*found;
}

int IndexOf(std::span<const Choice> choices, const Choice* choice) {
    return choice == nullptr ? -1 : static_cast<int>(choice - choices.data());
}

std::optional<std::int64_t> ParsePortionSize(std::string_view text) {
    if (const Choice* choice = ChoiceByWord(kSizeChoices, text)) {
        return choice->value;
    }
    // The floppies' K and M in either case.
    if (text == "720k") {
        return kFloppy720K;
    }
    if (text == "1.44m") {
        return kFloppy144M;
    }
    if (text == "1.63m") {
        return kFloppy163M;
    }
    if (text.empty()) {
        return std::nullopt;
    }
    int shift = 0;
    switch (text.back()) {
        case 'K':
        case 'k':
            shift = 10;
            break;
        case 'M':
        case 'm':
            shift = 20;
            break;
        case 'G':
        case 'g':
            shift = 30;
            break;
        default:
            break;
    }
    if (shift != 0) {
        text.remove_suffix(1);
    }
    // At most 12 digits: 999,999,999,999 G still fits in 63 bits.
    if (text.empty() || text.size() > 12 + (shift == 0 ? 6 : 0)) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (shift != 0 && value > (std::int64_t{1} << (62 - shift))) {
        return std::nullopt;
    }
    return value << shift;
}

int RecoveryCode(const recovery::RecoveryAmount& amount) {
    switch (amount.kind) {
        case recovery::RecoveryAmount::Kind::None:
            return 0;
        case recovery::RecoveryAmount::Kind::Percent:
            return stored::RecoveryDataValue(static_cast<int>(amount.value), 0);
        case recovery::RecoveryAmount::Kind::Portions:
            return amount.value <= static_cast<std::uint32_t>(stored::kRecoveryMostPortions)
                       ? stored::RecoveryDataValue(0, static_cast<int>(amount.value))
                       : 0;
    }
    return 0;
}

recovery::RecoveryAmount RecoveryAmountOf(int code) {
    const Choice* choice = ChoiceByCode(kRecoveryChoices, code);
    if (choice == nullptr || choice->value == 0) {
        return {};
    }
    const auto kind = code > stored::kRecoveryPortionsBase ? recovery::RecoveryAmount::Kind::Portions
                                                           : recovery::RecoveryAmount::Kind::Percent;
    return {kind, static_cast<std::uint32_t>(choice->value)};
}

}  // namespace zarnik::options
