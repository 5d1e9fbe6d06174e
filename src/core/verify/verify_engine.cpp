// SPDX-License-Identifier: MIT
#include "core/verify/verify_engine.h"

#include <memory>
#include <system_error>
#include <utility>

#include "core/sealed/verify_sealed.h"
#include "core/verify/verify_scan.h"

namespace zarnik {

namespace fs = std::filesystem;

VerifyReport VerifySet(EngineContext& ctx, const fs::path& folder, std::string_view entryName,
                       const VerifyOptions& options) {
    // A password-protected set, verified without its password: what can be checked is.
    if (IsSealedSet(folder, entryName, ctx.stubFolder)) {
        return VerifySealedSet(ctx, folder, entryName, nullptr, options.useChecksumFile).report;
    }
    VerifyScan scan(ctx, folder, entryName, options);
    return scan.Run();
}

}  // namespace zarnik
