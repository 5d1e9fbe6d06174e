#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/console_host.h"
#include "core/engine_context.h"
#include "core/set_checksum.h"
#include "core/system_drives.h"
#include "core/temp_file.h"
#include "core/verify_engine.h"
#include "lang/translation_table.h"

namespace zarnik::cli {
namespace {

namespace fs = std::filesystem;

const char* const kVerifyUsage =
    "usage: zarnik-cli verify PORTION [--lang en|fr]\n"
    "Reads the whole split set that PORTION belongs to and writes nothing. Prints the portions\n"
    "read and the verdict; exit code 0 only when the set is whole. A checksum file NAME.sha256\n"
    "beside the portions is checked too.\n";

}  // namespace

int RunVerify(const Args& args) {
    ArgReader reader(args);
    std::string portion;
    int language = 0;
    while (!reader.Done()) {
        const std::string word = reader.Next();
        std::string value;
        if (word == "--help" || word == "-h") {
            std::fputs(kVerifyUsage, stdout);
            return 0;
        } else if (word == "--lang") {
            if (!reader.Value(word, value)) {
                return 2;
            }
            const auto parsed = ParseLanguage(value);
            if (!parsed) {
                return BadUsage("unknown language '" + value + "'");
            }
            language = *parsed;
        } else if (!word.empty() && word[0] == '-') {
            return BadUsage("unknown option '" + word + "'");
        } else if (!portion.empty()) {
            return BadUsage("only one PORTION may be given");
        } else {
            portion = word;
        }
    }
    if (portion.empty()) {
        return BadUsage("verify needs a PORTION");
    }

    TranslationTable table(MainTableWords());
    table.SetActiveLanguage(language);
    ConsoleHost host(false);
    host.SetTexts(&table);
    host.CatchInterrupt();
    SystemDrives drives;
    TempFileRecord tempFile;
    EngineContext ctx{host, drives, table, ProgramFolder(), tempFile};

    const fs::path path(portion);
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const VerifyReport report = VerifySet(ctx, folder, path.filename().string());
    if (!report.portions.empty()) {
        std::printf("%s\n", VerifyPortionsText(report, table).c_str());
    }
    std::printf("%s\n", VerifyMessage(report, table).c_str());
    return report.IsWhole() ? 0 : 1;
}

// Reads the finished set back for the digests: a second read of the portions until the
// split writer hashes the data as it passes.
int WriteChecksumAfterSplit(EngineContext& ctx, const fs::path& folder, const std::string& firstPortionName) {
    const SetChecksumResult result = WriteSetChecksum(ctx, folder, firstPortionName);
    switch (result.outcome) {
        case SetChecksumOutcome::Written:
            std::printf("%s%s\n", ctx.Tr("ChecksumWritten").c_str(), result.path.filename().c_str());
            return 0;
        case SetChecksumOutcome::Cancelled:
            ctx.host.MessageBox(ctx.Tr("Cancelled"), kAppTitle, Buttons::Ok, BoxIcon::None);
            return 1;
        case SetChecksumOutcome::SetNotWhole:
            ctx.host.MessageDialog(VerifyMessage(result.report, ctx.text), DialogKind::Information,
                                   Buttons::Ok, 0);
            return 1;
        case SetChecksumOutcome::WriteFailed:
            break;
    }
    ctx.host.MessageDialog(ctx.Tr("ChecksumWriteFailed"), DialogKind::Information, Buttons::Ok, 0);
    return 1;
}

}  // namespace zarnik::cli
