/*
 * Reads a set back through VerifySet and, only when the report is whole, turns the digests of that
 * same read into a checksum file in the folder; the report is returned with every outcome.
 */
#include "core/set_checksum.h"

#include "core/checksum_file.h"

namespace zarnik {

SetChecksumResult WriteSetChecksum(EngineContext& ctx, const std::filesystem::path& folder,
                                   std::string_view entryName) {
    SetChecksumResult result;
    VerifyOptions options;
    options.digests = true;
    // An older checksum file of the same name is about to be replaced, not obeyed.
    options.useChecksumFile = false;
    result.report = VerifySet(ctx, folder, entryName, options);
    // Tested before IsWhole so that a stopped read is reported as Cancelled and not as
    // SetNotWhole.
    if (result.report.verdict == VerifyVerdict::Cancelled) {
        result.outcome = SetChecksumOutcome::Cancelled;
        return result;
    }
    if (!result.report.IsWhole()) {
        result.outcome = SetChecksumOutcome::SetNotWhole;
        return result;
    }
    ChecksumList list;
    for (const VerifyPortion& portion : result.report.portions) {
        list.portions.push_back({portion.sha256, portion.path.filename().string()});
    }
    list.original = ChecksumEntry{result.report.rebuiltSha256,
                                  SafeOutputName(result.report.header->storedPath, result.report.baseName)};
    // Set before the write, so the path is filled in after WriteFailed too.
    result.path = folder / ChecksumFileName(result.report.baseName);
    result.outcome =
        WriteChecksumFile(result.path, list) ? SetChecksumOutcome::Written : SetChecksumOutcome::WriteFailed;
    return result;
}

}  // namespace zarnik
