// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "catalog/source_list.h"
#include "catalog/split_file_list.h"

namespace zarnik {

// Columns of the Build and Compare lists, and of the Split page's list, by position.
enum class SplitListColumn { Name = 0, DateTime = 1, OriginalName = 2, OriginalSize = 3 };
enum class SourceListColumn { Name = 0, Size = 1, DateTime = 2, Portions = 3 };

// The order a list was last sorted in: 0 for none, an odd code for a column's ascending
// order and the next even code for its descending order. The Build and Compare lists share
// one of these; the Split page's list has its own. It lives for the program's run.
class SortCode {
public:
    int value() const { return m_code; }
    // A click on a column title whose ascending code is `ascendingCode`: descending when the
    // list was last sorted ascending by that key, ascending otherwise. Returns the new code.
    int Click(int ascendingCode);

private:
    int m_code = 0;
};

// Ascending codes. Build and Compare: Name and Original Name 1 (both order by the file name),
// Date / Time 3, Original Size 5. Split page: Name 1, Size and Portions 3 (both order by the
// size), Date / Time 5.
int AscendingCode(SplitListColumn column);
int AscendingCode(SourceListColumn column);

// The comparison a sort applies for `code`: -1, 0 or +1, the sign turned for descending codes;
// 0 for code 0. Names compare byte by byte as unsigned values (ordinal, case-sensitive). Dates
// compare at two-second resolution in local time, with every moment before 1980 or from 2100
// on counting as the same earliest value. Original sizes compare as 64-bit numbers read from
// the header's digits; a status row, or digits that are no number, count as smaller than any
// size, so such rows come first in the ascending order and last in the descending one.
int CompareSplitFileRows(const SplitFileRow& a, const SplitFileRow& b, int code);
int CompareSourceRows(const SourceRow& a, const SourceRow& b, int code);

// The key of a Date / Time comparison: the two-second step of the moment, or the earliest
// value for moments outside 1980 to 2099 local time.
std::int64_t DateOrderKey(std::int64_t modifiedTime);

}  // namespace zarnik
