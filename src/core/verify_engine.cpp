#include "core/verify_engine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <system_error>

#include "core/checksum_file.h"
#include "core/deflate_stream.h"
#include "core/sha256.h"

namespace zarnik {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kReadSize = std::size_t{1} << 20;
constexpr std::size_t kMarkerSize = static_cast<std::size_t>(kEndMarkerLength);

enum class OpenResult { Ok, Missing, NotRegular, Failed };

// Only a regular file is read: the open does not block (a FIFO or a device under a portion's
// name would), and anything that is not a regular file is refused before the first read.
OpenResult OpenRegular(const fs::path& path, File& file) {
    if (file.Open(path, File::Mode::Read)) {
        return OpenResult::Ok;
    }
    switch (file.Error()) {
        case ENOENT:
        case ENOTDIR:
            return OpenResult::Missing;
        case EISDIR:
        case EINVAL:  // File::Open's answer to anything that is not a regular file
            return OpenResult::NotRegular;
        default:
            return OpenResult::Failed;
    }
}

// The numbers of the files in `folder` named base + a decimal number, base in any letter case.
std::set<std::int64_t> ListPortionNumbers(const fs::path& folder, std::string_view base) {
    std::set<std::int64_t> numbers;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= base.size() || name.size() - base.size() > 18 ||
            !EqualNoCase(std::string_view(name).substr(0, base.size()), base) || name[base.size()] == '0') {
            continue;
        }
        std::int64_t n = 0;
        bool digits = true;
        for (std::size_t i = base.size(); i < name.size() && digits; ++i) {
            digits = name[i] >= '0' && name[i] <= '9';
            n = n * 10 + (name[i] - '0');
        }
        if (digits) {
            numbers.insert(n);
        }
    }
    return numbers;
}

// Whether the regular file at `path` ends with the end marker; only its last bytes are read.
bool EndsWithMarker(const fs::path& path) {
    File file;
    char tail[kMarkerSize];
    return OpenRegular(path, file) == OpenResult::Ok && file.Size() >= kEndMarkerLength &&
           file.Seek(file.Size() - kEndMarkerLength) &&
           file.ReadFull(tail, kMarkerSize) == kEndMarkerLength &&
           std::memcmp(tail, kEndMarker.data(), kMarkerSize) == 0;
}

class VerifyScan {
public:
    VerifyScan(EngineContext& ctx, const fs::path& folder, std::string_view entryName,
               const VerifyOptions& options)
        : m_ctx(ctx), m_folder(folder), m_entry(entryName), m_options(options) {}

    VerifyReport Run();

private:
    bool Fail(VerifyFault fault, std::int64_t portion) {
        m_report.verdict = VerifyVerdict::Fault;
        m_report.fault = fault;
        m_report.faultPortion = portion;
        return false;
    }
    bool Cancel() {
        m_report.verdict = VerifyVerdict::Cancelled;
        return false;
    }
    bool OpenFirst();
    bool LoadChecksum(const fs::path& path);
    bool OpenNext(std::int64_t n, File& file, fs::path& path);
    bool ReadPortion(std::int64_t n, File& file, const fs::path& path, std::int64_t dataOffset,
                     bool& endReached);
    bool Hash(File& file, std::int64_t count, Sha256& sha);
    void FeedData(const unsigned char* data, std::size_t size);
    bool CheckPortion(const VerifyPortion& portion);
    bool Finish(std::int64_t last);

    EngineContext& m_ctx;
    fs::path m_folder;
    std::string m_entry;
    VerifyOptions m_options;
    VerifyReport m_report;

    bool m_removable = false;
    bool m_digests = false;
    std::set<std::int64_t> m_listed;  // portion numbers in the folder (fixed drives)
    std::optional<ChecksumList> m_checksums;
    File m_first;
    fs::path m_firstPath;
    std::vector<unsigned char> m_buffer;
    std::int64_t m_counter = 0;

    // The data stream's way: counted (stored) or inflated to nowhere (compressed).
    std::unique_ptr<InflateStream> m_inflate;
    Sha256 m_rebuiltSha;
    // A fault in the data of the portion being read; reported once its own checksum line,
    // which can name the damage more exactly, has been compared.
    VerifyFault m_dataFault = VerifyFault::None;
};

bool VerifyScan::OpenFirst() {
    const FirstPortionLocation first = LocateFirstPortion(m_folder, m_entry);
    m_report.baseName = first.baseName;
    m_report.selfRebuilding = first.selfRebuilding;
    m_firstPath = first.path;
    switch (OpenRegular(m_firstPath, m_first)) {
        case OpenResult::Ok:
            break;
        case OpenResult::NotRegular:
            return Fail(VerifyFault::NotRegular, 1);
        case OpenResult::Missing:
        case OpenResult::Failed:
            return Fail(VerifyFault::CannotOpen, 1);
    }
    m_report.baseName = PortionBaseName(m_firstPath.filename().string());
    SplitHeader header;
    std::int64_t offset = 0;
    switch (ReadFirstPortionHeader(m_first, m_report.selfRebuilding, m_ctx.stubFolder, header, offset)) {
        case FirstHeaderStatus::Ok:
            break;
        case FirstHeaderStatus::NoStubHeader:
            return Fail(VerifyFault::StubHeaderNotFound, 1);
        case FirstHeaderStatus::SeekFailed:
            return Fail(VerifyFault::ReadFailed, 1);
        case FirstHeaderStatus::NotSplitFile:
            return Fail(VerifyFault::NotSplitFile, 1);
        case FirstHeaderStatus::Damaged:
            return Fail(VerifyFault::DamagedHeader, 1);
    }
    m_report.header = header;
    return true;
}

bool VerifyScan::LoadChecksum(const fs::path& path) {
    ChecksumList list;
    m_report.checksumPath = path;
    if (ReadChecksumFile(path, list) != ChecksumFileStatus::Ok) {
        return Fail(VerifyFault::ChecksumFileDamaged, 0);
    }
    m_checksums = std::move(list);
    return true;
}

bool VerifyScan::OpenNext(std::int64_t n, File& file, fs::path& path) {
    if (m_removable) {
        const Answer answer =
            m_ctx.host.MessageBox(m_ctx.Tr("NextDisk"), kAppTitle, Buttons::OkCancel, BoxIcon::None);
        if (answer == Answer::Cancel) {
            return Cancel();
        }
    }
    const std::string name = PortionFileName(m_report.baseName, n);
    path = m_folder / name;
    OpenResult result = OpenRegular(path, file);
    if (result == OpenResult::Missing) {
        if (const auto found = FindNoCase(m_folder, name)) {
            path = *found;
            result = OpenRegular(path, file);
        }
    }
    switch (result) {
        case OpenResult::Ok:
            return true;
        case OpenResult::NotRegular:
            return Fail(VerifyFault::NotRegular, n);
        case OpenResult::Failed:
            return Fail(VerifyFault::CannotOpen, n);
        case OpenResult::Missing:
            break;
    }
    // A later portion in the folder makes this a gap: every number up to the highest one
    // there that is not in the folder is missing. Without one the previous portion was the
    // last there is, and it lacked the end marker.
    const auto later = m_listed.upper_bound(n);
    if (m_removable) {
        m_report.missing = {n};
        return Fail(VerifyFault::Gap, n);
    }
    if (later == m_listed.end()) {
        return Fail(VerifyFault::EndMissing, n - 1);
    }
    // The gap ends at the first later portion that holds the end marker; numbers past it are
    // strays, not missing.
    std::int64_t highest = *m_listed.rbegin();
    for (auto it = later; it != m_listed.end(); ++it) {
        if (EndsWithMarker(PortionName(m_folder, m_report.baseName, *it))) {
            highest = *it;
            break;
        }
    }
    for (std::int64_t k = n; k < highest; ++k) {
        if (!m_listed.contains(k)) {
            m_report.missing.push_back(k);
        }
    }
    return Fail(VerifyFault::Gap, n);
}

bool VerifyScan::Hash(File& file, std::int64_t count, Sha256& sha) {
    while (count > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(count, kReadSize));
        const std::int64_t n = file.Read(m_buffer.data(), want);
        if (n <= 0) {
            return false;
        }
        sha.Update(m_buffer.data(), static_cast<std::size_t>(n));
        count -= n;
    }
    return true;
}

void VerifyScan::FeedData(const unsigned char* data, std::size_t size) {
    if (size == 0 || m_dataFault != VerifyFault::None) {
        return;
    }
    m_report.dataBytes += static_cast<std::int64_t>(size);
    const std::int64_t originalSize = m_report.header->originalSize;
    if (!m_inflate) {
        // Data beyond the header's size can never belong to the set, whatever follows.
        if (m_report.dataBytes > originalSize) {
            m_dataFault = VerifyFault::LengthMismatch;
            return;
        }
        m_report.rebuiltBytes = m_report.dataBytes;
        if (m_digests) {
            m_rebuiltSha.Update(data, size);
        }
        return;
    }
    switch (m_inflate->Feed(data, size)) {
        case InflateStream::Status::Ok:
            break;
        case InflateStream::Status::SinkFailed:
            m_dataFault = VerifyFault::LengthMismatch;
            break;
        case InflateStream::Status::DataError:
            m_dataFault = VerifyFault::DataDamaged;
            break;
    }
}

// Reads one portion to its end. The last 19 bytes read are held back until the portion
// ends: only then does it show whether they are the end marker.
bool VerifyScan::ReadPortion(std::int64_t n, File& file, const fs::path& path, std::int64_t dataOffset,
                             bool& endReached) {
    Host& host = m_ctx.host;
    m_report.portions.push_back({n, path, file.Size(), {}});
    VerifyPortion& portion = m_report.portions.back();
    host.SetPortionLine(m_ctx.Tr("PortionsProcessed") + std::to_string(n));
    host.SetBarRange(Bar::Second, portion.size);
    Sha256 sha;
    std::int64_t position = dataOffset;
    if (m_digests && dataOffset > 0) {
        // The first portion's line covers the whole file: stub and header too.
        if (!file.Seek(0) || !Hash(file, dataOffset, sha)) {
            return Fail(VerifyFault::ReadFailed, n);
        }
    }
    unsigned char* buffer = m_buffer.data();
    std::size_t held = 0;
    for (;;) {
        const std::int64_t got = file.Read(buffer + held, kReadSize);
        if (got < 0) {
            return Fail(VerifyFault::ReadFailed, n);
        }
        if (got == 0) {
            break;
        }
        if (m_digests) {
            sha.Update(buffer + held, static_cast<std::size_t>(got));
        }
        m_counter += got;
        position += got;
        const std::size_t total = held + static_cast<std::size_t>(got);
        const std::size_t keep = std::min(total, kMarkerSize);
        FeedData(buffer, total - keep);
        std::memmove(buffer, buffer + (total - keep), keep);
        held = keep;
        host.SetProgressCounter(m_counter);
        host.SetBarPosition(Bar::Second, position);
        host.SetBarPosition(Bar::First, m_report.rebuiltBytes);
        host.Pump();
        if (host.CancelRequested()) {
            return Cancel();
        }
        // Without a checksum line to compare, the rest of a damaged portion changes nothing.
        if (m_dataFault != VerifyFault::None && !m_checksums) {
            return Fail(m_dataFault, n);
        }
    }
    const bool marker = held == kMarkerSize && std::memcmp(buffer, kEndMarker.data(), kMarkerSize) == 0;
    // A stored set knows its length: the marker's text at a portion's end while data is still
    // missing is data, as the rebuild takes it.
    endReached = marker && (m_inflate || m_report.dataBytes >= m_report.header->originalSize);
    if (!endReached) {
        FeedData(buffer, held);
    }
    if (m_digests) {
        portion.sha256 = sha.Final();
    }
    if (m_checksums && !CheckPortion(portion)) {
        return false;
    }
    if (m_dataFault != VerifyFault::None) {
        return Fail(m_dataFault, n);
    }
    if (endReached && !m_inflate && m_report.dataBytes != m_report.header->originalSize) {
        return Fail(VerifyFault::LengthMismatch, n);
    }
    return true;
}

bool VerifyScan::CheckPortion(const VerifyPortion& portion) {
    const ChecksumEntry* entry = m_checksums->Find(portion.path.filename().string());
    if (entry == nullptr) {
        return Fail(VerifyFault::NotInChecksum, portion.number);
    }
    if (entry->sha256 != portion.sha256) {
        return Fail(VerifyFault::ChecksumMismatch, portion.number);
    }
    return true;
}

bool VerifyScan::Finish(std::int64_t last) {
    const std::int64_t originalSize = m_report.header->originalSize;
    if (m_inflate && !m_inflate->Done()) {
        return Fail(VerifyFault::DataDamaged, last);
    }
    if (m_report.rebuiltBytes != originalSize) {
        return Fail(VerifyFault::LengthMismatch, last);
    }
    if (m_digests) {
        m_report.rebuiltSha256 = m_rebuiltSha.Final();
    }
    // On removable drives the checksum file lies beside the last portion, on the last disk.
    if (m_removable && !m_checksums && m_options.useChecksumFile) {
        if (const auto path = FindNoCase(m_folder, ChecksumFileName(m_report.baseName))) {
            if (!LoadChecksum(*path)) {
                return false;
            }
            for (const VerifyPortion& portion : m_report.portions) {
                if (!CheckPortion(portion)) {
                    return false;
                }
            }
        }
    }
    if (m_checksums) {
        if (m_checksums->original && m_checksums->original->sha256 != m_report.rebuiltSha256) {
            return Fail(VerifyFault::RebuiltMismatch, last);
        }
        // A line for a portion beyond the last: the set has lost its end.
        for (const ChecksumEntry& entry : m_checksums->portions) {
            const bool read =
                std::any_of(m_report.portions.begin(), m_report.portions.end(),
                            [&](const VerifyPortion& p) { return p.path.filename() == entry.name; });
            if (!read) {
                const std::string& name = entry.name;
                const bool numbered =
                    name.size() > m_report.baseName.size() &&
                    name.find_first_not_of("0123456789", m_report.baseName.size()) == std::string::npos;
                return Fail(VerifyFault::NotInChecksum,
                            numbered ? std::stoll(name.substr(m_report.baseName.size())) : 0);
            }
        }
    }
    if (m_removable) {
        if (FindNoCase(m_folder, PortionFileName(m_report.baseName, last + 1))) {
            m_report.strays = {last + 1};
        }
    } else {
        m_report.strays.assign(m_listed.upper_bound(last), m_listed.end());
    }
    if (!m_report.strays.empty()) {
        return Fail(VerifyFault::Stray, m_report.strays.front());
    }
    const bool checked = m_inflate || !m_report.checksumPath.empty();
    m_report.verdict = checked ? VerifyVerdict::Whole : VerifyVerdict::WholeUnchecked;
    return true;
}

VerifyReport VerifyScan::Run() {
    if (!OpenFirst()) {
        return m_report;
    }
    Host& host = m_ctx.host;
    m_removable = m_ctx.drives.Type(m_folder) == DriveType::Removable;
    if (!m_removable) {
        m_listed = ListPortionNumbers(m_folder, m_report.baseName);
    }
    m_digests = m_options.digests || m_removable;
    if (m_options.useChecksumFile && !m_removable) {
        if (const auto path = FindNoCase(m_folder, ChecksumFileName(m_report.baseName))) {
            if (!LoadChecksum(*path)) {
                return m_report;
            }
            m_digests = true;
        }
    }
    const SplitHeader& header = *m_report.header;
    if (header.compressed) {
        m_inflate = std::make_unique<InflateStream>([this](const unsigned char* data, std::size_t size) {
            m_report.rebuiltBytes += static_cast<std::int64_t>(size);
            // Work stays bounded by the header: more output than its size is already a fault.
            if (m_report.rebuiltBytes > m_report.header->originalSize) {
                return false;
            }
            if (m_digests) {
                m_rebuiltSha.Update(data, size);
            }
            return true;
        });
    }
    m_buffer.resize(kReadSize + kMarkerSize);
    host.SetProgressHeading(m_ctx.Tr("VerifyHeading"));
    host.SetBarRange(Bar::First, header.originalSize);
    host.SetProgressCounter(0);

    const std::int64_t dataOffset = m_first.Position();
    File file = std::move(m_first);
    fs::path path = m_firstPath;
    for (std::int64_t n = 1;; ++n) {
        if (n > 1 && !OpenNext(n, file, path)) {
            return m_report;
        }
        bool endReached = false;
        if (!ReadPortion(n, file, path, n == 1 ? dataOffset : 0, endReached)) {
            return m_report;
        }
        file.Close();
        if (endReached) {
            Finish(n);
            return m_report;
        }
    }
}

}  // namespace

VerifyReport VerifySet(EngineContext& ctx, const fs::path& folder, std::string_view entryName,
                       const VerifyOptions& options) {
    VerifyScan scan(ctx, folder, entryName, options);
    return scan.Run();
}

}  // namespace zarnik
