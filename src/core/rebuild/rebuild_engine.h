// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/engine/engine_context.h"
#include "core/io/file.h"
#include "core/rebuild/rebuild_job.h"
#include "core/sealed/secret.h"

namespace zarnik {

// Finds and opens the first portion of the set that `entryName` (a bare file name) belongs
// to in `folder`, and reads its header. On failure the message has been shown through the
// host and nothing is left open.
//
// A password-protected set is opened with `password` (none: the message that it needs one).
std::optional<RebuildJob> OpenSplitFile(EngineContext& ctx, const std::filesystem::path& folder,
                                        std::string_view entryName,
                                        const sealed::Password* password = nullptr);

// Joins a stored set into `output` (copied inside the kernel where the system allows it),
// which the caller created empty at `outputPath`. From here on the engine owns the output
// and closes it on every path; it shows every failure itself. A failed rebuild removes the
// file at `outputPath` (none when it is empty: the caller then keeps the output's name to
// itself); a cancelled one leaves the output for the caller to delete.
RebuildOutcome RebuildPlain(EngineContext& ctx, RebuildJob& job, File output,
                            const std::filesystem::path& outputPath);
// Inflates a compressed set into `output` portion after portion, as it reads them; it needs
// no temporary file. The output's size and the stream's check value are verified.
RebuildOutcome RebuildCompressed(EngineContext& ctx, RebuildJob& job, File output,
                                 const std::filesystem::path& outputPath);
// RebuildCompressed or RebuildPlain, as the header says.
RebuildOutcome Rebuild(EngineContext& ctx, RebuildJob& job, File output,
                       const std::filesystem::path& outputPath);

}  // namespace zarnik
