// SPDX-License-Identifier: MIT
#include "core/sealed/verify_sealed.h"

#include "core/format/checksum_file.h"
#include "core/format/format.h"
#include "core/format/sha256.h"
#include "core/rebuild/rebuild_engine.h"
#include "core/sealed/rebuild_sealed.h"

namespace zarnik {
namespace {

namespace fs = std::filesystem;

// Returns false so that a check can record its fault and leave in one statement. Portion 0 stands
// for a fault that belongs to no single portion.
bool Fail(VerifyReport& report, VerifyFault fault, std::int64_t portion) {
    report.verdict = VerifyVerdict::Fault;
    report.fault = fault;
    report.faultPortion = portion;
    return false;
}

// The portions from 1 to the last there, each hashed and, with a checksum file, held against
// its line.
bool CheckPortions(const fs::path& folder, const FirstPortionLocation& first, const SetChecksum* checksum,
                   VerifyReport& report) {
    // The set is sorted and holds no number twice, so its first element is the lowest portion and
    // its last the highest.
    const std::set<std::int64_t> present = ListPortionNumbers(folder, report.baseName);
    if (present.empty() || *present.begin() != 1) {
        return Fail(report, VerifyFault::FirstMissing, 1);
    }
    const std::int64_t last = *present.rbegin();
    // Starting at 1 without repeats, the numbers have no gap just when their count equals the
    // highest: 1, 2, 4 are three numbers up to 4, so 3 is missing.
    if (static_cast<std::int64_t>(present.size()) != last) {
        report.missing = MissingBetween(present, 1, last);
        return Fail(report, VerifyFault::Gap, report.missing.shown.front());
    }
    // Without the marker the highest portion found is not the set's end. Asked before the loop,
    // since hashing reads every portion whole.
    if (!PortionEndsWithMarker(PortionName(folder, report.baseName, last))) {
        return Fail(report, VerifyFault::EndMissing, last);
    }
    for (std::int64_t n = 1; n <= last; ++n) {
        VerifyPortion portion;
        portion.number = n;
        // The first portion's path is the one located, as its name may differ from the numbered
        // pattern.
        portion.path = n == 1 ? first.path : PortionName(folder, report.baseName, n);
        File file;
        if (!file.Open(portion.path, File::Mode::Read)) {
            return Fail(report, VerifyFault::CannotOpen, n);
        }
        portion.size = file.Size();
        // Without a checksum file there is nothing to compare a digest with, so the portion is
        // only opened and its size noted.
        if (checksum != nullptr) {
            Sha256 digest;
            // Read a mebibyte at a time, so memory use does not grow with the portion.
            std::vector<unsigned char> buffer(std::size_t{1} << 20);
            for (;;) {
                const std::int64_t got = file.Read(buffer.data(), buffer.size());
                if (got < 0) {
                    return Fail(report, VerifyFault::ReadFailed, n);
                }
                if (got == 0) {
                    break;
                }
                digest.Update(buffer.data(), static_cast<std::size_t>(got));
            }
            portion.sha256 = digest.Final();
        }
        report.portions.push_back(portion);
    }
    if (checksum != nullptr) {
        // Compared only after every portion was read, so a portion that cannot be read is reported
        // before a mismatch. A different count or an unlisted name means another set's file; a
        // differing digest is laid to its own portion.
        if (checksum->portionCount != last) {
            return Fail(report, VerifyFault::ChecksumOtherSet, 0);
        }
        for (const VerifyPortion& portion : report.portions) {
            const ChecksumEntry* line = checksum->list.Find(portion.path.filename().string());
            if (line == nullptr) {
                return Fail(report, VerifyFault::ChecksumOtherSet, 0);
            }
            if (line->sha256 != portion.sha256) {
                return Fail(report, VerifyFault::ChecksumMismatch, portion.number);
            }
        }
    }
    return true;
}

}  // namespace

// A first portion that cannot be opened also gives false, so false alone does not prove that the
// set is unprotected.
bool IsSealedSet(const fs::path& folder, std::string_view entryName, const fs::path& stubFolder) {
    const FirstPortionLocation first = LocateFirstPortion(folder, entryName);
    File in;
    return in.Open(first.path, File::Mode::Read) &&
           SealedHeaderOffset(in, first.selfRebuilding, stubFolder).has_value();
}

SealedVerifyReport VerifySealedSet(EngineContext& ctx, const fs::path& folder, std::string_view entryName,
                                   const sealed::Password* password, bool useChecksumFile) {
    SealedVerifyReport result;
    VerifyReport& report = result.report;
    const FirstPortionLocation first = LocateFirstPortion(folder, entryName);
    report.baseName = PortionBaseName(first.path.filename().string());
    std::optional<SetChecksum> checksum;
    if (useChecksumFile) {
        SetChecksum found = LoadSetChecksum(folder, report.baseName, first.path.filename().string());
        // A checksum file that is not there is no fault and the check goes on without it; one that
        // is there but unusable ends the verify, before any portion is read.
        if (found.Present()) {
            report.checksumPath = found.path;
            if (!found.Usable()) {
                Fail(report,
                     found.otherSet ? VerifyFault::ChecksumOtherSet : VerifyFault::ChecksumFileDamaged, 0);
                report.checksumLine = found.badLine;
                return result;
            }
            checksum = std::move(found);
        }
    }
    // Runs before the password is looked at, so faults in the portions themselves are reported the
    // same with or without one.
    if (!CheckPortions(folder, first, checksum ? &*checksum : nullptr, report)) {
        return result;
    }
    // What follows needs the data key, so a set without faults so far gets no better verdict than
    // this.
    if (password == nullptr) {
        result.needsPassword = true;
        report.verdict = VerifyVerdict::WholeUnchecked;
        return result;
    }
    // A set that does not open here is put down to portion 1, where the header is.
    std::optional<RebuildJob> job = OpenSplitFile(ctx, folder, entryName, password);
    if (!job) {
        result.faultShown = true;
        Fail(report, VerifyFault::DataDamaged, 1);
        return result;
    }
    report.header = job->header;
    // Goes the way of a rebuild, with an unopened File where the output would be. It moves
    // job->portionNumber along, which the fault and the stray check below rely on.
    const RebuildOutcome outcome = RebuildSealed(ctx, *job, File{});
    if (outcome == RebuildOutcome::RebuildCancelled) {
        report.verdict = VerifyVerdict::Cancelled;
        return result;
    }
    if (outcome != RebuildOutcome::RebuildCompleted) {
        result.faultShown = true;
        Fail(report, VerifyFault::DataDamaged, job->portionNumber);
        return result;
    }
    report.rebuiltBytes = job->header.originalSize;
    // Only now is the set's true last portion known. If the data ends in portion 3 while 4 and 5
    // lie there, the earlier checks may pass, and 4 is reported as the first stray.
    report.strays = NumbersAfter(ListPortionNumbers(folder, report.baseName), job->portionNumber);
    if (!report.strays.empty()) {
        Fail(report, VerifyFault::Stray, report.strays.shown.front());
        return result;
    }
    report.verdict = VerifyVerdict::Whole;
    return result;
}

}  // namespace zarnik
