// SPDX-License-Identifier: MIT
#include "core/recovery/recovery_set.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <system_error>

#include "core/format/format.h"
#include "core/io/file.h"
#include "core/io/positioned_io.h"
#include "core/recovery/gf16.h"

namespace zarnik::recovery {
namespace {

namespace fs = std::filesystem;

// Finds the recovery files that belong to a base name, scans them for packets and puts together
// one consistent description of the protected files and their recovery slices. LoadRecoverySet
// does the file work: it lists the files, derives a limit for the slice size from what is on disk,
// scans each distinct file once through a FileSource and hands the packets to AssembleRecoverySet.
// That step picks one set among those found, then joins main packet, descriptions and slice
// checksums by file id. Any contradiction or gap makes the set unusable and leaves the result
// empty. The order of ids in the main packet fixes the numbering of the slices, on which the
// repair arithmetic depends.
class FileSource : public ByteSource {
public:
    // The size is taken once, so the scan keeps the same end even if the file grows. The File is
    // only referred to and must outlive this object.
    explicit FileSource(File& file) : m_file(file), m_size(file.Size()) {}
    std::int64_t Size() const override { return m_size; }
    bool ReadAt(std::int64_t offset, void* data, std::size_t size) override {
        // Counts what was asked for, including a read that then fails.
        m_bytesRead += size;
        return ReadFullAt(m_file.Descriptor(), data, size, offset);
    }
    std::int64_t NextData(std::int64_t offset) override {
        // The file's position is left where it was: others read the file after the scan.
        const int fd = m_file.Descriptor();
        const off_t position = ::lseek(fd, 0, SEEK_CUR);
        const off_t data = ::lseek(fd, static_cast<off_t>(offset), SEEK_DATA);
        // Kept before seeking back, since that call may set errno itself.
        const int error = errno;
        if (position >= 0) {
            ::lseek(fd, position, SEEK_SET);
        }
        if (data >= 0) {
            return std::max<std::int64_t>(data, offset);
        }
        // No data past `offset`; any other failure (a file system without holes) says nothing.
        return error == ENXIO ? m_size : offset;
    }
    std::uint64_t BytesRead() const { return m_bytesRead; }

private:
    File& m_file;
    std::int64_t m_size;
    std::uint64_t m_bytesRead = 0;
};

// The size of the regular file at `path`, rounded up to a multiple of 4 as slice sizes are;
// 0 when there is none.
std::uint64_t RealSize(const fs::path& path) {
    // 5 bytes give 8, and 8 stay 8. An empty file, a folder or a failing stat gives 0, which
    // callers take as no size known.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        return 0;
    }
    return (static_cast<std::uint64_t>(st.st_size) + 3) / 4 * 4;
}

// The largest real size among the portions of `base` in `folder`.
std::uint64_t LargestPortion(const fs::path& folder, std::string_view base) {
    std::uint64_t largest = 0;
    std::error_code ec;
    // The error code overloads do not throw on a failing directory: the walk ends and what was
    // found so far stands, 0 for a folder that cannot be opened.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (ParsePortionName(name, base)) {
            largest = std::max(largest, RealSize(it->path()));
        }
    }
    return largest;
}

bool AllDigits(std::string_view text) {
    // Nine digits at most, so the number would fit in 32 bits; signs and blanks fail.
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "vol" N "+" M or "vol" N "-" M.
bool IsVolumeTag(std::string_view tag) {
    if (!tag.starts_with("vol")) {
        return false;
    }
    tag.remove_prefix(3);
    // Splits at the first sign: "vol003+04" gives "003" and "04". "vol3" has no sign and fails,
    // and so does "vol1+2-3", as "2-3" is not all digits.
    const std::size_t sign = tag.find_first_of("+-");
    return sign != std::string_view::npos && AllDigits(tag.substr(0, sign)) &&
           AllDigits(tag.substr(sign + 1));
}

// `from` may equal the body's size, which gives an empty name, but not exceed it, as `substr`
// would throw; callers check the size first. Whether the name may be used as a path is left to
// IsBareName.
std::string NameOf(const std::string& body, std::size_t from) {
    std::string name = body.substr(from);
    // The name is padded with up to three zero bytes to a multiple of 4.
    while (!name.empty() && name.back() == '\0') {
        name.pop_back();
    }
    return name;
}

// What is known of one set while sets are being compared. Empty `ids` mark a set whose main
// packets disagree. The map keeps one slice per exponent, in ascending order.
struct Candidate {
    std::uint64_t sliceSize = 0;
    std::vector<Md5Digest> ids;
    bool preferred = false;
    std::map<std::uint32_t, RecoverySliceRef> slices;
};

// The body is the slice size in 8 bytes, the count in 4, then ids of 16 bytes each. A body of 44
// bytes holds two ids: a count of 1 uses the first, and a count of 3 is refused. `main` may be
// partly filled when the result is false.
bool ParseMain(const std::string& body, Candidate& main) {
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
    // One file listed twice would be given two places among the slices.
    std::vector<Md5Digest> sorted = main.ids;
    // A copy is sorted because the order of `main.ids` decides the slice numbers and must stay as
    // read.
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

// The slice checksums are left out: they come in packets of their own and are not yet filled in
// when descriptions are compared.
bool SameDescription(const ProtectedFile& a, const ProtectedFile& b) {
    return a.md5 == b.md5 && a.md5First16k == b.md5First16k && a.length == b.length && a.name == b.name;
}

}  // namespace

std::uint32_t RecoverySet::InputSlices() const {
    std::uint64_t total = 0;
    for (const ProtectedFile& file : files) {
        total += file.slices.size();
    }
    // The narrowing loses nothing for an assembled set, whose total is held to `kMaxInputSlices`.
    return static_cast<std::uint32_t>(total);
}

bool IsBareName(std::string_view name) {
    // Names read from packets are joined to a folder, so separators and the two dot names are
    // refused. A zero byte is refused too, as the system would end the path there.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::vector<DescribedFile> DescribedFiles(File& file, std::uint64_t* sliceSize) {
    std::vector<DescribedFile> files;
    FileSource source(file);
    if (sliceSize != nullptr) {
        *sliceSize = 0;
    }
    // The packets are taken as they come, without choosing a set: a repeated description gives a
    // repeated entry, and the last main packet decides the slice size, which is not checked as
    // ParseMain does.
    for (const FoundPacket& packet : ScanPackets(source)) {
        if (packet.kind == PacketKind::Main && packet.body.size() >= 12 && sliceSize != nullptr) {
            *sliceSize = GetLe64(reinterpret_cast<const unsigned char*>(packet.body.data()));
        }
        // The name follows the file's id, its MD5s and its length.
        if (packet.kind == PacketKind::FileDesc && packet.body.size() > 56) {
            const auto* p = reinterpret_cast<const unsigned char*>(packet.body.data());
            files.push_back({NameOf(packet.body, 56), GetLe64(p + 48)});
        }
    }
    return files;
}

std::vector<std::string> DescribedFileNames(File& file) {
    std::vector<std::string> names;
    for (DescribedFile& described : DescribedFiles(file)) {
        names.push_back(std::move(described.name));
    }
    return names;
}

std::vector<fs::path> FindRecoveryFiles(const fs::path& folder, std::string_view base) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(base) || !name.ends_with("par2")) {
            continue;
        }
        const std::string_view rest = std::string_view(name).substr(base.size());
        // With the base "a.", both "a.par2" and "a.vol00+01.par2" match. "a.b.par2" does not,
        // since "b" is no volume tag; it may belong to another base.
        if (rest == "par2" || (rest.ends_with(".par2") && IsVolumeTag(rest.substr(0, rest.size() - 5)))) {
            found.push_back(it->path());
        }
    }
    // Directory order varies, and later steps keep the first of several equal slices, so sorting
    // makes the outcome repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

// Works in passes over the same packets because a slice or description may come before its main
// packet or lie in another file. `set` is filled only on Ok and is empty otherwise.
RecoveryLoad AssembleRecoverySet(const std::vector<PacketsOfFile>& packets, RecoverySet& set,
                                 std::uint64_t maxSliceSize) {
    set = {};
    std::map<Md5Digest, Candidate> mains;
    for (const PacketsOfFile& file : packets) {
        for (const FoundPacket& packet : file.packets) {
            if (packet.kind != PacketKind::Main) {
                continue;
            }
            Candidate main;
            if (!ParseMain(packet.body, main) || main.sliceSize > maxSliceSize) {
                continue;
            }
            auto [it, added] = mains.emplace(packet.setId, main);
            // Two whole main packets of one set that disagree: nothing of that set is trusted.
            if (!added && (it->second.sliceSize != main.sliceSize || it->second.ids != main.ids)) {
                // The mark lasts: a later main packet has at least one id, so it differs from the
                // emptied list and clears it again.
                it->second.ids.clear();
            }
            it->second.preferred = it->second.preferred || file.preferred;
        }
    }
    // The recovery slices of each set, one per exponent, of the set's slice size.
    for (const PacketsOfFile& file : packets) {
        for (const FoundPacket& packet : file.packets) {
            const auto it = mains.find(packet.setId);
            // A slice is usable only if its data is exactly one slice long. Exponents stop at
            // 65534 because powers in this field repeat after 65,535 steps, so 65535 would give
            // the same equation as 0.
            if (packet.kind != PacketKind::RecoverySlice || it == mains.end() ||
                packet.dataLength != it->second.sliceSize || packet.exponent >= 65535) {
                continue;
            }
            // `emplace` keeps the first slice of an exponent; a copy in a second file would add no
            // new equation.
            it->second.slices.emplace(packet.exponent,
                                      RecoverySliceRef{packet.exponent, file.file, packet.dataOffset});
        }
    }
    // Both pointers lead into `mains`, which must not be changed while they are in use.
    const Candidate* chosen = nullptr;
    const Md5Digest* chosenId = nullptr;
    for (const auto& [id, main] : mains) {
        if (main.ids.empty()) {
            continue;
        }
        // A set found in the index file wins over any that is not, even with 2 slices against 50.
        // Between equals the one with more slices wins, and a tie stays with the lower id, as the
        // map is walked in order.
        const bool better =
            chosen == nullptr || (main.preferred && !chosen->preferred) ||
            (main.preferred == chosen->preferred && main.slices.size() > chosen->slices.size());
        if (better) {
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
    std::map<std::string, Md5Digest> idOfName;
    std::map<Md5Digest, std::vector<SliceCheck>> checks;
    // Two descriptions of one file that differ, or one name given to two files: which of them
    // is the file cannot be told, and a repair by either would undo the other's.
    bool contradicts = false;
    for (const PacketsOfFile& file : packets) {
        for (const FoundPacket& packet : file.packets) {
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
                const auto [name, newName] = idOfName.emplace(entry.name, entry.id);
                contradicts = contradicts || (!newName && name->second != entry.id);
                const auto [it, added] = described.emplace(entry.id, entry);
                // The same description found again is accepted, as packets may be repeated across
                // files; only a difference counts.
                contradicts = contradicts || (!added && !SameDescription(it->second, entry));
            } else if (packet.kind == PacketKind::SliceChecksum && packet.body.size() >= 16 &&
                       (packet.body.size() - 16) % 20 == 0) {
                Md5Digest id;
                std::copy_n(p, 16, id.begin());
                // Each entry is 20 bytes, an MD5 and a CRC: a body of 56 bytes has two, the second
                // with its CRC at offset 52.
                std::vector<SliceCheck> list((packet.body.size() - 16) / 20);
                for (std::size_t i = 0; i < list.size(); ++i) {
                    std::copy_n(p + 16 + 20 * i, 16, list[i].md5.begin());
                    list[i].crc = GetLe32(p + 32 + 20 * i);
                }
                const auto [it, added] = checks.emplace(id, list);
                contradicts =
                    contradicts ||
                    (!added && !std::equal(it->second.begin(), it->second.end(), list.begin(), list.end(),
                                           [](const SliceCheck& a, const SliceCheck& b) {
                                               return a.md5 == b.md5 && a.crc == b.crc;
                                           }));
            } else if (packet.kind == PacketKind::Creator && set.creator.empty()) {
                set.creator = NameOf(packet.body, 0);
            }
        }
    }
    // This covers each description and checksum list carrying the set's id, even for a file that
    // the main packet does not list.
    if (contradicts) {
        set = {};
        return RecoveryLoad::Unusable;
    }
    std::uint64_t total = 0;
    // Slices are numbered in the order of the main packet: files of 3 and 5 slices begin at 0 and
    // 3. Each listed file needs both its description and its checksums.
    for (const Md5Digest& id : chosen->ids) {
        const auto desc = described.find(id);
        const auto check = checks.find(id);
        if (desc == described.end() || check == checks.end()) {
            set = {};
            return RecoveryLoad::Unusable;
        }
        ProtectedFile file = desc->second;
        // Rounds up without adding to the length first, which could wrap for a huge value from a
        // packet. A length of 10 with slices of 4 gives 3, and 0 gives none.
        const std::uint64_t slices = file.length / set.sliceSize + (file.length % set.sliceSize != 0 ? 1 : 0);
        // The comparison with the list comes first: it ties `slices` to a list already in memory,
        // so the sum after it cannot wrap and the cast below loses nothing.
        if (check->second.size() != slices || total + slices > kMaxInputSlices) {
            set = {};
            return RecoveryLoad::Unusable;
        }
        file.slices = check->second;
        file.firstSlice = static_cast<std::uint32_t>(total);
        total += slices;
        set.files.push_back(std::move(file));
    }
    for (const auto& [exponent, slice] : chosen->slices) {
        set.slices.push_back(slice);
    }
    return RecoveryLoad::Ok;
}

// `None` means that no file name matched. A stop, contradictory packets and an implausible slice
// size all give Unusable, and `stats->stopped` tells the first from the others.
RecoveryLoad LoadRecoverySet(const fs::path& folder, std::string_view base, RecoverySet& set,
                             const std::function<bool()>& keepGoing, LoadStats* stats) {
    set = {};
    LoadStats ownStats;
    LoadStats& counts = stats != nullptr ? *stats : ownStats;
    counts = {};
    const std::vector<fs::path> files = FindRecoveryFiles(folder, base);
    if (files.empty()) {
        return RecoveryLoad::None;
    }
    std::uint64_t largestRecoveryFile = 0;
    for (const fs::path& path : files) {
        largestRecoveryFile = std::max(largestRecoveryFile, RealSize(path));
    }
    // No slice of a set whose files are here is longer than the largest of them; with none of
    // its portions here, a slice still lies inside a recovery file.
    const std::uint64_t largestPortion = LargestPortion(folder, base);
    // Shared by the scans of all files, so what it counts runs over the whole load and not over
    // one file.
    KeptPackets kept;
    ScanOptions options;
    options.maxSliceData = std::min(kMaxSliceSize, largestPortion > 0 ? largestPortion : largestRecoveryFile);
    options.kept = &kept;
    // Once told to stop, the load is not asked again.
    options.keepGoing = [&] {
        counts.stopped = counts.stopped || (keepGoing && !keepGoing());
        return !counts.stopped;
    };
    // Each file is read once however many names it has here: by its identity once open.
    std::vector<PacketsOfFile> packets;
    std::map<std::pair<dev_t, ino_t>, std::size_t> entryOf;
    for (const fs::path& path : files) {
        const bool preferred = path.filename().string() == std::string(base) + "par2";
        File file;
        struct stat st {};
        if (!file.Open(path, File::Mode::Read) || ::fstat(file.Descriptor(), &st) != 0) {
            // An unreadable file gets an entry without packets, and the load goes on with the
            // others, which may hold enough.
            packets.push_back({path, {}, preferred});
            continue;
        }
        // The value is the index that the push below will fill, so nothing may be added to
        // `packets` in between.
        const auto [it, added] = entryOf.emplace(std::pair{st.st_dev, st.st_ino}, packets.size());
        if (!added) {
            // The same file may come up first under a volume name and then under the index name;
            // the preference must not be lost with the second name.
            packets[it->second].preferred = packets[it->second].preferred || preferred;
            continue;
        }
        FileSource source(file);
        packets.push_back({path, ScanPackets(source, options), preferred});
        ++counts.filesRead;
        counts.bytesRead += source.BytesRead();
        // Assigned and not added, because `kept` already runs over all files so far.
        counts.keptBytes = kept.Bytes();
        if (counts.stopped) {
            return RecoveryLoad::Unusable;
        }
    }
    const RecoveryLoad load = AssembleRecoverySet(packets, set);
    if (load != RecoveryLoad::Ok) {
        return load;
    }
    // The files' short last slices are padded to the slice size when they are checked: a slice
    // size beyond every file here describes none of them.
    std::uint64_t largestDescribed = 0;
    for (const ProtectedFile& file : set.files) {
        if (IsBareName(file.name)) {
            largestDescribed = std::max(largestDescribed, RealSize(folder / file.name));
        }
    }
    // Sizes are rounded up to a multiple of 4, so a largest file of 10 bytes allows slices of 12
    // but not of 16. With none of the described files here, the largest recovery file is the
    // measure.
    if (set.sliceSize > (largestDescribed > 0 ? largestDescribed : largestRecoveryFile)) {
        set = {};
        return RecoveryLoad::Unusable;
    }
    // All paths found by name, including those that could not be opened and further names of one
    // file.
    set.recoveryFiles = files;
    return load;
}

}  // namespace zarnik::recovery
