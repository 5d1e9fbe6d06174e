// SPDX-License-Identifier: MIT
// The Build and Compare lists, the search and its results window on a candidate file whose
// bytes come from the fuzzer: they read without changing anything, and what they read agrees
// with the header reader.

#include "catalog/drive_search.h"
#include "catalog/found_file_info.h"
#include "catalog/header_probe.h"
#include "catalog/split_file_list.h"
#include "fuzz_support.h"
#include "lang/translation_table.h"

using namespace zarnik;
using namespace zarnik::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TranslationTable table(MainTableWords());
    const Workspace& space = Workspace::Get();
    space.Reset();
    if (size == 0) {
        return 0;
    }
    // The first byte names the candidate; a self-rebuilding one gets the stand-in stub.
    static const char* const kNames[] = {"NAME.1", "NAME.exe", "NAME.EXE", "NAME.txt"};
    const std::string name = kNames[data[0] % 4];
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 4 == 1 || data[0] % 4 == 2) {
        bytes = std::string(kStubSize, 'S') + bytes;
    }
    const fs::path path = space.Set() / name;
    WriteBytes(path, bytes);
    const auto before = Snapshot(space.Root());

    const std::vector<SplitFileRow> rows = ListSplitFiles(space.Set(), space.Stubs(), table);
    FUZZ_CHECK(rows.size() <= 1);
    for (const SplitFileRow& row : rows) {
        FUZZ_CHECK(row.name == name);
        if (row.kind == SplitFileRow::Kind::SplitFile) {
            // The header the list shows is one the rebuild can name a file after.
            File file;
            FUZZ_CHECK(file.Open(path, File::Mode::Read));
            if (row.sealed) {
                // A password-protected set shows no name and no size, and its first portion is
                // one the list's own test takes for such a set.
                FUZZ_CHECK(row.sizeDigits.empty());
                FUZZ_CHECK(IsSealedFirstPortion(path, StubSizes(space.Stubs())));
                continue;
            }
            if (row.selfRebuilding) {
                FUZZ_CHECK(FindStubHeader(file, StubSizes(space.Stubs())).has_value());
            }
            SplitHeader fields;
            FUZZ_CHECK(ReadHeaderFields(file, fields) == HeaderStatus::Ok);
            FUZZ_CHECK(fields.sizeText == row.sizeDigits);
            FUZZ_CHECK(IsSafeName(SafeOutputName(fields.storedPath, PortionBaseName(name))));
        }
    }

    const FoundFileInfo info = DescribeFoundFile(path);
    FUZZ_CHECK(info.fileName == name);
    File file;
    FUZZ_CHECK(OpenRegularFile(path, file));
    const HeaderProbe probe = ProbeHeader(file);
    const bool sealedSet = probe.status == HeaderProbe::Status::Sealed;
    FUZZ_CHECK(info.splitFile == (probe.status == HeaderProbe::Status::SplitFile || sealedSet));
    FUZZ_CHECK((info.status == FoundFileInfo::Status::Sealed) == sealedSet);
    if (name == "NAME.1") {
        // A ".1" candidate is a row of the list: a split file exactly when the results window
        // says so.
        FUZZ_CHECK(rows.size() == 1);
        FUZZ_CHECK((rows[0].kind == SplitFileRow::Kind::SplitFile) == info.splitFile);
    }
    (void)FoundFileLabels(info, table);

    int found = 0;
    SearchForSplitFiles(
        space.Set(), [&](const fs::path& hit) { found += hit == path ? 1 : 100; }, [] {});
    FUZZ_CHECK(found == (name == "NAME.1" ? 1 : 0));

    // Reading wrote nothing, anywhere in the workspace.
    FUZZ_CHECK(Snapshot(space.Root()) == before);
    return 0;
}
