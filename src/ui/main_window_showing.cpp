// SPDX-License-Identifier: MIT
// The main window's life: what it does once created (the stored options applied), where it
// is placed when first shown, and what it saves when it closes.

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>

#include "ui/help_window.h"
#include "ui/main_window.h"
#include "ui/pages/config_page.h"
#include "ui/pages/split_page.h"
#include "ui/pages/window_chrome.h"
#include "ui/screen_keeper.h"

namespace zarnik {

void MainWindow::finishCreation() {
    m_config->setCustomSize(kSmallestPortion);
    move(0, 0);
    resize(640, 480);
    layoutPages();
    m_languageName = QStringLiteral("English");
    const LoadedSettings stored = LoadSettings();
    // The help file follows the language in force and the help folder, whichever of the two
    // was read last (and on a first start, when neither was stored).
    m_helpFile = HelpFilePath(m_helpFolder, m_languageName == QStringLiteral("French"));

    const WindowChrome::MenuItems& items = m_chrome->items();
    if (!items.english->isChecked() && !items.french->isChecked()) {
        // No language stored: the one in force is ticked all the same, and its button is the
        // one that cannot be pressed.
        const bool french = m_languageName == QStringLiteral("French");
        (french ? items.french : items.english)->setChecked(true);
        m_chrome->tools().english->setEnabled(french);
        m_chrome->tools().french->setEnabled(!french);
        m_config->showLanguage(french);
    }
    const bool toolBarChanged = m_config->toolBarOn() != stored.toolBarOn;
    m_config->setToolBarOn(stored.toolBarOn);
    items.toolBarVisible->setChecked(stored.toolBarOn);
    if (toolBarChanged) {
        onToolBarClicked(false);
    }
    const bool wallpaperChanged = m_config->wallpaperOn() != stored.toolBarWallpaper;
    m_config->setWallpaperOn(stored.toolBarWallpaper);
    items.toolBarWallpaper->setChecked(stored.toolBarWallpaper);
    if (wallpaperChanged) {
        onWallpaperClicked(false);
    }
    m_chrome->applyWallpaper(stored.toolBarWallpaper);
    m_config->finishCreation();
    ApplyTexts();
    layoutPages();
    // Until the mouse reaches a control, the hint panel shows the window's banner.
    DisplayHint(this);
    m_created = true;
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (event->spontaneous()) {
        return;
    }
    onShown();
    if (!m_centred) {
        m_centred = true;
        // The first showing opens on the page of the last run.
        if (m_storedPlace && m_storedPlace->page >= 0 && m_storedPlace->page < m_pages->count()) {
            m_pages->setCurrentIndex(m_storedPlace->page);
        }
        // Placed before showing, the window keeps that place, which a window manager gives its
        // frame. Where the frame is already known (a platform without a window manager), the
        // place is worked out again with it.
        if (!m_placed || frameGeometry().size() != geometry().size()) {
            placeBeforeShowing();
        }
    }
}

void MainWindow::placeBeforeShowing() {
    m_placed = true;
    // The place of the last run when its title bar is on a screen today; centred otherwise (a
    // first start, or a screen that has gone since).
    const auto onSomeScreen = [](const QPoint& topLeft) {
        const QRect titleBar(topLeft, QSize(120, 24));
        for (const QScreen* s : QGuiApplication::screens()) {
            if (s->availableGeometry().intersected(titleBar).width() >= 60) {
                return true;
            }
        }
        return false;
    };
    const bool storedOnScreen =
        m_storedPlace && onSomeScreen(QPoint(m_storedPlace->left, m_storedPlace->top));
    const QRect area = AvailableAreaFor(
        storedOnScreen ? QRect(QPoint(m_storedPlace->left, m_storedPlace->top), size()) : QRect());
    if (!area.isEmpty()) {
        placeOnScreen(area, storedOnScreen);
    } else if (storedOnScreen) {
        move(m_storedPlace->left, m_storedPlace->top);
    }
}

bool MainWindow::fitsOnScreen(QEvent* event) {
    if (event->type() != FitOnScreenEvent::eventType()) {
        return false;
    }
    // Now that the frame's size is known, so is the room for the window.
    fitInto(static_cast<FitOnScreenEvent*>(event)->area(), frameGeometry().topLeft());
    event->accept();
    return true;
}

void MainWindow::placeOnScreen(const QRect& area, bool atStoredPlace) {
    fitInto(area, atStoredPlace ? std::optional<QPoint>(QPoint(m_storedPlace->left, m_storedPlace->top))
                                : std::nullopt);
}

void MainWindow::fitInto(const QRect& area, std::optional<QPoint> frameTopLeft) {
    // The frame (title bar and borders) must fit as well as the window: at a large scale the
    // stored size, or even the usual smallest size, can be more than the screen holds. Until the
    // window manager has framed the window its frame is not known, and counts as nothing.
    const QSize extra = frameGeometry().size() - geometry().size();
    m_room = area.size() - extra;
    setMinimumSize(minimumSize().boundedTo(m_room));
    resize(size().boundedTo(m_room));
    QRect frame = frameGeometry();
    if (frameTopLeft) {
        frame.moveTopLeft(*frameTopLeft);
    } else {
        frame.moveCenter(area.center());
    }
    // Moved, if need be, so that the whole frame is on the screen, its title bar first. The
    // place is the frame's, as pos() reads it at exit; a window not yet shown takes it as its
    // frame's place once it has one, so a stored place comes back to the pixel.
    const QRect fitted = FitFrameInto(frame, area);
    if (fitted.topLeft() != pos()) {
        move(fitted.topLeft());
    }
}

void MainWindow::onShown() {
    if (m_splash) {
        m_splash->hide();
        delete m_splash;
        m_splash = nullptr;
    }
    ApplyTexts();
    // Only the first showing opens on a page of its own choosing; the window shown again after
    // a progress window stood in for it stays on the page the user was on.
    if (!m_centred) {
        const QSignalBlocker quiet(m_pages);
        m_pages->setCurrentWidget(m_split);
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    onClosing();
    QMainWindow::closeEvent(event);
}

void MainWindow::onClosing() {
    if (m_config->saveOnExit()) {
        SaveExitSettings();
    }
    if (m_host) {
        m_host->FinishWork();
    }
    emit closed();
}

void MainWindow::onExitClicked() {
    close();
}

}  // namespace zarnik
