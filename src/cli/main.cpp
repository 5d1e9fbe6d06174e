// SPDX-License-Identifier: MIT
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/cli_common.h"
#include "cli/commands.h"

namespace zarnik::cli {

// Starts the command line program and holds the help text of each command. main hands the
// arguments to Run, which takes the first word as the command and passes the words after it to
// that command's function. The exit status comes back the same way and goes through
// FinishStandardOutput last, so a status of 0 can still change when the output fails. The sizes
// and limits in the texts are typed in by hand: nothing computes them, so they have to be edited
// along with the code they describe.
const char* const kUsage =
    "usage: zarnik-cli COMMAND [ARGS]\n"
    "       zarnik-cli --version | --help\n"
    "  split SOURCE [--dest DIR] [--size 720K|1.44M|1.63M|free|fat32|cd|dvd|dvd-dl|bd|mail|\n"
    "        BYTES|NK|NM|NG | --parts N]\n"
    "        [--compress fastest|normal|best] [--threads N] [--self-rebuilding[=linux|windows]]\n"
    "        [--checksum] [--recovery PERCENT|Np] [--lang en|fr] [--overwrite] [--quiet]\n"
    "  info PORTION [--lang en|fr]\n"
    "  rebuild PORTION [--dest DIR | --output FILE] [--overwrite] [--ignore-checksum]\n"
    "        [--lang en|fr] [--quiet]\n"
    "  verify PORTION [--ignore-checksum] [--lang en|fr] [--quiet]\n"
    "  repair PORTION [--lang en|fr] [--quiet]\n"
    "  compare FILE1 FILE2 [--lang en|fr] [--quiet]\n"
    "  compare PORTION [--ignore-checksum] [--lang en|fr] [--quiet]\n"
    "  list DIR [--lang en|fr]\n"
    "  search DIR [--lang en|fr]\n"
    "Every command takes -h/--help and --version; -- ends the options.\n"
    "Results and messages go to stdout, errors to stderr. Exit code: 0 success, 1 failure,\n"
    "2 bad usage.\n";

// The named sizes are fixed byte counts, not products: 1.44M is 1,457,664, while 1.44 times 1024
// squared would be about 1,509,949. TakeSplitOption looks a value up as a name first and only then
// reads it as a number. The bar between --size and --parts stands for a rule that ReadSplitOptions
// enforces by refusing the two together.
const char* const kSplitUsage =
    "usage: zarnik-cli split SOURCE [--dest DIR] [--size 720K|1.44M|1.63M|free|fat32|cd|dvd|dvd-dl|\n"
    "       bd|mail|BYTES|NK|NM|NG | --parts N]\n"
    "       [--compress fastest|normal|best] [--threads N] [--self-rebuilding[=linux|windows]]\n"
    "       [--lang en|fr] [--checksum] [--recovery PERCENT|Np] [--overwrite] [--quiet]\n"
    "Cuts SOURCE into portions SOURCE.1, SOURCE.2 ... in DIR (default: the source's folder).\n"
    "Default size 1.44M (1,457,664 bytes); 720K and 1.63M are the other floppy sizes, free\n"
    "fills each disk, and a number with K, M or G counts in powers of 1024 (25M = 26,214,400\n"
    "bytes). Portions are at least 60,000 bytes. Sizes for media: fat32 4,294,967,295 (the\n"
    "largest FAT32 file), cd 734,003,200, dvd 4,697,620,480, dvd-dl 8,522,825,728, bd\n"
    "24,159,191,040, mail 20,971,520.\n"
    "--parts N cuts the file into N portions (2 or more) of one size, the last one smaller; a\n"
    "compressed split may make fewer.\n"
    "--overwrite replaces existing portions without asking.\n"
    "--threads N compresses on N threads (default: one per core); 1 makes one deflate over the\n"
    "whole file, more compress 1 MiB blocks side by side into the same kind of zlib stream,\n"
    "the same bytes for any N from 2 up. N is capped so that the blocks in flight stay within\n"
    "64 MiB of memory (14 threads); more would only wait for one another.\n"
    "--self-rebuilding makes the first portion SOURCE.exe, a program that rebuilds the file\n"
    "without Zarnik; it runs on Linux unless =windows is given.\n"
    "--checksum also writes SOURCE.sha256 beside the portions, which `sha256sum -c` checks.\n"
    "--recovery 10 (or 10%) also writes PAR 2.0 recovery files SOURCE.par2 and\n"
    "SOURCE.volA+B.par2 beside the portions holding 10% of the set's size; --recovery 2p writes\n"
    "enough to restore any 2 lost portions. 0, the default, writes none. No recovery file is\n"
    "larger than a portion. Not with --size free nor onto a removable disk. `zarnik-cli repair`\n"
    "and any PAR 2.0 program restore missing or damaged portions from them.\n"
    "--quiet shows no progress line on the terminal.\n";

// PORTION has to be the first portion here, unlike in rebuild or verify: RunInfo opens exactly the
// path it is given and looks for the header there.
const char* const kInfoUsage =
    "usage: zarnik-cli info PORTION [--lang en|fr]\n"
    "Prints the header of the split set whose first portion is PORTION.\n";

// Parse refuses --dest together with --output, as the bar says. A FILE of - sends the rebuilt data
// to standard output, and RunRebuild then silences the success line so that nothing but data
// arrives there.
const char* const kRebuildUsage =
    "usage: zarnik-cli rebuild PORTION [--dest DIR | --output FILE] [--overwrite] [--ignore-checksum]\n"
    "       [--lang en|fr] [--quiet]\n"
    "Rebuilds the original file from the split set that PORTION belongs to, into DIR (default:\n"
    "the set's folder) under its stored name, or into FILE. --overwrite replaces an existing\n"
    "file without asking. --quiet shows no progress line on the terminal.\n"
    "A checksum file NAME.sha256 beside the portions is checked: one that cannot be read, that\n"
    "belongs to another set, or that the rebuilt data does not match stops the rebuild and is\n"
    "named. --ignore-checksum rebuilds without reading it (say, one left by an earlier split).\n";

// The number of operands picks the form: two are compared as plain files, one is taken as a
// portion of a set. Status 1 means different or cancelled and 2 means the comparison could not be
// made, so a script can tell a difference from trouble.
const char* const kCompareUsage =
    "usage: zarnik-cli compare FILE1 FILE2 [--lang en|fr] [--quiet]\n"
    "       zarnik-cli compare PORTION [--ignore-checksum] [--lang en|fr] [--quiet]\n"
    "Compares two files, or the split set that PORTION belongs to with its original file, and\n"
    "prints the verdict; exit code 0 only when they are the same.\n"
    "A checksum file beside the set that cannot be read or belongs to another set stops the\n"
    "comparison; --ignore-checksum goes on without reading it.\n"
    "--quiet shows no progress line on the terminal.\n";

// RunVerify gives status 1 for a set that is not whole, even when the recovery files could restore
// it.
const char* const kVerifyUsage =
    "usage: zarnik-cli verify PORTION [--ignore-checksum] [--lang en|fr] [--quiet]\n"
    "Reads the whole split set that PORTION belongs to and writes nothing. Prints the portions\n"
    "read and the verdict; exit code 0 only when the set is whole. A checksum file NAME.sha256\n"
    "beside the portions is checked too, and so are the portions against recovery files\n"
    "NAME.par2: the verdict names missing and damaged portions and whether the recovery files\n"
    "can restore them. --ignore-checksum verifies without reading the checksum file.\n"
    "--quiet shows no progress line on the terminal.\n";

const char* const kRepairUsage =
    "usage: zarnik-cli repair PORTION [--lang en|fr] [--quiet]\n"
    "Restores the missing and damaged portions of the split set that PORTION (any of its\n"
    "portions or recovery files) belongs to from its recovery files NAME.par2 and\n"
    "NAME.volA+B.par2, in place. Each restored portion is written whole and checked before it\n"
    "takes its name; when the repair cannot be done, every portion is left as it was.\n"
    "--quiet shows no progress line on the terminal.\n";

const char* const kListUsage =
    "usage: zarnik-cli list DIR [--lang en|fr]\n"
    "Lists the split sets in DIR: portion, date, original name and size, tab-separated.\n";

const char* const kSearchUsage =
    "usage: zarnik-cli search DIR [--lang en|fr]\n"
    "Prints the first portion of every split set found below DIR, one per line: NAME.1, or\n"
    "NAME.exe for a self-rebuilding set (either system's). Other .1 files (manual pages) are\n"
    "left out. Links are not followed and the search stays on DIR's filesystem.\n";

}  // namespace zarnik::cli

namespace {

// Returns the exit status instead of calling exit, so that main can still pass it through
// FinishStandardOutput. Command names are matched exactly, case included.
int Run(int argc, char* argv[]) {
    using namespace zarnik::cli;
    // Has to come before argv[1] is read: with no arguments that pointer is null, and a
    // std::string cannot be built from null. The usage goes to stderr here because its absence of
    // a command is an error; asked for with --help, the same text is a result.
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string command = argv[1];
    // Only the first word is looked at here. A --help after a command name stays among that
    // command's arguments.
    if (command == "--help" || command == "-h" || command == "help") {
        PrintResult(kUsage);
        return 0;
    }
    if (command == "--version") {
        PrintVersion();
        return 0;
    }
    // Skips the program name and the command. For "split a.iso --parts 3" argc is 5 and args holds
    // "a.iso", "--parts" and "3"; with a command alone both ends of the range meet and args is
    // empty.
    const Args args(argv + 2, argv + argc);
    if (command == "split")
        return RunSplit(args);
    if (command == "info")
        return RunInfo(args);
    if (command == "rebuild")
        return RunRebuild(args);
    if (command == "compare")
        return RunCompare(args);
    if (command == "verify")
        return RunVerify(args);
    if (command == "repair")
        return RunRepair(args);
    if (command == "list")
        return RunList(args);
    if (command == "search")
        return RunSearch(args);
    return BadUsage("unknown command '" + command + "'");
}

}  // namespace

int main(int argc, char* argv[]) {
    // Comes before Run, which opens files: open gives out the lowest free descriptor, so if the
    // program were started with descriptor 1 closed, a portion could land on it and receive the
    // printed text.
    zarnik::cli::GuardStandardDescriptors();
    // A result that never reached its reader is no success.
    return zarnik::cli::FinishStandardOutput(Run(argc, argv));
}
