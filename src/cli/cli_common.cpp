#include "cli/cli_common.h"

#include <unistd.h>

#include <cstdio>
#include <system_error>
#include <vector>

#include "core/data_files.h"
#include "core/split_request.h"

namespace zarnik::cli {

std::optional<std::int64_t> ParsePortionSize(std::string_view text) {
    if (text == "720K" || text == "720k") {
        return 730112;
    }
    if (text == "1.44M" || text == "1.44m") {
        return 1457664;
    }
    if (text == "1.63M" || text == "1.63m") {
        return 1716224;
    }
    if (text == "free") {
        return kFreeSpacePortion;
    }
    if (text.empty() || text.size() > 18) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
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

bool ArgReader::Value(const std::string& option, std::string& value) {
    if (Done()) {
        std::fprintf(stderr, "zarnik-cli: %s needs a value\n", option.c_str());
        return false;
    }
    value = Next();
    return true;
}

int BadUsage(const std::string& text) {
    std::fprintf(stderr, "zarnik-cli: %s\n", text.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace zarnik::cli
