// SPDX-License-Identifier: MIT
#include "commands/recovery_promise.h"

#include <sys/stat.h>

#include <algorithm>

#include "commands/portion_size.h"
#include "core/format/format.h"
#include "core/format/numbers.h"
#include "core/recovery/gf16.h"
#include "core/recovery/par2_packets.h"
#include "core/recovery/recovery_layout.h"
#include "core/split/split_engine.h"
#include "lang/text_fill.h"

namespace zarnik {

using namespace recovery;

std::string FillText(const TranslationTable& table, std::string_view key,
                     const std::vector<std::string>& values) {
    return Fill(table.Translate(key), values);
}

// Runs the recovery planning on names and lengths alone, so the portions need not exist.
// RecoveryCompanion::Admits calls it repeatedly with made-up lengths to find its limit. With no
// amount chosen or no lengths, the promise keeps its defaults: it fits and covers nothing.
RecoveryPromise PromiseFor(const RecoveryAmount& amount, std::string_view base,
                           const std::vector<std::uint64_t>& lengths, bool selfRebuilding,
                           std::uint64_t maxFileSize) {
    RecoveryPromise promise;
    promise.portions = static_cast<std::int64_t>(lengths.size());
    if (!amount.Wanted() || lengths.empty()) {
        return promise;
    }
    RecoveryWriteRequest request;
    request.base = std::string(base);
    request.maxFileSize = maxFileSize;
    request.amount = amount;
    std::vector<InputFile> files(lengths.size());
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        // Portion numbers start at 1, and the first has another name when the set rebuilds itself.
        // Names matter to the plan as well as lengths, because they are part of the description.
        files[i].name = PortionFileName(base, static_cast<std::int64_t>(i) + 1, i == 0 && selfRebuilding);
        files[i].length = lengths[i];
    }
    RecoveryLayout layout;
    RecoveryWriteReport report;
    // Whatever keeps the plan from succeeding counts as not fitting; the slice fields then stay 0.
    if (PlanRecovery(request, files, layout, report) != RecoveryWriteResult::Written) {
        promise.fits = false;
        return promise;
    }
    promise.sliceSize = report.sliceSize;
    promise.recoverySlices = report.recoverySlices;
    // More recovery slices than the set needs cannot promise more portions than it has: cover for
    // 6 in a set of 4 is given as 4.
    promise.lostPortions =
        std::min<std::uint32_t>(LostPortionsCovered(report.recoverySlices, report.slicesPerPortion),
                                static_cast<std::uint32_t>(lengths.size()));
    // Rounds up to whole volumes: 10 slices at 4 a file make (10 + 3) / 4 = 3 volumes, and the
    // description is counted 4 times with the index file. The disks are rounded up likewise, 2500
    // bytes on disks of 1000 taking 3, so maxFileSize must not be 0 here.
    if (report.recoverySlices > 0) {
        // The index file and each volume hold the description; the volumes hold the slices.
        const std::uint64_t volumes =
            (report.recoverySlices + report.slicesPerFile - 1) / report.slicesPerFile;
        promise.recoveryBytes = layout.descriptionSize * (volumes + 1) +
                                (kPacketHeaderSize + 4 + report.sliceSize) * report.recoverySlices;
        promise.disks = static_cast<std::int64_t>((promise.recoveryBytes + maxFileSize - 1) / maxFileSize);
    }
    return promise;
}

// Estimates the cut without reading the source's contents: its size from stat, plus header, stub
// and end marker. An empty list means that no promise can be made, and PromiseFor takes it as
// such.
std::vector<std::uint64_t> PlannedPortionLengths(const SplitRequest& request, EngineContext& ctx) {
    struct stat st {};
    if (request.portionSize <= 0 || request.source.empty() || ::stat(request.source.c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode)) {
        return {};
    }
    const std::int64_t dataSize = st.st_size;
    const std::int64_t first =
        static_cast<std::int64_t>(
            MakeSplitHeader(StorablePath(request.NamedSource().string()), dataSize, request.compressed)
                .size()) +
        ExpectedStubBytes(request, ctx);
    const std::int64_t stream =
        request.compressed ? CompressedStreamBound(dataSize, static_cast<std::int64_t>(request.deflateBlock))
                           : dataSize;
    // The first portion must have room for data after the stub and header; otherwise there is no
    // cut to plan.
    if (first >= request.portionSize) {
        return {};
    }
    const std::int64_t count = CountPortions(stream, first, request.portionSize, kMaxInputSlices,
                                             request.compressed ? CutWriter::Compressed : CutWriter::Plain);
    // All portions but the last are full, so the last takes what remains. With portions of 1000, a
    // total of 2520 and a count of 3, it has 2520 - 2000 = 520 bytes. The clamp keeps it between 1
    // byte and a whole portion.
    const std::int64_t total = first + stream + kEndMarkerLength;
    std::vector<std::uint64_t> lengths(static_cast<std::size_t>(std::max<std::int64_t>(count, 1)),
                                       static_cast<std::uint64_t>(request.portionSize));
    lengths.back() = static_cast<std::uint64_t>(
        std::clamp<std::int64_t>(total - (count - 1) * request.portionSize, 1, request.portionSize));
    return lengths;
}

std::string PromiseText(const RecoveryPromise& promise, const RecoveryAmount& amount,
                        std::string_view fileName, const TranslationTable& table) {
    if (!amount.Wanted() || promise.portions <= 0) {
        return {};
    }
    const std::string separator = table.Translate("CommaSeparator");
    const std::string portions = FormatThousands(std::to_string(promise.portions), separator);
    // Asked before lostPortions, which is 0 for a set that does not fit too and would otherwise
    // pick the text about sectors.
    if (!promise.fits) {
        return FillText(table, "RecoveryPromiseTooMany", {std::string(fileName), portions});
    }
    // Some recovery data, but less than a whole portion needs: the text gives the chosen amount in
    // place of a number of portions.
    if (promise.lostPortions == 0) {
        return FillText(table, "RecoveryPromiseSectors",
                        {std::string(fileName), portions,
                         FillText(table, "RecoveryDataPercent", {std::to_string(amount.value)})});
    }
    const std::string bytes = FormatThousands(std::to_string(promise.recoveryBytes), separator) + " " +
                              table.Translate("BytesText");
    const std::string disks = promise.disks == 1
                                  ? table.Translate("RecoveryDiskOne")
                                  : FillText(table, "RecoveryDisks", {std::to_string(promise.disks)});
    return FillText(table, promise.lostPortions == 1 ? "RecoveryPromiseOne" : "RecoveryPromise",
                    {std::string(fileName), portions, std::to_string(promise.lostPortions), bytes, disks});
}

std::string SurvivalText(std::uint32_t lostPortions, const TranslationTable& table) {
    // Zero does not mean that the recovery files are useless: they can still mend damaged sectors,
    // so it has a sentence of its own.
    if (lostPortions == 0) {
        return table.Translate("RecoverySurvivesSectors");
    }
    return lostPortions == 1 ? table.Translate("RecoverySurvivesOne")
                             : FillText(table, "RecoverySurvives", {std::to_string(lostPortions)});
}

}  // namespace zarnik
