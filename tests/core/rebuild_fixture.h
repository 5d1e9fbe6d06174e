// SPDX-License-Identifier: MIT
#pragma once

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/engine/engine_context.h"
#include "core/format/format.h"
#include "core/rebuild/rebuild_engine.h"
#include "fake_drives.h"
#include "scripted_host.h"
#include "split_sets.h"
#include "temp_dir.h"
#include "zlib_data.h"

namespace zarnik::test {

// Makes repeatable test data and runs one rebuild of a split set inside temporary folders. A test
// first puts the set into folder(), then calls Run, which opens it, rebuilds it into a file and
// returns the outcome with the bytes read back. TMPDIR is set for the whole process while a
// fixture lives, so fixtures alive together share the last value set.
inline std::string Pattern(std::size_t size, unsigned seed = 1) {
    std::string s(size, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat quickly: the
        // lowest byte would cycle within 256 steps.
        s[i] = static_cast<char>(x >> 24);
    }
    return s;
}

// Text that compresses: repeated words with some noise.
inline std::string Compressible(std::size_t size) {
    std::string s;
    // The + 1 keeps the noise non-empty for small sizes, so the modulo below never divides by
    // zero.
    const std::string noise = Pattern(size / 16 + 1, 7);
    for (std::size_t i = 0; s.size() < size; ++i) {
        s += "portion ";
        s += noise[i % noise.size()];
    }
    // Each round adds 9 bytes and may overshoot: size 10 grows to 18, then is cut back.
    s.resize(size);
    return s;
}

// A rebuild with a scripted host, fake drives and its own temporary folder (TMPDIR).
class RebuildFixture {
public:
    RebuildFixture() : m_table(MainTableWords()) {
        ::setenv("TMPDIR", m_tmp.path().c_str(), 1);
        std::filesystem::create_directories(stubs());
    }
    ~RebuildFixture() { ::unsetenv("TMPDIR"); }

    const std::filesystem::path& folder() const { return m_dir.path(); }
    std::filesystem::path stubs() const { return m_stubDir.path(); }
    EngineContext& ctx() { return m_ctx; }
    std::string Tr(std::string_view key) const { return m_table.Translate(key); }
    // Looks at the fixture's own folder, even if a test has since pointed TMPDIR elsewhere.
    bool TempFolderEmpty() const { return std::filesystem::is_empty(m_tmp.path()); }

    struct Result {
        bool opened = false;
        RebuildOutcome outcome = RebuildOutcome::RebuildFailed;
        std::string output;
        bool outputExists = false;
        std::filesystem::path outputPath;
        SplitHeader header;
    };

    // Opens the set from `entry` and rebuilds it into `outputPath` (default: out/rebuilt).
    Result Run(const std::string& entry, std::filesystem::path outputPath = {}) {
        Result r;
        auto job = OpenSplitFile(m_ctx, folder(), entry);
        // The outcome stays RebuildFailed here too; only `opened` tells this from a failed
        // rebuild.
        if (!job) {
            return r;
        }
        r.opened = true;
        r.header = job->header;
        if (outputPath.empty()) {
            outputPath = m_out.path() / "rebuilt";
        }
        File output;
        if (!output.Open(outputPath, File::Mode::CreateTruncate)) {
            ADD_FAILURE() << "cannot create " << outputPath;
            return r;
        }
        r.outputPath = outputPath;
        r.outcome = Rebuild(m_ctx, *job, std::move(output), outputPath);
        std::error_code ec;
        // The file was created before Rebuild, so false normally means it was removed during the
        // rebuild.
        r.outputExists = std::filesystem::is_regular_file(outputPath, ec);
        if (r.outputExists) {
            r.output = ReadFile(outputPath);
        }
        return r;
    }

    ScriptedHost host;
    FakeDrives drives;

private:
    TempDir m_dir, m_out, m_tmp, m_stubDir;
    TranslationTable m_table;
    TempFileRecord m_record;
    // Must stay last: members are built in declaration order, and this one takes the others.
    EngineContext m_ctx{host, drives, m_table, m_stubDir.path(), m_record};
};

}  // namespace zarnik::test
