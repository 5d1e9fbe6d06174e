// SPDX-License-Identifier: MIT
// A self-rebuilding set made by an earlier Zarnik, whose Linux stubs were 16,384 bytes: no data
// file of this build has that size, and the set is still found, described, listed, verified
// and rebuilt. The same set with its header at an offset no Zarnik ever used is not.

#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/format/format.h"
#include "process_runner.h"
#include "split_sets.h"
#include "temp_dir.h"
#include "zlib_data.h"

namespace zarnik {
namespace {

using test::ReadFile;
using test::RunCli;
using test::ShellQuoted;
using test::TempDir;

std::string Data(std::size_t size) {
    std::string s(size, '\0');
    std::uint32_t x = 99;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        s[i] = i % 4 == 0 ? 'z' : static_cast<char>(x >> 24);
    }
    return s;
}

using test::Deflate;

// A stub as the earlier ones were laid out: an ELF program's first bytes, then program bytes
// up to `size`, none of them 0xED (the build made sure of that at the other sizes' offsets).
std::string EarlierStub(std::size_t size) {
    std::string stub =
        "\x7F"
        "ELF\x02\x01\x01";
    std::uint32_t x = 2024;
    while (stub.size() < size) {
        x = x * 22695477u + 1u;
        const auto byte = static_cast<unsigned char>(x >> 24);
        stub.push_back(static_cast<char>(byte == kMarker15 ? 0xEE : byte));
    }
    return stub;
}

TEST(EarlierStub, SetsMadeWithTheEarlierLinuxStubSizeAreStillRead) {
    ASSERT_EQ(kEarlierStubSizes.front(), 16384);
    const std::string original = Data(200000);
    struct Case {
        const char* name;
        std::size_t stubSize;
        bool compressed;
        bool found;
    };
    const Case cases[] = {
        {"plain, 16,384-byte stub", 16384, false, true},
        {"compressed, 16,384-byte stub", 16384, true, true},
        {"plain, a stub size no Zarnik had", 16000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir set, out;
        const std::string stream = c.compressed ? Deflate(original) : original;
        const std::string prefix =
            EarlierStub(c.stubSize) +
            MakeSplitHeader("/home/u/REPORT.DOC", static_cast<std::int64_t>(original.size()), c.compressed);
        test::WriteSet(set.path(), "REPORT.DOC.exe", "REPORT.DOC.", prefix, stream,
                       {stream.size() / 3, stream.size() / 3});
        const std::string first = ShellQuoted(set / "REPORT.DOC.exe");

        const auto info = RunCli("info " + first + " 2>&1");
        EXPECT_EQ(info.exitCode == 0, c.found) << info.out;
        if (c.found) {
            EXPECT_NE(info.out.find("REPORT.DOC"), std::string::npos) << info.out;
            EXPECT_NE(info.out.find("200"), std::string::npos) << info.out;
        }
        const auto listing = RunCli("list " + ShellQuoted(set.path()) + " 2>&1");
        EXPECT_EQ(listing.out.find("REPORT.DOC.exe") != std::string::npos, c.found) << listing.out;
        const auto verify = RunCli("verify " + first + " 2>&1");
        EXPECT_EQ(verify.exitCode == 0, c.found) << verify.out;
        const auto rebuild = RunCli("rebuild " + ShellQuoted(set / "REPORT.DOC.2") + " --dest " +
                                    ShellQuoted(out.path()) + " </dev/null 2>&1");
        EXPECT_EQ(rebuild.exitCode == 0, c.found) << rebuild.out;
        if (c.found) {
            EXPECT_TRUE(ReadFile(out / "REPORT.DOC") == original);
        } else {
            EXPECT_FALSE(std::filesystem::exists(out / "REPORT.DOC"));
        }
    }
}

}  // namespace
}  // namespace zarnik
