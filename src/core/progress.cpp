// SPDX-License-Identifier: MIT
#include "core/progress.h"

#include <string>

namespace zarnik {
namespace {

// Turns two pairs of count and total into whole percentages, fractions dropped, and shows them on
// the host's bars beside the portion text; a total of 0 or less gives 0.
std::int64_t Percent(std::int64_t count, std::int64_t total) {
    if (count == 0 || total <= 0) {
        return 0;
    }
    // Divide first for huge sizes so that count * 100 cannot overflow.
    if (count > INT64_MAX / 100) {
        // With a total under 100, total / 100 is 0, so 1 is the divisor instead of a division by
        // zero.
        return count / (total / 100 > 0 ? total / 100 : 1);
    }
    return count * 100 / total;
}

}  // namespace

void ResetProgress(Host& host, const TranslationTable& text, std::int64_t count1, std::int64_t total1,
                   std::int64_t count2, std::int64_t total2, std::int64_t portions) {
    host.SetBarRange(Bar::First, 100);
    host.SetBarRange(Bar::Second, 100);
    host.SetBarPosition(Bar::First, Percent(count1, total1));
    host.SetBarPosition(Bar::Second, Percent(count2, total2));
    host.SetStatusPanel(1, std::to_string(portions) + " " + text.Translate("PortionText"));
}

}  // namespace zarnik
