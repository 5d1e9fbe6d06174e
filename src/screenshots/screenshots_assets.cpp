// SPDX-License-Identifier: MIT
#include "screenshots/screenshots_assets.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include "ui/about_box.h"
#include "ui/help_window.h"
#include "ui/resources.h"
#include "ui/search_animation.h"
#include "ui/splash_window.h"

namespace zarnik {
namespace {

// Events are processed between show and grab so that pending layout and painting reach the
// picture. The widget is left visible, so closing it is up to the caller.
void Save(QWidget& widget, const QString& folder, const QString& name) {
    widget.show();
    QApplication::processEvents();
    widget.grab().save(QDir(folder).filePath(name));
}

// The tool-bar pictures, normal above hot, on the wallpaper, twice their size.
QPixmap PictureSheet() {
    // The size is in final pixels: columns 28 apart plus a margin of 4, two rows in a height of
    // 60, all doubled to match the scale set below.
    QPixmap sheet(2 * (kToolBarPictures * 28 + 4), 2 * 60);
    QPainter painter(&sheet);
    // Drawn before the scale is set, so the wallpaper tiles keep their own size and only the
    // pictures are doubled.
    painter.drawTiledPixmap(sheet.rect(), ToolBarWallpaper());
    painter.scale(2, 2);
    for (int i = 0; i < kToolBarPictures; ++i) {
        painter.drawPixmap(4 + i * 28, 6, ToolBarPicture(i, false));
        painter.drawPixmap(4 + i * 28, 34, ToolBarPicture(i, true));
    }
    return sheet;
}

}  // namespace

void GrabAssets(const QString& folder, const TranslationTable& table) {
    QDir().mkpath(folder);
    // Works on a copy because the language is switched for each round; the caller's table keeps
    // its active language, and both languages are saved whichever one that is.
    TranslationTable texts = table;
    for (int language : {0, 1}) {
        texts.SetActiveLanguage(language);
        const QString suffix = language == 0 ? QStringLiteral("en") : QStringLiteral("fr");

        AboutBox about(texts);
        Save(about, folder, QStringLiteral("about_%1.png").arg(suffix));
        about.close();

        HelpWindow help;
        help.resize(720, 560);
        help.showHelp(HelpFilePath(QString(), language == 1), 0);
        Save(help, folder, QStringLiteral("help_%1.png").arg(suffix));
        help.showHelp(HelpFilePath(QString(), language == 1), 42);
        Save(help, folder, QStringLiteral("help_%1_topic42.png").arg(suffix));
        help.close();
    }

    SplashWindow withLogo(ProgramFolder());
    Save(withLogo, folder, QStringLiteral("splash_logo.png"));
    withLogo.close();
    // A fresh temporary folder has no files in it, so this splash has no logo to load.
    const QTemporaryDir empty;
    SplashWindow withoutLogo(empty.path());
    Save(withoutLogo, folder, QStringLiteral("splash_title.png"));
    withoutLogo.close();

    SearchAnimation animation;
    Save(animation, folder, QStringLiteral("search_animation.png"));
    animation.close();
    PictureSheet().save(QDir(folder).filePath(QStringLiteral("toolbar_pictures.png")));
}

}  // namespace zarnik
