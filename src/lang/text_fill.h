// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zarnik {

// `text` with each mark %1, %2 … replaced by that value of `values`, wherever it stands and as
// often as it stands. The text is read once, so a value that holds a mark itself (a file named
// "a%2b") comes out as it is. A mark without a value, and a '%' before anything else, stay.
std::string Fill(std::string_view text, const std::vector<std::string>& values);

}  // namespace zarnik
