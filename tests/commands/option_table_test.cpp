// SPDX-License-Identifier: MIT
// The table of options holds together: its defaults are the store's, the texts it names are
// in both languages, and a value read from the terminal comes out as the request the window
// would make for the same choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "commands/option_table.h"
#include "lang/translation_table.h"
#include "settings/stored_values.h"
#include "table_keys.h"

namespace zarnik {
namespace {

using options::Choice;
using options::OptionRow;
using options::ValueType;

bool InStore(const stored::StoredValue* value) {
    return std::any_of(
        std::begin(stored::kAllValues), std::end(stored::kAllValues), [&](const stored::StoredValue& v) {
            return v.key == value->key && v.section == value->section && v.name == value->name &&
                   v.type == value->type && v.defaultText == value->defaultText;
        });
}

TEST(OptionRows, DefaultsAreTheStoresAndValuesNotPlaces) {
    for (const OptionRow& row : options::Table()) {
        if (row.storedValue == nullptr) {
            continue;
        }
        SCOPED_TRACE(std::string(row.storedValue->name));
        // Every stored value of a row is one of the store's, whose names are checked unique.
        EXPECT_TRUE(InStore(row.storedValue));
        EXPECT_TRUE(row.storedSwitch == nullptr || InStore(row.storedSwitch));
        if (!row.choices.empty()) {
            const Choice* choice = options::ChoiceByCode(row.choices, stored::DefaultInt32(*row.storedValue));
            ASSERT_NE(choice, nullptr);
            EXPECT_EQ(choice->word, row.defaultValue);
        } else if (row.type == ValueType::Flag) {
            EXPECT_EQ(stored::DefaultBoolean(*row.storedValue) ? "on" : "off", row.defaultValue);
        } else if (row.type == ValueType::Count) {
            EXPECT_EQ(std::to_string(stored::DefaultInteger(*row.storedValue)), row.defaultValue);
        }
        if (row.storedSwitch != nullptr) {
            // An option that can be switched off is off until it is stored on.
            EXPECT_FALSE(stored::DefaultBoolean(*row.storedSwitch));
        }
    }
}

TEST(OptionRows, EveryListHoldsEachCodeAndWordOnce) {
    for (const OptionRow& row : options::Table()) {
        for (std::size_t i = 0; i < row.choices.size(); ++i) {
            for (std::size_t j = i + 1; j < row.choices.size(); ++j) {
                EXPECT_NE(row.choices[i].storedCode, row.choices[j].storedCode) << row.longName;
                EXPECT_TRUE(row.choices[i].word.empty() || row.choices[i].word != row.choices[j].word)
                    << row.longName;
            }
        }
    }
}

TEST(OptionRows, EveryTextARowNamesIsThereInBothLanguages) {
    TranslationTable table(MainTableWords());
    for (const int language : {0, 1}) {
        table.SetActiveLanguage(language);
        for (const OptionRow& row : options::Table()) {
            for (const char* key : {row.captionKey, row.hintKey}) {
                EXPECT_TRUE(key == nullptr || test::HasKey(table, key)) << key;
            }
            for (const Choice& choice : row.choices) {
                EXPECT_TRUE(test::HasKey(table, choice.captionKey)) << choice.captionKey;
            }
        }
    }
}

// A check box among the files beside the portions is filled, applied and read by the table
// alone: it needs its stored member, its request member and its control's name.
TEST(OptionRows, FilesBesideThePortionsAreCompleteRows) {
    for (const OptionRow& row : options::Table()) {
        if (row.place != options::ConfigPlace::BesidePortions) {
            continue;
        }
        EXPECT_EQ(row.type, ValueType::Flag);
        EXPECT_TRUE(std::holds_alternative<bool options::StoredSplitChoices::*>(row.valueMember));
        EXPECT_NE(row.requestFlag, nullptr);
        EXPECT_NE(row.widgetName, nullptr);
        EXPECT_NE(row.captionKey, nullptr);
    }
}

// Each word of a list, read from the terminal, makes the request the window makes for that
// choice; a word the list does not have is refused.
TEST(OptionRows, TerminalWordsMakeTheRequestOfTheirChoice) {
    for (const OptionRow& row : options::Table()) {
        if (row.take == nullptr || row.choices.empty()) {
            continue;
        }
        for (const Choice& choice : row.choices) {
            if (choice.word.empty()) {
                continue;
            }
            SCOPED_TRACE(std::string(row.longName) + "=" + std::string(choice.word));
            options::SplitOptions split;
            ASSERT_TRUE(row.take(row, choice.word, split));
            const SplitRequest& r = split.request;
            switch (row.id) {
                case options::kOptSize:
                    EXPECT_EQ(r.portionSize, choice.value);
                    break;
                case options::kOptCompress:
                    EXPECT_TRUE(r.compressed);
                    EXPECT_EQ(static_cast<std::int64_t>(r.level), choice.value);
                    break;
                case options::kOptSelfRebuilding:
                    EXPECT_TRUE(r.selfRebuilding);
                    EXPECT_EQ(static_cast<std::int64_t>(r.stubSystem), choice.value);
                    break;
                case options::kOptRecovery:
                    EXPECT_EQ(options::RecoveryCode(r.recovery), choice.storedCode);
                    EXPECT_EQ(options::RecoveryAmountOf(choice.storedCode).value, r.recovery.value);
                    break;
                default:
                    ADD_FAILURE() << "a list the test does not know";
            }
        }
        options::SplitOptions split;
        EXPECT_FALSE(row.take(row, "x9", split)) << row.longName;
    }
}

TEST(OptionRows, PortionSizesAsTheTerminalWritesThem) {
    struct Case {
        const char* text;
        std::int64_t bytes;  // 0: refused
    };
    const Case cases[] = {
        {"720K", kFloppy720K},
        {"1.44m", kFloppy144M},
        {"1.63M", kFloppy163M},
        {"free", kFreeSpacePortion},
        {"dvd-dl", 8522825728},
        {"25M", 26214400},
        {"64k", 65536},
        {"60000", 60000},
        {"1.5M", 0},
        {"", 0},
        {"K", 0},
        {"9999999999999G", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(options::ParsePortionSize(c.text).value_or(0), c.bytes) << c.text;
    }
}

}  // namespace
}  // namespace zarnik
