// SPDX-License-Identifier: MIT
#include "core/format/data_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/format/format.h"
#include "temp_dir.h"

namespace zarnik {
namespace {

using test::TempDir;
using test::WriteFile;

// A tree laid out like an installation: prefix/bin holds the program, prefix/share/zarnik
// the data files.
TEST(DataFiles, BesideTheProgramFirstThenShareZarnik) {
    struct Case {
        const char* name;
        bool beside;
        bool shared;
        const char* found;  // "bin", "share" or, when neither holds it, "bin" as the first place looked at
    };
    const Case cases[] = {
        {"only beside (the build tree)", true, false, "bin"},
        {"only in share/zarnik (an installation)", false, true, "share"},
        {"in both: beside wins", true, true, "bin"},
        {"in neither", false, false, "bin"},
    };
    for (const Case& c : cases) {
        TempDir prefix;
        const std::filesystem::path bin = prefix / "bin";
        const std::filesystem::path share = prefix.path() / "share" / "zarnik";
        std::filesystem::create_directories(bin);
        std::filesystem::create_directories(share);
        if (c.beside) {
            WriteFile(bin / "Zarnik English.Hlp", "beside");
        }
        if (c.shared) {
            WriteFile(share / "Zarnik English.Hlp", "shared");
        }
        const std::filesystem::path expected =
            (std::string(c.found) == "share" ? share : bin) / "Zarnik English.Hlp";
        EXPECT_EQ(DataFilePath(bin, "Zarnik English.Hlp"), expected) << c.name;
        // The folder as the programs hand it over, with a trailing separator.
        EXPECT_EQ(DataFilePath(bin.string() + "/", "Zarnik English.Hlp"), expected) << c.name;
    }
}

// The readers of split sets measure the stubs of an installation too: they lie with the
// architecture's files (lib/zarnik), beside the program in the build tree.
TEST(DataFiles, StubSizesFollowTheSameRule) {
    TempDir prefix;
    const std::filesystem::path bin = prefix / "bin";
    const std::filesystem::path lib = (bin / ZARNIK_INSTALL_STUB_DIR).lexically_normal();
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(lib);
    WriteFile(lib / std::string(kStubFileNames[0]), std::string(100, 'S'));
    WriteFile(lib / std::string(kStubFileNames[2]), std::string(300, 'S'));
    WriteFile(bin / std::string(kStubFileNames[2]), std::string(200, 'S'));
    const StubSizeList expected = {100, 0, 200, 0, 0, 0, 0, 0};
    EXPECT_EQ(StubSizes(bin), expected);
}

TEST(DataFiles, ExecutableFolderHoldsTheRunningProgram) {
    EXPECT_TRUE(std::filesystem::is_regular_file(ExecutableFolder() / "core_data_files_test"));
}

}  // namespace
}  // namespace zarnik
