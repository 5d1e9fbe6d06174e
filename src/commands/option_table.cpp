// SPDX-License-Identifier: MIT
#include "commands/option_table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>
#include <type_traits>

#include "commands/portion_size.h"
#include "core/deflate/deflate_stream.h"
#include "core/format/format.h"
#include "core/recovery/recovery_plan.h"

namespace zarnik::options {
namespace {

// Keeps the program's options in one constant table, together with the lists of values they accept
// and the functions that turn a typed word into a setting. Find or Table gives a row, Takes tells
// whether a command accepts it, and the row's take function parses the value into SplitOptions,
// returning false to refuse it. A choice ties together the word typed, the code stored, the value
// used and the key of the text shown; ChoiceByWord and ChoiceByCode search by the first two. Spans
// and row pointers handed out refer to constant data and stay valid for the whole run.
constexpr Command kCommandOrder[] = {Command::Split,  Command::Info,   Command::Rebuild, Command::Compare,
                                     Command::Verify, Command::Repair, Command::List,    Command::Search};

// ---- Lists of values ----

// The size list: three floppies, "Other" (the size typed beside the list), "Use free disk
// space", the media sizes and "Number of portions". Older versions store the place in this
// order, so the codes are the places.
constexpr std::array<Choice, 5 + kMediaSizes.size() + 1> MakeSizeChoices() {
    // The length is the five fixed entries, the media sizes and one more for the number of
    // portions. The list is built at compile time, so an index beyond that length stops the build.
    std::array<Choice, 5 + kMediaSizes.size() + 1> choices{};
    choices[0] = {"720K", 0, kFloppy720K, "Radio2"};
    choices[1] = {"1.44M", 1, kFloppy144M, "Radio4"};
    choices[2] = {"1.63M", 2, kFloppy163M, "Radio1"};
    // This entry has no word, so ChoiceByWord cannot return it, and its value of 0 stands for no
    // fixed size. On the terminal a size of one's own goes through the arithmetic in
    // ParsePortionSize.
    choices[3] = {"", 3, 0, "RB5Text"};
    choices[4] = {"free", 4, kFreeSpacePortion, "Radio7"};
    for (std::size_t i = 0; i < kMediaSizes.size(); ++i) {
        // The first medium gets kFirstMediaSizeIndex, the second one more, and so on. The code is
        // also what settings store, so putting a new medium before the others in kMediaSizes would
        // change the meaning of sizes already saved.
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
// Ties the two named indexes to the entries filled in by number above: if either constant or entry
// moves alone, the build fails.
static_assert(kSizeChoices[kCustomSizeChoice].value == 0 && kSizeChoices[kFreeSpaceChoice].word == "free");

// The stored code is written out apart from the enum's value, so saved settings keep their meaning
// if CompressionLevel is renumbered: code 1 is normal whatever number CompressionLevel::Normal
// has.
constexpr Choice kLevelChoices[] = {
    {"fastest", 0, static_cast<std::int64_t>(CompressionLevel::Fastest), "Fastest"},
    {"normal", 1, static_cast<std::int64_t>(CompressionLevel::Normal), "Normal"},
    {"best", 2, static_cast<std::int64_t>(CompressionLevel::Best), "Best"},
};

// The word linux is also the default of the self-rebuilding row. The two have to change together,
// or the option given without a system would find no choice and be refused.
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
    // The length limit lets the callers convert with stoll or stoi without an overflow exception,
    // so each passes a limit its type can hold. Empty text needs its own test because all_of is
    // true for it. Signs, spaces and dots fail, so "-5" and "1.5" are refused. The unsigned char
    // keeps isdigit defined for bytes above 127.
    return !text.empty() && text.size() <= most &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The row points to the switch through requestFlag, so one function serves the plain flags. A row
// that uses it must set requestFlag, since a null member pointer cannot be followed.
bool TakeFlag(const OptionRow& row, std::optional<std::string_view>, SplitOptions& split) {
    split.request.*row.requestFlag = true;
    return true;
}

// Accepts whatever text was given, an empty one included; whether the folder exists is not looked
// at here.
bool TakeDestination(const OptionRow&, std::optional<std::string_view> value, SplitOptions& split) {
    split.request.destination = std::string(value.value_or(""));
    return true;
}

// A word such as free and a number such as 100M both end up in portionSize. When parsing fails the
// request is left as it was.
bool TakeSize(const OptionRow&, std::optional<std::string_view> value, SplitOptions& split) {
    const std::optional<std::int64_t> size = ParsePortionSize(value.value_or(""));
    if (!size) {
        return false;
    }
    split.request.portionSize = *size;
    // A size already in the request would look the same as a typed one, so the fact that the
    // option was given is kept apart.
    split.sizeGiven = true;
    return true;
}

bool TakeParts(const OptionRow&, std::optional<std::string_view> value, SplitOptions& split) {
    // One portion would be the file itself: a count below 2 is bad usage, whatever the file
    // and its compression.
    const std::string text(value.value_or(""));
    // Eighteen digits reach at most 999,999,999,999,999,999, which stoll can hold, so the digit
    // test has to come first. "0" and "1" pass it and are stopped by the second test.
    if (!AllDigits(text, 18) || std::stoll(text) < 2) {
        return false;
    }
    // Only the count is kept; portionSize stays untouched, because a count gives no size until the
    // length of the data is known.
    split.parts = std::stoll(text);
    return true;
}

// A word of the row's list (given without one, the row's default): the request's switch
// (requestFlag) goes on and `Member` takes the choice's value.
template <auto Member>
bool TakeChoice(const OptionRow& row, std::optional<std::string_view> value, SplitOptions& split) {
    using Value = std::remove_reference_t<decltype(split.request.*Member)>;
    // A bare self-rebuilding has no value, so its default linux is looked up; compress with best
    // finds CompressionLevel::Best. The match is exact, so "Best" is refused.
    const Choice* choice = ChoiceByWord(row.choices, value.value_or(row.defaultValue));
    if (choice == nullptr) {
        return false;
    }
    // Set only once the word has been found, so a refused word changes neither the switch nor the
    // member.
    split.request.*row.requestFlag = true;
    // The lists hold every value as a 64-bit integer so that one Choice type serves them all; the
    // cast returns to the member's own type.
    split.request.*Member = static_cast<Value>(choice->value);
    return true;
}

// Here 0 stands for refused text: "abc", an empty value and a number of five digits all become 0,
// and "0" is already that. The accepted range is therefore 1 to 9999, and a refusal leaves threads
// at 0.
bool TakeThreads(const OptionRow&, std::optional<std::string_view> value, SplitOptions& split) {
    const std::string text(value.value_or(""));
    split.request.threads = AllDigits(text, 4) ? std::stoi(text) : 0;
    return split.request.threads >= 1;
}

// The text goes to the parser in recovery and not to ChoiceByWord, so kRecoveryChoices is not
// consulted here.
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
    // "report.zip" passes, while "sub/report.zip" and "/report.zip" fail on the slash. "." and
    // ".." contain no slash but name folders, so they need tests of their own.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) {
        return false;
    }
    split.name = std::string(name);
    return true;
}

// The switch lives in SplitOptions itself and not in the request, so requestFlag cannot point to
// it and TakeFlag cannot serve this row.
bool TakeOverwrite(const OptionRow&, std::optional<std::string_view>, SplitOptions& split) {
    split.overwrite = true;
    return true;
}

// Each command has its bit in a mask, and a row shared by several commands joins them, as dest
// does with kSplit | kRebuild. Takes tests these bits.
constexpr unsigned kSplit = Bit(Command::Split);
constexpr unsigned kRebuild = Bit(Command::Rebuild);
constexpr unsigned kChecksumReaders = Bit(Command::Rebuild) | Bit(Command::Compare) | Bit(Command::Verify);
// The commands that read a password-protected set: they take its password as a split does.
constexpr unsigned kPasswordReaders = Bit(Command::Rebuild) | Bit(Command::Compare) | Bit(Command::Verify);

using S = StoredSplitChoices;

// One row an option; see OptionRow for what each field means.
// clang-format off
constexpr OptionRow kRows[] = {
    // The terminal's global options.
    {.id = kOptLang, .longName = "lang", .argument = Argument::Required, .valueName = "LANG",
     .commands = kEveryCommand, .errorKey = "ErrLanguage", .storedValue = &stored::kLanguage,
     .type = ValueType::Language, .defaultValue = "", .captionKey = "GB8Caption", .helpKey = "OptLang",
     .widgetName = "GroupBox8"},
    {.id = kOptQuiet, .longName = "quiet", .shortName = 'q', .commands = kEveryCommand, .helpKey = "OptQuiet"},
    {.id = kOptHelp, .longName = "help", .shortName = 'h', .commands = kEveryCommand, .helpKey = "OptHelp"},
    {.id = kOptVersion, .longName = "version", .commands = kEveryCommand, .helpKey = "OptVersion"},

    // The commands' options.
    {.id = kOptDest, .longName = "dest", .shortName = 'd', .argument = Argument::Required, .valueName = "DIR",
     .commands = kSplit | kRebuild, .requestMember = "destination", .take = TakeDestination,
     .storedSwitch = &stored::kSpecifyDest, .storedValue = &stored::kDestFolder, .switchMember = &S::specifyDest,
     .type = ValueType::Folder, .defaultValue = "", .captionKey = "RB9Caption", .helpKey = "OptDest",
     .widgetName = "rbtnSpecifyDest", .valueWidgetName = "DirectoryOutline3"},
    {.id = kOptOutput, .longName = "output", .shortName = 'o', .argument = Argument::Required, .valueName = "FILE",
     .commands = kRebuild, .type = ValueType::File, .defaultValue = "", .helpKey = "OptOutput"},
    {.id = kOptSize, .longName = "size", .shortName = 's', .argument = Argument::Required, .valueName = "SIZE",
     .commands = kSplit, .requestMember = "portionSize", .take = TakeSize, .errorKey = "ErrSize",
     .storedValue = &stored::kDiskSize, .valueMember = &S::diskSize, .type = ValueType::Size,
     .defaultValue = "720K", .choices = kSizeChoices, .captionKey = "GB2Caption", .helpKey = "OptSize",
     .widgetName = "ComboBox1", .valueWidgetName = "spnDiskSize"},
    {.id = kOptParts, .longName = "parts", .argument = Argument::Required, .valueName = "N", .commands = kSplit,
     .requestMember = "portionSize", .take = TakeParts, .errorKey = "ErrParts",
     .storedValue = &stored::kPortionCount, .valueMember = &S::portionCount, .type = ValueType::Count,
     .defaultValue = "2", .captionKey = "SizeParts", .hintKey = "PartsHint", .helpKey = "OptParts",
     .widgetName = "spnPortionCount"},
    {.id = kOptCompress, .longName = "compress", .shortName = 'c', .argument = Argument::Required,
     .valueName = "LEVEL", .commands = kSplit, .requestMember = "compressed, level",
     .requestFlag = &SplitRequest::compressed, .take = TakeChoice<&SplitRequest::level>,
     .errorKey = "ErrCompress", .storedSwitch = &stored::kCompression, .storedValue = &stored::kCompressionLevel,
     .switchMember = &S::compression, .valueMember = &S::compressionLevel, .type = ValueType::Choice,
     .defaultValue = "normal", .choices = kLevelChoices, .captionKey = "UseCompression", .helpKey = "OptCompress",
     .widgetName = "CheckBox4", .valueWidgetName = "ComboBox2"},
    {.id = kOptThreads, .longName = "threads", .shortName = 't', .argument = Argument::Required, .valueName = "N",
     .commands = kSplit, .requestMember = "threads", .take = TakeThreads, .errorKey = "ErrThreads",
     .type = ValueType::Count, .defaultValue = "0", .helpKey = "OptThreads"},
    {.id = kOptSelfRebuilding, .longName = "self-rebuilding", .argument = Argument::Optional, .valueName = "SYSTEM",
     .commands = kSplit, .requestMember = "selfRebuilding, stubSystem", .requestFlag = &SplitRequest::selfRebuilding,
     .take = TakeChoice<&SplitRequest::stubSystem>, .errorKey = "ErrSystem",
     .storedSwitch = &stored::kSelfExt, .storedValue = &stored::kSelfExtSystem, .switchMember = &S::selfExt,
     .valueMember = &S::selfExtSystem, .type = ValueType::Choice, .defaultValue = "linux",
     .choices = kSystemChoices, .captionKey = "CB1Caption", .helpKey = "OptSelfRebuilding",
     .widgetName = "CheckBox1", .valueWidgetName = "cmbStubSystem"},
    {.id = kOptEncrypt, .longName = "encrypt", .commands = kSplit, .requestMember = "sealed, password",
     .requestFlag = &SplitRequest::sealed, .take = TakeFlag,
     .storedValue = &stored::kEncrypt, .valueMember = &S::encrypt, .captionKey = "chkPasswordCap",
     .hintKey = "chkPasswordHint", .helpKey = "OptEncrypt", .widgetName = "chkPassword",
     .place = ConfigPlace::BesidePortions},
    {.id = kOptChecksum, .longName = "checksum", .commands = kSplit, .requestMember = "checksumFile",
     .requestFlag = &SplitRequest::checksumFile, .take = TakeFlag, .storedValue = &stored::kChecksumFile,
     .valueMember = &S::checksumFile, .captionKey = "chkChecksumFileCap", .hintKey = "chkChecksumFileHint",
     .helpKey = "OptChecksum", .widgetName = "chkChecksumFile", .place = ConfigPlace::BesidePortions},
    {.id = kOptRecovery, .longName = "recovery", .argument = Argument::Required, .valueName = "AMOUNT",
     .commands = kSplit, .requestMember = "recovery", .take = TakeRecovery, .errorKey = "ErrRecovery",
     .storedValue = &stored::kRecoveryData, .valueMember = &S::recoveryData, .type = ValueType::Choice,
     .defaultValue = "0", .choices = kRecoveryChoices, .captionKey = "lblRecoveryDataCap",
     .hintKey = "RecoveryDataHint", .helpKey = "OptRecovery", .widgetName = "cmbRecoveryData"},
    {.id = kOptName, .longName = "name", .argument = Argument::Required, .valueName = "NAME", .commands = kSplit,
     .requestMember = "storedSource", .take = TakeName, .errorKey = "ErrBadName", .type = ValueType::Text,
     .defaultValue = "stdin", .helpKey = "OptName"},
    {.id = kOptOverwrite, .longName = "overwrite", .shortName = 'f', .commands = kSplit | kRebuild,
     .take = TakeOverwrite, .helpKey = "OptOverwrite"},
    {.id = kOptIgnoreChecksum, .longName = "ignore-checksum", .commands = kChecksumReaders,
     .helpKey = "OptIgnoreChecksum"},
    {.id = kOptPasswordFile, .longName = "password-file", .argument = Argument::Required, .valueName = "FILE",
     .commands = kSplit | kPasswordReaders, .helpKey = "OptPasswordFile"},
    {.id = kOptPasswordFd, .longName = "password-fd", .argument = Argument::Required, .valueName = "N",
     .commands = kSplit | kPasswordReaders, .helpKey = "OptPasswordFd"},
    {.id = kOptPassword, .longName = "password", .argument = Argument::Optional, .valueName = "PASSWORD",
     .commands = kSplit | kPasswordReaders, .refused = true, .helpKey = "OptPassword"},

    // The window's own options.
    {.id = kOptProgressBars, .requestMember = "progressBars", .requestFlag = &SplitRequest::progressBars,
     .storedValue = &stored::kProgress, .defaultValue = "on", .captionKey = "mnuBarsCap", .widgetName = "mnuBars"},
    {.id = kOptFlashingCues, .storedValue = &stored::kFlash, .defaultValue = "on", .captionKey = "mnuCuesCap",
     .widgetName = "mnuCues"},
    {.id = kOptToolBar, .storedValue = &stored::kToolBarOn, .defaultValue = "on", .captionKey = "CB2Caption",
     .widgetName = "CheckBox2"},
    {.id = kOptWallpaper, .storedValue = &stored::kToolBarWallpaper, .defaultValue = "on",
     .captionKey = "CB3Caption", .widgetName = "chkToolBarWallpaper"},
    {.id = kOptSaveOnExit, .storedValue = &stored::kSaveSettings, .defaultValue = "on",
     .captionKey = "chkSSOECaption", .widgetName = "chkSaveSettingsOnExit"},
    {.id = kOptSplittableOnly, .storedValue = &stored::kSplittableOnly, .valueMember = &S::splittableOnly,
     .defaultValue = "on", .captionKey = "chkOnlySplittableFilesCap", .widgetName = "chkOnlySplittableFiles"},
};
// clang-format on

}  // namespace

// The result is null for Command::None and for a number outside the enum, so it has to be tested
// before a string is made from it. The switch has no default, which lets a compiler warn about a
// command added without its word.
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

// The order is the one written in kCommandOrder, whatever the enum's numbers are, and
// Command::None is not in it. A new command needs an entry there as well as a case in CommandWord.
std::span<const Command> Commands() {
    return kCommandOrder;
}

// Terminal options and window settings share the table; a row with an empty longName belongs to
// the window only.
std::span<const OptionRow> Table() {
    return kRows;
}

// Ids are compared one by one, as a row's place need not equal its id. If two rows had the same id
// the first would win; an id without a row gives null.
const OptionRow* Find(int id) {
    const auto found =
        std::find_if(std::begin(kRows), std::end(kRows), [&](const OptionRow& r) { return r.id == id; });
    return found == std::end(kRows) ? nullptr : &*found;
}

bool Takes(const OptionRow& row, Command command) {
    // Rows without a long name, such as the tool bar's, cannot be typed, so no command takes them.
    if (row.longName.empty()) {
        return false;
    }
    // Global rows such as lang pass even for Command::None, when no command has been named; for
    // other rows None is ruled out before its bit is asked for. The output row, for example, has
    // only the rebuild bit, so Rebuild takes it and Split does not.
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

// Unlike in the size list, place and code differ here: "1p" is at place 1, but its code is
// RecoveryDataValue(0, 1). Going from a code to a place takes ChoiceByCode and then IndexOf.
std::span<const Choice> RecoveryChoices() {
    return kRecoveryChoices;
}

// Null means that no entry has this code, and the caller has to choose a fallback, as
// RecoveryAmountOf does. The result points into the list itself and is no copy, so IndexOf can
// work with it.
const Choice* ChoiceByCode(std::span<const Choice> choices, int code) {
    const auto found =
        std::find_if(choices.begin(), choices.end(), [&](const Choice& c) { return c.storedCode == code; });
    return found == choices.end() ? nullptr : &*found;
}

const Choice* ChoiceByWord(std::span<const Choice> choices, std::string_view word) {
    // Entries without a word are passed over. Otherwise empty text would match the typed-size
    // entry, and ParsePortionSize would return 0 for it where it now refuses.
    const auto found = std::find_if(choices.begin(), choices.end(),
                                    [&](const Choice& c) { return !c.word.empty() && c.word == word; });
    return found == choices.end() ? nullptr : &*found;
}

// The place comes from subtracting pointers, so the choice must be an element of this same list;
// one from another list, or a copy, gives no meaningful result. For "best" in the level list the
// answer is 2, and null gives -1.
int IndexOf(std::span<const Choice> choices, const Choice* choice) {
    return choice == nullptr ? -1 : static_cast<int>(choice - choices.data());
}

// Tries the words of the list, then the lower-case floppies, then a whole number with an optional
// K, M or G. The order matters for "720K", which would also read as a number with a suffix: the
// list decides its size. No value means the text was refused.
std::optional<std::int64_t> ParsePortionSize(std::string_view text) {
    if (const Choice* choice = ChoiceByWord(kSizeChoices, text)) {
        return choice->value;
    }
    // The floppies' K and M in either case.
    if (text == "720k") {
        return kFloppy720K;
    }
    // The dot would fail the digit test further down, so this spelling and the 1.63 one have to be
    // caught before it.
    if (text == "1.44m") {
        return kFloppy144M;
    }
    if (text == "1.63m") {
        return kFloppy163M;
    }
    // Reading the last character of empty text is undefined, so this test has to stand before the
    // switch.
    if (text.empty()) {
        return std::nullopt;
    }
    // The power of two for the suffix: K is 1024 bytes, M is 1024 K and G is 1024 M. It stays 0
    // without a suffix, and the two checks below use that to tell the cases apart.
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
    // A lone "K" becomes empty here, and AllDigits then refuses it.
    if (shift != 0) {
        text.remove_suffix(1);
    }
    // At most 12 digits with a suffix: 999,999,999,999 G still fits in 63 bits; 18 without.
    if (!AllDigits(text, shift == 0 ? 18 : 12)) {
        return std::nullopt;
    }
    const std::int64_t value = std::stoll(std::string(text));
    // Tested before shifting, so the result never exceeds 1 << 62. For G the shift is 30 and the
    // limit 1 << 32: 4294967296G passes and 4294967297G is refused. For K and M, twelve digits
    // stay below the limit anyway.
    if (shift != 0 && value > (std::int64_t{1} << (62 - shift))) {
        return std::nullopt;
    }
    // "5M" gives 5 << 20, which is 5242880; without a suffix the shift is 0 and the number is
    // already in bytes.
    return value << shift;
}

// Uses the same RecoveryDataValue as the list, so an amount the list offers gets the code of its
// row. The code 0 means no recovery data.
int RecoveryCode(const recovery::RecoveryAmount& amount) {
    switch (amount.kind) {
        case recovery::RecoveryAmount::Kind::None:
            return 0;
        case recovery::RecoveryAmount::Kind::Percent:
            return stored::RecoveryDataValue(static_cast<int>(amount.value), 0);
        case recovery::RecoveryAmount::Kind::Portions:
            // More portions than the stored form allows give 0, the code for none. The comparison
            // is unsigned and comes before the cast to int, so a huge count cannot turn negative
            // and pass the limit.
            return amount.value <= static_cast<std::uint32_t>(stored::kRecoveryMostPortions)
                       ? stored::RecoveryDataValue(0, static_cast<int>(amount.value))
                       : 0;
    }
    return 0;
}

// Works back from a stored code by lookup, so only codes of kRecoveryChoices count. A code without
// a row and the code for none both give a default-made amount.
recovery::RecoveryAmount RecoveryAmountOf(int code) {
    const Choice* choice = ChoiceByCode(kRecoveryChoices, code);
    if (choice == nullptr || choice->value == 0) {
        return {};
    }
    // The value alone does not say what it counts, but the code does: "2p" has a code above the
    // base and gives Portions with 2, while "5" has one that is not above it and gives Percent
    // with 5.
    const auto kind = code > stored::kRecoveryPortionsBase ? recovery::RecoveryAmount::Kind::Portions
                                                           : recovery::RecoveryAmount::Kind::Percent;
    return {kind, static_cast<std::uint32_t>(choice->value)};
}

}  // namespace zarnik::options
