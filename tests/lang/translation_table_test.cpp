// SPDX-License-Identifier: MIT
#include "lang/translation_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table_keys.h"

namespace zarnik {
namespace {

// A main table that records every key handed to its not-found handler, as the main window's
// "LangError" box would show it.
class MainTable : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test starts with the table in
    // English and an empty list. The table is initialised before this body runs, which lets the
    // handler be set here.
    MainTable() {
        m_table.SetNotFoundHandler([this](const std::string& id, std::string& result) {
            m_missing.push_back(id);
            // Reached only for keys that are not found. It pins the order inside Translate: the
            // key is copied into the result first, so a handler that does nothing still leaves a
            // usable text.
            EXPECT_EQ(result, id) << "the result is set to the key before the handler runs";
        });
    }

    TranslationTable m_table{MainTableWords()};
    std::vector<std::string> m_missing;
};

TEST_F(MainTable, StartsInEnglishWithTwoLanguages) {
    EXPECT_EQ(m_table.ActiveLanguage(), 0);
    EXPECT_TRUE(m_table.SetActiveLanguage(1));
    // Valid indexes are 0 and 1, so 2 is the first one refused.
    EXPECT_FALSE(m_table.SetActiveLanguage(2));
    ASSERT_TRUE(m_table.SetActiveLanguage(0));
    EXPECT_EQ(m_table.Translate("BytesText"), "bytes");
}

// Both rate keys stand twice in the main table. The texts expected here are those of the first
// group, in either language.
TEST_F(MainTable, FirstGroupOfADuplicatedKeyAnswers) {
    EXPECT_EQ(m_table.Translate("BytesSec1"), "Split/Rebuild performed at ");
    EXPECT_EQ(m_table.Translate("BytesSec2"), " K/Sec.");
    ASSERT_TRUE(m_table.SetActiveLanguage(1));
    EXPECT_EQ(m_table.Translate("BytesSec1"), "Scission/Fusion se fait à ");
    EXPECT_EQ(m_table.Translate("BytesSec2"), " Ko/Sec.");
    EXPECT_TRUE(m_missing.empty());
}

TEST_F(MainTable, KeysAreCaseSensitiveAndMissingKeysComeBackThroughTheHandler) {
    EXPECT_EQ(m_table.Translate("bytestext"), "bytestext");
    EXPECT_EQ(m_table.Translate("BYTESTEXT"), "BYTESTEXT");
    // The blank at the end counts: keys are compared as given, without trimming.
    EXPECT_EQ(m_table.Translate("BytesText "), "BytesText ");
    // A vector keeps the order and would show a handler called twice for one lookup.
    EXPECT_EQ(m_missing, (std::vector<std::string>{"bytestext", "BYTESTEXT", "BytesText "}));
    EXPECT_EQ(m_table.Translate("BytesText"), "bytes");
    EXPECT_EQ(m_missing.size(), 3u);
}

TEST_F(MainTable, HandlerMayReplaceTheResult) {
    // Takes the place of the fixture's recording handler, so nothing reaches m_missing in this
    // test.
    m_table.SetNotFoundHandler([](const std::string&, std::string& result) { result = "replaced"; });
    EXPECT_EQ(m_table.Translate("NoSuchKey"), "replaced");
}

TEST_F(MainTable, EmptyTextsAreReturnedWithoutTheHandler) {
    // An empty text is a found answer. If it were treated as missing, the key would come back and
    // the handler would run.
    EXPECT_EQ(m_table.Translate("EnglishHint"), "");
    EXPECT_EQ(m_table.Translate("FrenchHint"), "Français|Affichage en langue française");
    ASSERT_TRUE(m_table.SetActiveLanguage(1));
    EXPECT_EQ(m_table.Translate("EnglishHint"), "English|English language display");
    EXPECT_EQ(m_table.Translate("FrenchHint"), "");
    EXPECT_TRUE(m_missing.empty());
}

TEST_F(MainTable, APrefixKeyMatchesOnlyItself) {
    // The text equals the key here, and also for Read below, so the result can't tell found from
    // missing. Only the final check of m_missing does.
    EXPECT_EQ(m_table.Translate("Compression"), "Compression");
    EXPECT_EQ(m_table.Translate("CompressionHint"), "|Changes the settings for compression when splitting.");
    EXPECT_EQ(m_table.Translate("Compress"), "Compress");
    EXPECT_EQ(m_table.Translate("Read"), "Read");
    EXPECT_EQ(m_table.Translate("ReadError"), "Read Error");
    EXPECT_EQ(m_missing, (std::vector<std::string>{"Compress"}));
}

TEST_F(MainTable, SwitchChangesTheNextAnswerOnly) {
    // Kept as a string of its own, to show that a text already fetched stays English after the
    // switch.
    const std::string before = m_table.Translate("UnexpEOF");
    ASSERT_TRUE(m_table.SetActiveLanguage(1));
    EXPECT_EQ(before, "Zarnik Error 11 : Unexpected end of input file found.  Operation cancelled.");
    EXPECT_EQ(m_table.Translate("CommaSeparator"), ".");
    EXPECT_EQ(m_table.Translate("UnexpEOF"),
              "Erreur Zarnik 11 : Fin inattendu du fichier source trouvé.  Opération annulée.");
    ASSERT_TRUE(m_table.SetActiveLanguage(0));
    EXPECT_EQ(m_table.Translate("CommaSeparator"), ",");
}

TEST_F(MainTable, RefusesALanguageOutsideTheTable) {
    // Starts from French, so a refusal that fell back to language 0 would be noticed.
    ASSERT_TRUE(m_table.SetActiveLanguage(1));
    // Besides the nearest index, 2, these are values that narrowing to a byte would change: 256
    // would become 0, a valid language, and -1 would become 255.
    for (const int index : {2, 3, 255, 256, -1}) {
        EXPECT_FALSE(m_table.SetActiveLanguage(index)) << index;
        EXPECT_EQ(m_table.ActiveLanguage(), 1) << index;
    }
    EXPECT_EQ(m_table.Translate("BytesText"), "octets");
}

TEST_F(MainTable, ContainsCallsNoHandler) {
    EXPECT_TRUE(test::HasKey(m_table, "BytesText"));
    EXPECT_FALSE(test::HasKey(m_table, "bytestext"));
    // The second lookup above failed, yet nothing was recorded, so asking for a key never opens
    // the error box.
    EXPECT_TRUE(m_missing.empty());
}

TEST(TablesAreSeparate, ChooserKeysAreNotInTheMainTableAndBackwards) {
    std::vector<std::string> missing;
    TranslationTable main(MainTableWords());
    main.SetNotFoundHandler([&](const std::string& id, std::string&) { missing.push_back(id); });
    TranslationTable chooser(ChooserTableWords());

    EXPECT_EQ(main.Translate("SelFolder"), "SelFolder");
    EXPECT_EQ(main.Translate("Error"), "Error");
    // Both keys exist in the chooser's table, but the main table must report them as missing.
    EXPECT_EQ(missing, (std::vector<std::string>{"SelFolder", "Error"}));

    // The chooser table has no handler: a missing key comes back silently.
    EXPECT_EQ(chooser.Translate("ErrorText"), "ErrorText");
    EXPECT_EQ(chooser.Translate("SelFolder"), "Please select a folder");
    EXPECT_EQ(chooser.Translate("Error"), "Error");
    ASSERT_TRUE(chooser.SetActiveLanguage(1));
    EXPECT_EQ(chooser.Translate("SelFolder"), "Veuillez sélectionner un dossier");
    EXPECT_EQ(chooser.Translate("Error"), "Erreur");
    EXPECT_EQ(main.ActiveLanguage(), 0) << "each table has its own language";
}

TEST(TableData, TrailingIncompleteGroupIsNeverExamined) {
    // Five words make one full group and two words over. B has its English text but no French one,
    // so the whole group is ignored and B comes back as its own name instead of "b".
    constexpr std::string_view kWords[] = {"A", "a", "á", "B", "b"};
    TranslationTable table(kWords);
    EXPECT_EQ(table.Translate("A"), "a");
    EXPECT_EQ(table.Translate("B"), "B");
    EXPECT_FALSE(test::HasKey(table, "B"));
}

}  // namespace
}  // namespace zarnik
