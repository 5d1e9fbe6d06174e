// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "lang/translation_table.h"

namespace zarnik {

// Saves pictures of the about box, the splash (with and without the logo) and the help
// window, in English and in French, as PNG files in the folder (for the README and for
// looking at them). Windows are shown for the moment of the grab and closed again.
void GrabAssets(const QString& folder, const TranslationTable& table);

}  // namespace zarnik
