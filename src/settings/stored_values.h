// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

namespace zarnik::stored {

// The store holds two keys: the main key (organisation "Moxel", application "Zarnik 1.5") and
// the Drives key below it. Each key is used like an INI file: sections below it, named text
// values in the sections. With QSettings a section of the Drives key is the group
// "Drives/<section>".
enum class StoreKey { Main, Drives };

// Every value is stored as text; the type says how that text is read and written.
enum class ValueType { Text, Integer, Boolean };

struct StoredValue {
    StoreKey key;
    std::string_view section;
    std::string_view name;  // the one spelling written; reading matches it in any letter case
    ValueType type;
    std::string_view defaultText;  // what a missing or unreadable value reads as, in stored form
};

// Main key, section Options: the interface options, stored the moment they change, and the
// panel widths, stored at exit.
inline constexpr StoredValue kLanguage{StoreKey::Main, "Options", "Language", ValueType::Text, ""};
inline constexpr StoredValue kProgress{StoreKey::Main, "Options", "Progress", ValueType::Boolean, "1"};
inline constexpr StoredValue kFlash{StoreKey::Main, "Options", "Flash", ValueType::Boolean, "1"};
inline constexpr StoredValue kSplitWidth{StoreKey::Main, "Options", "SplitWidth", ValueType::Integer, "150"};
inline constexpr StoredValue kBuildWidth{StoreKey::Main, "Options", "BuildWidth", ValueType::Integer, "150"};
inline constexpr StoredValue kCompareWidth{StoreKey::Main, "Options", "CompareWidth", ValueType::Integer,
                                           "150"};
inline constexpr StoredValue kToolBarOn{StoreKey::Main, "Options", "ToolBarOn", ValueType::Boolean, "1"};
// Older versions read this value as "ToolBarWallPaper"; the case-insensitive match finds it.
inline constexpr StoredValue kToolBarWallpaper{StoreKey::Main, "Options", "ToolBarWallpaper",
                                               ValueType::Boolean, "1"};
inline constexpr StoredValue kSaveSettings{StoreKey::Main, "Options", "SaveSettings", ValueType::Boolean,
                                           "1"};

// Main key, section Window: where the main window was and which page it showed, stored at exit
// with the folders.
inline constexpr StoredValue kWindowLeft{StoreKey::Main, "Window", "Left", ValueType::Integer, "0"};
inline constexpr StoredValue kWindowTop{StoreKey::Main, "Window", "Top", ValueType::Integer, "0"};
inline constexpr StoredValue kWindowWidth{StoreKey::Main, "Window", "Width", ValueType::Integer, "640"};
inline constexpr StoredValue kWindowHeight{StoreKey::Main, "Window", "Height", ValueType::Integer, "490"};
inline constexpr StoredValue kWindowPage{StoreKey::Main, "Window", "Page", ValueType::Integer, "0"};

// Main key, section Help: read only; nothing in the program writes it.
inline constexpr StoredValue kHelpPath{StoreKey::Main, "Help", "Path", ValueType::Text, "Test"};

// Drives key: the folders and split choices, stored at exit when "Save on exit" is on.
// A stored "\" (the default) or "?" names the root folder.
inline constexpr StoredValue kSplitFolder{StoreKey::Drives, "Dirs", "Split", ValueType::Text, "\\"};
inline constexpr StoredValue kBuildFolder{StoreKey::Drives, "Dirs", "Build", ValueType::Text, "\\"};
inline constexpr StoredValue kDestFolder{StoreKey::Drives, "Dirs", "Dest", ValueType::Text, "\\"};
inline constexpr StoredValue kCompareFolder{StoreKey::Drives, "Dirs", "Compare", ValueType::Text, "\\"};
inline constexpr StoredValue kRadio8{StoreKey::Drives, "Radios", "Radio8", ValueType::Boolean, "0"};
inline constexpr StoredValue kRadio9{StoreKey::Drives, "Radios", "Radio9", ValueType::Boolean, "0"};
inline constexpr StoredValue kSelfExt{StoreKey::Drives, "Options", "SelfExt", ValueType::Boolean, "0"};
// The system the self-rebuilder is made for: 0 Linux, 1 Windows.
inline constexpr StoredValue kSelfExtSystem{StoreKey::Drives, "Options", "SelfExtSystem", ValueType::Integer,
                                            "0"};
inline constexpr StoredValue kFileSize{StoreKey::Drives, "Options", "FileSize", ValueType::Integer, "50000"};
inline constexpr StoredValue kCompression{StoreKey::Drives, "Options", "Compression", ValueType::Boolean,
                                          "0"};
inline constexpr StoredValue kSplittableOnly{StoreKey::Drives, "Options", "SplittableOnly",
                                             ValueType::Boolean, "1"};
inline constexpr StoredValue kCompressionLevel{StoreKey::Drives, "Options", "CompressionLevel",
                                               ValueType::Integer, "1"};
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
constexpr bool IsRecoveryDataValue(int value) {
    return (value >= 0 && value <= static_cast<int>(std::size(kRecoveryPercentValues))) ||
           (value > kRecoveryPortionsBase && value <= kRecoveryPortionsBase + kRecoveryMostPortions);
}
// The count of the size list's "Number of portions" choice.
inline constexpr StoredValue kPortionCount{StoreKey::Drives, "Options", "PortionCount", ValueType::Integer,
                                           "2"};
// The faster split method is the only one there is: never read, and written as on ("1") at
// exit for the versions that still read it.
inline constexpr StoredValue kSplitMethod{StoreKey::Drives, "Options", "SplitMethod", ValueType::Boolean,
                                          "1"};

inline constexpr StoredValue kAllValues[] = {
    kLanguage,         kProgress,      kFlash,        kSplitWidth,
    kBuildWidth,       kCompareWidth,  kToolBarOn,    kToolBarWallpaper,
    kSaveSettings,     kHelpPath,      kSplitFolder,  kBuildFolder,
    kDestFolder,       kCompareFolder, kRadio8,       kRadio9,
    kSelfExt,          kFileSize,      kCompression,  kSplittableOnly,
    kCompressionLevel, kDiskSize,      kSplitMethod,  kSelfExtSystem,
    kWindowLeft,       kWindowTop,     kWindowWidth,  kWindowHeight,
    kWindowPage,       kChecksumFile,  kPortionCount, kRecoveryData,
    kEncrypt,
};

// The default of an Integer or Boolean value, as the records' members start: the one default
// is the table's text.
constexpr std::int64_t DefaultInteger(const StoredValue& value) {
    std::int64_t n = 0;
    const bool negative = !value.defaultText.empty() && value.defaultText.front() == '-';
    for (const char c : value.defaultText.substr(negative ? 1 : 0)) {
        n = n * 10 + (c - '0');
    }
    return negative ? -n : n;
}
constexpr int DefaultInt32(const StoredValue& value) {
    return static_cast<int>(DefaultInteger(value));
}
constexpr bool DefaultBoolean(const StoredValue& value) {
    return DefaultInteger(value) != 0;
}

}  // namespace zarnik::stored
