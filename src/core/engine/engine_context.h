// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

#include "core/engine/host.h"
#include "core/io/drives.h"
#include "core/io/temp_file.h"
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
    // Starts a job of `phase` on the host, at the first portion with nothing done, on scales of
    // a hundred until the job knows its sizes.
    void BeginWork(WorkPhase phase, bool watched) {
        work = WorkProgress{};
        work.phase = phase;
        work.total = 100;
        work.portionTotal = 100;
        work.portion = 1;
        host.BeginWork(work, watched);
    }
    // Tells the host where the job stands now.
    void Report() { host.ReportProgress(work); }
};

// The application title: caption of the program's message boxes.
inline constexpr const char* kAppTitle = "Zarnik " ZARNIK_VERSION;

}  // namespace zarnik
