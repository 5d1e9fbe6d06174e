// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace zarnik::test {

// Names against a set's base name, the portion number each is of that set (0: none), and
// whether it is the very name the rule makes for that portion (of a self-rebuilding set when
// it ends in "exe"). Zarnik (ParsePortionName, PortionFileName) and the self-rebuilder (built
// from the same rule with its own way of comparing the base) both run through this one table:
// a set's members are the names that match its base exactly; only the "exe" of the
// self-rebuilding first portion may come in any letter case.
struct PortionNameCase {
    const char* name;
    const char* base;
    std::int64_t number;
    bool made;
};

inline constexpr PortionNameCase kPortionNameCases[] = {
    {"report.doc.1", "report.doc.", 1, true},
    {"report.doc.12", "report.doc.", 12, true},
    {"report.doc.10", "report.doc.", 10, true},
    {"report.doc.1000000", "report.doc.", 1000000, true},
    {"report.doc.exe", "report.doc.", 1, true},
    {"report.doc.EXE", "report.doc.", 1, false},
    {"report.doc.eXe", "report.doc.", 1, false},
    // Letter case of the base.
    {"Report.doc.3", "report.doc.", 0, false},
    {"REPORT.DOC.3", "report.doc.", 0, false},
    {"Report.doc.exe", "report.doc.", 0, false},
    // Leading zeros and zero.
    {"report.doc.03", "report.doc.", 0, false},
    {"report.doc.0", "report.doc.", 0, false},
    {"report.doc.00", "report.doc.", 0, false},
    // Huge numbers: 18 digits fit, 19 are refused, never wrapped.
    {"report.doc.999999999999999999", "report.doc.", 999999999999999999, true},
    {"report.doc.9999999999999999999", "report.doc.", 0, false},
    {"report.doc.100000000000000000000000000001", "report.doc.", 0, false},
    // No digits, trailing dot, other tails.
    {"report.doc.", "report.doc.", 0, false},
    {"report.doc", "report.doc.", 0, false},
    {"report.doc.1.", "report.doc.", 0, false},
    {"report.doc.3a", "report.doc.", 0, false},
    {"report.doc.a3", "report.doc.", 0, false},
    {"report.doc.1 ", "report.doc.", 0, false},
    {"report.doc.-1", "report.doc.", 0, false},
    {"report.doc.+1", "report.doc.", 0, false},
    {"report.doc.ex", "report.doc.", 0, false},
    {"report.doc.exex", "report.doc.", 0, false},
    {"report.doc.exe.1", "report.doc.", 0, false},
    {"report.doc.sha256", "report.doc.", 0, false},
    {"report.doc1", "report.doc.", 0, false},
    // A name that is only a dot and a number.
    {".1", ".", 1, true},
    {".7", ".", 7, true},
};

}  // namespace zarnik::test
