// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "commands/stored_value.h"
#include "core/split/split_request.h"

// The stored values of the options: their place in the store, how each is read and its default
// in stored form. The store reads and writes them; the rows below name them.
namespace zarnik::stored {

// Main key, section Options: the interface options, stored the moment they change.
inline constexpr StoredValue kLanguage{StoreKey::Main, "Options", "Language", ValueType::Text, ""};
inline constexpr StoredValue kProgress{StoreKey::Main, "Options", "Progress", ValueType::Boolean, "1"};
inline constexpr StoredValue kFlash{StoreKey::Main, "Options", "Flash", ValueType::Boolean, "1"};
inline constexpr StoredValue kToolBarOn{StoreKey::Main, "Options", "ToolBarOn", ValueType::Boolean, "1"};
// Older versions read this value as "ToolBarWallPaper"; the case-insensitive match finds it.
inline constexpr StoredValue kToolBarWallpaper{StoreKey::Main, "Options", "ToolBarWallpaper",
                                               ValueType::Boolean, "1"};
inline constexpr StoredValue kSaveSettings{StoreKey::Main, "Options", "SaveSettings", ValueType::Boolean,
                                           "1"};

// Drives key: the split's choices, stored at exit when "Save on exit" is on. The destination:
// its two choices, checked or not (portions beside the source, or in Dest), under the names
// older versions store them under, and its folder.
inline constexpr StoredValue kSameDirAsSource{StoreKey::Drives, "Radios", "Radio8", ValueType::Boolean, "0"};
inline constexpr StoredValue kSpecifyDest{StoreKey::Drives, "Radios", "Radio9", ValueType::Boolean, "0"};
inline constexpr StoredValue kDestFolder{StoreKey::Drives, "Dirs", "Dest", ValueType::Text, "\\"};
inline constexpr StoredValue kSelfExt{StoreKey::Drives, "Options", "SelfExt", ValueType::Boolean, "0"};
// The system the self-rebuilder is made for: 0 Linux, 1 Windows.
inline constexpr StoredValue kSelfExtSystem{StoreKey::Drives, "Options", "SelfExtSystem", ValueType::Integer,
                                            "0"};
inline constexpr StoredValue kCompression{StoreKey::Drives, "Options", "Compression", ValueType::Boolean,
                                          "0"};
inline constexpr StoredValue kSplittableOnly{StoreKey::Drives, "Options", "SplittableOnly",
                                             ValueType::Boolean, "1"};
inline constexpr StoredValue kCompressionLevel{StoreKey::Drives, "Options", "CompressionLevel",
                                               ValueType::Integer, "1"};
// The size typed beside the size list for its "Other" choice.
inline constexpr StoredValue kFileSize{StoreKey::Drives, "Options", "FileSize", ValueType::Integer, "50000"};
inline constexpr StoredValue kDiskSize{StoreKey::Drives, "Options", "DiskSize", ValueType::Integer, "0"};
// The "Write a checksum file" option: a split also writes NAME.sha256 beside its portions.
inline constexpr StoredValue kChecksumFile{StoreKey::Drives, "Options", "ChecksumFile", ValueType::Boolean,
                                           "0"};
// The "Protect with a password" option: a split asks for a password and seals its set. Only
// whether to ask is stored, never a password.
inline constexpr StoredValue kEncrypt{StoreKey::Drives, "Options", "Encrypt", ValueType::Boolean, "0"};
// The "Recovery data" choice: 0 none; 1 to 5 for 5, 10, 20, 30 and 50 % of the set, as older
// versions store them; 101 to 103 for any 1 to 3 lost portions (older versions read them as none).
inline constexpr StoredValue kRecoveryData{StoreKey::Drives, "Options", "RecoveryData", ValueType::Integer,
                                           "0"};
inline constexpr int kRecoveryPercentValues[] = {5, 10, 20, 30, 50};
inline constexpr int kRecoveryPortionsBase = 100;
inline constexpr int kRecoveryMostPortions = 3;
// The stored value of a choice of `percent` % or `portions` lost portions (one of them 0).
constexpr int RecoveryDataValue(int percent, int portions) {
    if (portions > 0) {
        return kRecoveryPortionsBase + portions;
    }
    for (int i = 0; i < static_cast<int>(std::size(kRecoveryPercentValues)); ++i) {
        if (kRecoveryPercentValues[i] == percent) {
            return i + 1;
        }
    }
    return 0;
}
// The count of the size list's "Number of portions" choice.
inline constexpr StoredValue kPortionCount{StoreKey::Drives, "Options", "PortionCount", ValueType::Integer,
                                           "2"};

// Every option's stored value: a new one is added here, and the store's checks (one spelling
// per value) take it in.
inline constexpr StoredValue kOptionValues[] = {
    kLanguage,      kProgress,        kFlash,          kToolBarOn,        kToolBarWallpaper,
    kSaveSettings,  kSameDirAsSource, kSpecifyDest,    kDestFolder,       kSelfExt,
    kSelfExtSystem, kCompression,     kSplittableOnly, kCompressionLevel, kFileSize,
    kDiskSize,      kChecksumFile,    kRecoveryData,   kPortionCount,     kEncrypt,
};

}  // namespace zarnik::stored

// Every option of a split and of the interface, described once: the settings store, the
// Config page, zarnik-cli's parser and help, and the generated bash completion read this
// table, and tests hold the manual page and the help pages to it.
namespace zarnik::options {

enum class Command { None, Split, Info, Rebuild, Compare, Verify, Repair, List, Search };

// The commands as bits of an option's `commands` mask.
inline constexpr unsigned Bit(Command command) {
    return 1u << static_cast<unsigned>(command);
}
inline constexpr unsigned kEveryCommand = ~0u;
inline constexpr unsigned kNoCommand = 0u;

// The command's word ("split"); nullptr for None.
const char* CommandWord(Command command);
// Every command with a word, in the order the program's help lists them.
std::span<const Command> Commands();

// An option's identity: its short letter when it has one, else a number above any letter.
namespace option_ids {
enum OptionId : int {
    kOptCompress = 'c',
    kOptDest = 'd',
    kOptOverwrite = 'f',
    kOptHelp = 'h',
    kOptOutput = 'o',
    kOptQuiet = 'q',
    kOptSize = 's',
    kOptThreads = 't',
    kOptVersion = 256,
    kOptLang,
    kOptSelfRebuilding,
    kOptChecksum,
    kOptRecovery,
    kOptIgnoreChecksum,
    kOptName,
    kOptParts,
    // Password protection: the password comes from the terminal, a file or a descriptor;
    // --password is there only to refuse a password on the command line.
    kOptEncrypt,
    kOptPasswordFile,
    kOptPasswordFd,
    kOptPassword,
    // Options of the window alone: no terminal form.
    kOptProgressBars = 512,
    kOptFlashingCues,
    kOptToolBar,
    kOptWallpaper,
    kOptSaveOnExit,
    kOptSplittableOnly,
};
}  // namespace option_ids
using namespace option_ids;

// Whether the terminal option takes a value.
enum class Argument { None, Required, Optional };

// What an option's value is, which also says what the completion offers for it.
enum class ValueType {
    Flag,      // on or off
    Count,     // a whole number
    Size,      // a portion size: a choice's word or a number of bytes
    Choice,    // one of `choices`
    Folder,    // a folder's path
    File,      // a file's path, - for standard output
    Text,      // any word
    Language,  // en or fr
};

// One item of an option's list of values: the terminal's word for it (empty: none, the
// window alone offers it), the number the store keeps for it (what older versions wrote and
// read: it never changes when the list does), what it means, and its caption in the Config
// page's list.
struct Choice {
    std::string_view word;
    int storedCode;
    std::int64_t value;  // bytes of a size, a CompressionLevel, a StubSystem, a recovery amount's code
    const char* captionKey;
};

// What the terminal's split is asked for: the request and what only the terminal has.
struct SplitOptions {
    SplitRequest request;  // threads 0: one per core
    bool overwrite = false;
    std::optional<std::string> name;  // with SOURCE -
    bool sizeGiven = false;
    std::optional<std::int64_t> parts;  // --parts N
};

// The split's choices as the store keeps them between runs (the settings store's DriveSettings
// adds the folders): a list's choice as its stored code, never as its place in a widget.
struct StoredSplitChoices {
    bool sameDirAsSource = stored::DefaultBoolean(stored::kSameDirAsSource);  // rbtnSameDirAsSource
    bool specifyDest = stored::DefaultBoolean(stored::kSpecifyDest);          // rbtnSpecifyDest
    bool selfExt = stored::DefaultBoolean(stored::kSelfExt);
    int selfExtSystem = stored::DefaultInt32(stored::kSelfExtSystem);  // 0 Linux, 1 Windows; others read as 0
    std::int64_t fileSize = stored::DefaultInteger(stored::kFileSize);
    bool compression = stored::DefaultBoolean(stored::kCompression);
    bool splittableOnly = stored::DefaultBoolean(stored::kSplittableOnly);
    // 0 Fastest, 1 Normal, 2 Best (LevelChoices' codes); read, any other is 0; written, −1 when
    // none.
    int compressionLevel = stored::DefaultInt32(stored::kCompressionLevel);
    // The disk size list's choice (SizeChoices' codes); read, any other is 0; written, −1 when
    // none.
    int diskSize = stored::DefaultInt32(stored::kDiskSize);
    bool checksumFile = stored::DefaultBoolean(stored::kChecksumFile);  // "Write a checksum file"
    bool encrypt = stored::DefaultBoolean(stored::kEncrypt);            // "Protect with a password"
    // "Number of portions"; a stored count below 2 reads as 2.
    std::int64_t portionCount = stored::DefaultInteger(stored::kPortionCount);
    // The recovery data choice (RecoveryChoices' codes); read, any other value is 0.
    int recoveryData = stored::DefaultInt32(stored::kRecoveryData);

    bool operator==(const StoredSplitChoices&) const = default;
};

// The member of StoredSplitChoices that holds a stored value of a row.
using StoredMember = std::variant<std::monostate, bool StoredSplitChoices::*, int StoredSplitChoices::*,
                                  std::int64_t StoredSplitChoices::*>;

// Where the Config page shows an option's control.
enum class ConfigPlace {
    None,            // nowhere, or a control the page builds and places itself
    BesidePortions,  // a check box under the destination: how a split protects its portions and the
                     // files it writes beside them
};

struct OptionRow;
// Writes the option's value (nullopt: given without one) into a split's options; false when
// the value is not one the option takes.
using TakeValue = bool (*)(const OptionRow& row, std::optional<std::string_view> value, SplitOptions& split);

// A row names what its option has; what it leaves out it does not have.
struct OptionRow {
    int id = 0;  // an OptionId
    // Terminal forms: the long name without "--" (empty: the window's alone), the short letter
    // (0: none), the value it takes, its name in the help ("DIR" in "--dest=DIR") and the
    // commands that take it (kEveryCommand: a global option, before or after the command).
    std::string_view longName = {};
    char shortName = 0;
    Argument argument = Argument::None;
    const char* valueName = nullptr;
    unsigned commands = kNoCommand;
    // Taken only to be refused with its reason (a password on the command line): the manual
    // describes it, no synopsis offers it.
    bool refused = false;
    // The request member it sets, as the reader finds it in SplitRequest; empty: none.
    std::string_view requestMember = {};
    // The member itself for an on/off option of the request.
    bool SplitRequest::*requestFlag = nullptr;
    // The value's parser for a split (nullptr: the command reads it itself), and the key of
    // the terminal's text that refuses a bad value (%1 the value).
    TakeValue take = nullptr;
    const char* errorKey = nullptr;
    // Stored: the on/off value of an option that can be switched off (nullptr: none) and the
    // value itself (nullptr: none); the store's defaults are the table's. Of the split's
    // choices, the members that hold them between runs.
    const stored::StoredValue* storedSwitch = nullptr;
    const stored::StoredValue* storedValue = nullptr;
    StoredMember switchMember = {};
    StoredMember valueMember = {};
    ValueType type = ValueType::Flag;
    // The default as a value, never as a place in a list: a choice's word, a number, "on"/"off".
    std::string_view defaultValue = "off";
    std::span<const Choice> choices = {};
    // Texts: the caption of the control `widgetName` and its own hint (nullptr: it has none;
    // a group's hint is the group's) in the main table, and the terminal help's line.
    const char* captionKey = nullptr;
    const char* hintKey = nullptr;
    const char* helpKey = nullptr;
    // The objectName of the control (nullptr: none) and of its list of values.
    const char* widgetName = nullptr;
    const char* valueWidgetName = nullptr;
    ConfigPlace place = ConfigPlace::None;
};

// Every row: the terminal's global options first (the help lists each command's own options,
// then these), then the commands' options, then the window's own.
std::span<const OptionRow> Table();
// The row of an option; nullptr for an id the table does not hold.
const OptionRow* Find(int id);

// Whether `command` takes the terminal option of `row`.
bool Takes(const OptionRow& row, Command command);

// The choices of the options that are chosen from a list. In the size list, "Other" (the size
// typed beside the list) and "Use free disk space" stand here.
inline constexpr int kCustomSizeChoice = 3;
inline constexpr int kFreeSpaceChoice = 4;
std::span<const Choice> SizeChoices();
std::span<const Choice> LevelChoices();
std::span<const Choice> SystemChoices();
std::span<const Choice> RecoveryChoices();

// The choice a stored code stands for; nullptr when none does.
const Choice* ChoiceByCode(std::span<const Choice> choices, int code);
// The choice of a terminal word; nullptr when none has it.
const Choice* ChoiceByWord(std::span<const Choice> choices, std::string_view word);
// The place of a choice in its list.
int IndexOf(std::span<const Choice> choices, const Choice* choice);

// A portion size as --size takes it: a choice's word (the floppies' K and M in either case),
// "free" (kFreeSpacePortion), a number of bytes, or a whole number with a K, M or G suffix in
// powers of 1024 (25M is 26,214,400 bytes). Empty when unknown.
std::optional<std::int64_t> ParsePortionSize(std::string_view text);

// The stored code of a recovery amount; 0 for none or one the list does not offer.
int RecoveryCode(const recovery::RecoveryAmount& amount);
// The recovery amount of a stored code; none for a code the list does not hold.
recovery::RecoveryAmount RecoveryAmountOf(int code);

}  // namespace zarnik::options
