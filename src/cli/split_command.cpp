// SPDX-License-Identifier: MIT
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli_common.h"
#include "cli/cli_texts.h"
#include "cli/commands.h"
#include "cli/console_host.h"
#include "cli/password_input.h"
#include "commands/messages.h"
#include "commands/portion_size.h"
#include "commands/split_command.h"
#include "core/engine/engine_context.h"
#include "core/engine/engine_messages.h"
#include "core/format/checksum_file.h"
#include "core/format/format.h"
#include "core/io/cancel_signal.h"
#include "core/io/file.h"
#include "core/io/system_drives.h"
#include "core/io/temp_file.h"
#include "core/recovery/recovery_plan.h"
#include "core/recovery/recovery_set.h"
#include "core/sealed/rebuild_sealed.h"
#include "lang/translation_table.h"

namespace zarnik::cli {
namespace {

// The split as the options ask for it, and where its password comes from.
struct SplitOptions : options::SplitOptions {
    PasswordSource password;
};

// One option of split and its value, read by its row's parser; empty when it was good, else
// the exit status.
std::optional<int> TakeSplitOption(const GivenOption& option, SplitOptions& split) {
    if (std::optional<int> exit; TakePasswordOption(option, Command::Split, split.password, exit)) {
        return exit;
    }
    const options::OptionRow* row = options::Find(option.id);
    if (row == nullptr || row->take == nullptr) {
        return std::nullopt;
    }
    const std::optional<std::string_view> value =
        option.value ? std::optional<std::string_view>(*option.value) : std::nullopt;
    if (!row->take(*row, value, split)) {
        return UsageError(Fill(Text(row->errorKey), {option.value.value_or("")}), Command::Split);
    }
    return std::nullopt;
}

// Empty when the command line was good, else the exit status.
std::optional<int> ReadSplitOptions(const CommandLine& line, SplitOptions& options) {
    for (const GivenOption& option : line.options) {
        if (const auto code = TakeSplitOption(option, options)) {
            return code;
        }
    }
    std::string source;
    int exit = 2;
    if (!OneOperand(line, "SOURCE", source, exit)) {
        return exit;
    }
    options.request.source = source;
    if (options.name && source != "-") {
        return UsageError(Text("ErrNameWithoutStdin"), Command::Split);
    }
    if (options.sizeGiven && options.parts) {
        return UsageError(Text("ErrSizeAndParts"), Command::Split);
    }
    if (const auto code = CheckPasswordSource(options.password, Command::Split)) {
        return code;
    }
    // Standard input carries the data: the password cannot come from it too.
    if (source == "-" && options.password.descriptor == STDIN_FILENO) {
        return UsageError(Text("ErrPasswordStdin"), Command::Split);
    }
    return std::nullopt;
}

// Copies standard input into `spool`, a file without a name in the destination: the header
// needs the size of the data before the first portion is written. False when it failed, was
// cancelled or read no data, with the reason said.
bool SpoolStandardInput(TempFile& spool, const std::filesystem::path& folder, const TranslationTable& table) {
    if (!spool.Create(folder)) {
        ReportError(
            Fill(Text("ErrStdinSpool"), {EscapeControls(folder.native()), std::strerror(spool.Error())}));
        return false;
    }
    // The portions take the spool's permission bits: those of any new file.
    ::fchmod(spool.Descriptor(), 0666 & ~CurrentUmask());
    std::vector<char> buffer(1 << 20);
    std::int64_t kept = 0;
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR && !CancelSignalled()) {
            continue;
        }
        if (CancelSignalled()) {
            ReportError(table.Translate("Cancelled"));
            return false;
        }
        if (n < 0) {
            ReportError(Fill(Text("ErrStdinRead"), {std::strerror(errno)}));
            return false;
        }
        if (n == 0) {
            // No data makes no set: said as such, not as a file too small for its portions.
            if (kept == 0) {
                ReportError(Text("ErrStdinEmpty"));
                return false;
            }
            return true;
        }
        kept += n;
        for (ssize_t done = 0; done < n;) {
            const ssize_t written =
                ::write(spool.Descriptor(), buffer.data() + done, static_cast<std::size_t>(n - done));
            if (written < 0 && errno == EINTR && !CancelSignalled()) {
                continue;
            }
            if (written < 0) {
                ReportError(
                    Fill(Text("ErrStdinSpool"), {EscapeControls(folder.native()), std::strerror(errno)}));
                return false;
            }
            done += written;
        }
    }
}

// A password-protected first portion: only what its readable header says. Name, size and
// compression are sealed.
int PrintSealedInfo(File& in, const std::string& portionPath, ConsoleHost& host,
                    const TranslationTable& table) {
    std::string bytes(sealed::kSealedHeaderBytes, '\0');
    const std::int64_t got = in.ReadFull(bytes.data(), bytes.size());
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    sealed::SealedHeader header;
    switch (sealed::DecodeSealedHeader(bytes, header)) {
        case sealed::SealedHeaderStatus::Ok:
            break;
        case sealed::SealedHeaderStatus::UnknownVersion:
            ShowMessage(host, table, EngineMessage::SealedNewerFormat);
            return kExitTrouble;
        default:
            host.NoteFailureCause(portionPath, 0);
            ShowMessage(host, table, EngineMessage::SealedHeaderDamaged);
            return kExitDamaged;
    }
    std::string text = "format: 1.5, password-protected\n";
    text += "password-protected: yes (name, size and compression are sealed)\n";
    text += "key derivation: Argon2id, " + std::to_string(header.cost.passes) + " passes, " +
            std::to_string(header.cost.memoryBytes >> 10) + " KiB\n";
    text += "cipher: XChaCha20-Poly1305, chunks of " + std::to_string(header.chunkSize) + " bytes\n";
    text += "header length: " + std::to_string(sealed::kSealedHeaderBytes + header.contentsLength) + '\n';
    PrintResult(text);
    return 0;
}

}  // namespace

int RunSplit(const CommandLine& line) {
    SplitOptions options;
    if (const std::optional<int> code = ReadSplitOptions(line, options)) {
        return *code;
    }
    const bool fromStdin = options.request.source == "-";
    std::error_code ec;
    // The header stores the full path of the file that was split.
    options.request.source = std::filesystem::absolute(options.request.source, ec).lexically_normal();
    const bool destinationGiven = !options.request.destination.empty();
    if (!destinationGiven) {
        options.request.destination =
            fromStdin ? std::filesystem::path(".") : options.request.source.parent_path();
    }
    options.request.destination =
        std::filesystem::absolute(options.request.destination, ec).lexically_normal();

    TranslationTable table = MessageTable();
    ConsoleHost host(options.overwrite);
    host.SetTexts(&table);
    host.SetProgressLine(!Quiet());
    host.SetQuiet(Quiet());
    host.CatchInterrupt();
    SystemDrives drives;
    TempFileRecord tempFile;
    EngineContext ctx{host, drives, table, ProgramFolder(), tempFile};

    if (options.request.selfRebuilding && options.request.stubSystem == StubSystem::Windows &&
        !HaveStubFiles(ProgramFolder(), StubSystem::Windows)) {
        ReportError(Text("ErrWindowsStubs"));
        return kExitTrouble;
    }

    SplitRequest request = options.request;
    request.progressBars = true;
    // Asked before any work, and wiped when the command ends.
    sealed::Password password;
    request.sealed = options.password.Wanted();
    if (request.sealed) {
        if (!ObtainPassword(options.password, PasswordUse::NewSet, password)) {
            return kExitTrouble;
        }
        request.password = &password;
    }
    TempFile spool;
    if (fromStdin) {
        // Closed, it was replaced by /dev/null at the start, which would read as empty.
        if (StandardInputWasClosed()) {
            ReportError(Text("ErrStdinClosed"));
            return kExitTrouble;
        }
    }
    // A missing destination is named, with the system's reason; the spool of standard input
    // goes there too. The source's own folder missing is a source that cannot be read.
    if (!destinationGiven && !fromStdin && !std::filesystem::is_directory(request.destination, ec)) {
        File source;
        source.Open(request.source, File::Mode::Read);
        host.NoteFailureCause(request.source, source.Error());
        ShowMessage(ctx, CommandMessage::SourceUnreadable);
        return kExitTrouble;
    }
    if (!FolderExists(ctx, host, request.destination, CommandMessage::DestinationMissing)) {
        return kExitTrouble;
    }
    if (fromStdin) {
        if (!SpoolStandardInput(spool, request.destination, table)) {
            return kExitTrouble;
        }
        request.source = spool.Path();
        request.storedSource = request.destination / options.name.value_or("stdin");
    }
    if (options.parts && !ChoosePortionSizeForParts(request, *options.parts, ctx)) {
        return kExitTrouble;
    }
    const CommandOutcome outcome = RunSplitCommand(request, ctx);
    const std::string base = SplitBaseName(request.NamedSource());
    if (outcome == CommandOutcome::Done && request.checksumFile) {
        // The split command wrote the file beside the last portion.
        host.EndWork();
        PrintSuccess(ctx.Tr("ChecksumWritten") + EscapeControls(ChecksumFileName(base)) + '\n');
    }
    if (outcome == CommandOutcome::Done && request.recovery.Wanted()) {
        host.EndWork();
        std::string names;
        for (const auto& path : recovery::FindRecoveryFiles(request.destination, base)) {
            names += (names.empty() ? "" : ", ") + EscapeControls(DisplayText(path.filename().string()));
        }
        PrintSuccess(ctx.Tr("RecoveryWritten") + names + '\n');
    }
    // A split has no set to find damaged: every failure is trouble.
    return outcome == CommandOutcome::Done ? 0 : kExitTrouble;
}

int RunInfo(const CommandLine& line) {
    std::string portionPath;
    if (int exit = 2; !OneOperand(line, "PORTION", portionPath, exit)) {
        return exit;
    }

    TranslationTable table = MessageTable();
    ConsoleHost host(false);
    host.SetTexts(&table);
    File in;
    if (!in.Open(portionPath, File::Mode::Read)) {
        host.NoteFailureCause(portionPath, in.Error());
        ShowMessage(host, table, EngineMessage::FirstPortionUnreadable);
        return kExitTrouble;
    }
    const bool selfRebuilding = HasExeExtension(std::filesystem::path(portionPath).filename().string());
    if (SealedHeaderOffset(in, selfRebuilding, ProgramFolder())) {
        return PrintSealedInfo(in, portionPath, host, table);
    }
    SplitHeader header;
    std::int64_t offset = 0;
    switch (ReadFirstPortionHeader(in, selfRebuilding, ProgramFolder(), header, offset)) {
        case FirstHeaderStatus::Ok:
            break;
        case FirstHeaderStatus::NoStubHeader:
        case FirstHeaderStatus::SeekFailed:
        case FirstHeaderStatus::NotSplitFile:
            host.NoteFailureCause(portionPath, 0);
            ShowMessage(host, table, EngineMessage::NotSplitFile);
            return kExitTrouble;
        case FirstHeaderStatus::Damaged:
            host.NoteFailureCause(portionPath, 0);
            ShowMessage(host, table, EngineMessage::HeaderDamaged);
            return kExitDamaged;
    }
    std::string text =
        std::string("format: ") + (header.format == SplitFormat::V15 ? "1.5" : "1.0 - 1.02") + '\n';
    text += "stored path: " + EscapeControls(DisplayText(header.storedPath)) + '\n';
    text += "original size: " + std::to_string(header.originalSize) + '\n';
    text += std::string("compressed: ") + (header.compressed ? "yes" : "no") + '\n';
    text += "header length: " + std::to_string(header.headerLength) + '\n';
    if (selfRebuilding) {
        text += "stub offset: " + std::to_string(offset) + '\n';
    }
    PrintResult(text);
    return 0;
}

}  // namespace zarnik::cli
