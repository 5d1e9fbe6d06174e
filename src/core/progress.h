// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "core/host.h"
#include "lang/translation_table.h"

namespace zarnik {

// Puts both progress bars on a 0..100 scale at count / total (0 when the count is 0) and
// writes "portions" + " " + the text of PortionText into status panel 1.
void ResetProgress(Host& host, const TranslationTable& text, std::int64_t count1, std::int64_t total1,
                   std::int64_t count2, std::int64_t total2, std::int64_t portions);

}  // namespace zarnik
