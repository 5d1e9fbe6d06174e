// SPDX-License-Identifier: MIT
#include "core/format/stub_provision.h"

#include <system_error>
#include <vector>

#include "core/engine/engine_messages.h"
#include "core/format/data_files.h"
#include "core/format/format.h"
#include "core/io/file.h"
#include "core/split/split_io.h"

namespace zarnik {

// Puts a ready-made stub at the start of a self-rebuilding set's first portion. ProvideStub gets
// the stub's path from StubDataPath, checks that it can be read and that the target's drive has
// room, and only then creates the target and copies the stub in chunks. The outcome travels back
// as a StubResult, and `out` stays open behind the last byte written.
std::filesystem::path StubDataPath(const EngineContext& ctx, bool compressed, StubSystem system,
                                   bool sealed) {
    const bool french = ctx.text.ActiveLanguage() == 1;
    const std::size_t index =
        sealed ? SealedStubFileIndex(french) : StubFileIndex(system, compressed, french);
    return DataFilePath(ctx.stubFolder, std::string(kStubFileNames[index]));
}

StubResult ProvideStub(const std::filesystem::path& target, bool selfRebuilding, bool compressed,
                       EngineContext& ctx, StubSystem system, SplitDigests* digests, SplitOutputs& outputs,
                       File& out, bool sealed) {
    if (!selfRebuilding) {
        return {};
    }
    const std::filesystem::path stubPath = StubDataPath(ctx, compressed, system, sealed);
    std::error_code ec;
    // With the error_code overload a path that cannot be examined counts as missing instead of
    // throwing.
    if (!std::filesystem::is_regular_file(stubPath, ec)) {
        ShowMessage(ctx, EngineMessage::StubMissing);
        return {};
    }
    // The program's folder may be read-only: read access is all the stub needs.
    File stub;
    if (!stub.Open(stubPath, File::Mode::Read)) {
        return {StubResult::Kind::Failed, 0};
    }
    const std::int64_t stubSize = stub.Size();
    if (stubSize < 0) {
        return {StubResult::Kind::Failed, 0};
    }
    const std::filesystem::path folder = target.parent_path();
    // Free space is asked again after each Retry, so room made meanwhile counts. An unknown free
    // space of -1 is below any stub size and prompts too. Asking before the target is created
    // means that an Abort leaves no new file.
    while (ctx.drives.FreeSpace(folder) < stubSize) {
        if (ShowMessage(ctx, EngineMessage::NoRoomForStub) != Answer::Retry) {
            return {StubResult::Kind::Aborted, 0};
        }
    }
    switch (outputs.Create(target, SplitOutputs::Kind::Program, out)) {
        case SplitOutputs::Status::Created:
            break;
        case SplitOutputs::Status::Taken:
            ShowNameTaken(ctx, target);
            return {StubResult::Kind::NameTaken, 0};
        case SplitOutputs::Status::Failed:
            return {StubResult::Kind::Failed, 0};
    }
    std::vector<unsigned char> buffer(kCopyChunk);
    std::int64_t copied = 0;
    for (;;) {
        const std::int64_t n = stub.Read(buffer.data(), buffer.size());
        if (n < 0) {
            return {StubResult::Kind::Failed, 0};
        }
        if (n == 0) {
            break;
        }
        if (!out.Write(buffer.data(), static_cast<std::size_t>(n))) {
            // A short stub would hide the header from every reader: the set would be lost.
            ShowMessage(ctx, EngineMessage::PortionNotWritten);
            return {StubResult::Kind::WriteFailed, 0};
        }
        // Digested only after the write succeeded, so the digests cover just what was handed to
        // the file.
        if (digests != nullptr) {
            digests->AddPortionBytes(buffer.data(), static_cast<std::size_t>(n));
        }
        copied += n;
    }
    // Counts the bytes really copied, not stubSize, which was taken before the copy: 10000 bytes
    // copied give 10512.
    return {StubResult::Kind::Copied, copied + 512};
}

}  // namespace zarnik
