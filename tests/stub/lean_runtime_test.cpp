// SPDX-License-Identifier: MIT
// The C library functions that the static self-rebuilder brings along, under names of their
// own here, against the host's C library and zlib: the same text for every format the
// program could use, the same numbers, the same checksums, and an allocator that hands out
// separate blocks and takes freed ones back.

#define LEAN_RUNTIME_TEST 1
#include "../../stub/lean_runtime.cpp"

#include <zlib.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// The text both formatters make of one format and its arguments, and their results.
struct Formatted {
    std::string text;
    int result;
};

// The formats are the test's own literals, passed through to compare both formatters on them.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wformat-security"
#pragma clang diagnostic ignored "-Wformat-nonliteral"
#endif
template <typename... Args>
Formatted Host(const char* format, Args... args) {
    char buffer[256];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    return {buffer, n};
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

template <typename... Args>
Formatted Lean(const char* format, Args... args) {
    char buffer[256];
    const int n = lean_snprintf(buffer, sizeof buffer, format, args...);
    return {buffer, n};
}

#define EXPECT_SAME_TEXT(...)                                \
    do {                                                     \
        const Formatted host = Host(__VA_ARGS__);            \
        const Formatted lean = Lean(__VA_ARGS__);            \
        EXPECT_EQ(lean.text, host.text) << #__VA_ARGS__;     \
        EXPECT_EQ(lean.result, host.result) << #__VA_ARGS__; \
    } while (false)

TEST(LeanRuntime, FormatsAsTheCLibraryDoes) {
    // What the self-rebuilder prints and names.
    EXPECT_SAME_TEXT("Rebuilt file: %s (%lld bytes).\n", "/tmp/REPORT.DOC", 300000LL);
    EXPECT_SAME_TEXT("%s.ZAR%d-%06d", "/tmp/set/", 4242, 17);
    EXPECT_SAME_TEXT("%s.part%06u", "C:\\x", 123456u);
    EXPECT_SAME_TEXT("%.*s", 5, "folder/name");
    EXPECT_SAME_TEXT("%s%s%lld", "/a/", "NAME.", 9223372036854775807LL);
    EXPECT_SAME_TEXT("/proc/self/fd/%d", 3);
    EXPECT_SAME_TEXT("100%% done");
    // Integers: signs, limits, widths, precisions, flags and lengths.
    EXPECT_SAME_TEXT("%d %i %d", 0, -1, INT_MIN);
    EXPECT_SAME_TEXT("%lld %lld", LLONG_MIN, LLONG_MAX);
    EXPECT_SAME_TEXT("%llu %lu %zu", ULLONG_MAX, 42UL, static_cast<std::size_t>(7));
    EXPECT_SAME_TEXT("[%5d] [%-5d] [%05d] [%+d] [% d] [%+05d]", 42, 42, -42, 42, 42, -7);
    EXPECT_SAME_TEXT("[%.3d] [%8.3d] [%-8.3d] [%08.3d] [%.0d] [%5.0d]", 7, -7, 7, 7, 0, 0);
    EXPECT_SAME_TEXT("[%*d] [%-*d] [%*d] [%.*d]", 6, 1, 6, 1, -6, 1, 4, 9);
    EXPECT_SAME_TEXT("%x %X %#x %#X %o %#o %#x %#o", 0xBEEFu, 0xBEEFu, 255u, 255u, 8u, 8u, 0u, 0u);
    EXPECT_SAME_TEXT("%hhd %hhu %hd %hu", 300, 300, 70000, 70000);
    EXPECT_SAME_TEXT("%jd %td %ju", static_cast<std::intmax_t>(-5), static_cast<std::ptrdiff_t>(-6),
                     static_cast<std::uintmax_t>(5));
    EXPECT_SAME_TEXT("%08x|%-8X|%.6o", 0xABCu, 0xABCu, 9u);
    // Text and characters.
    EXPECT_SAME_TEXT("[%c] [%3c] [%-3c]", 'a', 'b', 'c');
    EXPECT_SAME_TEXT("[%10s] [%-10s] [%.2s] [%5.1s] [%s]", "abc", "abc", "abc", "abc", "");
    EXPECT_SAME_TEXT("caf\xc3\xa9 %s \xe2\x80\xa6", "na\xc3\xafve");
    static int somewhere = 0;
    EXPECT_SAME_TEXT("%p", static_cast<void*>(&somewhere));
}

TEST(LeanRuntime, CutsTextToTheRoomAndCountsAll) {
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(lean_snprintf(buffer, 5, "%s-%d", "abcdef", 12), 9);
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_EQ(buffer[5], 'x');
    EXPECT_EQ(lean_snprintf(nullptr, 0, "%d", 12345), 5);
    EXPECT_EQ(lean_snprintf(buffer, 1, "%d", 1), 1);
    EXPECT_STREQ(buffer, "");
}

TEST(LeanRuntime, WritesToAStream) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const std::string name(600, 'n');  // longer than the formatter's own buffer
    EXPECT_EQ(lean_fprintf(f, "Rebuilding %s ...\n", name.c_str()), static_cast<int>(name.size()) + 16);
    std::rewind(f);
    char back[700] = {};
    EXPECT_EQ(std::fread(back, 1, sizeof back, f), name.size() + 16);
    EXPECT_EQ(std::string(back), "Rebuilding " + name + " ...\n");
    std::fclose(f);
}

TEST(LeanRuntime, ReadsNumbersAsTheCLibraryDoes) {
    struct Case {
        const char* text;
        int base;
    };
    const Case cases[] = {{"0", 10},
                          {"300000", 10},
                          {"9223372036854775807", 10},
                          {"9223372036854775808", 10},
                          {"-9223372036854775808", 10},
                          {"-9223372036854775809", 10},
                          {"99999999999999999999", 10},
                          {"  +42xyz", 10},
                          {"-17", 10},
                          {"", 10},
                          {"abc", 10},
                          {"-", 10},
                          {"0x1F", 16},
                          {"0x1F", 0},
                          {"017", 0},
                          {"0xg", 16},
                          {"zz", 36},
                          {"-0x10", 0},
                          {"007", 10}};
    for (const Case& c : cases) {
        char* hostEnd = nullptr;
        char* leanEnd = nullptr;
        errno = 0;
        const long long host = std::strtoll(c.text, &hostEnd, c.base);
        const int hostErrno = errno;
        errno = 0;
        const long long lean = lean_strtoll(c.text, &leanEnd, c.base);
        const int leanErrno = errno;
        EXPECT_EQ(lean, host) << c.text;
        EXPECT_EQ(leanEnd - c.text, hostEnd - c.text) << c.text;
        EXPECT_EQ(leanErrno == ERANGE, hostErrno == ERANGE) << c.text;
    }
}

TEST(LeanRuntime, ChecksumsAsZlibHasThem) {
    std::string data(100000, '\0');
    std::uint32_t x = 7;
    for (char& c : data) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 23);
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    for (const unsigned length : {0u, 1u, 5551u, 5552u, 5553u, 100000u}) {
        EXPECT_EQ(lean_adler32(1, bytes, length), ::adler32(1, bytes, length)) << length;
        EXPECT_EQ(lean_crc32(0, bytes, length), ::crc32(0, bytes, length)) << length;
    }
    // Taken in two steps, as inflate takes them window by window.
    EXPECT_EQ(lean_adler32(lean_adler32(1, bytes, 7000), bytes + 7000, 93000), ::adler32(1, bytes, 100000));
    EXPECT_EQ(lean_crc32(lean_crc32(0, bytes, 7000), bytes + 7000, 93000), ::crc32(0, bytes, 100000));
    EXPECT_EQ(lean_adler32(0, nullptr, 0), 1u);
    EXPECT_EQ(lean_crc32(5, nullptr, 0), 0u);
}

TEST(LeanRuntime, AllocatesSeparateBlocksAndReusesFreedOnes) {
    // What the program holds: an inflate state, its window, and files opened one after another.
    auto* state = static_cast<unsigned char*>(lean_calloc(1, 7160));
    auto* window = static_cast<unsigned char*>(lean_malloc(32768));
    ASSERT_NE(state, nullptr);
    ASSERT_NE(window, nullptr);
    for (int i = 0; i < 7160; ++i) {
        ASSERT_EQ(state[i], 0);
    }
    std::memset(window, 0xAB, 32768);
    EXPECT_TRUE(state + 7160 <= window || window + 32768 <= state);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(state) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(window) % 16, 0u);
    std::set<void*> seen;
    for (int i = 0; i < 10000; ++i) {
        void* file = lean_malloc(1300);
        ASSERT_NE(file, nullptr) << i;  // a set of 10,000 portions never runs the arena dry
        seen.insert(file);
        lean_free(file);
    }
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(window[32767], 0xAB);
    // A block grows by moving, its bytes kept; one too large for the arena is refused.
    std::memcpy(state, "kept", 4);
    auto* grown = static_cast<unsigned char*>(lean_realloc(state, 20000));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(std::memcmp(grown, "kept", 4), 0);
    EXPECT_EQ(lean_malloc(std::size_t{1} << 30), nullptr);
    EXPECT_EQ(lean_calloc(SIZE_MAX / 2, 4), nullptr);
    lean_free(grown);
    lean_free(window);
    lean_free(nullptr);
}

}  // namespace
