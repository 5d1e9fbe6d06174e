// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string_view>

#include "core/engine/engine_context.h"
#include "core/sealed/secret.h"
#include "core/verify/verify_engine.h"

namespace zarnik {

// The verify of a password-protected set, which writes nothing. Without the password it checks
// what can be checked: the portions against the set's checksum file (their SHA-256), the
// portions there from the first to the last; the verdict is then WholeUnchecked at best and
// `needsPassword` says that the data needs the password. With it, every chunk of every portion
// is authenticated as a rebuild would, and a fault is shown there, naming its portion
// (`faultShown`).
struct SealedVerifyReport {
    VerifyReport report;
    bool needsPassword = false;
    bool faultShown = false;
};
SealedVerifyReport VerifySealedSet(EngineContext& ctx, const std::filesystem::path& folder,
                                   std::string_view entryName, const sealed::Password* password,
                                   bool useChecksumFile);

// Whether the set that `entryName` in `folder` belongs to is password-protected (a
// self-rebuilding first portion's stub sizes are those of the data files in `stubFolder`).
bool IsSealedSet(const std::filesystem::path& folder, std::string_view entryName,
                 const std::filesystem::path& stubFolder);

}  // namespace zarnik
