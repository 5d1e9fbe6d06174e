// SPDX-License-Identifier: MIT
// A password-protected first portion in the Rebuild and Compare lists and in the search: it is
// listed and found as a set, says that it is password-protected, and shows neither the sealed
// name nor the sealed size.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "catalog/drive_search.h"
#include "catalog/found_file_info.h"
#include "catalog/header_probe.h"
#include "catalog/split_file_list.h"
#include "core/format/format.h"
#include "core/sealed/sealed_set.h"
#include "core/sealed/secret.h"
#include "lang/translation_table.h"
#include "temp_dir.h"

namespace zarnik {
namespace {

using test::TempDir;
using test::WriteFile;

// Follows one password-protected first portion through the folder list, the search and the labels,
// to check that it counts as a split set while its original name and size stay out of what is
// shown. SetUp seals the bytes anew for each test and writes them to LOCKED.1 beside an
// unprotected PLAIN.1; the damage test derives its broken files from the same bytes. This name is
// both sealed into the header and searched for in the labels, so both uses must share the
// constant.
constexpr const char* kSecretName = "CONTRACT-ALICE.DOC";

// The first bytes of a sealed first portion of kSecretName, 987654321 bytes long.
std::string SealedFirstBytes() {
    sealed::Password password;
    const std::string typed = "correct horse";
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns a string. After a failure the function therefore runs on.
    EXPECT_TRUE(password.Append(typed.data(), typed.size()));
    sealed::SetSealer sealer;
    sealed::SealedContents contents;
    contents.name = kSecretName;
    contents.originalSize = 987654321;
    EXPECT_EQ(sealer.Begin(password, sealed::LeastKdfCost(), contents), sealed::SetSealer::Start::Ok);
    return sealer.FirstBytes();
}

class SealedRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before the sealing below. Being fatal, a failure here also keeps the test
        // body from running.
        ASSERT_TRUE(sealed::SodiumReady());
        m_first = SealedFirstBytes();
        // The 64 filler bytes do not come from the sealer, so the file must be recognised by its
        // first bytes alone, without a password.
        WriteFile(m_dir / "LOCKED.1", m_first + std::string(64, 'c'));
        WriteFile(m_dir / "PLAIN.1", MakeSplitHeader("/home/ann/PLAIN.TXT", 5, false) + "hello");
    }
    TempDir m_dir;
    TranslationTable m_text{MainTableWords()};
    std::string m_first;
};

TEST_F(SealedRowsTest, ListedAsPasswordProtectedWithoutNameOrSizeInBothLanguages) {
    for (const int language : {0, 1}) {
        ASSERT_TRUE(m_text.SetActiveLanguage(language));
        const std::vector<SplitFileRow> rows = ListSplitFiles(m_dir.path(), m_dir.path(), m_text);
        // Fatal because the code below indexes both rows; LOCKED.1 sorts before PLAIN.1.
        ASSERT_EQ(rows.size(), 2u);
        const SplitFileRow& locked = rows[0];
        EXPECT_EQ(locked.name, "LOCKED.1");
        EXPECT_EQ(locked.kind, SplitFileRow::Kind::SplitFile);
        EXPECT_TRUE(locked.sealed);
        EXPECT_EQ(locked.originalName, m_text.Translate("SealedStatus"));
        EXPECT_FALSE(locked.originalSize.has_value());
        EXPECT_TRUE(locked.sizeDigits.empty());
        EXPECT_FALSE(rows[1].sealed);
        EXPECT_EQ(rows[1].originalName, "PLAIN.TXT");
    }
    ASSERT_TRUE(m_text.SetActiveLanguage(0));
    // The comparison in the loop has Translate on one side and would also accept a wrong table
    // entry, so the words themselves are pinned here.
    EXPECT_EQ(m_text.Translate("SealedStatus"), "Password-protected");
    ASSERT_TRUE(m_text.SetActiveLanguage(1));
    EXPECT_EQ(m_text.Translate("SealedStatus"), "Protégé par un mot de passe");
}

TEST_F(SealedRowsTest, DamagedSealedHeaderIsAReadErrorRow) {
    // Cut inside the readable header, and a header whose chunk size no writer makes (marker,
    // magic, version, KDF, passes, memory, salt and set id come before it).
    WriteFile(m_dir / "CUT.1", m_first.substr(0, 20));
    std::string garbled = m_first;
    // The fields before the salt take 1 + 4 + 1 + 1 + 4 + 8 = 19 bytes, so the 20 bytes of CUT.1
    // end one byte into the salt. If the header layout changes, this sum must change with it, or
    // the zeros land in another field.
    const std::size_t chunkSizeAt = 1 + 4 + 1 + 1 + 4 + 8 + sealed::kSaltBytes + sealed::kSetIdBytes;
    // Four bytes replace four, so the length and later offsets stay as they were and only the
    // chunk size, now 0, is bad.
    garbled.replace(chunkSizeAt, 4, std::string(4, '\0'));
    WriteFile(m_dir / "ODD.1", garbled);
    int damaged = 0;
    for (const SplitFileRow& row : ListSplitFiles(m_dir.path(), m_dir.path(), m_text)) {
        if (row.name == "CUT.1" || row.name == "ODD.1") {
            ++damaged;
            EXPECT_FALSE(row.sealed) << row.name;
            EXPECT_EQ(row.kind, SplitFileRow::Kind::ReadError) << row.name;
        }
    }
    // Without this count the test would pass even if neither file were listed, since the checks
    // inside the loop would never run.
    EXPECT_EQ(damaged, 2);
    EXPECT_FALSE(IsSealedFirstPortion(m_dir / "CUT.1", {}));
    EXPECT_TRUE(IsSealedFirstPortion(m_dir / "LOCKED.1", {}));
    EXPECT_FALSE(IsSealedFirstPortion(m_dir / "PLAIN.1", {}));
    EXPECT_FALSE(IsSealedFirstPortion(m_dir / "MISSING.1", {}));
}

TEST_F(SealedRowsTest, SearchFindsItAndSaysItIsPasswordProtected) {
    EXPECT_TRUE(IsFirstPortion(m_dir / "LOCKED.1", {}));
    const FoundFileInfo info = DescribeFoundFile(m_dir / "LOCKED.1");
    EXPECT_EQ(info.status, FoundFileInfo::Status::Sealed);
    EXPECT_TRUE(info.splitFile);
    // Expected values of the second to fourth labels. The French texts for name and size differ in
    // gender (caché, cachée), so one shared text would not serve both.
    const std::pair<int, std::array<const char*, 3>> cases[] = {
        {0, {"Yes - version 1.5, password-protected", "hidden by the password", "hidden by the password"}},
        {1,
         {"Oui - version 1.5, protégé par un mot de passe", "caché par le mot de passe",
          "cachée par le mot de passe"}},
    };
    for (const auto& [language, words] : cases) {
        ASSERT_TRUE(m_text.SetActiveLanguage(language));
        const std::array<std::string, 4> labels = FoundFileLabels(info, m_text);
        EXPECT_EQ(labels[0], m_text.Translate("frm10Lab2Cap") + " LOCKED.1");
        EXPECT_EQ(labels[1], m_text.Translate("frm10Lab3Cap") + " " + words[0]);
        EXPECT_EQ(labels[2], m_text.Translate("frm10Lab4Cap") + " " + words[1]);
        EXPECT_EQ(labels[3], m_text.Translate("frm10Lab5Cap") + " " + words[2]);
        for (const std::string& label : labels) {
            EXPECT_EQ(label.find(kSecretName), std::string::npos) << label;
            // Looks for the first three digits only, because a size would be shown grouped, as
            // 987,654,321 or 987.654.321, and a search for the whole number would miss it.
            EXPECT_EQ(label.find("987"), std::string::npos) << label;
        }
    }
}

}  // namespace
}  // namespace zarnik
