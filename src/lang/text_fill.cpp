// SPDX-License-Identifier: MIT
#include "lang/text_fill.h"

#include <cstddef>

namespace zarnik {

std::string Fill(std::string_view text, const std::vector<std::string>& values) {
    std::string filled;
    filled.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '%') {
            // The mark's number: every digit after the '%'.
            std::size_t end = i + 1;
            std::size_t number = 0;
            // Reading stops once the number exceeds the count of values, so a long run of digits
            // cannot overflow it.
            while (end < text.size() && text[end] >= '0' && text[end] <= '9' && number <= values.size()) {
                number = number * 10 + static_cast<std::size_t>(text[end] - '0');
                ++end;
            }
            // With two values, "%12" gives 12 and stays as text, not value 1 followed by a "2";
            // "%0" and a bare '%' leave 0 here.
            if (number >= 1 && number <= values.size() &&
                (end == text.size() || text[end] < '0' || text[end] > '9')) {
                filled += values[number - 1];
                i = end;
                continue;
            }
        }
        // For a refused mark only the '%' is copied here; its digits follow as ordinary
        // characters.
        filled += text[i];
        ++i;
    }
    return filled;
}

}  // namespace zarnik
