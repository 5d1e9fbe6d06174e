// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace zarnik::test {

// Names against a set's base name, and the portion number each is of that set (0: none).
// Zarnik (ParsePortionName) and the self-rebuilder (its own copy of the rule) both run
// through this one table: a set's members are the names that match its base exactly; only
// the "exe" of the self-rebuilding first portion may come in any letter case.
struct PortionNameCase {
    const char* name;
    const char* base;
    std::int64_t number;
};

inline constexpr PortionNameCase kPortionNameCases[] = {
    {"report.doc.1", "report.doc.", 1},
    {"report.doc.12", "report.doc.", 12},
    {"report.doc.exe", "report.doc.", 1},
    {"report.doc.EXE", "report.doc.", 1},
    {"report.doc.eXe", "report.doc.", 1},
    // Letter case of the base.
    {"Report.doc.3", "report.doc.", 0},
    {"REPORT.DOC.3", "report.doc.", 0},
    {"Report.doc.exe", "report.doc.", 0},
    // Leading zeros and zero.
    {"report.doc.03", "report.doc.", 0},
    {"report.doc.0", "report.doc.", 0},
    {"report.doc.00", "report.doc.", 0},
    // Huge numbers: 18 digits fit, 19 are refused, never wrapped.
    {"report.doc.999999999999999999", "report.doc.", 999999999999999999},
    {"report.doc.9999999999999999999", "report.doc.", 0},
    {"report.doc.100000000000000000000000000001", "report.doc.", 0},
    // No digits, trailing dot, other tails.
    {"report.doc.", "report.doc.", 0},
    {"report.doc", "report.doc.", 0},
    {"report.doc.1.", "report.doc.", 0},
    {"report.doc.3a", "report.doc.", 0},
    {"report.doc.a3", "report.doc.", 0},
    {"report.doc.1 ", "report.doc.", 0},
    {"report.doc.-1", "report.doc.", 0},
    {"report.doc.+1", "report.doc.", 0},
    {"report.doc.ex", "report.doc.", 0},
    {"report.doc.exex", "report.doc.", 0},
    {"report.doc.exe.1", "report.doc.", 0},
    {"report.doc.sha256", "report.doc.", 0},
    {"report.doc1", "report.doc.", 0},
    // A name that is only a dot and a number.
    {".1", ".", 1},
    {".7", ".", 7},
};

}  // namespace zarnik::test
