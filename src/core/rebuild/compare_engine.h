// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/io/file.h"

namespace zarnik {

class TranslationTable;

// Verdicts of a byte-for-byte comparison; each is shown as the text of its key.
enum class CompareResult { Same, Different, CantOpen1, CantOpen2, CantRead1, CantRead2, Cancelled };

// The translation key of a verdict ("CompareSame", ..., "Cancelled").
const char* CompareResultKey(CompareResult result);

struct CompareCallbacks {
    // The maximum of the progress bar (the first file's size) once it is known.
    std::function<void(std::int64_t)> setMaximum;
    // Bytes of the first file compared so far; called before each block is compared,
    // where the caller may process pending events.
    std::function<void(std::int64_t)> progress;
    // Read between blocks: true once the user asked to cancel.
    std::function<bool()> cancelled;
};

// A verdict and, for files that differ, where: the offset (from 0) of the first byte that is
// not the same in both, or that only the longer file has. -1 when it is not known (files of
// different lengths compared by their sizes alone) or for any other verdict.
struct CompareVerdict {
    CompareResult result = CompareResult::Cancelled;
    std::int64_t firstDifference = -1;
};

// Holds data that arrives in order (a set as it is rebuilt) against a file on disk, block by
// block as it comes, with nothing written anywhere. The data given is the first file's
// stand-in; `original` is read as the data comes, in the same counts.
class StreamCompare {
public:
    // Opens the original (a regular file only): false, with the verdict CantOpen1, when it
    // cannot be opened.
    bool Open(const std::filesystem::path& original);
    // Holds the next bytes of the data against the original. False once the verdict is in
    // (a difference, or the original could not be read): nothing more need be given.
    bool Take(const unsigned char* data, std::size_t size);
    // After the last byte of the data: the original must end there too. The verdict. The
    // original stays open until this object goes.
    CompareVerdict Finish();

private:
    File m_original;
    std::unique_ptr<unsigned char[]> m_buffer;
    std::size_t m_capacity = 0;
    std::int64_t m_position = 0;
    bool m_decided = false;
    CompareVerdict m_verdict{CompareResult::Same, -1};
};

// "First difference at byte N.", N counted from 1 as people count bytes, for the offset
// `firstDifference` (from 0).
std::string FirstDifferenceText(const TranslationTable& table, std::int64_t firstDifference);

// Compares two files byte for byte: sizes first (files of different lengths are decided
// without reading), then block by block.
CompareResult CompareFiles(const std::filesystem::path& first, const std::filesystem::path& second,
                           const CompareCallbacks& callbacks);

}  // namespace zarnik
