// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/console_host.h"
#include "cli/password_input.h"
#include "commands/messages.h"
#include "commands/recovery_command.h"
#include "core/engine/engine_context.h"
#include "core/format/format.h"
#include "core/io/system_drives.h"
#include "core/io/temp_file.h"
#include "core/sealed/verify_sealed.h"
#include "core/verify/verify_engine.h"
#include "lang/translation_table.h"

namespace zarnik::cli {
namespace {

namespace fs = std::filesystem;

// Faults that say nothing of the set: a portion the system would not open or read, a name held
// by something that is no file, a file that is no first portion at all. Trouble, not a verdict.
bool IsTrouble(const VerifyReport& report, const fs::path& folder, const SetRecoveryStatus& recovery) {
    if (report.verdict == VerifyVerdict::Cancelled) {
        return true;
    }
    // A first portion missing from a set whose other files are there is a verdict on the set; a
    // name of which nothing at all is there is a file that cannot be found.
    if (report.fault == VerifyFault::FirstMissing) {
        return !recovery.Present() && ListPortionNumbers(folder, report.baseName).empty();
    }
    switch (report.fault) {
        case VerifyFault::CannotOpen:
        case VerifyFault::NotRegular:
        case VerifyFault::ReadFailed:
        case VerifyFault::NotSplitFile:
            return true;
        default:
            return false;
    }
}

// The file of the portion at fault, as the set names it.
fs::path FaultPath(const fs::path& folder, const VerifyReport& report) {
    for (const VerifyPortion& portion : report.portions) {
        if (portion.number == report.faultPortion) {
            return portion.path;
        }
    }
    return PortionName(folder, report.baseName, report.faultPortion, report.selfRebuilding);
}

// Why the system will not open `file`: 0 when it opens. Without blocking: it may be a pipe.
int OpenError(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    ::close(fd);
    return 0;
}

// A password-protected set: with its password (from --password-file, --password-fd or the
// terminal when one is there) every chunk is authenticated; without one, what can be checked
// is, and the verdict says that the rest needs the password.
int VerifySealed(const CommandLine& line, EngineContext& ctx, ConsoleHost& host, const fs::path& folder,
                 const std::string& entry, bool useChecksumFile) {
    PasswordSource source;
    for (const GivenOption& option : line.options) {
        if (std::optional<int> exit; TakePasswordOption(option, Command::Verify, source, exit) && exit) {
            return *exit;
        }
    }
    if (const auto code = CheckPasswordSource(source, Command::Verify)) {
        return *code;
    }
    sealed::Password password;
    const bool terminal = ::isatty(STDIN_FILENO) != 0 || source.file || source.descriptor;
    const bool withPassword = terminal && ObtainPassword(source, PasswordUse::OpenSet, password);
    const SealedVerifyReport sealedReport =
        VerifySealedSet(ctx, folder, entry, withPassword ? &password : nullptr, useChecksumFile);
    host.EndWork();
    const VerifyReport& report = sealedReport.report;
    const SetRecoveryStatus recovery = CheckSetRecovery(ctx, folder, entry, &report);
    host.EndWork();
    if (report.verdict == VerifyVerdict::Cancelled) {
        return kExitTrouble;
    }
    const bool whole = report.IsWhole() && !recovery.NeedsRepair();
    std::string text;
    if (!report.portions.empty()) {
        text += EscapeControls(VerifyPortionsText(report, ctx.text)) + '\n';
    }
    if (sealedReport.needsPassword && report.IsWhole()) {
        // Without the password nothing vouches for the data's length or bytes: only what was
        // checked is said.
        text +=
            EscapeControls(ctx.Tr(report.checksumPath.empty() ? "SealVerifyPresent" : "SealVerifyChecked")) +
            '\n';
    } else if (!sealedReport.faultShown) {
        text += EscapeControls(VerifyMessage(report, ctx.text)) + '\n';
    }
    if (sealedReport.needsPassword) {
        text += EscapeControls(ctx.Tr("SealVerifyRest")) + '\n';
    }
    if (const std::string status = RecoveryStatusText(recovery, ctx.text); !status.empty()) {
        text += EscapeControls(status) + '\n';
    }
    if (!(whole && Quiet())) {
        PrintResult(text);
    }
    return whole ? 0 : kExitDamaged;
}

}  // namespace

int RunVerify(const CommandLine& line) {
    std::string portion;
    if (int exit = 2; !OneOperand(line, "PORTION", portion, exit)) {
        return exit;
    }
    const bool ignoreChecksum = std::any_of(line.options.begin(), line.options.end(),
                                            [](const GivenOption& o) { return o.id == kOptIgnoreChecksum; });

    TranslationTable table = MessageTable();
    ConsoleHost host(false);
    host.SetTexts(&table);
    host.SetProgressLine(!Quiet());
    host.CatchInterrupt();
    SystemDrives drives;
    TempFileRecord tempFile;
    EngineContext ctx{host, drives, table, ProgramFolder(), tempFile};

    const fs::path path(portion);
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    VerifyOptions options;
    options.useChecksumFile = !ignoreChecksum;
    if (IsSealedSet(folder, path.filename().string(), ctx.stubFolder)) {
        return VerifySealed(line, ctx, host, folder, path.filename().string(), !ignoreChecksum);
    }
    const VerifyReport report = VerifySet(ctx, folder, path.filename().string(), options);
    host.EndWork();
    const SetRecoveryStatus recovery = CheckSetRecovery(ctx, folder, path.filename().string(), &report);
    host.EndWork();
    if (IsTrouble(report, folder, recovery)) {
        if (!report.portions.empty() && !Quiet()) {
            PrintResult(EscapeControls(VerifyPortionsText(report, table)) + '\n');
        }
        if (report.verdict != VerifyVerdict::Cancelled && report.faultPortion > 0) {
            const fs::path file = FaultPath(folder, report);
            host.NoteFailureCause(file, report.fault == VerifyFault::NotSplitFile ? 0 : OpenError(file));
        }
        ShowMessage(host, table, CommandMessage::VerifyTrouble, VerifyMessage(report, table));
        return kExitTrouble;
    }
    const bool whole = report.IsWhole() && !recovery.NeedsRepair();
    // Under --quiet a whole set is told by the exit status alone.
    if (whole && Quiet()) {
        return 0;
    }
    std::string text;
    if (!report.portions.empty()) {
        text += EscapeControls(VerifyPortionsText(report, table)) + '\n';
    }
    std::string verdict = VerifyMessage(report, table);
    // A verdict against the checksum file says how to verify the set without it.
    if (report.verdict == VerifyVerdict::Fault && IsChecksumFault(report.fault)) {
        verdict += table.Translate("ChecksumGoOnOption");
    }
    text += EscapeControls(verdict) + '\n';
    if (const std::string status = RecoveryStatusText(recovery, table); !status.empty()) {
        text += EscapeControls(status) + '\n';
    }
    PrintResult(text);
    return whole ? 0 : kExitDamaged;
}

}  // namespace zarnik::cli
