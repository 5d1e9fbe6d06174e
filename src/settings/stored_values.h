// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <iterator>

#include "commands/option_table.h"
#include "commands/stored_value.h"

// The values of the store that belong to no option; the options' are declared with the table
// of options.
namespace zarnik::stored {

// Main key, section Options: the panel widths, stored at exit.
inline constexpr StoredValue kSplitWidth{StoreKey::Main, "Options", "SplitWidth", ValueType::Integer, "150"};
inline constexpr StoredValue kBuildWidth{StoreKey::Main, "Options", "BuildWidth", ValueType::Integer, "150"};
inline constexpr StoredValue kCompareWidth{StoreKey::Main, "Options", "CompareWidth", ValueType::Integer,
                                           "150"};

// Main key, section Window: where the main window was and which page it showed, stored at exit
// with the folders.
inline constexpr StoredValue kWindowLeft{StoreKey::Main, "Window", "Left", ValueType::Integer, "0"};
inline constexpr StoredValue kWindowTop{StoreKey::Main, "Window", "Top", ValueType::Integer, "0"};
inline constexpr StoredValue kWindowWidth{StoreKey::Main, "Window", "Width", ValueType::Integer, "640"};
inline constexpr StoredValue kWindowHeight{StoreKey::Main, "Window", "Height", ValueType::Integer, "490"};
inline constexpr StoredValue kWindowPage{StoreKey::Main, "Window", "Page", ValueType::Integer, "0"};

// Main key, section Help: read only; nothing in the program writes it.
inline constexpr StoredValue kHelpPath{StoreKey::Main, "Help", "Path", ValueType::Text, "Test"};

// Drives key: the folders, stored at exit with the split's choices when "Save on exit" is on.
// A stored "\" (the default) or "?" names the root folder.
inline constexpr StoredValue kSplitFolder{StoreKey::Drives, "Dirs", "Split", ValueType::Text, "\\"};
inline constexpr StoredValue kBuildFolder{StoreKey::Drives, "Dirs", "Build", ValueType::Text, "\\"};
inline constexpr StoredValue kCompareFolder{StoreKey::Drives, "Dirs", "Compare", ValueType::Text, "\\"};
// The faster split method is the only one there is: never read, and written as on ("1") at
// exit for the versions that still read it.
inline constexpr StoredValue kSplitMethod{StoreKey::Drives, "Options", "SplitMethod", ValueType::Boolean,
                                          "1"};

// The values of the store that are no option's.
inline constexpr StoredValue kOtherValues[] = {
    kSplitWidth,  kBuildWidth, kCompareWidth, kHelpPath,    kSplitFolder,  kBuildFolder, kCompareFolder,
    kSplitMethod, kWindowLeft, kWindowTop,    kWindowWidth, kWindowHeight, kWindowPage,
};

// Every value of the store: the options' (commands/option_table.h) and the others.
inline constexpr auto kAllValues = [] {
    std::array<StoredValue, std::size(kOptionValues) + std::size(kOtherValues)> all{};
    std::size_t n = 0;
    for (const StoredValue& value : kOptionValues) {
        all[n++] = value;
    }
    for (const StoredValue& value : kOtherValues) {
        all[n++] = value;
    }
    return all;
}();

}  // namespace zarnik::stored
