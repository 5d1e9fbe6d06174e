#include "cli/cli_common.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <vector>

#include <zlib.h>

#include "core/data_files.h"
#include "core/split_request.h"

namespace zarnik::cli {

std::optional<std::int64_t> ParsePortionSize(std::string_view text) {
    if (text == "720K" || text == "720k") {
        return kFloppy720K;
    }
    if (text == "1.44M" || text == "1.44m") {
        return kFloppy144M;
    }
    if (text == "1.63M" || text == "1.63m") {
        return kFloppy163M;
    }
    if (text == "free") {
        return kFreeSpacePortion;
    }
    if (text.empty()) {
        return std::nullopt;
    }
    int shift = 0;
    switch (text.back()) {
        case 'K':
        case 'k':
            shift = 10;
            break;
        case 'M':
        case 'm':
            shift = 20;
            break;
        case 'G':
        case 'g':
            shift = 30;
            break;
        default:
            break;
    }
    if (shift != 0) {
        text.remove_suffix(1);
    }
    // At most 12 digits: 999,999,999,999 G still fits in 63 bits.
    if (text.empty() || text.size() > 12 + (shift == 0 ? 6 : 0)) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (shift != 0 && value > (std::int64_t{1} << (62 - shift))) {
        return std::nullopt;
    }
    return value << shift;
}

std::optional<int> ParseLanguage(std::string_view text) {
    if (text == "en") {
        return 0;
    }
    if (text == "fr") {
        return 1;
    }
    return std::nullopt;
}

std::string EscapeControls(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            const auto code = static_cast<unsigned char>(text[++i]);
            out += "\\u00";
            out += kHex[code >> 4];
            out += kHex[code & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::filesystem::path ProgramFolder() {
    return ExecutableFolder();
}

bool ArgReader::Done() {
    if (!m_literal && m_index < m_args.size() && m_args[m_index] == "--") {
        m_literal = true;
        ++m_index;
    }
    return m_index >= m_args.size();
}

bool ArgReader::Value(const std::string& option, std::string& value) {
    if (m_index >= m_args.size()) {
        Bad(option + " needs a value");
        return false;
    }
    value = Next();
    return true;
}

bool ArgReader::Common(const std::string& word, int& language, bool* quiet, std::optional<int>& exit) {
    if (m_literal) {
        return false;
    }
    if (word == "--help" || word == "-h") {
        std::fputs(m_usage, stdout);
        exit = 0;
    } else if (word == "--version") {
        PrintVersion();
        exit = 0;
    } else if (quiet != nullptr && word == "--quiet") {
        *quiet = true;
    } else if (word == "--lang" || word.rfind("--lang=", 0) == 0) {
        std::string value;
        if (word == "--lang") {
            if (!Value(word, value)) {
                exit = 2;
                return true;
            }
        } else {
            value = word.substr(7);
        }
        const auto parsed = ParseLanguage(value);
        if (!parsed) {
            exit = Bad("unknown language '" + value + "'");
        } else {
            language = *parsed;
        }
    } else {
        return false;
    }
    return true;
}

int ArgReader::Bad(const std::string& text) const {
    return BadUsage(text, m_usage);
}

int BadUsage(const std::string& text, const char* usage) {
    std::fprintf(stderr, "zarnik-cli: %s\n", text.c_str());
    std::fputs(usage, stderr);
    return 2;
}

void PrintVersion() {
    std::printf("zarnik-cli 1.5\nzlib %s\n", zlibVersion());
}

std::optional<int> ReadOperand(ArgReader& reader, std::string_view operandName, std::string_view missing,
                               std::string& operand, int& language, bool* quiet,
                               std::initializer_list<CommandFlag> flags) {
    bool haveOperand = false;
    std::optional<int> exit;
    while (!reader.Done()) {
        const std::string word = reader.Next();
        const auto flag =
            std::find_if(flags.begin(), flags.end(), [&](const CommandFlag& f) { return f.word == word; });
        if (reader.Common(word, language, quiet, exit)) {
            if (exit) {
                return exit;
            }
        } else if (flag != flags.end() && reader.IsOption(word)) {
            *flag->set = true;
        } else if (reader.IsOption(word)) {
            return reader.Bad("unknown option '" + word + "'");
        } else if (haveOperand) {
            return reader.Bad("only one " + std::string(operandName) + " may be given");
        } else {
            operand = word;
            haveOperand = true;
        }
    }
    if (operand.empty()) {
        return reader.Bad(std::string(missing));
    }
    return std::nullopt;
}

}  // namespace zarnik::cli
