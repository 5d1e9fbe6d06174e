// SPDX-License-Identifier: MIT
#include "core/sealed/split_sealing.h"

#include <memory>
#include <new>
#include <string>

#include "core/engine/engine_messages.h"
#include "core/format/format.h"
#include "core/io/file.h"
#include "core/sealed/sealed_set.h"

namespace zarnik {

bool BeginSealing(SplitJob& job) {
    const SplitRequest& request = job.request;
    sealed::SealedContents contents;
    // Only the file name goes into the contents, without its folder.
    contents.name = request.NamedSource().filename().string();
    contents.originalSize = job.originalSize;
    contents.compressed = request.compressed;
    auto sealer = std::make_unique<sealed::SetSealer>();
    sealed::SetSealer::Start start = sealed::SetSealer::Start::OutOfMemory;
    // Memory can run out as an exception as well as by Begin's own answer; both end in the same
    // message. The password must be there, as it is used without a test.
    try {
        start = sealer->Begin(*request.password, request.kdfCost, contents, request.sealChunk);
    } catch (const std::bad_alloc&) {
        start = sealed::SetSealer::Start::OutOfMemory;
    }
    if (start != sealed::SetSealer::Start::Ok) {
        ShowMessage(job.ctx, EngineMessage::SealingNotStarted);
        return false;
    }
    // The job is changed only after a good start.
    job.storedPath = contents.name;
    job.sealing = std::move(sealer);
    return true;
}

// Opens the finished portion by name and compares what the file holds at the header's offset. A
// failed open or seek, a short read or a differing byte all give false.
bool SealedHeaderReadsBack(const SplitJob& job) {
    const std::filesystem::path first = PortionName(job.destination, job.base, 1, job.selfRebuildingFirst);
    const std::string& expected = job.sealing->FirstBytes();
    File in;
    std::string bytes(expected.size(), '\0');
    return in.Open(first, File::Mode::Read) && in.Seek(job.headerOffset) &&
           in.ReadFull(bytes.data(), bytes.size()) == static_cast<std::int64_t>(bytes.size()) &&
           bytes == expected;
}

}  // namespace zarnik
