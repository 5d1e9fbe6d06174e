// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <string_view>

namespace zarnik {

// Pictures compiled into the program and files that live beside it.

// Number of tool-bar pictures; the index is the one the tool buttons use (0 split, 1 build,
// 2 bars, 3 cues, 4 English, 5 French, 6 options, 7 help, 8 exit, 9 compare).
constexpr int kToolBarPictures = 10;

// A 20 x 20 tool-bar picture, normal or hot; a null pixmap for an index out of range.
QPixmap ToolBarPicture(int index, bool hot);
// The same picture as an icon: the hot picture is the icon's active mode, the normal one its
// normal mode, so a tool button shows the hot picture under the mouse.
QIcon ToolBarIcon(int index, bool hot);
// The tool bar's wallpaper, the bitmap resource "BACKGROUND" (640 x 125).
QPixmap ToolBarWallpaper();
// The program's own icon (window and desktop menu).
QIcon ApplicationIcon();

// The folder that holds the running program; the logo, the help pages and the stub data files
// are found from there by DataFilePath (beside it, then in ../share/zarnik).
QString ProgramFolder();
// The data file `name` of the program in `programFolder`, found by DataFilePath.
QString DataFile(const QString& programFolder, std::string_view name);
// "Logo.Bmp" of the program in the given folder.
QString LogoPath(const QString& folder);

}  // namespace zarnik
