// SPDX-License-Identifier: MIT
// Which portions a set lacks, and which follow its end (declared in core/verify_engine.h): said
// alike by a verify and by a rebuild.
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <set>
#include <string_view>
#include <system_error>

#include "core/format/format.h"
#include "core/verify/verify_engine.h"

namespace zarnik {

namespace fs = std::filesystem;

// Works out which portion numbers are absent before a set's end and which lie beyond it. GapAt
// decides where the set ends and hands that range to MissingBetween, while StraysAfter lists the
// folder and leaves the filtering to NumbersAfter. Where many numbers qualify, count holds the
// full total but shown stops at kNumbersShown.
PortionNumbers MissingBetween(const std::set<std::int64_t>& present, std::int64_t from, std::int64_t to) {
    PortionNumbers missing;
    if (to <= from) {
        return missing;
    }
    const auto first = present.lower_bound(from);
    const auto last = present.lower_bound(to);
    missing.count = (to - from) - static_cast<std::int64_t>(std::distance(first, last));
    // Each step either shows a number or passes one that is present.
    auto it = first;
    for (std::int64_t k = from; k < to && missing.shown.size() < kNumbersShown; ++k) {
        if (it != last && *it == k) {
            ++it;
        } else {
            missing.shown.push_back(k);
        }
    }
    return missing;
}

PortionNumbers GapAt(const fs::path& folder, std::string_view base, const std::set<std::int64_t>& present,
                     std::int64_t n) {
    const auto later = present.upper_bound(n);
    // With nothing present above n there is no gap: the empty result means the set stops before n.
    if (later == present.end()) {
        return {};
    }
    std::int64_t end = *present.rbegin();
    // The first later portion with the end marker closes the set, so numbers beyond it are no gap.
    // With 1, 2, 4 and 6 present and n = 3, a marker in 4 leaves only 3 missing; with no marker, 3
    // and 5.
    for (auto it = later; it != present.end(); ++it) {
        if (PortionEndsWithMarker(PortionName(folder, base, *it))) {
            end = *it;
            break;
        }
    }
    return MissingBetween(present, n, end);
}

PortionNumbers StraysAfter(const fs::path& folder, std::string_view base, std::int64_t last, bool removable) {
    PortionNumbers strays;
    if (removable) {
        std::error_code ec;
        // symlink_status does not follow links, so a dangling one still counts as a stray.
        if (fs::exists(fs::symlink_status(PortionName(folder, base, last + 1), ec))) {
            strays = {{last + 1}, 1};
        }
        return strays;
    }
    return NumbersAfter(ListPortionNumbers(folder, base), last);
}

PortionNumbers NumbersAfter(const std::set<std::int64_t>& present, std::int64_t last) {
    PortionNumbers after;
    for (auto it = present.upper_bound(last); it != present.end(); ++it) {
        if (after.shown.size() < kNumbersShown) {
            after.shown.push_back(*it);
        }
        ++after.count;
    }
    return after;
}

}  // namespace zarnik
