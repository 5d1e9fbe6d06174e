// SPDX-License-Identifier: MIT
#pragma once

// The verify engine's reading of one set, in three files: verify_scan_open.cpp finds and opens
// the set's files, verify_scan_read.cpp reads the portions' data, verify_engine.cpp runs the
// scan and reaches the verdict. Nothing outside the engine uses it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/deflate/deflate_stream.h"
#include "core/format/checksum_file.h"
#include "core/format/sha256.h"
#include "core/verify/verify_engine.h"

namespace zarnik {

inline constexpr std::size_t kVerifyReadSize = std::size_t{1} << 20;
inline constexpr std::size_t kVerifyMarkerSize = static_cast<std::size_t>(kEndMarkerLength);

class VerifyScan {
public:
    VerifyScan(EngineContext& ctx, const std::filesystem::path& folder, std::string_view entryName,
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
    bool LoadChecksum();
    bool OpenNext(std::int64_t n, File& file, std::filesystem::path& path);
    bool ReadPortion(std::int64_t n, File& file, const std::filesystem::path& path, std::int64_t dataOffset,
                     bool& endReached);
    bool Hash(File& file, std::int64_t count, Sha256& sha);
    void FeedData(const unsigned char* data, std::size_t size);
    bool CheckPortion(const VerifyPortion& portion);
    bool Finish(std::int64_t last);

    EngineContext& m_ctx;
    std::filesystem::path m_folder;
    std::string m_entry;
    VerifyOptions m_options;
    VerifyReport m_report;

    bool m_removable = false;
    bool m_digests = false;
    std::set<std::int64_t> m_listed;  // portion numbers in the folder (fixed drives)
    std::optional<ChecksumList> m_checksums;
    std::int64_t m_checksumCount = 0;  // the portions the checksum file's lines describe
    File m_first;
    std::filesystem::path m_firstPath;
    std::vector<unsigned char> m_buffer;
    std::int64_t m_counter = 0;

    // The data stream's way: counted (stored) or inflated to nowhere (compressed).
    std::unique_ptr<InflateStream> m_inflate;
    Sha256 m_rebuiltSha;
    // A fault in the data of the portion being read; reported once its own checksum line,
    // which can name the damage more exactly, has been compared.
    VerifyFault m_dataFault = VerifyFault::None;
};

}  // namespace zarnik
