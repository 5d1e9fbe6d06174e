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
// DataFilePath finds the stub data files) and the record of the current temporary file.
struct EngineContext {
    Host& host;
    Drives& drives;
    const TranslationTable& text;
    std::filesystem::path stubFolder;
    TempFileRecord& tempFile;

    std::string Tr(std::string_view key) const { return text.Translate(key); }
};

// The application title: caption of the program's message boxes.
inline constexpr const char* kAppTitle = "Zarnik " ZARNIK_VERSION;

}  // namespace zarnik
