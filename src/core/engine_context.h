// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

#include "core/drives.h"
#include "core/host.h"
#include "core/temp_file.h"
#include "lang/translation_table.h"
#include "zarnik_version.h"

namespace zarnik {

// What the split, rebuild and compare engines work with: the person (Host), the drives,
// the main translation table in its active language, the program's own folder (from which
// DataFilePath finds the stub data files), the record of the current temporary file, and
// where the running job stands, as the host was last told.
struct EngineContext {
    Host& host;
    Drives& drives;
    const TranslationTable& text;
    std::filesystem::path stubFolder;
    TempFileRecord& tempFile;
    WorkProgress work{};

    std::string Tr(std::string_view key) const { return text.Translate(key); }
    // Starts a job of `phase` on the host; the bars' scales and the rest start at nothing.
    void BeginWork(WorkPhase phase, bool watched, std::int64_t total = 0, std::int64_t portionTotal = 0) {
        work = WorkProgress{};
        work.phase = phase;
        work.total = total;
        work.portionTotal = portionTotal;
        work.portion = 1;
        host.BeginWork(work, watched);
    }
    // Tells the host where the job stands now.
    void Report() { host.ReportProgress(work); }
};

// The application title: caption of the program's message boxes.
inline constexpr const char* kAppTitle = "Zarnik " ZARNIK_VERSION;

}  // namespace zarnik
