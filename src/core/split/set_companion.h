// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/deflate/deflate_stream.h"
#include "core/io/file.h"

#include "core/split/split_outputs.h"

namespace zarnik {

// Files a split makes from its finished portions and writes beside the last one (the recovery
// files). They belong to the set: asked about with it before the first byte, written before
// the split announces success, and removed with the portions when they cannot be made.
class SetCompanion {
public:
    enum class Result { Written, Cancelled, Failed };

    virtual ~SetCompanion() = default;
    // The portions are complete in `folder` under `names`, in order. Each file is named
    // through `outputs`, so that the split can take it away again. After Failed the companion
    // keeps what went wrong for the split command to show; a name found taken has been shown.
    virtual Result Write(const std::filesystem::path& folder, const std::vector<std::string>& names,
                         SplitOutputs& outputs) = 0;

    // Where a portion's bytes come from, when a split knows it before its first data byte (a
    // plain split into portions of a fixed size): `prefix` (the first portion's stub and
    // header), then `sourceCount` bytes of the source from `sourceOffset`, then `suffix` (the
    // last portion's end marker).
    struct PortionSource {
        std::string name;
        std::string prefix;
        std::int64_t sourceOffset = 0;
        std::int64_t sourceCount = 0;
        std::string suffix;
        // The portion file's first bytes, up to 16 KiB: given with a SpanningSet only.
        std::string firstBytes;
    };
    // Told before the first data byte of such a split. A companion that makes its files from
    // the bytes as they are written says true, and is then told of every range of the source
    // once it is in its portion; Write need not read the portions again.
    virtual bool Follow(File& source, const std::vector<PortionSource>& portions) {
        (void)source;
        (void)portions;
        return false;
    }
    // Whether the companion's files can still describe a set of at least `portions` portions of
    // the portion size (the last one perhaps shorter). Asked as each portion after the first is
    // begun, by a split whose count is known only as it goes (a compressed one): it stops at
    // the first portion that could not be described, before writing it.
    virtual bool Admits(std::int64_t portions) {
        (void)portions;
        return true;
    }
    // Source bytes [offset, offset + count) of portion `index` (0-based) are written. The
    // ranges of one portion come in order, one after another; those of different portions may
    // come from different threads at once. False when the companion could not take them.
    virtual bool Written(std::size_t index, std::int64_t offset, std::int64_t count) {
        (void)index;
        (void)offset;
        (void)count;
        return true;
    }

    // A split whose portions went on several disks, or into the room each disk had, cannot
    // read its portions back once they are written: it says what each holds, offsets and
    // counts counted in its data stream (the source, or its deflated form), and gives that
    // stream again from the source.
    struct SpanningSet {
        // Empty where the companion followed the writes (Follow said true).
        std::vector<PortionSource> portions;
        // No file of the companion's is larger: the portion size, or the first disk's room.
        std::int64_t maxFileSize = 0;
        // Gives the data stream from its start, in order, to `sink`; false when it stopped
        // (the sink said false, or the source could not be read) or the stream was not the
        // one the portions hold (the source changed since).
        std::function<bool(const ByteSink& sink)> replay;
        // Makes room for a file of `size` bytes named `name` in the destination folder: on
        // the disk in the drive, else on the next one the person puts in, asked for as for a
        // portion. False when the person cancelled.
        std::function<bool(const std::string& name, std::int64_t size)> roomFor;
    };
    // Said after the split's success, once the companion's files are written: what they give
    // the set. Empty for nothing.
    virtual std::string SuccessNote() const { return {}; }

    // The share, in percent, of the split's progress that the companion's own work takes: the
    // portions fill the rest, so that the progress runs once from 0 to 100 over both.
    virtual int ProgressShare() const { return 0; }

    // Writes the companion's files into `folder` (the last portion's) for the portions
    // `names`, each named through `outputs`, from what `set` says. A companion that cannot
    // says Failed.
    virtual Result WriteSpanning(const std::filesystem::path& folder, const std::vector<std::string>& names,
                                 const SpanningSet& set, SplitOutputs& outputs) {
        (void)folder;
        (void)names;
        (void)set;
        (void)outputs;
        return Result::Failed;
    }
};

}  // namespace zarnik
