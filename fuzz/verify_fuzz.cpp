// SPDX-License-Identifier: MIT
// A whole verify of a set whose portions come from the fuzzer's bytes, as the windows run it:
// through a scripted Host. It writes nothing, shows one verdict, and calls a set whole only
// when it holds an original file.

#include "commands/verify_command.h"
#include "core/format/checksum_file.h"
#include "core/format/sha256.h"
#include "fuzz_support.h"
#include "lang/translation_table.h"
#include "scripted_host.h"

using namespace zarnik;
using namespace zarnik::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TranslationTable table(MainTableWords());
    const Workspace& space = Workspace::Get();
    space.Reset();
    const SetFiles set = UnpackSet(data, size);
    WriteSet(set, space.Set());
    const auto before = Snapshot(space.Root());

    test::ScriptedHost host;
    FixedDrives drives;
    TempFileRecord record;
    EngineContext ctx{host, drives, table, space.Stubs(), record};
    VerifyRequest request;
    request.folder = space.Set();
    request.entry = set.entry;
    request.progressBars = (set.options & 2) != 0;

    const VerifyReport report = VerifySplitSet(request, ctx);

    FUZZ_CHECK(host.Messages().size() == 1);
    FUZZ_CHECK(Snapshot(space.Root()) == before);
    FUZZ_CHECK(report.verdict != VerifyVerdict::Cancelled);
    FUZZ_CHECK(report.IsWhole() == (report.fault == VerifyFault::None));
    if (!report.IsWhole()) {
        return 0;
    }
    const std::optional<std::string> original = ReferenceOriginal(set);
    FUZZ_CHECK(original.has_value());
    FUZZ_CHECK(report.header.has_value());
    FUZZ_CHECK(report.rebuiltBytes == static_cast<std::int64_t>(original->size()));
    FUZZ_CHECK(report.header->originalSize == static_cast<std::int64_t>(original->size()));
    // A checksum file's line for the original holds for what the set rebuilds to.
    ChecksumList list;
    const auto checksum = set.files.find("NAME.sha256");
    if (checksum != set.files.end() && ParseChecksumFile(checksum->second, list) == ChecksumFileStatus::Ok &&
        list.original) {
        FUZZ_CHECK(report.verdict == VerifyVerdict::Whole);
        FUZZ_CHECK(Sha256::Of(*original) == list.original->sha256);
    }
    return 0;
}
