// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>

#include <string>

#include "core/io/file.h"
#include "noise.h"
#include "temp_dir.h"

namespace zarnik::test {
namespace {

// Two parts written as one: both arrive whole and in order, whichever of them is empty, after
// what the file held, however large.
TEST(FileWrite, HeadAndDataArriveWholeAndInOrder) {
    const std::string big = Noise(3 << 20, 11);
    struct Row {
        const char* name;
        std::string head;
        std::string data;
    };
    const Row rows[] = {
        {"both small", "head", "data"},
        {"no head", "", "data"},
        {"no data", "head", ""},
        {"neither", "", ""},
        {"large parts", big.substr(0, 19), big.substr(19)},
        {"a large head", big, "tail"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TempDir dir;
        File file;
        ASSERT_TRUE(file.Open(dir / "out", File::Mode::CreateTruncate));
        ASSERT_TRUE(file.Write("before", 6));
        ASSERT_TRUE(file.Write(row.head.data(), row.head.size(), row.data.data(), row.data.size()));
        ASSERT_TRUE(file.Close());
        EXPECT_TRUE(ReadFile(dir / "out") == "before" + row.head + row.data);
    }
}

// A device that takes nothing fails the write of two parts and says why.
TEST(FileWrite, AFailedWriteOfTwoPartsSaysWhy) {
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    File file;
    file.Adopt(fd);
    EXPECT_FALSE(file.Write("ab", 2, "cd", 2));
    EXPECT_EQ(file.Error(), ENOSPC);
}

}  // namespace
}  // namespace zarnik::test
