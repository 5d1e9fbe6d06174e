// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace zarnik {

class TranslationTable;

// Saves a picture of the progress window, the dialogs, the compare window and the search
// results window, each in a typical state, as PNG files in `folder`, named after the window
// and the table's active language ("TForm2-split-en.png"). For the screenshot script.
void GrabDialogs(const QString& folder, const TranslationTable& table);

// Writes the first bytes of a password-protected first portion to `path`, sealed with a
// password of the least cost: what the lists and the search results show of such a set.
void WriteSealedSample(const QString& path);

}  // namespace zarnik
