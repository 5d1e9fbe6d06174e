// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "rebuild_fixture.h"

namespace zarnik {
namespace {

using test::Compressible;
using test::Deflate;
using test::Pattern;
using test::RebuildFixture;
using test::ScriptedHost;
using test::WriteFile;
using test::WriteSet;

// Rebuilds split sets from real files on disk and checks what comes out. Each test writes portions
// into a RebuildFixture's folder, mostly with WriteSet, which puts a header before the stream,
// cuts the stream at given sizes and ends the last portion with the marker. Run then starts from
// one named portion and returns the outcome, the parsed header and the output. The fixture's
// ScriptedHost supplies answers and Cancel during the run and records messages and progress, so it
// must be set up before Run and examined after it. Failing and cancelled runs are also checked for
// leftovers.
constexpr std::size_t kMiB = std::size_t{1} << 20;
// The tests below count on the marker being 19 bytes long: they replace 19 bytes of data with it,
// so another length would change the size of the original and shift every cut behind it.
const std::string kMarker(kEndMarker);

// Builds the older header by hand, since MakeSplitHeader writes the newer one: 0xEC, the path,
// 0x1A, the size in decimal digits, 0x1A. No flag byte follows, so the data begins right after the
// second 0x1A.
std::string Header10(const std::string& path, std::size_t size) {
    return std::string("\xEC") + path + "\x1A" + std::to_string(size) + "\x1A";
}

// Sets that must come back whole, stored and compressed, however their portions are cut.
TEST(RebuildEngine, SetsComeBackWhole) {
    // One set and the way to cut it. The cuts count stream bytes alone, after any compression: the
    // header before portion 1 and the marker after the last portion come on top. What the cuts
    // leave over goes to one more portion, so no cuts means a single portion.
    struct Case {
        const char* name;
        std::string original;
        bool compressed;
        int level;
        std::vector<std::size_t> cuts;  // stream bytes per portion but the last; ~0 = all
        std::string entry;
        std::string headerOverride;  // used instead of a 1.5 header when set
    };
    const std::string small = Pattern(100000);
    std::string markerInside = Pattern(3000);
    // Original data that holds the marker text at a portion's end and at a read boundary.
    markerInside.replace(1000 - 19, 19, kMarker);
    // The marker text straddles the 1 MiB offset of the data, 5 bytes before it and 14 after. The
    // case below cuts at 1 MiB + 14, so the same text also ends portion 1, where it must still be
    // taken for data.
    std::string bigMarker = Pattern(kMiB + 5000);
    bigMarker.replace(kMiB - 5, 19, kMarker);
    // Marker text that ends exactly where a read of the portion ends, well inside the portion
    // (a check of each block's end would stop there), compressed as well.
    std::string readEnd = Pattern(2 * kMiB + 100);
    readEnd.replace(kMiB - 19, 19, kMarker);
    const std::string text = Compressible(300000);
    // Cuts near the end of a compressed stream depend on its length, so the lengths are measured
    // here. The case that uses deflated6 asks for level 6, so Deflate's default level has to give
    // a stream of the same length; otherwise the marker would not stand alone in the last portion.
    const std::size_t deflated1 = Deflate(text, 1).size();
    const std::size_t deflated6 = Deflate(text).size();
    std::vector<Case> cases;
    auto add = [&](const char* name, std::string original, bool compressed, int level,
                   std::vector<std::size_t> cuts, std::string entry = "REPORT.DOC.1",
                   std::string header = {}) {
        cases.push_back({name, std::move(original), compressed, level, std::move(cuts), std::move(entry),
                         std::move(header)});
    };
    // The header is 28 bytes here (1 + 18 for the path + 1 + 6 digits + 1 + 1), so 59972 data
    // bytes make portion 1 exactly 60000 bytes long.
    add("stored, two portions", small, false, 0, {59972});
    add("stored, chosen from portion 3", small, false, 0, {30000, 30000, 30000}, "REPORT.DOC.3");
    add("stored, one portion", small, false, 0, {});
    // The two cuts use up all 100000 bytes, which leaves portion 3 with nothing but the 19 bytes
    // of the marker.
    add("stored, last portion is the marker alone", small, false, 0, {60000, 40000});
    add("stored, empty file", "", false, 0, {});
    add("stored, empty file, marker alone in portion 2", "", false, 0, {0});
    // The marker text fills bytes 981 to 999, so portion 1 ends exactly with it. A rebuild that
    // trusted the text alone would stop there with 1000 of 3000 bytes.
    add("stored, marker text in the data at a portion end", markerInside, false, 0, {1000, 1000});
    add("stored, marker text at a read boundary", bigMarker, false, 0, {kMiB + 14});
    add("stored, marker text ending a read", readEnd, false, 0, {2 * kMiB});
    add("compressed, marker text ending a read", readEnd, true, 0, {});
    // The portions run 1 and 18 bytes past 1 MiB, so their tails are shorter than the marker's 19
    // bytes. The last one holds 1 MiB - 12 bytes of data, and its marker crosses the 1 MiB offset.
    add("stored, portions over several reads", Pattern(3 * kMiB + 7), false, 0, {kMiB + 1, kMiB + 18});
    // The extra first byte belongs to the file, and the size field counts it: 100001. Read as a
    // flag byte it would be lost from the output, and the value 1 in the next case would make
    // stored data look compressed.
    add("format 1.0, byte 0 after the size field", std::string(1, '\0') + small, false, 0, {50000},
        "REPORT.DOC.1", Header10("C:\\DATA\\REPORT.DOC", small.size() + 1));
    add("format 1.0, byte 1 after the size field", std::string(1, '\1') + small, false, 0, {50000},
        "REPORT.DOC.2", Header10("C:\\DATA\\REPORT.DOC", small.size() + 1));
    // A zlib stream opens with a 2-byte header and closes with a 4-byte check value. A cut at 1
    // splits the header, and the next case's cut at length - 2 splits the check value, so the
    // inflater must keep its state from one portion to the next.
    add("compressed, cut inside the zlib header", text, true, 6, {1, 5000});
    add("compressed, cut inside the trailer", text, true, 1, {deflated1 - 2});
    // 20000 + (length - 20004) = length - 4, so exactly the 4-byte check value is left for portion
    // 3, followed by the marker.
    add("compressed, trailer alone in the last portion", text, true, 9,
        {20000, Deflate(text, 9).size() - 20004});
    add("compressed, marker alone in the last portion", text, true, 6, {deflated6});
    add("compressed, one portion", text, true, 6, {});
    add("compressed, empty file", "", true, 6, {1});
    add("compressed, incompressible over reads", Pattern(2 * kMiB + 3), true, 1, {kMiB + 3});
    for (const Case& c : cases) {
        RebuildFixture f;
        const std::string stream = c.compressed ? Deflate(c.original, c.level) : c.original;
        const std::string header =
            c.headerOverride.empty()
                ? MakeSplitHeader("C:\\DATA\\REPORT.DOC", static_cast<std::int64_t>(c.original.size()),
                                  c.compressed)
                : c.headerOverride;
        WriteSet(f.folder(), "REPORT.DOC.1", "REPORT.DOC.", header, stream, c.cuts);
        const auto r = f.Run(c.entry);
        ASSERT_TRUE(r.opened) << c.name;
        EXPECT_EQ(r.outcome, RebuildOutcome::RebuildCompleted) << c.name;
        // Compared as a bool, so that a mismatch prints the size and not megabytes of data.
        EXPECT_TRUE(r.output == c.original) << c.name << ": " << r.output.size() << " bytes";
        // The streamed text is evaluated only when the expectation fails, and then there is at
        // least one message, so front() is never called on an empty list.
        EXPECT_TRUE(f.host.Messages().empty()) << c.name << ": " << f.host.Messages().front().text;
        EXPECT_EQ(r.header.storedPath, "C:\\DATA\\REPORT.DOC") << c.name;
        EXPECT_TRUE(f.TempFolderEmpty()) << c.name;
        EXPECT_TRUE(f.ctx().tempFile.path.empty()) << c.name;
    }
}

TEST(RebuildEngine, FormatTenHasNoFlagByte) {
    RebuildFixture f;
    // The size of 5 counts the byte 0x01 that is joined to the header here, plus the four bytes of
    // the stream. A reader that took that byte for a flag would report a compressed set and return
    // 4 bytes at best.
    WriteSet(f.folder(), "A.1", "A.", Header10("/x/A", 5) + "\x01", "bcde", {});
    const auto r = f.Run("A.1");
    EXPECT_EQ(r.header.format, SplitFormat::V10);
    EXPECT_FALSE(r.header.compressed);
    // The literal is split because b, c, d and e are hex digits: written in one piece, they would
    // all become part of the \x escape.
    EXPECT_EQ(r.output,
              "\x01"
              "bcde");
}

// A self-rebuilding first portion: the header stands behind a stub whose size is one of the
// stub data files' sizes, or at 0 when that file is missing.
TEST(RebuildEngine, SelfRebuildingFirstPortions) {
    const std::array<std::int64_t, 4> sizes = {1000, 1500, 2000, 2500};
    const std::string original = Pattern(70000);
    // Variants 0 to 3 put the header behind a stub of 1000, 1500, 2000 or 2500 bytes, and variant
    // 4 puts it at offset 0. The odd variants are compressed, so both kinds of data are read from
    // behind a stub.
    for (std::size_t variant = 0; variant <= 4; ++variant) {
        for (const std::string spelling : {"NAME.exe", "NAME.EXE", "NAME.Exe"}) {
            RebuildFixture f;
            for (std::size_t i = 0; i < 4; ++i) {
                // Variant 4: the first stub data file is missing, so offset 0 is a candidate.
                if (!(variant == 4 && i == 0)) {
                    WriteFile(f.stubs() / std::string(kStubFileNames[i]),
                              std::string(static_cast<std::size_t>(sizes[i]), 'S'));
                }
            }
            // The test for variant 4 also keeps the index inside the array, which has only four
            // sizes.
            const std::size_t stubSize = variant == 4 ? 0 : static_cast<std::size_t>(sizes[variant]);
            const bool compressed = variant % 2 == 1;
            const std::string stream = compressed ? Deflate(original) : original;
            // The stub is filled with 0xEC, the first byte of the older format. In variant 2 the
            // smaller sizes 1000 and 1500 lead into this filling, so the search must pass over
            // them and accept only the 0xED at 2000.
            const std::string prefix =
                std::string(stubSize, '\xEC') +
                MakeSplitHeader("/home/u/NAME", static_cast<std::int64_t>(original.size()), compressed);
            WriteSet(f.folder(), spelling, "NAME.", prefix, stream, {20000, 20000});
            // Any entry of the set works: the first portion with "exe" in any letter case, or
            // a later portion, whose set starts at NAME.exe when there is no NAME.1.
            const auto r = f.Run(variant == 2 ? "NAME.2" : "NAME.exe");
            ASSERT_TRUE(r.opened) << variant << spelling;
            EXPECT_EQ(r.outcome, RebuildOutcome::RebuildCompleted) << variant << spelling;
            EXPECT_TRUE(r.output == original) << variant << spelling;
            EXPECT_TRUE(f.host.Messages().empty()) << variant << spelling;
        }
    }
}

// The one message a failing run must show: the key of its text, the kind of dialog and its help
// topic.
struct Expected {
    std::string key;
    DialogKind kind;
    int topic;
};

// Checks that the run showed exactly one message and that it is the expected dialog with an OK
// button. The ASSERT inside returns from this helper only: it keeps messages[0] from being read
// when there is none, but the calling test goes on with its own checks.
void ExpectOneMessage(const RebuildFixture& f, const Expected& e, const std::string& name) {
    const auto messages = f.host.Messages();
    ASSERT_EQ(messages.size(), 1u) << name;
    EXPECT_EQ(messages[0].kind, ScriptedHost::Kind::Dialog) << name;
    // A failure that one portion causes names it after the text; one that missing portions
    // cause names them (or the portion the set ends in) as a verify does.
    const std::string& text = messages[0].text;
    // rfind with position 0 can match only at the start, so this is a prefix test. The path after
    // the prefix is not compared here; tests that care which portion is named check the end of the
    // text themselves.
    EXPECT_TRUE(text == f.Tr(e.key) || text.rfind(f.Tr(e.key) + "  " + f.Tr("PortionAtFault"), 0) == 0 ||
                (e.key.starts_with("Verify") && text.starts_with(f.Tr(e.key))))
        << name << ": " << text;
    EXPECT_EQ(messages[0].dialogKind, e.kind) << name;
    EXPECT_EQ(messages[0].buttons, Buttons::Ok) << name;
    EXPECT_EQ(messages[0].helpTopic, e.topic) << name;
}

TEST(RebuildEngine, SetsThatCannotBeOpened) {
    struct Case {
        const char* name;
        std::string entry;
        std::string firstName;
        std::string firstBytes;
        Expected expected;
    };
    // This header is itself 10 bytes long, and its last byte is the flag. The case that drops one
    // byte therefore loses exactly the flag, with both fields still whole.
    const std::string header = MakeSplitHeader("/d/R", 10, false);
    // Each case writes a single file, which need not be the one that is opened. R.2 alone cannot
    // stand in for a missing first portion, nor can R.1 when R.exe was chosen. Behind a stub only
    // the newer format is accepted: the 0xEC header stands exactly at offset 1000, a size on
    // offer, and is still refused. An unfinished header and a size that is no number lead to the
    // same message.
    const Case cases[] = {
        {"missing first portion",
         "R.3",
         "R.2",
         "x",
         {"FirstPortionMissingOpen", DialogKind::Information, 43}},
        {"not a split file", "R.1", "R.1", "MZ\x90", {"NotZarnikFile", DialogKind::Information, 99}},
        {"empty first portion", "R.1", "R.1", "", {"NotZarnikFile", DialogKind::Information, 99}},
        {"stored path without its end", "R.1", "R.1", "\xED/d/R", {"UnexpEOF", DialogKind::Information, 40}},
        {"flag byte missing",
         "R.1",
         "R.1",
         header.substr(0, header.size() - 1),
         {"UnexpEOF", DialogKind::Information, 40}},
        {"size field not a number",
         "R.1",
         "R.1",
         std::string("\xED/d/R\x1A"
                     "1x\x1A\x00",
                     9),
         {"UnexpEOF", DialogKind::Information, 40}},
        {"no stub offset leads to 0xED",
         "R.exe",
         "R.exe",
         std::string(3000, 'S') + header,
         {"ErrorInEXEFile", DialogKind::Error, 260}},
        {"format 1.0 behind a stub",
         "R.exe",
         "R.exe",
         std::string(1000, 'S') + "\xEC/d/R\x1A"
                                  "1\x1A"
                                  "a",
         {"ErrorInEXEFile", DialogKind::Error, 260}},
        {"missing first portion of a self-rebuilding set",
         "R.exe",
         "R.1",
         header,
         {"FirstPortionMissingOpen", DialogKind::Information, 43}},
        // The one portion holds 9 bytes and the marker: the header's 10 bytes cannot be in it.
        {"header size beyond the portions",
         "R.1",
         "R.1",
         header + "123456789" + std::string(kEndMarker),
         {"HeaderSizeBeyond", DialogKind::Information, 40}},
    };
    for (const Case& c : cases) {
        RebuildFixture f;
        // These sizes make 1000 and 1200 offsets to try. The header behind 3000 bytes of filling
        // stands at neither, so the search has to give up.
        WriteFile(f.stubs() / "Zarnikue.dat", std::string(1000, 'S'));
        WriteFile(f.stubs() / "Zarnikuf.dat", std::string(1200, 'S'));
        WriteFile(f.folder() / c.firstName, c.firstBytes);
        const auto r = f.Run(c.entry);
        EXPECT_FALSE(r.opened) << c.name;
        ExpectOneMessage(f, c.expected, c.name);
    }
}

TEST(RebuildEngine, TransfersThatFail) {
    const std::string original = Pattern(50000);
    const std::string text = Compressible(200000);
    const std::string deflated = Deflate(text);
    std::string damaged = deflated;
    // Changing bits in the middle keeps the length, so the damage can show only while inflating or
    // in the check value. In badCheck the data itself is sound and only the last byte differs, so
    // the fault appears when everything has already been inflated, and the finished output must
    // still go.
    damaged[deflated.size() / 2] = static_cast<char>(damaged[deflated.size() / 2] ^ 0x55);
    std::string badCheck = deflated;
    badCheck[deflated.size() - 1] = static_cast<char>(badCheck[deflated.size() - 1] ^ 1);
    struct Case {
        const char* name;
        std::string header;
        std::string stream;
        std::vector<std::size_t> cuts;
        std::vector<int> removePortions;
        bool outputToDevFull;
        Expected expected;
        bool outputKept;
        std::size_t outputSize;
    };
    const auto stored = MakeSplitHeader("/d/R", static_cast<std::int64_t>(original.size()), false);
    const auto packed = MakeSplitHeader("/d/R", static_cast<std::int64_t>(text.size()), true);
    // What is left on disk decides the message. Four cuts make five portions, so without portion 3
    // the later ones prove a gap; without the last of three, nothing follows and the set has no
    // end. The stream cut by 10 bytes still gets its marker, so the portions look complete and
    // only the inflater sees that data is lacking. A size that disagrees with the data counts as
    // damage: 5 against 200000 inflated bytes, or 40000 against 50000 stored.
    const Case cases[] = {
        {"missing portion 3 of 5",
         stored,
         original,
         {10000, 10000, 10000, 10000},
         {3},
         false,
         {"VerifyGap", DialogKind::Error, 45},
         false,
         0},
        {"write failure",
         stored,
         original,
         {10000},
         {},
         true,
         {"UnableWriteOut", DialogKind::Information, 44},
         false,
         0},
        {"write failure, compressed",
         packed,
         deflated,
         {1000},
         {},
         true,
         {"UnableWriteOut", DialogKind::Information, 44},
         false,
         0},
        {"damaged compressed data",
         packed,
         damaged,
         {5000},
         {},
         false,
         {"DamagedData", DialogKind::Error, 41},
         false,
         0},
        {"check value differs",
         packed,
         badCheck,
         {5000},
         {},
         false,
         {"DamagedData", DialogKind::Error, 41},
         false,
         0},
        {"compressed set cut short",
         packed,
         deflated.substr(0, deflated.size() - 10),
         {5000},
         {},
         false,
         {"UnexpEOF", DialogKind::Error, 41},
         false,
         0},
        {"bytes after the compressed stream",
         packed,
         deflated + "xyz",
         {5000},
         {},
         false,
         {"DamagedData", DialogKind::Error, 41},
         false,
         0},
        {"compressed size differs from the header",
         MakeSplitHeader("/d/R", 5, true),
         deflated,
         {},
         {},
         false,
         {"DamagedData", DialogKind::Error, 41},
         false,
         0},
        {"stored set longer than its header says",
         MakeSplitHeader("/d/R", 40000, false),
         original,
         {30000},
         {},
         false,
         {"DamagedData", DialogKind::Error, 41},
         false,
         0},
        {"missing last portion of a compressed set",
         packed,
         deflated,
         {1000, 1000},
         {3},
         false,
         {"VerifyNoEnd", DialogKind::Error, 41},
         false,
         0},
    };
    for (const Case& c : cases) {
        RebuildFixture f;
        WriteSet(f.folder(), "R.1", "R.", c.header, c.stream, c.cuts);
        // Portions are removed after the whole set is written, so the others keep their numbers
        // and contents.
        for (const int n : c.removePortions) {
            std::filesystem::remove(f.folder() / ("R." + std::to_string(n)));
        }
        // Each write to /dev/full fails with "no space left on device", which gives a full disk
        // without filling one.
        const auto r =
            f.Run("R.1", c.outputToDevFull ? std::filesystem::path("/dev/full") : std::filesystem::path{});
        ASSERT_TRUE(r.opened) << c.name;
        EXPECT_EQ(r.outcome, RebuildOutcome::RebuildFailed) << c.name;
        ExpectOneMessage(f, c.expected, c.name);
        // The device exists whatever the rebuild does, so only an ordinary output file is checked
        // for having been removed.
        if (!c.outputToDevFull) {
            EXPECT_EQ(r.outputExists, c.outputKept) << c.name;
            if (c.outputKept) {
                EXPECT_EQ(r.output.size(), c.outputSize) << c.name;
                EXPECT_TRUE(r.output == original.substr(0, c.outputSize)) << c.name;
            }
        }
        // Removing the output after a failure must not delete a device node, which a test run as
        // root could really do.
        EXPECT_TRUE(std::filesystem::exists("/dev/full")) << c.name;
        EXPECT_TRUE(f.TempFolderEmpty()) << c.name;
    }
}

// An output the kernel cannot copy into (a device) is written with ordinary writes.
TEST(RebuildEngine, OutputThatTakesNoKernelCopy) {
    RebuildFixture f;
    const std::string original = Pattern(3 * kMiB);
    // The cuts of 1 MiB + 5 and 1 MiB leave 1 MiB - 5 bytes for portion 3, so the fallback has to
    // work across several portions and at offsets that are not whole mebibytes.
    WriteSet(f.folder(), "R.1", "R.", MakeSplitHeader("/d/R", 3 * kMiB, false), original, {kMiB + 5, kMiB});
    const auto r = f.Run("R.1", "/dev/null");
    EXPECT_EQ(r.outcome, RebuildOutcome::RebuildCompleted);
    EXPECT_TRUE(f.host.Messages().empty());
    // Nothing can be read back from /dev/null, so the counter stands in for the comparison: all 3
    // MiB of data and the 19 bytes of the marker were processed. The header is not counted.
    EXPECT_EQ(f.host.counter, static_cast<std::int64_t>(3 * kMiB + 19));
    EXPECT_TRUE(std::filesystem::exists("/dev/null"));
}

TEST(RebuildEngine, ReadFailureOfAPortion) {
    // Portion 2 is the process's memory file, whose reads at offset 0 fail.
    for (const bool compressed : {false, true}) {
        RebuildFixture f;
        const std::string original = Pattern(30000);
        const std::string stream = compressed ? Deflate(original) : original;
        WriteSet(f.folder(), "R.1", "R.", MakeSplitHeader("/d/R", 30000, compressed), stream, {100, 100});
        // The portion has to go first, because create_symlink fails when the name is already
        // taken.
        std::filesystem::remove(f.folder() / "R.2");
        // The link's target opens like an ordinary file and fails only when it is read. That is
        // why the message expected is UnexpEOF and not the one for a portion that cannot be
        // opened.
        std::filesystem::create_symlink("/proc/self/mem", f.folder() / "R.2");
        const auto r = f.Run("R.1");
        EXPECT_EQ(r.outcome, RebuildOutcome::RebuildFailed);
        ExpectOneMessage(f, {"UnexpEOF", DialogKind::Error, 41}, "read failure");
        EXPECT_FALSE(r.outputExists);
        EXPECT_TRUE(f.TempFolderEmpty());
    }
}

TEST(RebuildEngine, NextDiskPromptOnRemovableDrives) {
    const std::string original = Pattern(40000);
    for (const bool compressed : {false, true}) {
        const std::string stream = compressed ? Deflate(original) : original;
        const auto header = MakeSplitHeader("/d/R", static_cast<std::int64_t>(original.size()), compressed);
        {
            RebuildFixture f;
            // Entering the set's folder as a removable drive is what makes the rebuild ask for
            // disks; the other tests run without such prompts.
            f.drives.Add(f.folder(), DriveType::Removable, 1 << 30);
            WriteSet(f.folder(), "R.1", "R.", header, stream, {10000, 10000});
            // One answer for each change of disk: three portions need two, before portion 2 and
            // before portion 3.
            f.host.answers = {Answer::Ok, Answer::Ok};
            const auto r = f.Run("R.1");
            EXPECT_EQ(r.outcome, RebuildOutcome::RebuildCompleted);
            EXPECT_TRUE(r.output == original);
            const auto messages = f.host.Messages();
            ASSERT_EQ(messages.size(), 2u);
            for (const auto& m : messages) {
                EXPECT_EQ(m.kind, ScriptedHost::Kind::Box);
                EXPECT_EQ(m.text, f.Tr("NextDisk"));
                EXPECT_EQ(m.caption, kAppTitle);
                EXPECT_EQ(m.buttons, Buttons::OkCancel);
            }
            EXPECT_EQ(f.host.portionLine, f.Tr("PortionsProcessed") + "3");
        }
        {
            RebuildFixture f;
            f.drives.Add(f.folder(), DriveType::Removable, 1 << 30);
            WriteSet(f.folder(), "R.1", "R.", header, stream, {10000, 10000});
            // The first disk is confirmed and the second refused, so the rebuild stops after two
            // portions. That is a cancellation and not a failure: the two prompts remain the only
            // messages, with no error dialog after them.
            f.host.answers = {Answer::Ok, Answer::Cancel};
            const auto r = f.Run("R.1");
            EXPECT_EQ(r.outcome, RebuildOutcome::RebuildCancelled) << compressed;
            EXPECT_EQ(f.host.Messages().size(), 2u) << compressed;
            EXPECT_TRUE(f.TempFolderEmpty());
        }
        {
            // A one-portion set never prompts.
            RebuildFixture f;
            f.drives.Add(f.folder(), DriveType::Removable, 1 << 30);
            WriteSet(f.folder(), "R.1", "R.", header, stream, {});
            // No answer is scripted here, and a prompt would show up in the recorded messages.
            const auto r = f.Run("R.1");
            EXPECT_EQ(r.outcome, RebuildOutcome::RebuildCompleted);
            EXPECT_TRUE(f.host.Messages().empty());
        }
    }
}

// A stored portion is copied whole once its length and final bytes show how it ends; a last
// portion whose marker was changed, cut or lengthened, and a portion before a missing one that
// ends with marker text, are named as the reads name them.
TEST(RebuildEngine, PortionEndsCheckedBeforeTheCopy) {
    // Each case spoils a set that was sound: it changes the last portion, or plants marker text in
    // the data and takes away the portion after it.
    struct Case {
        const char* name;
        std::size_t markerTextAt;  // where the original holds marker text (npos: nowhere)
        std::size_t markerTextLength;
        int removed;  // portion removed (0: none); a later one stays
        std::function<void(std::string&)> changeLast;
        Expected expected;
    };
    const std::size_t none = std::string::npos;
    // Portion 4 holds 5000 bytes of data and the marker, 5019 in all. Cutting 5 leaves 14 bytes of
    // the marker, an end broken off; cutting 19 leaves the data whole with no marker at all, and
    // cutting 24 takes 5 data bytes too, so both read as a set without its end. In the last two
    // cases portion 2 ends at data byte 40000 with the marker or its first 5 bytes. With portion 3
    // gone it looks like an early end, so the message is not the one for a gap.
    const std::vector<Case> cases = {
        {"last marker changed",
         none,
         0,
         0,
         [](std::string& p) { p.back() ^= 1; },
         {"UnexpEOF", DialogKind::Error, 41}},
        {"last cut inside its marker",
         none,
         0,
         0,
         [](std::string& p) { p.resize(p.size() - 5); },
         {"UnexpEOF", DialogKind::Error, 41}},
        {"last cut before its marker",
         none,
         0,
         0,
         [](std::string& p) { p.resize(p.size() - 19); },
         {"VerifyNoEnd", DialogKind::Error, 41}},
        {"last cut into its data",
         none,
         0,
         0,
         [](std::string& p) { p.resize(p.size() - 24); },
         {"VerifyNoEnd", DialogKind::Error, 41}},
        {"last a byte longer",
         none,
         0,
         0,
         [](std::string& p) { p += 'x'; },
         {"DamagedData", DialogKind::Error, 41}},
        {"marker text ends a portion, the next missing",
         40000 - 19,
         19,
         3,
         nullptr,
         {"UnexpEOF", DialogKind::Error, 41}},
        {"a marker's start ends a portion, the next missing",
         40000 - 5,
         5,
         3,
         nullptr,
         {"UnexpEOF", DialogKind::Error, 41}},
    };
    for (const Case& c : cases) {
        RebuildFixture f;
        std::string original = Pattern(50000);
        if (c.markerTextAt != none) {
            // Exactly as many bytes go in as come out, so the original stays at the 50000 bytes
            // its header claims.
            original.replace(c.markerTextAt, c.markerTextLength, kMarker.substr(0, c.markerTextLength));
        }
        WriteSet(f.folder(), "R.1", "R.", MakeSplitHeader("/d/R", 50000, false), original,
                 {20000, 20000, 5000});
        {
            // Untouched, the set comes back whole.
            const auto r = f.Run("R.1");
            EXPECT_EQ(r.outcome, RebuildOutcome::RebuildCompleted) << c.name;
            EXPECT_TRUE(r.output == original) << c.name;
            // A fresh host drops what the first run recorded; otherwise its progress and messages
            // would mix with those of the failing run.
            f.host = ScriptedHost();
        }
        if (c.changeLast) {
            std::string last = test::ReadFile(f.folder() / "R.4");
            c.changeLast(last);
            WriteFile(f.folder() / "R.4", last);
        }
        // Portion 4 stays behind, so the set has a hole and not just a missing end.
        if (c.removed != 0) {
            std::filesystem::remove(f.folder() / ("R." + std::to_string(c.removed)));
        }
        const auto r = f.Run("R.1");
        EXPECT_EQ(r.outcome, RebuildOutcome::RebuildFailed) << c.name;
        ExpectOneMessage(f, c.expected, c.name);
        if (c.removed != 0 || c.expected.key == "UnexpEOF") {
            // The portion named is the one the set ended too early in, or the last.
            ASSERT_EQ(f.host.Messages().size(), 1u) << c.name;
            EXPECT_TRUE(f.host.Messages()[0].text.ends_with(c.removed != 0 ? "R.2" : "R.4")) << c.name;
        }
        EXPECT_FALSE(r.outputExists) << c.name;
    }
}

TEST(RebuildEngine, CancelFromTheProgressWindow) {
    const std::string original = Pattern(3 * kMiB);
    {
        // Pressed while portion 1 is read: the rebuild stops after the read in hand, in the
        // middle of the portion, and leaves no partial output.
        RebuildFixture f;
        WriteSet(f.folder(), "R.1", "R.", MakeSplitHeader("/d/R", 3 * kMiB, false), original,
                 {2 * kMiB + 100});
        // Cancel is set at the very first pump, so any further pump would mean that the rebuild
        // went on working after it.
        f.host.onPump = [&](int) { f.host.cancel = true; };
        const auto r = f.Run("R.1");
        EXPECT_EQ(r.outcome, RebuildOutcome::RebuildCancelled);
        EXPECT_EQ(f.host.pumps, 1);
        // The user asked for the stop, so no dialog reports it.
        EXPECT_TRUE(f.host.Messages().empty());
        EXPECT_FALSE(r.outputExists);
    }
    {
        // A compressed set is inflated as it is read: a Cancel stops it at the next inflated
        // block, in the middle of the read in hand, and leaves no partial output.
        RebuildFixture f;
        const std::string text = Compressible(3 * kMiB);
        // The cut at 1000 leaves nearly all of the stream in portion 2. A single pump in the whole
        // run shows that inflating did not continue to the end of that portion.
        WriteSet(f.folder(), "R.1", "R.", MakeSplitHeader("/d/R", 3 * kMiB, true), Deflate(text), {1000});
        f.host.onPump = [&](int) { f.host.cancel = true; };
        const auto r = f.Run("R.1");
        EXPECT_EQ(r.outcome, RebuildOutcome::RebuildCancelled);
        EXPECT_EQ(f.host.pumps, 1);
        EXPECT_FALSE(r.outputExists);
        EXPECT_TRUE(f.TempFolderEmpty());
        EXPECT_TRUE(f.host.Messages().empty());
    }
    {
        // Pressed as a later portion of a compressed set opens: nothing stays behind.
        RebuildFixture f;
        const std::string data = Pattern(3 * kMiB);
        // The stream has to be longer than 1 MiB for the cut to leave a portion 2 with data in it,
        // so the data is a Pattern, which hardly shrinks, and not Compressible text.
        WriteSet(f.folder(), "R.1", "R.", MakeSplitHeader("/d/R", 3 * kMiB, true), Deflate(data, 1), {kMiB});
        // -1 means not yet cancelled. The hook sets it once, so a later pump cannot overwrite the
        // number it is compared with.
        int pumpsAtCancel = -1;
        // The hook waits until the portion line shows 2, which places the Cancel at the change of
        // portion and not at a fixed pump number that would depend on block sizes.
        f.host.onPump = [&](int n) {
            if (f.host.portionLine == f.Tr("PortionsProcessed") + "2" && pumpsAtCancel < 0) {
                pumpsAtCancel = n;
                f.host.cancel = true;
            }
        };
        const auto r = f.Run("R.1");
        EXPECT_EQ(r.outcome, RebuildOutcome::RebuildCancelled);
        // Above 0 proves that the Cancel really came, and not at the start. The next check ties
        // the total to that pump, so work that went on after the Cancel would show as extra pumps.
        EXPECT_GT(pumpsAtCancel, 0);
        EXPECT_EQ(f.host.pumps, pumpsAtCancel + 1);
        EXPECT_FALSE(r.outputExists);
        EXPECT_TRUE(f.TempFolderEmpty());
        EXPECT_TRUE(f.host.Messages().empty());
    }
}

TEST(RebuildEngine, ProgressOfAStoredRebuild) {
    RebuildFixture f;
    const std::string original = Pattern(100000);
    WriteSet(f.folder(), "R.1", "R.", MakeSplitHeader("/d/R", 100000, false), original, {50000});
    const auto r = f.Run("R.1");
    EXPECT_EQ(r.outcome, RebuildOutcome::RebuildCompleted);
    EXPECT_EQ(f.host.barMax[0], 100);
    // The bar must end exactly at its maximum, although the marker's bytes are processed on top of
    // the file's size.
    EXPECT_EQ(f.host.barPos[0], 100);
    EXPECT_EQ(f.host.status[1], "2 " + f.Tr("PortionText"));
    // The sum follows the portions: 50000 bytes from the first, then 50000 and the 19 of the
    // marker from the second, 100019 in all. The header's bytes are left out.
    EXPECT_EQ(f.host.counter, 100000 - 50000 + 50000 + 19);
}

}  // namespace
}  // namespace zarnik
