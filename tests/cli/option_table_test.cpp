// SPDX-License-Identifier: MIT
// The table of options against everything that speaks of options: zarnik-cli's parser and
// help, the generated bash completion, the manual page and the help pages. An option missing
// from any of them, or one that is there but not in the table, fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/option_table.h"
#include "lang/translation_table.h"
#include "process_runner.h"
#include "temp_dir.h"

namespace zarnik {
namespace {

namespace fs = std::filesystem;
using options::Command;
using options::OptionRow;

std::vector<Command> EveryCommand() {
    std::vector<Command> commands{Command::None};
    const auto words = options::Commands();
    commands.insert(commands.end(), words.begin(), words.end());
    return commands;
}

std::string Word(Command command) {
    const char* word = options::CommandWord(command);
    return word != nullptr ? word : "";
}

// The terminal forms the table gives `command`: "--long" and "-s".
std::set<std::string> TableForms(Command command) {
    std::set<std::string> forms;
    for (const OptionRow& row : options::Table()) {
        if (options::Takes(row, command)) {
            forms.insert("--" + std::string(row.longName));
            if (row.shortName != 0) {
                forms.insert(std::string("-") + row.shortName);
            }
        }
    }
    return forms;
}

std::set<std::string> AllTerminalForms() {
    std::set<std::string> forms;
    for (const Command command : EveryCommand()) {
        const std::set<std::string> own = TableForms(command);
        forms.insert(own.begin(), own.end());
    }
    return forms;
}

test::ProcessResult Cli(const std::string& args) {
    test::ProcessOptions options;
    options.environment = {"LC_ALL=", "LC_MESSAGES=", "LANGUAGE=", "LANG=C.UTF-8"};
    return test::RunCli(args, options);
}

std::string Set(const std::set<std::string>& words) {
    std::string out;
    for (const std::string& word : words) {
        out += word + ' ';
    }
    return out;
}

// ---- The parser and its help ----

// The option forms of a help's rows: "  -s, --size=SIZE  text" and "      --parts=N  text".
std::set<std::string> HelpForms(const std::string& help) {
    std::set<std::string> forms;
    const std::regex row(R"(^  (?:(-[a-zA-Z]), |    )(--[a-z-]+))");
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, row)) {
            if (match[1].matched) {
                forms.insert(match[1]);
            }
            forms.insert(match[2]);
        }
    }
    return forms;
}

TEST(OptionTable, EveryCommandsHelpListsExactlyItsOptions) {
    for (const Command command : EveryCommand()) {
        for (const std::string language : {"en", "fr"}) {
            const test::ProcessResult run = Cli(Word(command) + " --help --lang " + language);
            ASSERT_EQ(run.exitCode, 0) << Word(command);
            EXPECT_EQ(Set(HelpForms(run.out)), Set(TableForms(command)))
                << "'" << Word(command) << "' " << language;
        }
    }
}

// Given before --help, an option the command takes is read and the help follows (status 0);
// any other is a usage error (status 2).
TEST(OptionTable, TheParserTakesEachCommandsOptionsAndNoOthers) {
    for (const Command command : EveryCommand()) {
        for (const OptionRow& row : options::Table()) {
            if (row.longName.empty()) {
                continue;
            }
            const std::string value = row.type == options::ValueType::Language ? "en" : "1";
            const std::string longForm = "--" + std::string(row.longName) +
                                         (row.argument == options::Argument::None ? "" : "=" + value);
            const int expected = options::Takes(row, command) ? 0 : 2;
            EXPECT_EQ(Cli(Word(command) + " " + longForm + " --help").exitCode, expected)
                << "'" << Word(command) << "' " << longForm;
            if (row.shortName != 0) {
                const std::string shortForm =
                    std::string("-") + row.shortName +
                    (row.argument == options::Argument::Required ? " " + value : "");
                EXPECT_EQ(Cli(Word(command) + " " + shortForm + " --help").exitCode, expected)
                    << "'" << Word(command) << "' " << shortForm;
            }
        }
    }
}

// ---- The manual page ----

// The option forms that head the entries of the manual page's OPTIONS section.
std::set<std::string> ManualForms(std::string& section) {
    std::ifstream in(fs::path(ZARNIK_SOURCE_DIR) / "docs/man/zarnik-cli.1");
    std::set<std::string> forms;
    bool inOptions = false;
    bool entryHead = false;
    const std::regex form(R"((^|[^\\a-z])(\\-(?:\\-[a-z]+(?:\\-[a-z]+)*|[a-zA-Z])\b))");
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(".SH ")) {
            inOptions = line == ".SH OPTIONS";
            continue;
        }
        if (!inOptions) {
            continue;
        }
        section += line + '\n';
        if (line == ".TP") {
            entryHead = true;
            continue;
        }
        if (entryHead) {
            for (std::sregex_iterator it(line.begin(), line.end(), form), end; it != end; ++it) {
                std::string found = (*it)[2];
                found.erase(std::remove(found.begin(), found.end(), '\\'), found.end());
                forms.insert(found);
            }
            entryHead = false;
        }
    }
    return forms;
}

TEST(OptionTable, TheManualPageDescribesEveryOptionAndNoOther) {
    std::string section;
    const std::set<std::string> manual = ManualForms(section);
    ASSERT_FALSE(section.empty());
    EXPECT_EQ(Set(manual), Set(AllTerminalForms()));
    // Each word of a list of values is named in the section. --recovery takes any amount: its
    // list holds the window's choices, not the words it takes.
    for (const OptionRow& row : options::Table()) {
        if (row.longName.empty() || row.id == options::kOptRecovery) {
            continue;
        }
        for (const options::Choice& choice : row.choices) {
            if (!choice.word.empty()) {
                std::string written(choice.word);
                for (std::size_t at = written.find('-'); at != std::string::npos;
                     at = written.find('-', at + 2)) {
                    written.insert(at, "\\");
                }
                EXPECT_NE(section.find(written), std::string::npos) << row.longName << " " << written;
            }
        }
    }
}

// The option forms of each command's lines in the manual page's SYNOPSIS: a line starts at
// ".B zarnik\-cli COMMAND" and ends at ".br".
std::map<std::string, std::set<std::string>> SynopsisForms() {
    std::ifstream in(fs::path(ZARNIK_SOURCE_DIR) / "docs/man/zarnik-cli.1");
    std::map<std::string, std::set<std::string>> forms;
    const std::regex start(R"(^\.B zarnik\\-cli ([a-z]+)$)");
    const std::regex form(R"((\\-(?:\\-[a-z]+(?:\\-[a-z]+)*|[a-zA-Z])\b))");
    bool inSynopsis = false;
    std::string command;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(".SH ")) {
            inSynopsis = line == ".SH SYNOPSIS";
            continue;
        }
        std::smatch match;
        if (!inSynopsis) {
            continue;
        }
        if (std::regex_match(line, match, start)) {
            command = match[1];
            forms[command];
        } else if (line == ".br") {
            command.clear();
        } else if (!command.empty()) {
            for (std::sregex_iterator it(line.begin(), line.end(), form), end; it != end; ++it) {
                std::string found = (*it)[1];
                found.erase(std::remove(found.begin(), found.end(), '\\'), found.end());
                forms[command].insert(found);
            }
        }
    }
    return forms;
}

// Each command's synopsis names its own options, each by its short form where it has one.
TEST(OptionTable, TheManualPagesSynopsisNamesEachCommandsOwnOptions) {
    const auto synopsis = SynopsisForms();
    for (const Command command : options::Commands()) {
        std::set<std::string> own;
        for (const OptionRow& row : options::Table()) {
            if (options::Takes(row, command) && row.commands != options::kEveryCommand && !row.refused) {
                own.insert(row.shortName != 0 ? std::string("-") + row.shortName
                                              : "--" + std::string(row.longName));
            }
        }
        const auto found = synopsis.find(Word(command));
        ASSERT_NE(found, synopsis.end()) << Word(command);
        EXPECT_EQ(Set(found->second), Set(own)) << Word(command);
    }
}

// ---- The generated completion ----

// What the completion offers when the last of `words` is being completed.
std::set<std::string> Offers(const std::vector<std::string>& words) {
    test::TempDir dir;
    std::string script = "source " + test::ShellQuoted(ZARNIK_COMPLETION) + " || exit 3\nCOMP_WORDS=(";
    for (const std::string& word : words) {
        script += test::ShellQuoted(word) + " ";
    }
    script += ")\nCOMP_CWORD=" + std::to_string(words.size() - 1) +
              "\nCOMPREPLY=()\n_zarnik_cli\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
    test::WriteFile(dir / "case.bash", script);
    test::ProcessOptions options;
    options.workDir = dir.path();
    const test::ProcessResult run = test::RunProcess({"bash", (dir / "case.bash").string()}, options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::set<std::string> offers;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) {
            offers.insert(line);
        }
    }
    return offers;
}

TEST(OptionTable, TheCompletionOffersEachCommandsOptionsAndTheirValues) {
    for (const Command command : EveryCommand()) {
        std::vector<std::string> words{"zarnik-cli"};
        if (command != Command::None) {
            words.push_back(Word(command));
        }
        words.emplace_back("-");
        EXPECT_EQ(Set(Offers(words)), Set(TableForms(command))) << "'" << Word(command) << "'";
    }
    for (const OptionRow& row : options::Table()) {
        if (row.longName.empty() || row.argument == options::Argument::None) {
            continue;
        }
        std::set<std::string> values;
        for (const options::Choice& choice : row.choices) {
            if (!choice.word.empty()) {
                values.emplace(choice.word);
            }
        }
        if (row.type == options::ValueType::Language) {
            values = {"en", "fr"};
        }
        if (values.empty()) {
            continue;
        }
        const Command command = row.commands == options::kEveryCommand ? Command::None : Command::Split;
        std::vector<std::string> words{"zarnik-cli"};
        if (command != Command::None) {
            words.push_back(Word(command));
        }
        words.push_back("--" + std::string(row.longName));
        words.emplace_back("");
        if (row.argument == options::Argument::Optional) {
            // A value that may be left out is given after '=', which bash makes a word.
            words.insert(words.end() - 1, "=");
        }
        EXPECT_EQ(Set(Offers(words)), Set(values)) << row.longName;
    }
}

// ---- The help pages ----

// `text` with its accelerator marks and a closing colon taken away, as the help pages name it.
std::string Named(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    for (const std::string colon : {" :", ":"}) {
        if (text.ends_with(colon)) {
            text.resize(text.size() - colon.size());
        }
    }
    return text;
}

// The help page with its runs of white space made single spaces.
std::string HelpPage(const char* name) {
    const std::string page = test::ReadFile(fs::path(ZARNIK_SOURCE_DIR) / "resources/help" / name);
    return std::regex_replace(page, std::regex(R"(\s+)"), " ");
}

bool Names(const std::string& page, const std::string& text) {
    for (const auto& [open, close] : {std::pair{"<b>", "</b>"}, {"<td>", "</td>"}, {"<h3>", "</h3>"}}) {
        if (page.find(open + text + close) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(OptionTable, TheHelpPagesNameEveryOptionOfTheWindowAndEachOfItsChoices) {
    TranslationTable table(MainTableWords());
    const char* const pages[] = {"Zarnik English.Hlp", "Zarnik French.Hlp"};
    for (int language = 0; language < 2; ++language) {
        table.SetActiveLanguage(language);
        const std::string page = HelpPage(pages[language]);
        for (const OptionRow& row : options::Table()) {
            if (row.captionKey == nullptr) {
                continue;
            }
            EXPECT_TRUE(Names(page, Named(table.Translate(row.captionKey))))
                << pages[language] << ": " << Named(table.Translate(row.captionKey));
            for (const options::Choice& choice : row.choices) {
                std::string caption = Named(table.Translate(choice.captionKey));
                if (const std::size_t mark = caption.find("%1"); mark != std::string::npos) {
                    caption.replace(mark, 2, std::to_string(choice.value));
                }
                EXPECT_TRUE(Names(page, caption))
                    << pages[language] << ": " << row.captionKey << " " << caption;
            }
        }
    }
}

}  // namespace
}  // namespace zarnik
