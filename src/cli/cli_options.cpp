// SPDX-License-Identifier: MIT
#include "cli/cli_options.h"

#include <getopt.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "cli/cli_common.h"
#include "cli/cli_texts.h"
#include "lang/locale_language.h"

namespace zarnik::cli {
namespace {

const OptionSpec* FindById(int id) {
    return options::Find(id);
}

// How the option is written in a message: "--size" for a long option, "-s" for a short one.
std::string OptionWord(int id, bool shortForm) {
    const OptionSpec* spec = FindById(id);
    if (spec == nullptr) {
        return shortForm ? std::string("-") + static_cast<char>(id) : std::string("--");
    }
    return shortForm ? std::string("-") + static_cast<char>(id) : "--" + std::string(spec->longName);
}

// The --lang given anywhere on the line, read before anything else so that every message
// of the run, a usage error included, is in its language. A value that is no language is
// left for the parse to refuse.
void TakeLanguageEarly(int argc, char** argv) {
    std::optional<int> language;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--") {
            break;
        }
        const std::size_t equals = word.find('=');
        const std::string_view name = word.substr(0, equals);
        // "--l" is already unique among the long options.
        if (name.size() < 3 || !std::string_view("--lang").starts_with(name)) {
            continue;
        }
        if (equals != std::string_view::npos) {
            language = ParseLanguage(word.substr(equals + 1));
        } else if (i + 1 < argc) {
            language = ParseLanguage(argv[++i]);
        }
    }
    SetLanguage(language ? *language : LocaleLanguage());
    // Chosen by hand, the language is that of the system's reasons too; else the locale (and
    // LANGUAGE) chose both.
    if (language) {
        UseSystemMessagesIn(*language);
    }
}

// The options getopt_long reads for `command` (None: the globals alone), and its short ones.
struct GetoptTables {
    std::vector<option> longOptions;
    std::string shortOptions;
};

GetoptTables TablesFor(Command command) {
    GetoptTables tables;
    // "+": before the command, stop at its word; ":": a missing value is told apart.
    tables.shortOptions = command == Command::None ? "+:" : ":";
    for (const OptionSpec& spec : options::Table()) {
        if (!options::Takes(spec, command)) {
            continue;
        }
        const int hasArg = spec.argument == Argument::Required   ? required_argument
                           : spec.argument == Argument::Optional ? optional_argument
                                                                 : no_argument;
        // The table's names are literals: each ends in a NUL as getopt_long wants.
        tables.longOptions.push_back({spec.longName.data(), hasArg, nullptr, spec.id});
        if (spec.shortName != 0) {
            tables.shortOptions += spec.shortName;
            if (spec.argument == Argument::Required) {
                tables.shortOptions += ':';
            }
        }
    }
    tables.longOptions.push_back({nullptr, 0, nullptr, 0});
    return tables;
}

// The usage error of the word getopt_long refused: unknown, ambiguous (with the options it
// may stand for), given a value it does not take, or missing its value.
int Refused(int result, const std::string& word, Command command) {
    const bool isLong = word.starts_with("--");
    if (result == ':') {
        const std::string name = isLong ? OptionWord(optopt, false) : OptionWord(optopt, true);
        return UsageError(Fill(Text("ErrNeedsValue"), {name}), command);
    }
    if (!isLong) {
        return UsageError(Fill(Text("ErrInvalidShort"), {std::string(1, static_cast<char>(optopt))}),
                          command);
    }
    const std::string name = word.substr(2, word.find('=') - 2);
    std::string candidates;
    int count = 0;
    for (const OptionSpec& spec : options::Table()) {
        if (options::Takes(spec, command) && spec.longName.starts_with(name)) {
            candidates += std::string(count == 0 ? "" : " ") + "'--" + std::string(spec.longName) + "'";
            ++count;
        }
    }
    if (count > 1) {
        return UsageError(Fill(Text("ErrAmbiguous"), {word.substr(0, word.find('=')), candidates}), command);
    }
    if (count == 1 && word.find('=') != std::string::npos) {
        return UsageError(Fill(Text("ErrNoValue"), {OptionWord(optopt, false)}), command);
    }
    return UsageError(Fill(Text("ErrUnknownOption"), {word}), command);
}

// The word getopt_long refused. A long option has been passed when it is refused, so it is
// the word before `at`'s successor; a short one is told by `optopt` from inside its cluster.
std::string RefusedWord(const std::vector<char*>& words, int at) {
    const std::string previous = at >= 0 ? words[static_cast<std::size_t>(at)] : "";
    if (optopt == 0) {
        return previous;
    }
    const OptionSpec* spec = FindById(optopt);
    if (previous.starts_with("--") && spec != nullptr &&
        spec->longName.starts_with(previous.substr(2, previous.find('=') - 2))) {
        return previous;
    }
    return std::string("-") + static_cast<char>(optopt);
}

// One getopt_long pass over `words` (words[0] stands for the program). Global options act
// at once; the others are kept. Returns the exit code when the program ends here; `next` is
// where the pass stopped.
std::optional<int> Scan(std::vector<char*>& words, Command command, CommandLine& line, int& next) {
    const GetoptTables tables = TablesFor(command);
    const int count = static_cast<int>(words.size()) - 1;  // the array ends with nullptr
    optind = 0;                                            // a full restart of getopt's state
    opterr = 0;
    for (;;) {
        const int result =
            getopt_long(count, words.data(), tables.shortOptions.c_str(), tables.longOptions.data(), nullptr);
        if (result == -1) {
            break;
        }
        if (result == '?' || result == ':') {
            return Refused(result, RefusedWord(words, std::min(optind, count) - 1), command);
        }
        switch (result) {
            case kOptHelp:
                PrintResult(HelpText(command));
                return 0;
            case kOptVersion:
                PrintVersion();
                return 0;
            case kOptQuiet:
                SetQuiet(true);
                break;
            case kOptLang:
                if (const auto language = ParseLanguage(optarg)) {
                    SetLanguage(*language);
                } else {
                    return UsageError(Fill(Text("ErrLanguage"), {optarg}), command);
                }
                break;
            default:
                line.options.push_back(
                    {result, optarg != nullptr ? std::optional<std::string>(optarg) : std::nullopt});
                break;
        }
    }
    next = optind;
    return std::nullopt;
}

}  // namespace

const char* CommandName(Command command) {
    return options::CommandWord(command);
}

std::optional<int> ReadCommandLine(int argc, char** argv, CommandLine& line) {
    TakeLanguageEarly(argc, argv);
    // getopt_long reorders the words it is given: copies of them, named as the program.
    std::string program = "zarnik-cli";
    std::vector<char*> words{program.data()};
    words.insert(words.end(), argv + 1, argv + argc);
    words.push_back(nullptr);
    int next = 1;
    if (const auto code = Scan(words, Command::None, line, next)) {
        return code;
    }
    const int count = static_cast<int>(words.size()) - 1;
    if (next >= count) {
        return UsageError(Text("ErrNoCommand"), Command::None);
    }
    const std::string_view word = words[static_cast<std::size_t>(next)];
    const std::span<const Command> commands = options::Commands();
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [&](Command c) { return word == options::CommandWord(c); });
    if (found == commands.end()) {
        return UsageError(Fill(Text("ErrUnknownCommand"), {std::string(word)}), Command::None);
    }
    line.command = *found;
    std::vector<char*> rest{program.data()};
    rest.insert(rest.end(), words.begin() + next + 1, words.end());  // with the final nullptr
    if (const auto code = Scan(rest, line.command, line, next)) {
        return code;
    }
    for (std::size_t i = static_cast<std::size_t>(next); i + 1 < rest.size(); ++i) {
        line.operands.emplace_back(rest[i]);
    }
    return std::nullopt;
}

}  // namespace zarnik::cli
