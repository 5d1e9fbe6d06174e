// SPDX-License-Identifier: MIT
#pragma once

#include <locale.h>

#include <cstring>
#include <string>

namespace zarnik::test {

// The system's reason for `error` as a French locale gives it: in French where fr_FR.UTF-8 is
// installed, else in English, as the program itself falls back.
inline std::string FrenchReason(int error) {
    const locale_t french = ::newlocale(LC_ALL_MASK, "fr_FR.UTF-8", static_cast<locale_t>(nullptr));
    if (french == static_cast<locale_t>(nullptr)) {
        return std::strerror(error);
    }
    std::string reason = ::strerror_l(error, french);
    ::freelocale(french);
    return reason;
}

// Whether the French locale is installed: without it the system's reasons stay English.
inline bool HaveFrenchLocale() {
    const locale_t french = ::newlocale(LC_ALL_MASK, "fr_FR.UTF-8", static_cast<locale_t>(nullptr));
    if (french == static_cast<locale_t>(nullptr)) {
        return false;
    }
    ::freelocale(french);
    return true;
}

}  // namespace zarnik::test
