// SPDX-License-Identifier: MIT
#include "core/recovery/recovery_layout.h"

#include <algorithm>
#include <numeric>

#include "core/recovery/gf16.h"
#include "core/recovery/recovery_plan.h"
#include "core/recovery/recovery_volumes.h"

namespace zarnik::recovery {

// Decides the shape of a recovery set and builds the packets that describe it. PlanRecovery fills
// in the file ids, slice size, file order and slices per recovery file; the other functions rely
// on that layout. DescriptionOf runs twice for a set: in planning with blank checksums to learn
// its size, and later with the real ones. BeginSlicePacket and SlicePacketHead serve the two ends
// of a recovery packet, its checksum and its header, with the slice data supplied by the caller
// between them.
RecoveryWriteResult PlanRecovery(const RecoveryWriteRequest& request, std::vector<InputFile>& files,
                                 RecoveryLayout& layout, RecoveryWriteReport& report) {
    const std::size_t count = files.size();
    // Bounds the count before SlicesPerPortion is asked to share out the input slices. An empty
    // set gets the same result as one with too many files.
    if (count == 0 || count > kMaxInputSlices / kMinSlicesPerPortion) {
        return RecoveryWriteResult::TooManyPortions;
    }
    std::uint64_t largest = 0;
    for (InputFile& file : files) {
        // The id needs only the first bytes' checksum, the length and the name, so the order can
        // be fixed before a file has been read whole.
        file.id = FileIdOf(file.md5First16k, file.length, file.name);
        largest = std::max(largest, file.length);
    }
    layout.sliceSize = SliceSizeFor(std::max<std::uint64_t>(largest, 1), SlicesPerPortion(count));
    std::uint64_t inputSlices = 0;
    for (const InputFile& file : files) {
        inputSlices += SlicesOf(file.length, layout.sliceSize);
    }
    report.sliceSize = layout.sliceSize;
    report.slicesPerPortion = static_cast<std::uint32_t>(SlicesOf(largest, layout.sliceSize));
    report.inputSlices = static_cast<std::uint32_t>(inputSlices);
    report.recoverySlices = RecoverySliceCount(request.amount, report.inputSlices, report.slicesPerPortion);
    // This is not an error, but the order, description size and slicesPerFile are not set, so
    // callers have to look at recoverySlices before using the layout.
    if (report.recoverySlices == 0) {
        return RecoveryWriteResult::Written;
    }
    layout.order.resize(count);
    std::iota(layout.order.begin(), layout.order.end(), std::size_t{0});
    // The order by id decides each input slice's number and thereby its constant. Equal ids keep
    // their request order.
    std::stable_sort(layout.order.begin(), layout.order.end(),
                     [&](std::size_t a, std::size_t b) { return FileIdLess(files[a].id, files[b].id); });
    // Every packet has a size fixed by the counts, so the description's size is known before
    // any checksum is.
    std::vector<InputFile> shapes = files;
    for (InputFile& shape : shapes) {
        // Blank checksums in the right number give the packets their final size.
        shape.slices.assign(SlicesOf(shape.length, layout.sliceSize), SliceCheck{});
    }
    // Needs sliceSize and order set above. The set id it stores is already the final one, since it
    // depends on the slice size and ids, not on the blank checksums.
    layout.descriptionSize = DescriptionOf(shapes, layout, request.creator, layout.setId).size();
    // Also keeps the unsigned subtraction below from wrapping round.
    if (request.maxFileSize <= layout.descriptionSize) {
        return RecoveryWriteResult::TooManyPortions;
    }
    // Each recovery file is budgeted for one full description plus whole slice packets: with 9000
    // bytes left and 1100 for a packet, 8 fit.
    const std::uint64_t fit =
        (request.maxFileSize - layout.descriptionSize) / (SlicePacketOverhead() + layout.sliceSize);
    if (fit == 0) {
        return RecoveryWriteResult::TooManyPortions;
    }
    report.slicesPerFile = static_cast<std::uint32_t>(std::min<std::uint64_t>(fit, report.recoverySlices));
    return RecoveryWriteResult::Written;
}

std::string DescriptionOf(const std::vector<InputFile>& files, const RecoveryLayout& layout,
                          const std::string& creator, Md5Digest& setId) {
    std::vector<Md5Digest> ids;
    for (const std::size_t i : layout.order) {
        ids.push_back(files[i].id);
    }
    const std::string main = MainBody(layout.sliceSize, ids);
    // The set id is the checksum of the main packet's body, so that body has to exist before any
    // packet header can be made.
    setId = Md5::Of(main);
    std::string packets = MakePacket(setId, kMainType, main);
    for (const std::size_t i : layout.order) {
        const InputFile& file = files[i];
        packets += MakePacket(setId, kFileDescType,
                              FileDescBody(file.id, file.md5, file.md5First16k, file.length, file.name));
        packets += MakePacket(setId, kSliceChecksumType, SliceChecksumBody(file.id, file.slices));
    }
    packets += MakePacket(setId, kCreatorType, creator);
    return packets;
}

Md5 BeginSlicePacket(const Md5Digest& setId, std::uint32_t r) {
    Md5 md5;
    // The checksum covers the set id, type, exponent and data in that order. The caller continues
    // with the slice data and calls Final, so the data need not be copied into a packet.
    md5.Update(setId.data(), setId.size());
    md5.Update(kRecoverySliceType);
    std::string exponent;
    PutLe32(exponent, r);
    md5.Update(exponent);
    return md5;
}

std::string SlicePacketHead(std::uint64_t sliceSize, const Md5Digest& packetMd5, const Md5Digest& setId,
                            std::uint32_t r) {
    // The length counts the 4 exponent bytes and the slice data, though the data is not in the
    // returned string: it has to follow directly in the file.
    std::string header = MakePacketHeader(4 + sliceSize, packetMd5, setId, kRecoverySliceType);
    PutLe32(header, r);
    return header;
}

std::vector<InputSlice> InputSlices(const std::vector<InputFile>& files, const RecoveryLayout& layout) {
    std::vector<InputSlice> slices;
    for (const std::size_t i : layout.order) {
        const std::uint64_t n = SlicesOf(files[i].length, layout.sliceSize);
        for (std::uint64_t k = 0; k < n; ++k) {
            // The size before the push is the slice's number across the set. With order {1, 0} and
            // three slices in file 1, the first slice of file 0 gets number 3, the same numbering
            // the accumulator's m_firstSlice uses.
            slices.push_back({i, static_cast<std::uint32_t>(k),
                              InputConstantLog(static_cast<std::uint32_t>(slices.size()))});
        }
    }
    return slices;
}

}  // namespace zarnik::recovery
