// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace zarnik {

class TranslationTable;

// Saves a picture of the progress window, the dialogs, the compare window and the search
// results window, each in a typical state, as PNG files in `folder`, named after the window
// and the table's active language ("TForm2-split-en.png"). For the screenshot script.
void GrabDialogs(const QString& folder, const TranslationTable& table);

}  // namespace zarnik
