// SPDX-License-Identifier: MIT
// A whole rebuild (or compare) of a set whose portions come from the fuzzer's bytes, as the
// windows run it: through a scripted Host, into a destination folder of its own.

#include "commands/rebuild_command.h"
#include "core/format/checksum_file.h"
#include "core/format/sha256.h"
#include "fuzz_support.h"
#include "lang/translation_table.h"
#include "scripted_host.h"

using namespace zarnik;
using namespace zarnik::fuzz;

namespace {

using RecordingHost = test::ScriptedHost;

// The original's SHA-256 that the set's checksum file names, if it names one.
std::optional<std::string> ChecksumOfOriginal(const SetFiles& set) {
    const auto it = set.files.find("NAME.sha256");
    ChecksumList list;
    if (it == set.files.end() || ParseChecksumFile(it->second, list) != ChecksumFileStatus::Ok ||
        !list.original) {
        return std::nullopt;
    }
    return list.original->sha256;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TranslationTable table(MainTableWords());
    const Workspace& space = Workspace::Get();
    space.Reset();
    const SetFiles set = UnpackSet(data, size);
    WriteSet(set, space.Set());
    const auto setBefore = Snapshot(space.Set());

    RecordingHost host;
    FixedDrives drives;
    TempFileRecord record;
    EngineContext ctx{host, drives, table, space.Stubs(), record};
    RebuildRequest request;
    // Always a rebuild: a compare runs the same transfer into a comparison with the file its
    // header names, which could be any file of this system.
    request.mode = RebuildMode::Build;
    request.folder = space.Set();
    request.entry = set.entry;
    request.progressBars = (set.options & 2) != 0;
    const bool namedOutput = (set.options & 4) != 0;
    if (namedOutput) {
        request.outputFile = space.Dest() / "chosen.out";
    }
    host.folderAnswers = {space.Dest()};

    const RebuildReport report = RebuildSplitFile(request, ctx);

    // Every way out shows exactly one message (a rebuild's success too), and leaves no
    // temporary file.
    FUZZ_CHECK(host.Messages().size() == 1u);
    FUZZ_CHECK(fs::is_empty(space.Temp()));
    FUZZ_CHECK(record.path.empty());
    FUZZ_CHECK(Snapshot(space.Set()) == setBefore);
    FUZZ_CHECK(space.OnlyOwnFolders());
    for (const auto& [name, size] : host.folderQuestions) {
        FUZZ_CHECK(IsSafeName(name));
    }

    const auto dest = Snapshot(space.Dest());
    if (report.outcome != CommandOutcome::Done) {
        FUZZ_CHECK(dest.empty());
        return 0;
    }
    // Reported complete: the data is the original the set holds, read independently, and
    // matches the checksum file's line for it.
    const std::optional<std::string> original = ReferenceOriginal(set);
    FUZZ_CHECK(original.has_value());
    FUZZ_CHECK(dest.size() == 1);
    const std::string name = dest.begin()->first;
    FUZZ_CHECK(report.output == space.Dest() / name);
    FUZZ_CHECK(IsSafeName(name));
    FUZZ_CHECK(!namedOutput || name == "chosen.out");
    const std::string rebuilt = dest.begin()->second;
    FUZZ_CHECK(rebuilt == *original);
    if (const auto sha = ChecksumOfOriginal(set)) {
        FUZZ_CHECK(Sha256::Of(rebuilt) == *sha);
    }
    return 0;
}
