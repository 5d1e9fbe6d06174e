// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "core/deflate/deflate_stream.h"
#include "core/io/temp_file.h"
#include "file_size_limit.h"
#include "split_test_fixture.h"

namespace zarnik::test {
namespace {

using Kind = ScriptedHost::Kind;

// Forces a split to fail in a dozen or so ways and checks the outcome, the messages shown and the
// portions left on disk. A table pairs each FailureCase with a function that builds its Expected
// message. For both languages the loop resets the folders, drives and host, makes a source, lets
// the case arrange its obstacle and then runs SplitFile. Obstacles are real where possible:
// directories that hold a portion's name, a cap on file size, a source cut short during the split.
// A second test covers a compressed split that runs out of room, with no table.
struct Expected {
    Kind kind;
    const char* key;
    std::string tail;  // text after the key's text
    // Caption and icon are compared for a Box only.
    std::string caption;
    BoxIcon icon;
    // The kind and the help topic are compared for a Dialog only, so the values that Box rows give
    // here have no effect.
    DialogKind dialogKind;
    Buttons buttons;
    int helpTopic;
};

struct FailureCase {
    const char* name;
    std::int64_t sourceSize, portionSize;
    // May be null when the sizes alone cause the failure. Naming the type as "class Failures" also
    // declares it, which lets this struct stand before the fixture.
    std::function<void(class Failures&, SplitRequest&)> arrange;
    SplitOutcome outcome;
    bool messageShown;  // the failure's own message (else the command shows it)
    // Name endings after "REPORT.DOC.", in sorted order, since they are compared with a sorted
    // listing.
    std::vector<const char*> portionsLeft;
};

class Failures : public SplitFixture {
public:
    // Only the size of the stub matters to the cases that use it, so its content is filler.
    std::filesystem::path Stub(const char* name, std::int64_t size) {
        const auto p = dir / "stubs" / name;
        WriteFile(p, std::string(static_cast<std::size_t>(size), 'S'));
        return p;
    }
    // Kept in the fixture because the cap must outlive the arrange function that sets it and last
    // through SplitFile.
    std::unique_ptr<FileSizeLimit> limit;
};

TEST_F(Failures, EveryFailureIsShownOnceWithItsKindTextAndHelpTopic) {
    const std::string base = "REPORT.DOC.";
    struct Row {
        FailureCase c;
        // Called after the split, so it translates in the language then active and sees the
        // request as arranged. It is null where no message is expected.
        std::function<Expected(Failures&, const SplitRequest&)> expected;
    };
    // The key and topic are captured by copy because the returned function outlives this call.
    const auto info = [](const char* key, int topic) {
        return [=](Failures&, const SplitRequest&) {
            return Expected{Kind::Dialog, key,  "", "", BoxIcon::None, DialogKind::Information,
                            Buttons::Ok,  topic};
        };
    };
    const std::vector<Row> rows = {
        {{"02 source missing",
          0,
          60000,
          [](Failures&, SplitRequest& r) { r.source += ".none"; },
          SplitOutcome::CannotRead,
          false,
          {}},
         nullptr},
        {{"03 source smaller than a portion", 59999, 60000, nullptr, SplitOutcome::SourceTooSmall, false, {}},
         nullptr},
        {{"06 first portion",
          100000,
          60000,
          [](Failures& f, SplitRequest&) {
              // A directory under the portion's name cannot be opened for writing, even after the
              // scripted answer agrees to overwrite it.
              std::filesystem::create_directories(f.Dest() / "REPORT.DOC.1");
              f.host.fileExistsAnswers = {FileExistsAnswer::Overwrite};
          },
          SplitOutcome::CannotCreate,
          false,
          {}},
         nullptr},
        {{"06 later portion",
          100000,
          60000,
          [](Failures& f, SplitRequest&) {
              // Portion 1 is written before this obstacle is met; the empty list of portions left
              // shows that it is removed again.
              std::filesystem::create_directories(f.Dest() / "REPORT.DOC.2");
              f.host.fileExistsAnswers = {FileExistsAnswer::Overwrite};
          },
          SplitOutcome::Stopped,
          true,
          {}},
         info("UnableOpenWrite", 40)},
        {{"06 portion 10 of a name at the length limit",
          100,
          60000,
          [](Failures& f, SplitRequest& r) {
              // With 253 characters, ".1" to ".9" make names of 255, the usual limit of a file
              // system, and ".10" makes 256. 600,000 bytes in portions of 60,000 need at least ten
              // portions, so the split does reach that name.
              r.source = f.MakeSource(std::string(253, 'n'), NoiseBytes(600000));
          },
          SplitOutcome::Stopped,
          true,
          {}},
         info("UnableOpenWrite", 40)},
        {{"07 header",
          100000,
          60000,
          [](Failures& f, SplitRequest&) { f.limit = std::make_unique<FileSizeLimit>(10); },
          SplitOutcome::Stopped,
          true,
          {}},
         info("UnableWrite", 42)},
        {{"07 portion data (disk full)",
          300000,
          200000,
          [](Failures& f, SplitRequest&) { f.limit = std::make_unique<FileSizeLimit>(100000); },
          SplitOutcome::Stopped,
          true,
          {}},
         info("UnableWrite", 42)},
        // A set of one portion: a compressed one (a plain source of a portion's length needs
        // two, as its header leaves the first portion less room than the data).
        {{"07 end marker",
          62000,
          60000,
          [](Failures& f, SplitRequest& r) {
              const std::string text = TextBytes(62000);
              WriteFile(r.source, text);
              r.compressed = true;
              // One thread, so that the stream has the length measured below by a single
              // DeflateStream at the same level.
              r.threads = 1;
              std::size_t stream = 0;
              DeflateStream d(r.level, [&](const unsigned char*, std::size_t n) {
                  stream += n;
                  return true;
              });
              d.Feed(reinterpret_cast<const unsigned char*>(text.data()), text.size());
              d.Finish();
              const auto h = MakeSplitHeader(r.source.string(), 62000, true).size();
              // Room for the header, the whole data stream and 10 bytes more, which is less than
              // the end marker takes. The data is therefore written and only the marker fails.
              f.limit = std::make_unique<FileSizeLimit>(h + stream + 10);
          },
          SplitOutcome::Stopped,
          true,
          {}},
         info("UnableWrite", 42)},
        {{"11 source ends early",
          300000,
          60000,
          [](Failures& f, SplitRequest& r) {
              r.ioChunk = 32768;
              const auto source = r.source;
              // Cuts the source from 300,000 to 100,000 bytes while the split is under way, so its
              // start finds the full length and a later read falls short. The callback owns a copy
              // of the path because it runs after this function has returned.
              f.host.onPump = [source](int n) {
                  if (n == 3) {
                      std::filesystem::resize_file(source, 100000);
                  }
              };
          },
          SplitOutcome::Stopped,
          true,
          {}},
         info("UnexpEOF", 41)},
        {{"31 checksum file",
          300000,
          60000,
          [](Failures& f, SplitRequest& r) {
              r.checksumFile = true;
              // Blocks only the checksum file. The portions can all be written, yet none may
              // remain afterwards.
              std::filesystem::create_directories(f.Dest() / "REPORT.DOC.sha256");
              f.host.fileExistsAnswers = {FileExistsAnswer::Overwrite};
          },
          SplitOutcome::ChecksumNotWritten,
          false,
          {}},
         nullptr},
        {{"15 stub data file missing",
          100000,
          60000,
          [](Failures&, SplitRequest& r) { r.selfRebuilding = true; },
          SplitOutcome::Completed,
          true,
          {"1", "2"}},
         [](Failures&, const SplitRequest&) {
             return Expected{Kind::Box,     "SelfExtNotFound",       "",          kAppTitle,
                             BoxIcon::None, DialogKind::Information, Buttons::Ok, 0};
         }},
        {{"19 no room for the stub",
          100000,
          60000,
          [](Failures& f, SplitRequest& r) {
              r.selfRebuilding = true;
              // The stub looked for depends on the language, so the file name must follow the
              // loop's language.
              f.Stub(f.table.ActiveLanguage() == 0 ? "Zarnikue.dat" : "Zarnikuf.dat", 40000);
              auto& d = f.drives.Add(f.Dest(), DriveType::Fixed, 1 << 30);
              int queries = 0;
              // The first query reports plenty of room, and later ones report 39,999 bytes, one
              // less than the stub. The counter lives inside the stored function, hence "mutable".
              d.freeOverride = [queries]() mutable { return ++queries == 1 ? 1 << 30 : 39999; };
          },
          SplitOutcome::Cancelled,
          true,
          {}},
         [](Failures&, const SplitRequest&) {
             return Expected{Kind::Dialog,        "NoSpaceRebuilder",  "", "", BoxIcon::None,
                             DialogKind::Warning, Buttons::AbortRetry, 250};
         }},
        {{"04 first portion without data room",
          100000,
          60000,
          [](Failures& f, SplitRequest& r) {
              r.selfRebuilding = true;
              // 59,500 bytes and the 512 reserved come to 60,012, already past the portion size
              // before the header is counted.
              f.Stub(f.table.ActiveLanguage() == 0 ? "Zarnikue.dat" : "Zarnikuf.dat", 59500);
          },
          SplitOutcome::Stopped,
          true,
          {}},
         [](Failures& f, const SplitRequest& r) {
             const auto h =
                 static_cast<std::int64_t>(MakeSplitHeader(r.source.string(), 100000, false).size());
             // The message names the smallest portion size that would do: stub, reserve, header
             // and one byte of data. A header of 40 bytes, for example, would give 59500 + 512 +
             // 40 + 1 = 60053.
             return Expected{Kind::Box,
                             "BitTooSmall",
                             std::to_string(59500 + 512 + h + 1) + " " + f.table.Translate("BytesText"),
                             f.table.Translate("ErrorText"),
                             BoxIcon::None,
                             DialogKind::Information,
                             Buttons::Ok,
                             0};
         }},
    };

    for (const int language : {0, 1}) {
        table.SetActiveLanguage(language);
        for (const Row& row : rows) {
            const FailureCase& c = row.c;
            SCOPED_TRACE(std::string(c.name) + (language ? " (fr)" : " (en)"));
            // Files and blocking directories from the previous row would change this row's result,
            // so both folders start empty.
            std::filesystem::remove_all(Dest());
            std::filesystem::create_directories(Dest());
            std::filesystem::remove_all(dir / "stubs");
            std::filesystem::create_directories(dir / "stubs");
            drives = FakeDrives();
            // Also drops scripted answers, recorded messages and the pump callback of the previous
            // row. It must come before arrange, which sets new ones.
            host = ScriptedHost();
            const auto source = MakeSource("REPORT.DOC", NoiseBytes(c.sourceSize));
            SplitRequest request = Request(source, c.portionSize);
            // Runs once the source and request exist, so it can replace or alter both, and a file
            // size cap does not hinder writing the source.
            if (c.arrange) {
                c.arrange(*this, request);
            }
            SplitReport report;
            const SplitOutcome outcome = SplitFile(request, ctx, &report);
            // Lifted at once, or the cap would also hit the files written for the next row.
            limit.reset();
            EXPECT_EQ(outcome, c.outcome);

            const auto messages = host.Messages();
            if (!c.messageShown) {
                EXPECT_TRUE(messages.empty());
            } else {
                // Calling an empty function would throw; the assertion ends the test with a clear
                // failure instead.
                ASSERT_TRUE(row.expected);
                const Expected e = row.expected(*this, request);
                const std::string text = table.Translate(e.key) + e.tail;
                int shown = 0;
                for (const auto& m : messages) {
                    // Other texts are passed over here and judged by the second loop below.
                    if (m.text != text) {
                        continue;
                    }
                    ++shown;
                    EXPECT_EQ(m.kind, e.kind);
                    EXPECT_EQ(m.buttons, e.buttons);
                    if (e.kind == Kind::Box) {
                        EXPECT_EQ(m.caption, e.caption);
                        EXPECT_EQ(m.icon, e.icon);
                    } else {
                        EXPECT_EQ(m.dialogKind, e.dialogKind);
                        EXPECT_EQ(m.helpTopic, e.helpTopic);
                    }
                }
                EXPECT_EQ(shown, 1);
                // Nothing else is said, except the success of a split that went on.
                for (const auto& m : messages) {
                    EXPECT_TRUE(m.text == text || m.text == table.Translate("SplitOK")) << m.text;
                }
            }
            std::vector<std::string> left;
            for (const auto& entry : std::filesystem::directory_iterator(Dest())) {
                // Skips the directories that arrange put in the way, which are still there after
                // the split.
                if (entry.is_regular_file()) {
                    // "REPORT.DOC.2" becomes "2".
                    left.push_back(entry.path().filename().string().substr(base.size()));
                }
            }
            // A directory is listed in no particular order.
            std::sort(left.begin(), left.end());
            std::vector<std::string> want(c.portionsLeft.begin(), c.portionsLeft.end());
            EXPECT_EQ(left, want);
            EXPECT_TRUE(TmpEmpty());
        }
    }
}

// Compressed splits write the deflate output straight into the portions: nothing goes to the
// temporary folder, and a portion that cannot take its data is error 07, shown once; what the
// split wrote goes, as with any failure to write data into a portion.
TEST_F(Failures, CompressedSplitWritesNoTemporaryFile) {
    // Noise hardly deflates, so the first portion is sure to grow past the 30,000-byte cap set
    // below.
    const auto source = MakeSource("REPORT.DOC", NoiseBytes(300000));
    SplitRequest request = Request(source, 60000);
    request.compressed = true;
    {
        // The block ends the cap as soon as the split returns.
        FileSizeLimit small(30000);
        EXPECT_EQ(SplitFile(request, ctx), SplitOutcome::Stopped);
    }
    // Must hold before the first message is read by index.
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_EQ(host.Messages()[0].text, table.Translate("UnableWrite"));
    EXPECT_TRUE(std::filesystem::is_empty(Dest()));
    EXPECT_TRUE(TmpEmpty());
    // An empty folder could also mean a file made and then removed, so the path is checked as
    // well.
    EXPECT_TRUE(tempFile.path.empty());
}

}  // namespace
}  // namespace zarnik::test
