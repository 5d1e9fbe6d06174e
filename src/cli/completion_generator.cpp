// SPDX-License-Identifier: MIT
// Writes zarnik-cli's bash completion from its template and the table of options, so that
// the completion offers exactly the options, and the values, that the parser takes.
// Usage: zarnik_completion_generator TEMPLATE OUTPUT

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "commands/option_table.h"

namespace zarnik::options {
namespace {

std::string Long(const OptionRow& row) {
    return "--" + std::string(row.longName);
}

std::string Short(const OptionRow& row) {
    return std::string("-") + row.shortName;
}

// The separator goes in only once `out` holds text, so {"--a", "--b"} with " | " gives "--a | --b"
// and an empty list gives an empty string. An empty first word would leave no separator behind it.
std::string Joined(const std::vector<std::string>& words, std::string_view between) {
    std::string out;
    for (const std::string& word : words) {
        out += (out.empty() ? "" : std::string(between)) + word;
    }
    return out;
}

// The rows of the terminal's options, in the table's order.
std::vector<const OptionRow*> TerminalRows() {
    std::vector<const OptionRow*> rows;
    for (const OptionRow& row : Table()) {
        // A row without a long name is skipped here, which lets the functions below put "--"
        // before the name without checking it.
        if (!row.longName.empty()) {
            rows.push_back(&row);
        }
    }
    return rows;
}

std::string LongOptions() {
    std::vector<std::string> words;
    for (const OptionRow* row : TerminalRows()) {
        words.push_back(Long(*row));
    }
    return Joined(words, " ");
}

// The long options that take their value in the next word, and the short letters that do.
std::string ValueOptions() {
    std::vector<std::string> words;
    for (const OptionRow* row : TerminalRows()) {
        // Only Required counts here. ValueCases is wider: it leaves out just the rows whose
        // argument is None.
        if (row->argument == Argument::Required) {
            words.push_back(Long(*row));
        }
    }
    return Joined(words, " | ");
}

// The letters run together with no dash or separator: -o and -v would give "ov". A zero shortName
// means no short form, and appending it would put a NUL byte into the script.
std::string ValueShorts() {
    std::string letters;
    for (const OptionRow* row : TerminalRows()) {
        if (row->argument == Argument::Required && row->shortName != 0) {
            letters += row->shortName;
        }
    }
    return letters;
}

// A case pattern for an option: its long form, and its short one when it has one.
std::string Pattern(const OptionRow& row) {
    return row.shortName != 0 ? Long(row) + " | " + Short(row) : Long(row);
}

// The branches of _zarnik_cli_values: what each option that takes a value offers.
std::string ValueCases() {
    std::string out;
    // Options that take a value but have nothing to offer are gathered here and share one branch,
    // written after the loop.
    std::vector<std::string> silent;
    for (const OptionRow* row : TerminalRows()) {
        if (row->argument == Argument::None) {
            continue;
        }
        const std::string indent(8, ' ');
        std::vector<std::string> words;
        for (const Choice& choice : row->choices) {
            // A choice may have an empty word; it is left out, since there is nothing to type for
            // it.
            if (!choice.word.empty()) {
                words.emplace_back(choice.word);
            }
        }
        // There is no default: a value type without a case here adds no branch, and its option
        // falls to the closing "*)".
        switch (row->type) {
            case ValueType::Language:
                // The language codes are written out here, not read from the row's choices, so a
                // change to the languages must be made here too.
                out += indent + Pattern(*row) + ") values=\"en fr\" ;;\n";
                break;
            case ValueType::Choice:
            case ValueType::Size:
                out += indent + Pattern(*row) + ") values=\"" + Joined(words, " ") + "\" ;;\n";
                break;
            case ValueType::Folder:
            case ValueType::File:
                // The generated branch offers paths itself instead of filling `values`, and only
                // while $prefix is empty. Its "return 0" follows on a line of its own, so the
                // status is 0 whichever way that test goes.
                out += indent + Pattern(*row) + ")\n" + indent +
                       "    [[ -z $prefix ]] && _zarnik_cli_files " +
                       (row->type == ValueType::Folder ? "dirs-only" : "any") + " \"$cur\"\n" + indent +
                       "    return 0\n" + indent + "    ;;\n";
                break;
            case ValueType::Flag:
            case ValueType::Count:
            case ValueType::Text:
                silent.push_back(Pattern(*row));
                break;
        }
    }
    if (!silent.empty()) {
        out += std::string(8, ' ') + Joined(silent, " | ") + ") return 0 ;;\n";
    }
    // The catch-all has to come last, because bash takes the first pattern that matches. It
    // returns 1, which tells a word that is no value option from a silent one, which returns 0.
    out += std::string(8, ' ') + "*) return 1 ;;";
    return out;
}

// The branches that list, after "-", the options of each command: its own long ones, the
// global long ones, then the short forms of both.
std::string CommandOptions() {
    std::string out;
    // Command::None goes first, so the options that work without a command get a branch too.
    std::vector<Command> commands{Command::None};
    for (const Command command : Commands()) {
        commands.push_back(command);
    }
    for (const Command command : commands) {
        std::vector<std::string> longs;
        std::vector<std::string> shorts;
        for (const OptionRow* row : TerminalRows()) {
            if (Takes(*row, command)) {
                longs.push_back(Long(*row));
                if (row->shortName != 0) {
                    shorts.push_back(Short(*row));
                }
            }
        }
        longs.insert(longs.end(), shorts.begin(), shorts.end());
        const char* word = CommandWord(command);
        // A command without a word becomes the pattern "" (two quotes), which in bash matches the
        // empty string.
        out += std::string(12, ' ') + (word != nullptr ? word : "\"\"") + ") options=\"" +
               Joined(longs, " ") + "\" ;;\n";
    }
    // Drops the last newline, so that the template's own text decides what follows the mark.
    // `commands` holds at least Command::None, so `out` is not empty here.
    out.pop_back();
    return out;
}

std::string CommandWords() {
    std::vector<std::string> words;
    for (const Command command : Commands()) {
        // The word is used without a null check, unlike in CommandOptions: each command that
        // Commands() lists must have one.
        words.emplace_back(CommandWord(command));
    }
    return Joined(words, " ");
}

// Replaces each `mark` and tells whether there was one. The search goes on behind the inserted
// value, so a value that contains its own mark cannot loop for ever. `mark` must not be empty.
bool ReplaceAll(std::string& text, std::string_view mark, const std::string& value) {
    bool found = false;
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
        text.replace(at, mark.size(), value);
        found = true;
    }
    return found;
}

int Generate(const char* templatePath, const char* outputPath) {
    std::ifstream in(templatePath, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (!in) {
        std::cerr << templatePath << ": cannot read the template\n";
        return 1;
    }
    std::string text = buffer.str();
    const std::pair<std::string_view, std::string> marks[] = {
        {"@LONG_OPTIONS@", LongOptions()},       {"@VALUE_OPTIONS@", ValueOptions()},
        {"@VALUE_SHORTS@", ValueShorts()},       {"@VALUE_CASES@", ValueCases()},
        {"@COMMAND_OPTIONS@", CommandOptions()}, {"@COMMANDS@", CommandWords()},
    };
    for (const auto& [mark, value] : marks) {
        // A mark that the template lacks stops the run before the output is opened, so an existing
        // completion stays as it was.
        if (!ReplaceAll(text, mark, value)) {
            std::cerr << templatePath << ": " << mark << " is missing\n";
            return 1;
        }
    }
    std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffered text, so a write that fails only at that point still shows in
    // the test below.
    out.close();
    if (!out) {
        std::cerr << outputPath << ": cannot write the completion\n";
        return 1;
    }
    return 0;
}

}  // namespace
}  // namespace zarnik::options

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: zarnik_completion_generator TEMPLATE OUTPUT\n";
        return 2;
    }
    return zarnik::options::Generate(argv[1], argv[2]);
}
