// SPDX-License-Identifier: MIT
#include "core/io/spliced_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "noise.h"
#include "temp_dir.h"

namespace zarnik::test {
namespace {

// A descriptor closed at the end of the test.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

std::string Contents(int fd) {
    std::string bytes;
    char chunk[65536];
    for (std::int64_t at = 0;;) {
        const ssize_t n = ::pread(fd, chunk, sizeof chunk, at);
        if (n <= 0) {
            return bytes;
        }
        bytes.append(chunk, static_cast<std::size_t>(n));
        at += n;
    }
}

// The bytes arrive whole and in place wherever the source range and the output's position fall
// within a page or a piece, with the output's position left after them; a range running past
// the source's end copies what there is; a copy after one that met the end starts clean.
TEST(SplicedCopy, CopiesAnyRangeToTheOutputsPosition) {
    const std::string source = Noise((std::size_t{3} << 20) + 12345, 7);
    struct Row {
        const char* name;
        std::int64_t offset;
        std::int64_t count;
        std::int64_t outputAt;  // where the output's position stands before the copy
    };
    const Row rows[] = {
        {"nothing", 5, 0, 0},
        {"one byte", 0, 1, 0},
        {"aligned both sides", 0, std::int64_t{2} << 20, 0},
        {"source inside a page, output at 0", 27, (std::int64_t{2} << 20) + 999, 0},
        {"output after a header", 0, std::int64_t{1} << 20, 27},
        {"both inside pages, differently", 4095, (std::int64_t{3} << 20) - 4000, 513},
        {"output inside a piece", 100, 70000, (std::int64_t{1} << 19) - 1},
        {"past the source's end", (std::int64_t{3} << 20), 100000, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TempDir dir;
        WriteFile(dir / "source", source);
        const std::string prefix(static_cast<std::size_t>(row.outputAt), 'h');
        WriteFile(dir / "output", prefix);
        const Fd in{::open((dir / "source").c_str(), O_RDONLY | O_CLOEXEC)};
        const Fd out{::open((dir / "output").c_str(), O_RDWR | O_CLOEXEC)};
        ASSERT_GE(in.fd, 0);
        ASSERT_GE(out.fd, 0);
        ASSERT_EQ(::lseek(out.fd, row.outputAt, SEEK_SET), row.outputAt);
        SplicedCopy copy;
        const SplicedCopy::Outcome outcome = copy.Copy(in.fd, row.offset, out.fd, row.count);
        const std::int64_t there = static_cast<std::int64_t>(source.size()) - row.offset;
        const std::int64_t expected = std::min(row.count, there);
        ASSERT_EQ(outcome.status, SplicedCopy::Status::Ok);
        EXPECT_EQ(outcome.copied, expected);
        EXPECT_EQ(::lseek(out.fd, 0, SEEK_CUR), row.outputAt + expected);
        EXPECT_TRUE(Contents(out.fd) == prefix + source.substr(static_cast<std::size_t>(row.offset),
                                                               static_cast<std::size_t>(expected)));
        // The same pipe copies again, from the start, after whatever came before.
        const SplicedCopy::Outcome again = copy.Copy(in.fd, 0, out.fd, 4096);
        ASSERT_EQ(again.status, SplicedCopy::Status::Ok);
        EXPECT_EQ(again.copied, 4096);
        const std::string all = Contents(out.fd);
        EXPECT_TRUE(all.substr(all.size() - 4096) == source.substr(0, 4096));
    }
}

// Outputs that are no regular file, and outputs that take no spliced writes, are refused before
// anything moves: the caller copies another way, from the same place.
TEST(SplicedCopy, RefusesOutputsItCannotWriteAndMovesNothing) {
    const TempDir dir;
    WriteFile(dir / "source", Noise(100000, 3));
    const Fd in{::open((dir / "source").c_str(), O_RDONLY | O_CLOEXEC)};
    ASSERT_GE(in.fd, 0);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const Fd pipeRead{ends[0]};
    const Fd pipeWrite{ends[1]};
    WriteFile(dir / "appended", "x");
    const Fd appended{::open((dir / "appended").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)};
    ASSERT_GE(appended.fd, 0);
    for (const int out : {pipeWrite.fd, appended.fd}) {
        SCOPED_TRACE(out == pipeWrite.fd ? "a pipe" : "a file open for appending");
        SplicedCopy copy;
        const SplicedCopy::Outcome outcome = copy.Copy(in.fd, 0, out, 50000);
        EXPECT_EQ(outcome.status, SplicedCopy::Status::Unsupported);
        EXPECT_EQ(outcome.copied, 0);
    }
    EXPECT_EQ(std::filesystem::file_size(dir / "appended"), 1u);
}

}  // namespace
}  // namespace zarnik::test
