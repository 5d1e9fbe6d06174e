// SPDX-License-Identifier: MIT
// Password-protected sets through the split and rebuild commands: round trips in every form a
// split takes, and the table of faults, each in the first, a middle and the last portion, each
// named by its portion and writing nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "commands/rebuild_command.h"
#include "commands/split_command.h"
#include "core/format/checksum_file.h"
#include "core/format/format.h"
#include "fake_drives.h"
#include "lang/translation_table.h"
#include "noise.h"
#include "scripted_host.h"
#include "temp_dir.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

// Runs the real split and rebuild commands on temporary folders, with a scripted host and fake
// drives standing in for the user and the disks. Source writes the original, Split turns it into
// portions in sets (or in other, for a second set), and Rebuild joins sets into a single file in
// out. That order matters, since each step reads what the one before left on disk. The tests alter
// the portions or the password between the two commands, then judge by the outcome, the host's
// messages and what out holds.
sealed::Password MakePassword(std::string_view text) {
    sealed::Password password;
    password.Append(text.data(), text.size());
    return password;
}

struct SealedSets : ::testing::Test {
    TempDir source, sets, other, out;
    ScriptedHost host;
    FakeDrives drives;
    TranslationTable table{MainTableWords()};
    TempFileRecord record;
    // Built from the members above it, so it has to stay declared after them: members are
    // initialised in the order of their declaration.
    EngineContext ctx{host, drives, table, {}, record};
    sealed::Password password = MakePassword("correct horse battery");
    std::string original;

    void SetUp() override {
        // The 64-bit one is needed for the shift: 1 << 32 is 4,294,967,296, which a 32-bit int
        // can't hold.
        drives.Add(out.path(), DriveType::Fixed, std::int64_t{1} << 32);
        drives.Add(sets.path(), DriveType::Fixed, std::int64_t{1} << 32);
        drives.Add(other.path(), DriveType::Fixed, std::int64_t{1} << 32);
    }

    // An empty destination means sets. The request points at the fixture's password instead of
    // owning one, so whatever replaces that pointer must outlive the split.
    SplitRequest Request(const fs::path& destination = {}) const {
        SplitRequest request;
        request.source = source / "secret-name.doc";
        request.destination = destination.empty() ? sets.path() : destination;
        request.portionSize = 60000;
        request.progressBars = false;
        request.password = &password;
        request.kdfCost = sealed::LeastKdfCost();
        request.sealChunk = sealed::kSmallestChunk;
        return request;
    }
    void Source(std::string bytes) {
        // Kept for the comparison after a rebuild. The argument is moved from here, so the file is
        // written from original, not from bytes.
        original = std::move(bytes);
        WriteFile(source / "secret-name.doc", original);
    }
    CommandOutcome Split(const SplitRequest& request) { return RunSplitCommand(request, ctx); }
    // Starts from portion 1 in sets; a null password stands for none given. An earlier out/rebuilt
    // isn't removed here, so a test that checks OutEmpty must do so before its first successful
    // rebuild or clear out itself.
    RebuildReport Rebuild(const sealed::Password* with) {
        // Drops what earlier commands showed, so that OnlyMessage speaks of this rebuild alone.
        host.events.clear();
        RebuildRequest request;
        request.folder = sets.path();
        request.entry = "secret-name.doc.1";
        request.outputFile = out / "rebuilt";
        request.progressBars = false;
        request.password = with;
        return RebuildSplitFile(request, ctx);
    }
    fs::path Portion(std::int64_t n, const fs::path& folder = {}) const {
        return PortionName(folder.empty() ? sets.path() : folder, "secret-name.doc.", n);
    }
    // Counts the portions now in the folder by listing it again at each call. The count equals the
    // last portion's number only while none is missing: with 1, 3 and 4 present it is 3.
    std::int64_t Portions() const {
        return static_cast<std::int64_t>(ListPortionNumbers(sets.path(), "secret-name.doc.").size());
    }
    bool OutEmpty() const { return fs::is_empty(out.path()); }
    std::string Tr(const char* key) const { return table.Translate(key); }
    // The one message shown.
    std::string OnlyMessage() const {
        const auto messages = host.Messages();
        // With no message or several, the count is returned as text, such as "(2 messages)", so a
        // comparison with the expected message fails and shows why.
        return messages.size() == 1 ? messages.front().text
                                    : "(" + std::to_string(messages.size()) + " messages)";
    }
};

TEST_F(SealedSets, RoundTripsInEveryForm) {
    // One row of the round trip: the split's settings, with freeSpace telling whether the drive's
    // free space bounds the portions.
    struct Form {
        const char* name;
        bool compressed;
        CompressionLevel level;
        std::int64_t portionSize;
        bool freeSpace;
        std::uint32_t chunk;
    };
    const Form forms[] = {
        {"stored", false, CompressionLevel::Normal, 60000, false, sealed::kSmallestChunk},
        {"stored, large chunks", false, CompressionLevel::Normal, 100000, false, sealed::kDefaultChunk},
        {"fastest", true, CompressionLevel::Fastest, 60000, false, sealed::kSmallestChunk},
        {"normal", true, CompressionLevel::Normal, 60000, false, sealed::kSmallestChunk},
        {"best", true, CompressionLevel::Best, 60000, false, sealed::kSmallestChunk},
        {"free space", false, CompressionLevel::Normal, kFreeSpacePortion, true, sealed::kSmallestChunk},
    };
    // Half noise, half text: the compressed forms have something to compress.
    std::string data = Noise(150000, 7);
    for (int i = 0; i < 4000; ++i) {
        // These lines add 102,890 bytes, and their repeated "of the original" is the plain text
        // that the search through each portion looks for below.
        data += "line " + std::to_string(i) + " of the original\n";
    }
    Source(data);
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        // Both folders start empty for each form. Portions left by a form that made more of them
        // would be counted by Portions and mixed into the next set.
        fs::remove_all(sets.path());
        fs::create_directory(sets.path());
        fs::remove_all(out.path());
        fs::create_directory(out.path());
        FakeDrives::Drive& drive = drives.Add(sets.path(), DriveType::Fixed, std::int64_t{1} << 32);
        // The free-space form reports 70,000 bytes free however much has been written, so the data
        // has to spread over several portions. The other forms get an empty function, which means
        // no override.
        drive.freeOverride = form.freeSpace
                                 ? std::function<std::int64_t()>([] { return std::int64_t{70000}; })
                                 : std::function<std::int64_t()>();
        SplitRequest request = Request();
        request.compressed = form.compressed;
        request.level = form.level;
        request.portionSize = form.portionSize;
        request.sealChunk = form.chunk;
        request.threads = 3;
        ASSERT_EQ(Split(request), CommandOutcome::Done);
        ASSERT_GT(Portions(), 1);
        for (std::int64_t n = 1; n <= Portions(); ++n) {
            const std::string bytes = ReadFile(Portion(n));
            // The free-space form has no fixed portion size to compare with, so its bound is the
            // 70,000 bytes the drive reports.
            EXPECT_LE(static_cast<std::int64_t>(bytes.size()), form.freeSpace ? 70000 : form.portionSize)
                << n;
            // Neither the name nor any plain text of the original shows in a portion.
            EXPECT_EQ(bytes.find("secret-name"), std::string::npos) << n;
            EXPECT_EQ(bytes.find("of the original"), std::string::npos) << n;
        }
        EXPECT_EQ(ReadFile(Portion(1)).front(), static_cast<char>(sealed::kSealedMarker));
        EXPECT_TRUE(PortionEndsWithMarker(Portion(Portions())));
        EXPECT_EQ(Rebuild(&password).outcome, CommandOutcome::Done) << OnlyMessage();
        // Compared inside EXPECT_TRUE so that a failure doesn't print both files, each of hundreds
        // of kilobytes.
        EXPECT_TRUE(ReadFile(out / "rebuilt") == original);
    }
}

// Source, password and settings are the same for both splits and only the folder differs, so equal
// stretches would mean that the sealing repeats itself.
TEST_F(SealedSets, TwoSplitsOfOneFileShareNoCiphertext) {
    Source(Noise(100000, 3));
    ASSERT_EQ(Split(Request()), CommandOutcome::Done);
    ASSERT_EQ(Split(Request(other.path())), CommandOutcome::Done);
    const std::string a = ReadFile(Portion(1));
    const std::string b = ReadFile(Portion(1, other.path()));
    ASSERT_EQ(a.size(), b.size());
    // Past the marker and magic every 16-byte stretch differs.
    for (std::size_t at = 8; at + 16 <= a.size(); at += 16) {
        // Compares stretches at the same offset only, and leaves out a tail shorter than 16 bytes.
        // The sizes were asserted equal first because compare throws when its offset lies past the
        // end of b.
        ASSERT_NE(a.compare(at, 16, b, at, 16), 0) << at;
    }
}

// A stored set is rebuilt with its portions side by side, a compressed one portion after
// portion: the same faults are named the same way by both.
class SealedFaults : public SealedSets, public ::testing::WithParamInterface<bool> {};

TEST_P(SealedFaults, EveryFaultIsNamedByItsPortionAndWritesNothing) {
    Source(Noise(200000, 11));  // four portions of 60,000 bytes, stored or compressed
    SplitRequest request = Request();
    request.compressed = GetParam();
    ASSERT_EQ(Split(request), CommandOutcome::Done);
    ASSERT_EQ(Portions(), 4);
    // The second set comes from the same source, password and sizes, so a portion taken from it
    // differs from ours only in the set it belongs to.
    request.destination = other.path();
    ASSERT_EQ(Split(request), CommandOutcome::Done);
    const fs::path keep = source / "keep";
    fs::create_directory(keep);
    for (std::int64_t n = 1; n <= 4; ++n) {
        fs::copy_file(Portion(n), keep / Portion(n).filename());
    }
    // Brings back removed portions as well as altered ones. It deletes nothing, so a fault must
    // not leave extra files in sets.
    const auto restore = [&] {
        for (std::int64_t n = 1; n <= 4; ++n) {
            fs::copy_file(keep / Portion(n).filename(), Portion(n), fs::copy_options::overwrite_existing);
        }
    };
    const auto changeByte = [&](std::int64_t n) {
        std::string bytes = ReadFile(Portion(n));
        // Flipping one bit guarantees a different byte while the portion keeps its size, so the
        // length can't give the change away.
        bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x20);
        WriteFile(Portion(n), bytes);
    };
    const auto truncate = [&](std::int64_t n) {
        fs::resize_file(Portion(n), fs::file_size(Portion(n)) - 100);
    };
    const auto copy = [&](const fs::path& from, std::int64_t n) {
        fs::copy_file(from, Portion(n), fs::copy_options::overwrite_existing);
    };
    const auto swap = [&](std::int64_t a, std::int64_t b) {
        // Goes through a third name because rename replaces an existing target: moving b straight
        // onto a would lose a. The name "swap" lacks the portions' base name, and it is gone again
        // after the last step.
        fs::rename(Portion(a), sets / "swap");
        fs::rename(Portion(b), Portion(a));
        fs::rename(sets / "swap", Portion(b));
    };
    // make damages a freshly restored set; key is looked up in the translation table and must
    // occur in the message.
    struct Fault {
        const char* name;
        std::function<void()> make;
        const char* key;  // the message's text
        std::int64_t at;  // the portion it names; 0: a message that names none
    };
    // Where two portions are wrong, the lower one is named: after swap(2, 3) both files hold the
    // other's bytes and the message names 2. After swap(1, 2) the first file holds a later
    // portion, which doesn't open as a set at all, so no portion is named. A missing portion is
    // named by the path it should have had.
    const Fault faults[] = {
        {"changed byte, first", [&] { changeByte(1); }, "SealPortionDamaged", 1},
        {"changed byte, middle", [&] { changeByte(2); }, "SealPortionDamaged", 2},
        {"changed byte, last", [&] { changeByte(4); }, "SealPortionDamaged", 4},
        {"missing first", [&] { fs::remove(Portion(1)); }, "FirstPortionMissingOpen", 0},
        {"missing middle", [&] { fs::remove(Portion(2)); }, "SealPortionMissing", 2},
        {"missing last", [&] { fs::remove(Portion(4)); }, "SealPortionMissing", 4},
        {"reordered, first", [&] { swap(1, 2); }, "NotZarnikFile", 0},
        {"reordered, middle", [&] { swap(2, 3); }, "SealPortionMisplaced", 2},
        {"reordered, last", [&] { swap(3, 4); }, "SealPortionMisplaced", 3},
        {"repeated, first", [&] { copy(Portion(1), 2); }, "SealPortionDamaged", 2},
        {"repeated, middle", [&] { copy(Portion(2), 3); }, "SealPortionMisplaced", 3},
        {"repeated, last", [&] { copy(Portion(3), 4); }, "SealPortionMisplaced", 4},
        {"truncated, first", [&] { truncate(1); }, "SealPortionDamaged", 1},
        {"truncated, middle", [&] { truncate(2); }, "SealPortionDamaged", 2},
        {"truncated, last", [&] { truncate(4); }, "SealPortionDamaged", 4},
        {"end marker cut, last",
         [&] { fs::resize_file(Portion(4), fs::file_size(Portion(4)) - kEndMarkerLength); },
         "SealPortionDamaged", 4},
        // Another set's first portion opens as that set: the first of ours that follows is
        // then the foreign one.
        {"foreign, first", [&] { copy(Portion(1, other.path()), 1); }, "SealPortionForeign", 2},
        {"foreign, middle", [&] { copy(Portion(2, other.path()), 2); }, "SealPortionForeign", 2},
        {"foreign, last", [&] { copy(Portion(4, other.path()), 4); }, "SealPortionForeign", 4},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Undoes the previous fault first, so each one acts alone on an intact set.
        restore();
        fault.make();
        const RebuildReport report = Rebuild(&password);
        EXPECT_EQ(report.outcome, CommandOutcome::Failed);
        const std::string message = OnlyMessage();
        EXPECT_NE(message.find(Tr(fault.key)), std::string::npos) << message;
        if (fault.at > 0) {
            // The path must follow the label directly, so naming a different portion fails even
            // when the kind of fault is right.
            EXPECT_NE(message.find(Tr("PortionAtFault") + Portion(fault.at).string()), std::string::npos)
                << message;
        }
        // out isn't cleared between faults, so a file left by one of them fails this check for the
        // later ones too.
        EXPECT_TRUE(OutEmpty());
    }
    restore();
    // The restored set still rebuilds, which shows that the failures came from the faults and not
    // from the copying back and forth.
    EXPECT_EQ(Rebuild(&password).outcome, CommandOutcome::Done);
    EXPECT_EQ(ReadFile(out / "rebuilt"), original);
}

// Bool() runs the whole table twice: false gives the stored set, true the compressed one.
INSTANTIATE_TEST_SUITE_P(StoredAndCompressed, SealedFaults, ::testing::Bool());

TEST_F(SealedSets, WrongEmptyOrNoPasswordIsSaidSoAndWritesNothing) {
    Source(Noise(100000, 5));
    ASSERT_EQ(Split(Request()), CommandOutcome::Done);
    const sealed::Password wrong = MakePassword("correct horse battery!");
    const sealed::Password empty;
    // An empty password is reported as a wrong one, and only a null pointer as a missing one. The
    // message is compared whole, so nothing may be added to it, such as a portion's name.
    struct Case {
        const sealed::Password* password;
        const char* key;
    };
    for (const Case& c : {Case{&wrong, "SealWrongPassword"}, Case{&empty, "SealWrongPassword"},
                          Case{nullptr, "SealNeedPassword"}}) {
        EXPECT_EQ(Rebuild(c.password).outcome, CommandOutcome::Failed);
        EXPECT_EQ(OnlyMessage(), Tr(c.key));
        EXPECT_TRUE(OutEmpty());
    }
    // A split refuses an empty password before it writes anything.
    fs::remove_all(sets.path());
    fs::create_directory(sets.path());
    SplitRequest request = Request();
    request.password = &empty;
    // Split doesn't clear the events as Rebuild does. Without this the last rebuild's message
    // would still be there, and OnlyMessage would return a count.
    host.events.clear();
    EXPECT_EQ(Split(request), CommandOutcome::Refused);
    EXPECT_EQ(OnlyMessage(), Tr("SealEmptyPassword"));
    EXPECT_TRUE(fs::is_empty(sets.path()));
}

TEST_F(SealedSets, ChecksumFileCoversThePortionsOnly) {
    Source(Noise(150000, 9));
    SplitRequest request = Request();
    request.checksumFile = true;
    ASSERT_EQ(Split(request), CommandOutcome::Done);
    const SetChecksum checksum = LoadSetChecksum(sets.path(), "secret-name.doc.", "secret-name.doc.1");
    ASSERT_TRUE(checksum.Usable());
    EXPECT_EQ(checksum.portionCount, Portions());
    // A checksum of the original would say something about the plain file outside the sealed
    // portions.
    EXPECT_FALSE(checksum.list.original.has_value());
    // The newline makes the search precise: a line ending in "secret-name.doc.1" doesn't match,
    // while one for the original, ending in "secret-name.doc", would.
    EXPECT_EQ(ReadFile(sets / "secret-name.doc.sha256").find("secret-name.doc\n"), std::string::npos);
    // The rebuild has to succeed with a checksum file beside the set that lists no original.
    EXPECT_EQ(Rebuild(&password).outcome, CommandOutcome::Done);
    EXPECT_EQ(ReadFile(out / "rebuilt"), original);
}

}  // namespace
}  // namespace zarnik::test
