// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>

#include "core/engine/engine_context.h"
#include "core/format/format.h"
#include "core/io/file.h"
#include "core/split/split_digests.h"
#include "core/split/split_outputs.h"

namespace zarnik {

// What stub provisioning did for the self-rebuilding first portion.
struct StubResult {
    enum class Kind {
        None,         // self-rebuilding off, or the stub data file is missing (error 15 shown)
        Copied,       // `bytes` = bytes copied + 512, counted against the first portion
        Aborted,      // the user chose Abort at the disk-full prompt (error 19)
        Failed,       // the stub could not be read or the target not created; nothing shown
        WriteFailed,  // the copy ran short (disk full): error 07 shown
        NameTaken,    // a file was saved under the target's name meanwhile: shown, left alone
    };
    Kind kind = Kind::None;
    std::int64_t bytes = 0;
};

// The stub data file a split would use: by the system it runs on, data kind and the active
// language, found from the program's folder by DataFilePath. It may not exist. A sealed set's
// (`sealed`) is the Linux one of password-protected sets, whatever its compression: there is
// no other.
std::filesystem::path StubDataPath(const EngineContext& ctx, bool compressed,
                                   StubSystem system = StubSystem::Linux, bool sealed = false);

// Copies the stub data file to `target` (destination + base + "exe"), making room first. The
// target is created through `outputs` as the set's executable first portion and left open in
// `out` after the stub, where the header follows; a target it created but could not fill is
// left for the caller to remove with the split's other files. Shows errors 15, 19 and 07 and a
// taken name itself. The bytes copied go to `digests` as the first portion's first bytes when
// it is given. `sealed` chooses the stub of password-protected sets (see StubDataPath).
StubResult ProvideStub(const std::filesystem::path& target, bool selfRebuilding, bool compressed,
                       EngineContext& ctx, StubSystem system, SplitDigests* digests, SplitOutputs& outputs,
                       File& out, bool sealed = false);

}  // namespace zarnik
