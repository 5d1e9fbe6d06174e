// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "core/format/stub_provision.h"
#include "core/io/file.h"
#include "split_test_fixture.h"

namespace zarnik::test {
namespace {

// Puts four dummy stub files in the fixture's stub folder and checks how a split places one of
// them at the front of its self-rebuilding first portion. One test runs whole splits through
// SplitFile and reads the resulting .exe back; the other two call ProvideStub directly, with the
// feature off and with too little disk space. Tests that expect a stub to be copied must call
// WriteStubs first, because the fixture creates that folder empty.
class Stubs : public SplitFixture {
public:
    void WriteStubs() {
        // The order matters: the cases below expect index 2 * compressed + language, so compressed
        // with language 1 gives index 3, a file of 43,000 'D' bytes.
        const char* names[] = {"Zarnikue.dat", "Zarnikuf.dat", "Zarnikce.dat", "Zarnikcf.dat"};
        // Sizes that differ, so that each one locates its header.
        for (int i = 0; i < 4; ++i) {
            WriteFile(dir / "stubs" / names[i],
                      std::string(static_cast<std::size_t>(40000 + 1000 * i), 'A' + i));
        }
    }
};

TEST_F(Stubs, SelfRebuildingFirstPortionCarriesTheChosenStub) {
    WriteStubs();
    struct Case {
        bool compressed;
        int language;
        char stubByte;
        std::int64_t stubSize;
    };
    const Case cases[] = {
        {false, 0, 'A', 40000}, {false, 1, 'B', 41000}, {true, 0, 'C', 42000}, {true, 1, 'D', 43000}};
    const std::string data = NoiseBytes(3000000);
    const auto source = MakeSource("REPORT.DOC", data);
    for (const Case& c : cases) {
        std::filesystem::remove_all(Dest());
        std::filesystem::create_directories(Dest());
        WriteFile(Dest() / "REPORT.DOC.exe", "an older self-rebuilder");
        table.SetActiveLanguage(c.language);
        // A fresh host drops the previous case's events, so the message count and the first event
        // checked below belong to this split alone.
        host = ScriptedHost();
        host.fileExistsAnswers = {FileExistsAnswer::Overwrite};
        SplitRequest request = Request(source, 1457664);
        request.selfRebuilding = true;
        request.compressed = c.compressed;
        SplitReport report;
        ASSERT_EQ(SplitFile(request, ctx, &report), SplitOutcome::Completed);
        EXPECT_TRUE(report.completed);
        ASSERT_EQ(host.Messages().size(), 1u);
        // The older self-rebuilder is asked about once, before anything is written.
        ASSERT_EQ(host.events.front().kind, ScriptedHost::Kind::FileExists);
        EXPECT_EQ(host.events.front().text, (Dest() / "REPORT.DOC.exe").string());
        EXPECT_FALSE(std::filesystem::exists(Dest() / "REPORT.DOC.1"));
        const auto exe = Dest() / "REPORT.DOC.exe";
        const std::string first = ReadFile(exe);
        // The fill byte shows which stub was copied, and the length that it was copied whole.
        EXPECT_EQ(first.substr(0, static_cast<std::size_t>(c.stubSize)),
                  std::string(static_cast<std::size_t>(c.stubSize), c.stubByte));
        struct stat st {};
        ASSERT_EQ(::stat(exe.c_str(), &st), 0);
        EXPECT_NE(st.st_mode & S_IXUSR, 0u);

        // Readers find the header by the stub sizes.
        File in;
        ASSERT_TRUE(in.Open(exe, File::Mode::Read));
        EXPECT_EQ(FindStubHeader(in, StubSizes(dir / "stubs")), c.stubSize);
        const std::int64_t H =
            static_cast<std::int64_t>(MakeSplitHeader(source.string(), 3000000, c.compressed).size());
        if (!c.compressed) {
            // A full self-rebuilding first portion is 512 bytes short of the portion size.
            EXPECT_EQ(static_cast<std::int64_t>(first.size()), 1457664 - 512);
            // Portions falls back to the .exe name because no REPORT.DOC.1 exists. Cutting off the
            // stub makes the first portion begin with the header, which DataStream then skips by
            // its length H.
            auto portions = Portions(Dest(), "REPORT.DOC.");
            portions[0] = portions[0].substr(static_cast<std::size_t>(c.stubSize));
            EXPECT_TRUE(DataStream(portions, static_cast<std::size_t>(H)) == data);
            // The stub example: 40,000 bytes leave 1,417,123 bytes of data room with a 29-byte header.
            EXPECT_EQ(static_cast<std::int64_t>(first.size()) - c.stubSize - H,
                      1457664 - c.stubSize - 512 - H);
        }
    }
    EXPECT_TRUE(TmpEmpty());
}

TEST_F(Stubs, OffMeansNoCopyAndNoMessage) {
    SplitOutputs outputs;
    File out;
    // The stub folder is still empty here, so a request that is off must return before a missing
    // stub can matter.
    const StubResult r =
        ProvideStub(Dest() / "X.exe", false, false, ctx, StubSystem::Linux, nullptr, outputs, out);
    EXPECT_EQ(r.kind, StubResult::Kind::None);
    EXPECT_TRUE(host.events.empty());
    EXPECT_FALSE(std::filesystem::exists(Dest() / "X.exe"));
}

TEST_F(Stubs, RetryWaitsForRoom) {
    WriteStubs();
    auto& d = drives.Add(Dest(), DriveType::Removable, 1 << 30);
    int queries = 0;
    // The first two queries report 100 bytes, too few for the stub, and the third reports 1 GiB;
    // each shortage uses up one Retry answer, hence two events.
    d.freeOverride = [&] { return ++queries < 3 ? 100 : 1 << 30; };
    host.answers = {Answer::Retry, Answer::Retry};
    SplitOutputs outputs;
    File out;
    const StubResult r =
        ProvideStub(Dest() / "X.exe", true, false, ctx, StubSystem::Linux, nullptr, outputs, out);
    EXPECT_EQ(r.kind, StubResult::Kind::Copied);
    // The count covers the 40,000-byte stub plus 512 bytes, the same 512 by which a full first
    // portion falls short.
    EXPECT_EQ(r.bytes, 40000 + 512);
    EXPECT_EQ(host.events.size(), 2u);
}

}  // namespace
}  // namespace zarnik::test
