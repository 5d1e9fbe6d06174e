// SPDX-License-Identifier: MIT
// One header, one verdict: the rebuild engine, the Build and Compare lists and the search's
// header reader judge every first portion alike.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/split_file_list.h"
#include "core/engine/engine_context.h"
#include "core/format/format.h"
#include "core/rebuild/rebuild_engine.h"
#include "fake_drives.h"
#include "lang/translation_table.h"
#include "scripted_host.h"
#include "temp_dir.h"

namespace zarnik {
namespace {

using test::TempDir;
using test::WriteFile;

enum class Verdict { SplitFile, NotSplitFile, Damaged };

const char* Name(Verdict v) {
    switch (v) {
        case Verdict::SplitFile:
            return "split file";
        case Verdict::NotSplitFile:
            return "not a split file";
        case Verdict::Damaged:
            return "damaged";
    }
    return "?";
}

// A current-format header with the given fields, the flag byte and a little data.
std::string Header(const std::string& path, const std::string& size) {
    return std::string("\xED") + path + '\x1A' + size + '\x1A' + '\0' + "data";
}

class HeaderVerdictTest : public ::testing::Test {
protected:
    // What the rebuild engine makes of REPORT.DOC.1: it opens the set, or shows which message.
    Verdict Engine() {
        test::ScriptedHost host;
        test::FakeDrives drives;
        TempFileRecord record;
        EngineContext ctx{host, drives, m_text, m_stubs.path(), record};
        if (OpenSplitFile(ctx, m_dir.path(), "REPORT.DOC.1")) {
            EXPECT_TRUE(host.events.empty());
            return Verdict::SplitFile;
        }
        EXPECT_EQ(host.events.size(), 1u);
        if (!host.events.empty() && host.events.back().text == m_text.Translate("NotZarnikFile")) {
            return Verdict::NotSplitFile;
        }
        EXPECT_EQ(host.events.back().text, m_text.Translate("UnexpEOF"));
        return Verdict::Damaged;
    }

    // What the Build and Compare lists show for it.
    Verdict List() {
        const std::vector<SplitFileRow> rows = ListSplitFiles(m_dir.path(), m_stubs.path(), m_text);
        EXPECT_EQ(rows.size(), 1u);
        switch (rows.at(0).kind) {
            case SplitFileRow::Kind::SplitFile:
                return Verdict::SplitFile;
            case SplitFileRow::Kind::NotZarnikFile:
                return Verdict::NotSplitFile;
            case SplitFileRow::Kind::ReadError:
            case SplitFileRow::Kind::FirstPortionMissing:
                break;
        }
        return Verdict::Damaged;
    }

    // What the header reader of the search results says.
    Verdict Search() {
        File file;
        EXPECT_TRUE(file.Open(m_dir / "REPORT.DOC.1", File::Mode::Read));
        SplitHeader header;
        switch (ReadHeaderFields(file, header)) {
            case HeaderStatus::Ok:
                return Verdict::SplitFile;
            case HeaderStatus::NotSplitFile:
                return Verdict::NotSplitFile;
            case HeaderStatus::Truncated:
            case HeaderStatus::BadSize:
                break;
        }
        return Verdict::Damaged;
    }

    TempDir m_dir;
    TempDir m_stubs;
    TranslationTable m_text{MainTableWords()};
};

TEST_F(HeaderVerdictTest, EngineListsAndSearchAgree) {
    const std::string longest(kMaxHeaderField, 'p');
    struct Case {
        const char* what;
        std::string bytes;
        Verdict verdict;
    };
    const Case cases[] = {
        {"current format", MakeSplitHeader("C:\\DATA\\REPORT.DOC", 100000, false) + "data",
         Verdict::SplitFile},
        {"older format", std::string("\xEC") + "/home/ann/OLD.TXT\x1A" + "4\x1A" + "data",
         Verdict::SplitFile},
        {"empty stored path", Header("", "4"), Verdict::SplitFile},
        {"size with leading zeros", Header("R", "0004"), Verdict::SplitFile},
        {"stored path of the longest field", Header(longest, "4"), Verdict::SplitFile},
        {"size text of the longest field", Header("R", std::string(kMaxHeaderField - 1, '0') + "4"),
         Verdict::SplitFile},
        {"empty file", "", Verdict::NotSplitFile},
        {"no marker", "plain text", Verdict::NotSplitFile},
        {"marker alone", "\xED", Verdict::Damaged},
        {"stored path without its end", std::string("\xED") + "C:\\CUT.DOC", Verdict::Damaged},
        {"size without its end", std::string("\xED") + "C:\\CUT.DOC\x1A" + "123", Verdict::Damaged},
        // One byte past the longest field, and the last length the block-wise reading once
        // accepted while the lists refused it.
        {"stored path one byte too long", Header(longest + "p", "4"), Verdict::Damaged},
        {"stored path 511 bytes too long", Header(longest + std::string(511, 'p'), "4"), Verdict::Damaged},
        {"stored path far too long", Header(std::string(70000, 'p'), "4"), Verdict::Damaged},
        {"size text one byte too long", Header("R", std::string(kMaxHeaderField, '0') + "4"),
         Verdict::Damaged},
        {"empty size text", Header("R", ""), Verdict::Damaged},
        {"size text not a number", Header("R", "1x"), Verdict::Damaged},
        {"negative size", Header("R", "-4"), Verdict::Damaged},
        {"size too large for a number", Header("R", "99999999999999999999"), Verdict::Damaged},
    };
    // Not in the table: a current-format header that ends right behind its size field. The
    // lists never read the flag byte, so they show it as a split file that the rebuild then
    // refuses with error 11.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(m_dir / "REPORT.DOC.1", c.bytes);
        EXPECT_STREQ(Name(Engine()), Name(c.verdict));
        EXPECT_STREQ(Name(List()), Name(c.verdict));
        EXPECT_STREQ(Name(Search()), Name(c.verdict));
    }
}

}  // namespace
}  // namespace zarnik
