// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "core/format/format.h"
#include "core/io/file.h"

namespace zarnik {

class StreamCompare;
namespace sealed {
struct OpenedSet;
}

// RebuildCompared: a comparison taking the data reached its verdict before the end of the set.
enum class RebuildOutcome { RebuildCompleted, RebuildFailed, RebuildCancelled, RebuildCompared };

// One rebuild, from OpenSplitFile to the end of the transfer.
struct RebuildJob {
    std::filesystem::path portionFolder;
    // The portion base name: the first portion's name up to and including its last dot.
    std::string baseName;
    std::int64_t portionNumber = 1;
    // The open portion; after OpenSplitFile it stands at the first data byte.
    File portion;
    SplitHeader header;
    bool selfRebuilding = false;
    std::filesystem::path firstPortionPath;
    // The whole first-portion file, stub and header included.
    std::int64_t firstPortionSize = 0;
    // Offset of the first data byte in the first portion (stub and header before it).
    std::int64_t firstDataOffset = 0;
    // Set before the transfer when the rebuilt data is to be checked: it is hashed as it is
    // written (a stored set is then copied in user space), and after a completed transfer
    // `outputSha256` holds its SHA-256 as 64 lower-case hex digits.
    bool hashOutput = false;
    std::string outputSha256;
    // The name a rebuilt file takes once verified (empty onto a descriptor): what a message
    // about writing it names, since the file has no name meanwhile.
    std::filesystem::path outputName;
    // A compare's: the rebuilt data goes to this comparison instead of an output, block by
    // block as it is rebuilt, and the transfer stops as soon as its verdict is in.
    StreamCompare* compareWith = nullptr;
    // A password-protected set, once opened with its password (core/sealed/): its keys and
    // contents. The header above then holds the sealed name, size and compression.
    std::shared_ptr<sealed::OpenedSet> sealed;
    // Where the sealed header starts in the first portion.
    std::int64_t sealedHeaderOffset = 0;
};

}  // namespace zarnik
