// SPDX-License-Identifier: MIT
#include "lang/translation_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "table_keys.h"

namespace zarnik {
namespace {

// Every key the program's sources look up in the main table: the literals in the calls that
// translate (Tr, T, t, Translate, text, label; both keys of a choice between two) and the keys
// of the message catalogues' rows. The destination chooser looks up its own table. A key
// missing from the main table would put a "LangError" box in front of the user at the moment
// the text is needed.
std::set<std::string> KeysTheSourcesUse() {
    // The argument part stops at the first parenthesis of either kind, so a call with a nested
    // call inside its arguments does not match as a whole. A choice such as Tr(on ? "A" : "B")
    // does match, and both its keys are in the one group.
    static const std::regex call(R"re(\b(?:Tr|T|t|Translate|text|label)\(([^()]*)\))re");
    // The two groups keep their quotes, because the captured text is searched again with the
    // literal pattern. An empty "" fits a row but gives no key, since that pattern wants at least
    // one character.
    static const std::regex row(R"re(::\w+,\s*("\w*"),\s*("\w*"),\s*(?:K|MessageKind)::)re");
    // Only a literal made wholly of letters, digits and underscores counts as a key; one with a
    // blank or a punctuation mark in it is passed over.
    static const std::regex literal(R"re("(\w+)")re");
    std::set<std::string> keys;
    // Collects the keys in one captured argument list. The iterators point into the text, so it
    // must live through the loop; a match group passed in becomes a temporary string that lasts
    // until the call returns.
    const auto take = [&](const std::string& text) {
        for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) {
            keys.insert((*it)[1]);
        }
    };
    // The sources are read while the test runs, so the source tree must still be at
    // ZARNIK_SOURCE_DIR. If there is no src folder, the directory iterator throws and the test
    // fails.
    const std::filesystem::path src = std::filesystem::path(ZARNIK_SOURCE_DIR) / "src";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        const std::filesystem::path& path = entry.path();
        const std::string ext = path.extension().string();
        // Only the name of the folder directly above the file is compared with "lang": a source in
        // a folder further down would be scanned.
        if ((ext != ".cpp" && ext != ".h") || path.parent_path().filename() == "lang" ||
            path.filename() == "dest_chooser.cpp") {
            continue;
        }
        std::ifstream in(path);
        // The extra parentheses around the first iterator keep this from being read as the
        // declaration of a function. The text must stay alive while the match iterators below walk
        // through it.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const std::regex* pattern : {&call, &row}) {
            for (std::sregex_iterator it(text.begin(), text.end(), *pattern), end; it != end; ++it) {
                // Group 0 is the whole match, so the captures start at 1: one for a call, two for
                // a catalogue row.
                for (std::size_t group = 1; group < it->size(); ++group) {
                    take((*it)[group]);
                }
            }
        }
    }
    return keys;
}

// The two language buttons' hints are empty on purpose in the language they would switch to.
bool EmptyOnPurpose(std::string_view key, int language) {
    // Language 0 is English and 1 is French, so EnglishHint is empty in 0 and must have a text in
    // 1, and FrenchHint the other way round.
    return (key == "EnglishHint" && language == 0) || (key == "FrenchHint" && language == 1);
}

TEST(MainTableContents, HoldsEveryKeyTheSourcesUse) {
    TranslationTable table(MainTableWords());
    const std::set<std::string> keys = KeysTheSourcesUse();
    // The scan sees the calls: if it found none, it read no sources.
    ASSERT_GT(keys.size(), 100u);
    for (const std::string& key : keys) {
        // An expectation rather than an assertion, so that one run names every missing key.
        EXPECT_TRUE(test::HasKey(table, key)) << key;
    }
}

TEST(MainTableContents, EveryKeyHasTextsInBothLanguages) {
    TranslationTable table(MainTableWords());
    std::set<std::string> missing;
    // Notes each key the lookup does not find. The text the handler could change is left alone;
    // only the set matters, and it is checked after the loop.
    table.SetNotFoundHandler([&](const std::string& id, std::string&) { missing.insert(id); });
    const auto words = MainTableWords();
    // The words are one flat list in groups of three, a key followed by its two texts, so a step
    // of three goes from key to key.
    for (std::size_t i = 0; i < words.size(); i += 3) {
        const std::string_view key = words[i];
        for (const int language : {0, 1}) {
            ASSERT_TRUE(table.SetActiveLanguage(language));
            const std::string text = table.Translate(key);
            // Compared both ways: a text left empty by mistake fails, and so does a language
            // button's hint that gets a text where it should have none.
            EXPECT_EQ(text.empty(), EmptyOnPurpose(key, language)) << key << " in language " << language;
        }
    }
    EXPECT_TRUE(missing.empty());
}

TEST(MainTableContents, GroupsAreCompleteAndKeysArePlainAscii) {
    const auto words = MainTableWords();
    // Stops here if a word is missing or one too many, since every later group would then be
    // shifted and texts would be taken for keys.
    ASSERT_EQ(words.size() % 3, 0u);
    std::map<std::string_view, int> seen;
    for (std::size_t i = 0; i < words.size(); i += 3) {
        const std::string_view key = words[i];
        ASSERT_FALSE(key.empty()) << "group " << i / 3;
        for (const char c : key) {
            // Refuses blanks, control characters and bytes beyond ASCII, whether char is signed or
            // not: 0xC3 is -61 when signed and fails the first comparison, 195 when unsigned and
            // fails the second.
            EXPECT_TRUE(c > ' ' && c < 0x7F) << key;
        }
        // The map holds views and no copies, so the words must outlive it.
        ++seen[key];
    }
    // Every key is held once: a second group under a key would never be shown.
    for (const auto& [key, count] : seen) {
        EXPECT_EQ(count, 1) << key;
    }
}

// Texts are UTF-8 and stay within Latin-1, the range the split files' messages were made for.
TEST(MainTableContents, TextsAreUtf8WithinLatin1) {
    for (const auto words : {MainTableWords(), ChooserTableWords()}) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::string_view text = words[i];
            for (std::size_t j = 0; j < text.size(); ++j) {
                // Without the cast, a signed char would make 0xC3 negative, and it would pass for
                // ASCII in the comparison below.
                const auto c = static_cast<unsigned char>(text[j]);
                if (c < 0x80) {
                    // Control characters, line ends and tabs included, are refused. The message
                    // names the group's key: for word 7, 7 - 7 % 3 = 6 is where its group starts.
                    EXPECT_GE(c, 0x20) << words[i - i % 3];
                    continue;
                }
                // A two-byte sequence for U+0080..U+00FF starts with 0xC2 or 0xC3.
                ASSERT_TRUE((c == 0xC2 || c == 0xC3) && j + 1 < text.size()) << words[i - i % 3];
                // The assertion above makes sure this byte exists. Moving j here also keeps the
                // loop from taking it for a first byte: "é" is 0xC3 0xA9, and 0xA9 & 0xC0 gives
                // 0x80.
                const auto next = static_cast<unsigned char>(text[++j]);
                EXPECT_EQ(next & 0xC0, 0x80) << words[i - i % 3];
            }
        }
    }
}

// Texts whose exact form matters to the code that joins them with numbers or shows them as
// they stand: blanks at either end, doubled blanks, and the wording the messages always had.
TEST(MainTableContents, ExactTextsOfPiecesAndQuirks) {
    struct Case {
        std::string_view key;
        std::string_view english;
        std::string_view french;
    };
    // A selection, not the whole table. Pieces carry the blanks around the value put between them:
    // "Split/Rebuild performed at " ends with one and " K/Sec." starts with one. EnglishCaption
    // and FrenchCaption are the same in both languages. A wording changed in the table must be
    // changed here too.
    const Case cases[] = {
        {"BitTooSmall",
         "Zarnik Error 04 : The destination portion size is too small.  For this file, the portions must "
         "be at least ",
         "Erreur Zarnik 04 : La taille des morceaux cibles est trop petite.  Pour ce fichier, les morceaux "
         "doivent être d'au moins "},
        {"ROMedia1", "Zarnik Error 05 : You have selected a ",
         "Erreur Zarnik 05 : Vous avez sélectionné un lecteur "},
        {"ROMedia2",
         " drive as the destination for the split.  This is read-only media.  Please select a writeable "
         "drive.",
         " comme cible pour la scission.  Ceci est un lecteur utilisable en lecture seulement.  Veuillez "
         "sélectionner un lecteur où il est possible d'écrire."},
        {"UnableOpenRead",
         "Zarnik Error 02: Unable to open source file for reading - check file permissions?",
         "Erreur Zarnik 02 : Impossible d'ouvrir le fichier source en lecture - vérifiez les permissions?"},
        {"NotZarnikFile", "Zarnik Error 14 : Not an Zarnik file!",
         "Erreur Zarnik 14 : Pas un fichier Zarnik!"},
        {"PortionsProcessed", "Portions processed: ", "Morceaux traités: "},
        {"BytesSec1", "Split/Rebuild performed at ", "Scission/Fusion se fait à "},
        {"BytesSec2", " K/Sec.", " Ko/Sec."},
        {"CommaSeparator", ",", "."},
        {"BytesText", "bytes", "octets"},
        {"SplitOK", "Split completed successfully", "Scission terminée avec succès."},
        {"HelpText", "&Help", "&?"},
        {"P1Caption", "R&ebuild", "Reconstr&uire"},
        {"P3Caption", "Co&nfig", "Para&m."},
        {"BuildCaption", "Build", "Reconst."},
        {"BuildHint", "Build|Rebuild the selected file", "Reconstruire|Reconstruire le fichier sélectionné"},
        {"FlashCaption", "Flash", "Clign."},
        {"GB10Caption", "User Interface", "Esthétisme"},
        {"GB10Hint", "Change the look and feel of the program", "Modifier l'apparence du programme"},
        {"EnglishCaption", "English", "English"},
        {"FrenchCaption", "Français", "Français"},
        {"Radio1", "1.63M (DMF, 2K clusters)", "1,63Mo (DMF, groupes de 2Ko)"},
        {"fmFileExistOver", "Overwrite", "Ecraser"},
        {"fmFileExistAll", "All", "Tous"},
        {"fmFileExistCanc", "Cancel", "Annuler"},
        {"frm10Lab5Cap", "Original Size :", "Taille d'origine :"},
        {"AbtLb1Cap", "Memory Load:", "Charge mémoire:"},
        {"UnableOpenWrite2", " : this portion could not be created.", " : ce morceau n'a pas pu être créé."},
    };
    TranslationTable table(MainTableWords());
    for (const Case& c : cases) {
        // The table answers in its active language, so it is switched before each lookup. The
        // assertion keeps a refused switch from comparing one language's text with the other's.
        ASSERT_TRUE(table.SetActiveLanguage(0));
        EXPECT_EQ(table.Translate(c.key), c.english) << c.key;
        ASSERT_TRUE(table.SetActiveLanguage(1));
        EXPECT_EQ(table.Translate(c.key), c.french) << c.key;
    }
}

TEST(MainTableContents, NumberedErrorsNameTheProductAndTheirNumber) {
    struct Case {
        std::string_view key;
        std::string_view number;
    };
    // The numbers are text, to keep the leading zero. 13, 16 and 17 are not among them.
    const Case cases[] = {
        {"SelFileFirst", "01"},        {"UnableOpenRead", "02"},  {"FileSmallerThanPortion", "03"},
        {"BitTooSmall", "04"},         {"ROMedia1", "05"},        {"UnableOpenWrite", "06"},
        {"UnableWrite", "07"},         {"UnableWriteOut", "08"},  {"SelectFileToRebuild", "09"},
        {"SelectFileToCompare", "10"}, {"UnexpEOF", "11"},        {"NoFilesFound", "12"},
        {"NotZarnikFile", "14"},       {"SelfExtNotFound", "15"}, {"UnableRebuild", "18"},
        {"NoSpaceRebuilder", "19"},    {"DamagedData", "20"},
    };
    TranslationTable table(MainTableWords());
    for (const Case& c : cases) {
        ASSERT_TRUE(table.SetActiveLanguage(0));
        // The English check ends at the number because the texts differ after it: "Error 02:" has
        // no blank before the colon, "Error 04 :" has one. The French texts all have the blank, so
        // there the colon is checked too.
        EXPECT_TRUE(table.Translate(c.key).starts_with("Zarnik Error " + std::string(c.number))) << c.key;
        ASSERT_TRUE(table.SetActiveLanguage(1));
        EXPECT_TRUE(table.Translate(c.key).starts_with("Erreur Zarnik " + std::string(c.number) + " : "))
            << c.key;
    }
}

TEST(ChooserTableContents, HoldsItsKeysInBothLanguages) {
    struct Case {
        std::string_view key;
        std::string_view english;
        std::string_view french;
    };
    const Case cases[] = {
        {"lbDestCap", "Choose the destination folder for the rebuilt file",
         "Choisir le dossier cible pour le fichier, une fois reconstruit."},
        {"btnOKCap", "OK", "OK"},
        {"frmDestCap", "Choose folder", "Choisir dossier"},
        {"SelFolder", "Please select a folder", "Veuillez sélectionner un dossier"},
        {"SelOtherFolder", "Please select a folder on another drive",
         "Veuillez sélectionner un dossier sur un autre lecteur"},
        {"NotEnoughSpace", "There is not enough space on the drive you have selected for the rebuilt file.",
         "Il n'y a pas assez d'espace libre sur le disque que vous avez sélectionné pour le fichier."},
        {"Error", "Error", "Erreur"},
        // The chooser's Cancel button, the way out when no drive has room.
        {"btnCancelCap", "Cancel", "Annuler"},
        // The path field and the New Folder button.
        {"lbPathCap", "&Folder:", "&Dossier :"},
        {"btnNewFolderCap", "&New Folder", "&Nouveau dossier"},
        {"NewFolderPrompt", "Name of the new folder:", "Nom du nouveau dossier :"},
        {"NewFolderName", "New Folder", "Nouveau dossier"},
        {"NewFolderFailed", "Unable to create the folder", "Impossible de créer le dossier"},
        {"NoSuchFolder", "There is no such folder", "Ce dossier n'existe pas"},
    };
    TranslationTable table(ChooserTableWords());
    // With the lookups below, this pins the table to exactly these keys: 14 cases make 42 words. A
    // key added to the chooser's table fails here until it has a case of its own.
    ASSERT_EQ(ChooserTableWords().size(), std::size(cases) * 3);
    for (const Case& c : cases) {
        ASSERT_TRUE(table.SetActiveLanguage(0));
        EXPECT_EQ(table.Translate(c.key), c.english) << c.key;
        ASSERT_TRUE(table.SetActiveLanguage(1));
        EXPECT_EQ(table.Translate(c.key), c.french) << c.key;
    }
}

}  // namespace
}  // namespace zarnik
