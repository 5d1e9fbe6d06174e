// SPDX-License-Identifier: MIT
#include "catalog/list_sort.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

#include "catalog/folder_listing.h"

namespace zarnik {
namespace {

// Compares rows of two kinds of file list for sorting and remembers the last order chosen.
// AscendingCode gives a column's odd code, SortCode::Click turns it into the code to sort by, and
// the comparisons get the key from (code + 1) / 2 and the direction from whether the code is even.
// The two lists number their keys differently, 3 being the date in one and the size in the other,
// so a code fits only the list it was made for.
constexpr std::int64_t kEarliest = std::numeric_limits<std::int64_t>::min();

template <typename T>
int Sign(const T& a, const T& b) {
    // Needs only operator<, so it serves plain integers and optional sizes alike.
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareNames(std::string_view a, std::string_view b) {
    // char_traits<char> compares as unsigned char, like memcmp; a prefix comes first.
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Status rows have no size; digits that are no number count the same.
std::optional<std::int64_t> SizeKey(const SplitFileRow& row) {
    if (row.kind != SplitFileRow::Kind::SplitFile || row.sizeDigits.empty()) {
        return std::nullopt;
    }
    const char* first = row.sizeDigits.data();
    const char* last = first + row.sizeDigits.size();
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // Both checks are needed: "12a" parses as 12 but stops before the end, while a number too
    // large for 64 bits sets the error code.
    if (ec != std::errc{} || end != last) {
        return std::nullopt;
    }
    return value;
}

int Directed(int ascending, int code) {
    return code % 2 == 0 ? -ascending : ascending;
}

}  // namespace

int SortCode::Click(int ascendingCode) {
    // With ascending code 3, repeated clicks give 3, 4, 3; a click on a column with another key
    // starts at that key's ascending code.
    m_code = m_code == ascendingCode ? ascendingCode + 1 : ascendingCode;
    return m_code;
}

int AscendingCode(SplitListColumn column) {
    switch (column) {
        case SplitListColumn::Name:
        case SplitListColumn::OriginalName:
            return 1;
        case SplitListColumn::DateTime:
            return 3;
        case SplitListColumn::OriginalSize:
            return 5;
    }
    return 1;
}

int AscendingCode(SourceListColumn column) {
    switch (column) {
        case SourceListColumn::Name:
            return 1;
        case SourceListColumn::Size:
        // Portions can share the size key because, at one portion size, the estimate never falls
        // as the size grows.
        case SourceListColumn::Portions:
            return 3;
        case SourceListColumn::DateTime:
            return 5;
    }
    return 1;
}

std::int64_t DateOrderKey(std::int64_t modifiedTime) {
    const std::time_t t = static_cast<std::time_t>(modifiedTime);
    std::tm local{};
    if (::localtime_r(&t, &local) == nullptr) {
        return kEarliest;
    }
    const int year = local.tm_year + 1900;
    if (year < 1980 || year >= 2100) {
        return kEarliest;
    }
    // Rounding down to an even second first makes the halving exact: 1000000001 becomes
    // 1000000000, then 500000000.
    return EvenSecond(modifiedTime) / 2;
}

int CompareSplitFileRows(const SplitFileRow& a, const SplitFileRow& b, int code) {
    // Codes 1 and 2 give key 1, 3 and 4 give 2, 5 and 6 give 3; code 0 gives 0 and so falls to the
    // default, where all rows are equal.
    switch ((code + 1) / 2) {
        case 1:
            return Directed(CompareNames(a.name, b.name), code);
        case 2:
            return Directed(Sign(DateOrderKey(a.modifiedTime), DateOrderKey(b.modifiedTime)), code);
        case 3:
            // std::nullopt orders before every value.
            return Directed(Sign(SizeKey(a), SizeKey(b)), code);
        default:
            return 0;
    }
}

int CompareSourceRows(const SourceRow& a, const SourceRow& b, int code) {
    switch ((code + 1) / 2) {
        case 1:
            return Directed(CompareNames(a.name, b.name), code);
        case 2:
            return Directed(Sign(a.size, b.size), code);
        case 3:
            return Directed(Sign(DateOrderKey(a.modifiedTime), DateOrderKey(b.modifiedTime)), code);
        default:
            return 0;
    }
}

}  // namespace zarnik
