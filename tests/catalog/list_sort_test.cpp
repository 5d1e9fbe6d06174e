// SPDX-License-Identifier: MIT
#include "catalog/list_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

namespace zarnik {
namespace {

// Sorts rows as a list does with `code`: stably, so rows with equal keys keep their order.
void SortSplitFileRows(std::vector<SplitFileRow>& rows, int code) {
    // The comparison gives a sign, and "< 0" makes equal rows compare false both ways, as
    // stable_sort requires. Descending codes reverse the sign inside the comparison; reversing the
    // sorted rows instead would also turn round the ties.
    std::stable_sort(rows.begin(), rows.end(), [code](const SplitFileRow& a, const SplitFileRow& b) {
        return CompareSplitFileRows(a, b, code) < 0;
    });
}

void SortSourceRows(std::vector<SourceRow>& rows, int code) {
    std::stable_sort(rows.begin(), rows.end(), [code](const SourceRow& a, const SourceRow& b) {
        return CompareSourceRows(a, b, code) < 0;
    });
}

// With digits the row keeps its default kind and gets the same text as sort key and as shown size.
// With nullopt it becomes a status row whose sizeDigits are left untouched.
SplitFileRow Row(std::string name, std::int64_t time, std::optional<std::string> digits) {
    SplitFileRow row;
    row.name = std::move(name);
    row.modifiedTime = time;
    if (digits) {
        row.sizeDigits = *digits;
        row.originalSize = *digits;
    } else {
        row.kind = SplitFileRow::Kind::NotZarnikFile;
    }
    return row;
}

std::vector<std::string> Names(const std::vector<SplitFileRow>& rows) {
    std::vector<std::string> names;
    for (const SplitFileRow& row : rows) {
        names.push_back(row.name);
    }
    return names;
}

// Seconds since 1970 of a local time.
std::int64_t Local(int year, int month, int day, int hour, int minute, int second) {
    // std::tm counts years from 1900 and months from 0, so June 2001 is stored as 101 and 5.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving applies. A fixed 0 would shift
    // summer times by an hour in zones that use it.
    t.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&t));
}

// A click on the column whose ascending code is already active gives that code plus one; any other
// click gives the ascending code. Name and OriginalName both have code 1, which is why a click on
// one counts as a repeat of the other.
TEST(ListSort, BuildAndCompareShareOneToggle) {
    SortCode shared;
    const int name = AscendingCode(SplitListColumn::Name);
    // One list: Name, Name, Original Name alternate together.
    EXPECT_EQ(shared.Click(name), 1);
    EXPECT_EQ(shared.Click(name), 2);
    EXPECT_EQ(shared.Click(AscendingCode(SplitListColumn::OriginalName)), 1);
    // The other list continues from there: its first Name click sorts descending.
    EXPECT_EQ(shared.Click(name), 2);
    EXPECT_EQ(shared.Click(AscendingCode(SplitListColumn::DateTime)), 3);
    EXPECT_EQ(shared.Click(AscendingCode(SplitListColumn::DateTime)), 4);
    EXPECT_EQ(shared.Click(AscendingCode(SplitListColumn::OriginalSize)), 5);
    EXPECT_EQ(shared.Click(AscendingCode(SplitListColumn::OriginalSize)), 6);
    EXPECT_EQ(shared.Click(AscendingCode(SplitListColumn::OriginalSize)), 5);
}

// The codes mean different things in the two kinds of list: here 3 and 4 sort by size and 5 and 6
// by date, while in the Build and Compare lists it is the other way round. A code must stay with
// its own comparison function.
TEST(ListSort, SplitPagesSizeAndPortionsShareTheirToggle) {
    SortCode own;
    EXPECT_EQ(own.Click(AscendingCode(SourceListColumn::Size)), 3);
    EXPECT_EQ(own.Click(AscendingCode(SourceListColumn::Portions)), 4);
    EXPECT_EQ(own.Click(AscendingCode(SourceListColumn::DateTime)), 5);
    EXPECT_EQ(own.Click(AscendingCode(SourceListColumn::Name)), 1);
}

TEST(ListSort, NamesAreOrdinalAndCaseSensitive) {
    // Order is by unsigned byte value: 'B' is 0x42, 'a' is 0x61 and the accented name starts with
    // 0xC3. A signed char comparison would put that last name first. The two a.1 rows differ only
    // in their digits, so the test can tell them apart.
    std::vector<SplitFileRow> rows = {Row("a.1", 0, "1"), Row("B.1", 0, "1"), Row("\xC3\xA9.1", 0, "1"),
                                      Row("a.12", 0, "1"), Row("a.1", 0, "2")};
    SortSplitFileRows(rows, 1);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"B.1", "a.1", "a.1", "a.12", "\xC3\xA9.1"}));
    // No secondary key: equal names keep their order.
    EXPECT_EQ(rows[1].sizeDigits, "1");
    SortSplitFileRows(rows, 2);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"\xC3\xA9.1", "a.12", "a.1", "a.1", "B.1"}));
    // Code 0 compares any two rows as equal, here even two different names, so a stable sort with
    // it leaves the list as it was.
    EXPECT_EQ(CompareSplitFileRows(rows[0], rows[1], 0), 0);
}

TEST(ListSort, OriginalSizesAsNumbersWithStatusRowsSmallest) {
    // As text, "999" would sort after "1000", and 3000000000 does not fit a signed 32-bit number.
    // "12x" is not a number, so it ties with the status row below the real sizes.
    std::vector<SplitFileRow> rows = {Row("big", 0, "3000000000"), Row("status", 0, std::nullopt),
                                      Row("small", 0, "999"), Row("garbage", 0, "12x"),
                                      Row("mid", 0, "1000")};
    SortSplitFileRows(rows, 5);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"status", "garbage", "small", "mid", "big"}));
    SortSplitFileRows(rows, 6);
    // The tied pair stays last in its input order, status before garbage, although the direction
    // is reversed.
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"big", "mid", "small", "status", "garbage"}));
}

TEST(ListSort, DatesAtTwoSecondResolutionWithOutOfRangeYearsEarliest) {
    // The even second matters: noon and noon + 1 share a two-second step and noon + 2 opens the
    // next. From an odd second, noon + 1 would already be in a new step.
    const std::int64_t noon = Local(2001, 6, 15, 12, 0, 0);
    EXPECT_EQ(DateOrderKey(noon), DateOrderKey(noon + 1));
    EXPECT_LT(DateOrderKey(noon), DateOrderKey(noon + 2));
    // Years before 1980 and from 2100 on share one key, which lies below that of the first second
    // of 1980.
    EXPECT_EQ(DateOrderKey(Local(1979, 12, 31, 23, 59, 58)), DateOrderKey(Local(2100, 1, 1, 0, 0, 0)));
    EXPECT_EQ(DateOrderKey(0), DateOrderKey(Local(2150, 1, 1, 0, 0, 0)));
    EXPECT_LT(DateOrderKey(Local(2100, 1, 1, 0, 0, 0)), DateOrderKey(Local(1980, 1, 1, 0, 0, 0)));
    EXPECT_LT(DateOrderKey(Local(2099, 12, 31, 23, 59, 58)), std::numeric_limits<std::int64_t>::max());

    std::vector<SplitFileRow> rows = {Row("late", Local(2099, 12, 31, 23, 59, 58), "1"),
                                      Row("future", Local(2100, 1, 1, 0, 0, 0), "1"),
                                      Row("early", Local(1980, 1, 1, 0, 0, 0), "1"), Row("old", 0, "1")};
    SortSplitFileRows(rows, 3);
    // "future" and "old" tie on that shared key, so they keep their input order here and in the
    // descending sort too.
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"future", "old", "early", "late"}));
    SortSplitFileRows(rows, 4);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"late", "early", "future", "old"}));
}

TEST(ListSort, SplitPageOrdersBySizeNameAndDate) {
    auto row = [](std::string name, std::int64_t size, std::int64_t time) {
        SourceRow r;
        r.name = std::move(name);
        r.size = size;
        r.modifiedTime = time;
        return r;
    };
    // The dates are 4 seconds apart, two steps of the date key, so no two of these rows tie.
    const std::int64_t t = Local(2010, 3, 4, 5, 6, 8);
    std::vector<SourceRow> rows = {row("b", 3000000000, t), row("C", 5, t + 4), row("a", 70, t - 4)};
    auto names = [&rows] {
        std::string s;
        for (const SourceRow& r : rows) {
            s += r.name;
        }
        return s;
    };
    SortSourceRows(rows, 3);
    EXPECT_EQ(names(), "Cab");
    SortSourceRows(rows, 4);
    EXPECT_EQ(names(), "baC");
    // Size and name give the same ascending order, "Cab". The descending sort in between leaves
    // "baC", so this sort has to move rows to pass.
    SortSourceRows(rows, 1);
    EXPECT_EQ(names(), "Cab");
    SortSourceRows(rows, 2);
    EXPECT_EQ(names(), "baC");
    SortSourceRows(rows, 5);
    EXPECT_EQ(names(), "abC");
    SortSourceRows(rows, 6);
    EXPECT_EQ(names(), "Cba");
}

}  // namespace
}  // namespace zarnik
