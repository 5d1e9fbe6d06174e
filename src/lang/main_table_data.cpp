#include "lang/translation_table.h"

namespace zarnik {
namespace {

// Key, English, French. The first group with a key is the one that answers.
constexpr std::string_view kMainWords[] = {
    // clang-format off
    "CommaSeparator", ",", ".",
    "BytesText", "bytes", "octets",
    "Cancelled", "Operation Cancelled", "Opération Annulée",
    // clang-format on
};

}  // namespace

std::span<const std::string_view> MainTableWords() {
    return kMainWords;
}

}  // namespace zarnik
