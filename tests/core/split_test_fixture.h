// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/engine/engine_context.h"
#include "core/format/format.h"
#include "core/split/split_engine.h"
#include "fake_drives.h"
#include "lang/translation_table.h"
#include "scripted_host.h"
#include "temp_dir.h"

namespace zarnik::test {

// Bytes that do not compress (a simple generator, the same for every run).
inline std::string NoiseBytes(std::int64_t size, std::uint32_t seed = 1) {
    std::string out(static_cast<std::size_t>(size), '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (char& c : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x >> 24);
    }
    return out;
}

// Text that compresses well.
inline std::string TextBytes(std::int64_t size) {
    std::string out;
    std::uint64_t n = 0;
    while (static_cast<std::int64_t>(out.size()) < size) {
        out += "line " + std::to_string(n++) + " of a report that repeats itself\n";
    }
    out.resize(static_cast<std::size_t>(size));
    return out;
}

// A sandbox per test: source and destination folders, a temporary folder of its own (TMPDIR)
// so that a staging file left behind shows, a scripted host and drives played by folders.
class SplitFixture : public ::testing::Test {
public:
    void SetUp() override {
        m_tmp = dir / "tmp";
        std::filesystem::create_directories(m_tmp);
        std::filesystem::create_directories(dir / "src");
        std::filesystem::create_directories(dir / "dest");
        std::filesystem::create_directories(dir / "stubs");
        const char* old = ::getenv("TMPDIR");
        m_oldTmp = old ? old : "";
        m_hadTmp = old != nullptr;
        ::setenv("TMPDIR", m_tmp.c_str(), 1);
        ctx.stubFolder = dir / "stubs";
    }
    void TearDown() override {
        if (m_hadTmp) {
            ::setenv("TMPDIR", m_oldTmp.c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }

    std::filesystem::path Dest() const { return dir.path() / "dest"; }
    bool TmpEmpty() const { return std::filesystem::is_empty(m_tmp); }

    std::filesystem::path MakeSource(const std::string& name, const std::string& bytes) {
        const std::filesystem::path p = dir / "src" / name;
        WriteFile(p, bytes);
        return p;
    }
    SplitRequest Request(const std::filesystem::path& source, std::int64_t size) const {
        SplitRequest r;
        r.source = source;
        r.destination = Dest();
        r.portionSize = size;
        return r;
    }
    // The portion files of a set in order: base.1 (or base.exe), base.2, ... while they exist.
    static std::vector<std::string> Portions(const std::filesystem::path& folder, const std::string& base) {
        std::vector<std::string> out;
        std::filesystem::path first = PortionName(folder, base, 1);
        if (!std::filesystem::exists(first)) {
            first = PortionName(folder, base, 1, true);
        }
        if (!std::filesystem::exists(first)) {
            return out;
        }
        out.push_back(ReadFile(first));
        for (int n = 2; std::filesystem::exists(PortionName(folder, base, n)); ++n) {
            out.push_back(ReadFile(PortionName(folder, base, n)));
        }
        return out;
    }
    static std::vector<std::int64_t> Sizes(const std::vector<std::string>& portions) {
        std::vector<std::int64_t> out;
        for (const std::string& p : portions) {
            out.push_back(static_cast<std::int64_t>(p.size()));
        }
        return out;
    }
    // The data stream: the data areas joined, without the header (after `skip` bytes) and
    // the end marker, which must close the last portion.
    static std::string DataStream(const std::vector<std::string>& portions, std::size_t skip) {
        std::string all;
        for (const std::string& p : portions) {
            all += p;
        }
        EXPECT_GE(all.size(), skip + kEndMarker.size());
        EXPECT_EQ(all.substr(all.size() - kEndMarker.size()), std::string(kEndMarker));
        return all.substr(skip, all.size() - skip - kEndMarker.size());
    }

    TempDir dir;
    ScriptedHost host;
    FakeDrives drives;
    TranslationTable table{MainTableWords()};
    TempFileRecord tempFile;
    EngineContext ctx{host, drives, table, {}, tempFile};

private:
    std::filesystem::path m_tmp;
    std::string m_oldTmp;
    bool m_hadTmp = false;
};

}  // namespace zarnik::test
