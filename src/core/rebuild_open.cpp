#include <cctype>
#include <string>

#include "core/rebuild_engine.h"

namespace zarnik {
namespace {

void ShowInfo(EngineContext& ctx, std::string_view key, int topic) {
    ctx.host.MessageDialog(ctx.Tr(key), DialogKind::Information, Buttons::Ok, topic);
}

bool HasExeExtension(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        return false;
    }
    std::string ext(name.substr(dot));
    for (char& c : ext) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return ext == ".EXE";
}

}  // namespace

std::optional<RebuildJob> OpenSplitFile(EngineContext& ctx, const std::filesystem::path& folder,
                                        std::string_view entryName) {
    RebuildJob job;
    job.portionFolder = folder;
    job.baseName = PortionBaseName(entryName);
    job.selfRebuilding = HasExeExtension(entryName);
    // Whatever portion was chosen, the set is rebuilt from its first. Names on this system are
    // case-sensitive, so the exact spelling is tried first, then any letter case.
    const std::string firstName = job.baseName + (job.selfRebuilding ? "EXE" : "1");
    auto found = FindNoCase(folder, firstName);
    if (!found && !job.selfRebuilding) {
        // A later portion of a self-rebuilding set: its first portion is base + "exe".
        found = FindNoCase(folder, job.baseName + "EXE");
        job.selfRebuilding = found.has_value();
    }
    job.firstPortionPath = found ? *found : folder / firstName;
    if (!job.portion.Open(job.firstPortionPath, File::Mode::Read)) {
        ShowInfo(ctx, "UnableOpenRead", 43);
        return std::nullopt;
    }
    // Later portions are named after the first as it is spelled on disk.
    job.baseName = PortionBaseName(job.firstPortionPath.filename().string());
    job.firstPortionSize = job.portion.Size();

    std::int64_t offset = 0;
    if (job.selfRebuilding) {
        const auto stubOffset = FindStubHeader(job.portion, StubSizes(ctx.stubFolder));
        if (!stubOffset) {
            ctx.host.MessageDialog(ctx.Tr("ErrorInEXEFile"), DialogKind::Error, Buttons::Ok, 260);
            return std::nullopt;
        }
        offset = *stubOffset;
    }
    if (!job.portion.Seek(offset)) {
        ShowInfo(ctx, "UnexpEOF", 40);
        return std::nullopt;
    }
    switch (ReadSplitHeader(job.portion, job.header)) {
        case HeaderStatus::Ok:
            break;
        case HeaderStatus::NotSplitFile:
            ShowInfo(ctx, "NotZarnikFile", 99);
            return std::nullopt;
        case HeaderStatus::Truncated:
        case HeaderStatus::BadSize:
            // A size field that is no number is as damaged as a header cut short.
            ShowInfo(ctx, "UnexpEOF", 40);
            return std::nullopt;
    }
    job.firstDataOffset = offset + job.header.headerLength;
    return job;
}

}  // namespace zarnik
