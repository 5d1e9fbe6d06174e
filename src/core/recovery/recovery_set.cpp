// SPDX-License-Identifier: MIT
#include "core/recovery/recovery_set.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <system_error>

#include "core/file.h"
#include "core/positioned_io.h"
#include "core/recovery/gf16.h"

namespace zarnik::recovery {
namespace {

namespace fs = std::filesystem;

// Finds the recovery files beside a set of portions and builds one consistent RecoverySet from the
// packets in them. LoadRecoverySet lists the files, has each scanned through a FileSource and
// passes all packets on to AssembleRecoverySet, which picks one set and joins its descriptions,
// checksums and recovery slices. Packets may be spread over the files and repeated, so nothing
// depends on finding them in one place. A FileSource only refers to its File, which must outlive
// it, and keeps the size found at the start.
class FileSource : public ByteSource {
public:
    explicit FileSource(File& file) : m_file(file), m_size(file.Size()) {}
    std::int64_t Size() const override { return m_size; }
    bool ReadAt(std::int64_t offset, void* data, std::size_t size) override {
        return ReadFullAt(m_file.Descriptor(), data, size, offset);
    }

private:
    File& m_file;
    std::int64_t m_size;
};

bool AllDigits(std::string_view text) {
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "vol" N "+" M or "vol" N "-" M.
bool IsVolumeTag(std::string_view tag) {
    if (!tag.starts_with("vol")) {
        return false;
    }
    tag.remove_prefix(3);
    const std::size_t sign = tag.find_first_of("+-");
    // "vol003+12" splits into "003" and "12". A second sign, as in "vol1+2+3", ends up in the last
    // part and fails the digit test.
    return sign != std::string_view::npos && AllDigits(tag.substr(0, sign)) &&
           AllDigits(tag.substr(sign + 1));
}

std::string NameOf(const std::string& body, std::size_t from) {
    // `from` may equal the body's size, which gives an empty name, but must not exceed it, as
    // substr would throw.
    std::string name = body.substr(from);
    // The name is padded with up to three zero bytes to a multiple of 4.
    while (!name.empty() && name.back() == '\0') {
        name.pop_back();
    }
    return name;
}

// What is known of one set id while the packets are gathered. Empty `ids` mark a set whose main
// packets disagree, and the map keeps the slices in order of exponent.
struct Candidate {
    std::uint64_t sliceSize = 0;
    std::vector<Md5Digest> ids;
    bool preferred = false;
    std::map<std::uint32_t, RecoverySliceRef> slices;
};

bool ParseMain(const std::string& body, Candidate& main) {
    // Eight bytes of slice size and four of count, then ids of 16 bytes. A body of 44 bytes has
    // room for two ids, so a count of 3 is refused below.
    if (body.size() < 12 || (body.size() - 12) % 16 != 0) {
        return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(body.data());
    main.sliceSize = GetLe64(p);
    const std::uint32_t count = GetLe32(p + 8);
    // The count may not exceed what the body holds; ids after it are of non-recovered files.
    if (main.sliceSize == 0 || main.sliceSize % 4 != 0 || main.sliceSize > kMaxSliceSize || count == 0 ||
        count > kMaxFilesInSet || count > (body.size() - 12) / 16) {
        return false;
    }
    main.ids.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::copy_n(p + 12 + 16 * i, 16, main.ids[i].begin());
    }
    return true;
}

}  // namespace

std::uint32_t RecoverySet::InputSlices() const {
    std::uint64_t total = 0;
    for (const ProtectedFile& file : files) {
        total += file.slices.size();
    }
    // Fits for a set from AssembleRecoverySet, which holds the sum within kMaxInputSlices.
    return static_cast<std::uint32_t>(total);
}

// Both kinds of slash are refused, so the name cannot lead out of the folder it is joined to. A
// zero byte inside would cut the name short where it is passed on as a C string.
bool IsBareName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::vector<std::string> DescribedFileNames(File& file) {
    std::vector<std::string> names;
    FileSource source(file);
    for (const FoundPacket& packet : ScanPackets(source)) {
        // The name follows the file's id, its MD5s and its length.
        if (packet.kind == PacketKind::FileDesc && packet.body.size() > 56) {
            // The fields before the name take 16 + 16 + 16 + 8 = 56 bytes. A file described twice
            // is listed twice.
            names.push_back(NameOf(packet.body, 56));
        }
    }
    return names;
}

std::vector<fs::path> FindRecoveryFiles(const fs::path& folder, std::string_view base) {
    std::vector<fs::path> found;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list; an error on the way ends the loop with
    // what was found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(base) || !name.ends_with("par2")) {
            continue;
        }
        // The base carries its own final dot: with "a." the name "a.vol0+1.par2" leaves
        // "vol0+1.par2", and cutting five characters leaves the tag "vol0+1".
        const std::string_view rest = std::string_view(name).substr(base.size());
        if (rest == "par2" || (rest.ends_with(".par2") && IsVolumeTag(rest.substr(0, rest.size() - 5)))) {
            found.push_back(it->path());
        }
    }
    // Directory order is unspecified. Sorting makes the result repeatable, since the first of
    // several equal packets is the one kept.
    std::sort(found.begin(), found.end());
    return found;
}

RecoveryLoad AssembleRecoverySet(const std::vector<PacketsOfFile>& packets, RecoverySet& set) {
    set = {};
    // Main packets are gathered in a pass of their own, because a recovery slice can be judged
    // only by its set's slice size and may come before the main packet.
    std::map<Md5Digest, Candidate> mains;
    for (const PacketsOfFile& file : packets) {
        for (const FoundPacket& packet : file.packets) {
            if (packet.kind != PacketKind::Main) {
                continue;
            }
            Candidate main;
            if (!ParseMain(packet.body, main)) {
                continue;
            }
            auto [it, added] = mains.emplace(packet.setId, main);
            // Two whole main packets of one set that disagree: nothing of that set is trusted.
            if (!added && (it->second.sliceSize != main.sliceSize || it->second.ids != main.ids)) {
                // The mark lasts: ParseMain accepts no main packet without ids, so a later one
                // differs from the empty list and cannot restore the set.
                it->second.ids.clear();
            }
            it->second.preferred = it->second.preferred || file.preferred;
        }
    }
    // The recovery slices of each set, one per exponent, of the set's slice size.
    for (const PacketsOfFile& file : packets) {
        for (const FoundPacket& packet : file.packets) {
            const auto it = mains.find(packet.setId);
            // Powers in the 16-bit field repeat after 65535 steps, so exponent 65535 would only
            // give the equation of exponent 0 again.
            if (packet.kind != PacketKind::RecoverySlice || it == mains.end() ||
                packet.dataLength != it->second.sliceSize || packet.exponent >= 65535) {
                continue;
            }
            // The first slice of an exponent stays; another with the same exponent would add no
            // new equation.
            it->second.slices.emplace(packet.exponent,
                                      RecoverySliceRef{packet.exponent, file.file, packet.dataOffset});
        }
    }
    const Candidate* chosen = nullptr;
    const Md5Digest* chosenId = nullptr;
    for (const auto& [id, main] : mains) {
        if (main.ids.empty()) {
            continue;
        }
        // A set named by the index file wins over one with more slices; among equals the larger
        // number of slices wins, and on a tie the first in order of id.
        const bool better =
            chosen == nullptr || (main.preferred && !chosen->preferred) ||
            (main.preferred == chosen->preferred && main.slices.size() > chosen->slices.size());
        if (better) {
            // Points into `mains`, which is not changed from here on.
            chosen = &main;
            chosenId = &id;
        }
    }
    if (chosen == nullptr) {
        return RecoveryLoad::Unusable;
    }
    set.setId = *chosenId;
    set.sliceSize = chosen->sliceSize;
    std::map<Md5Digest, ProtectedFile> described;
    std::map<Md5Digest, std::vector<SliceCheck>> checks;
    for (const PacketsOfFile& file : packets) {
        for (const FoundPacket& packet : file.packets) {
            // Another set may describe a file with the same id but cut into slices of another
            // size, so its packets are left out.
            if (packet.setId != set.setId) {
                continue;
            }
            const auto* p = reinterpret_cast<const unsigned char*>(packet.body.data());
            if (packet.kind == PacketKind::FileDesc && packet.body.size() >= 56) {
                ProtectedFile entry;
                std::copy_n(p, 16, entry.id.begin());
                std::copy_n(p + 16, 16, entry.md5.begin());
                std::copy_n(p + 32, 16, entry.md5First16k.begin());
                entry.length = GetLe64(p + 48);
                entry.name = NameOf(packet.body, 56);
                described.emplace(entry.id, std::move(entry));
            } else if (packet.kind == PacketKind::SliceChecksum && packet.body.size() >= 16 &&
                       (packet.body.size() - 16) % 20 == 0) {
                Md5Digest id;
                std::copy_n(p, 16, id.begin());
                // Each slice takes 20 bytes, an MD5 and a 4-byte CRC: a body of 56 bytes holds (56
                // - 16) / 20 = 2.
                std::vector<SliceCheck> list((packet.body.size() - 16) / 20);
                for (std::size_t i = 0; i < list.size(); ++i) {
                    std::copy_n(p + 16 + 20 * i, 16, list[i].md5.begin());
                    list[i].crc = GetLe32(p + 32 + 20 * i);
                }
                checks.emplace(id, std::move(list));
            } else if (packet.kind == PacketKind::Creator && set.creator.empty()) {
                set.creator = NameOf(packet.body, 0);
            }
        }
    }
    std::uint64_t total = 0;
    // Follows the main packet's order, not that of the maps: it numbers the input slices, and each
    // slice's constant depends on its number.
    for (const Md5Digest& id : chosen->ids) {
        const auto desc = described.find(id);
        const auto check = checks.find(id);
        if (desc == described.end() || check == checks.end()) {
            set = {};
            return RecoveryLoad::Unusable;
        }
        ProtectedFile file = desc->second;
        const std::uint64_t slices = file.length / set.sliceSize + (file.length % set.sliceSize != 0 ? 1 : 0);
        // The list must have exactly as many entries as the length asks for. As that is tested
        // first, `slices` is no more than a list already in memory, and the sum cannot overflow.
        if (check->second.size() != slices || total + slices > kMaxInputSlices) {
            set = {};
            return RecoveryLoad::Unusable;
        }
        file.slices = check->second;
        file.firstSlice = static_cast<std::uint32_t>(total);
        total += slices;
        set.files.push_back(std::move(file));
    }
    // Copied in ascending order of exponent, each exponent once.
    for (const auto& [exponent, slice] : chosen->slices) {
        set.slices.push_back(slice);
    }
    return RecoveryLoad::Ok;
}

RecoveryLoad LoadRecoverySet(const fs::path& folder, std::string_view base, RecoverySet& set) {
    set = {};
    const std::vector<fs::path> files = FindRecoveryFiles(folder, base);
    if (files.empty()) {
        return RecoveryLoad::None;
    }
    std::vector<PacketsOfFile> packets;
    for (const fs::path& path : files) {
        File file;
        PacketsOfFile entry;
        entry.file = path;
        entry.preferred = path.filename().string() == std::string(base) + "par2";
        if (file.Open(path, File::Mode::Read)) {
            FileSource source(file);
            entry.packets = ScanPackets(source);
        }
        // A file that could not be opened goes in without packets, so recovery files that are
        // there but give nothing lead to Unusable, not None.
        packets.push_back(std::move(entry));
    }
    const RecoveryLoad load = AssembleRecoverySet(packets, set);
    if (load == RecoveryLoad::Ok) {
        set.recoveryFiles = files;
    }
    return load;
}

}  // namespace zarnik::recovery
