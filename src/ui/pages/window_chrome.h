// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

class QAction;
class QFrame;
class QLabel;
class QMainWindow;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;

namespace zarnik {

class TranslationTable;

// The main window's chrome: the main menu, the tool bar in its cool bar (with its wallpaper),
// and the status bar with the hint and clock panels, its popup menu and the clock's timer.
// The window connects the items and buttons to its commands.
class WindowChrome : public QObject {
    Q_OBJECT

public:
    struct MenuItems {
        QAction* split = nullptr;
        QAction* rebuild = nullptr;
        QAction* compare = nullptr;
        QAction* verify = nullptr;
        QAction* repair = nullptr;
        QAction* exit = nullptr;
        QAction* cues = nullptr;
        QAction* bars = nullptr;
        QAction* english = nullptr;
        QAction* french = nullptr;
        QAction* helpTopics = nullptr;
        QAction* about = nullptr;
        // The status bar's popup menu.
        QAction* toolBarVisible = nullptr;
        QAction* toolBarWallpaper = nullptr;
    };
    struct ToolButtons {
        QToolButton* split = nullptr;
        QToolButton* rebuild = nullptr;
        QToolButton* compare = nullptr;
        QToolButton* bars = nullptr;
        QToolButton* cues = nullptr;
        QToolButton* english = nullptr;
        QToolButton* french = nullptr;
        QToolButton* options = nullptr;
        QToolButton* helpTopics = nullptr;
        QToolButton* exit = nullptr;
    };

    WindowChrome(const TranslationTable& table, QMainWindow* window);

    // The cool bar: the window puts it above its pages.
    QFrame* coolBar() const { return m_coolBar; }
    // Makes the main menu, and the status bar with its popup menu. Called once the window's
    // central area is set.
    void buildMenus();
    void buildStatusBar();

    const MenuItems& items() const { return m_items; }
    const ToolButtons& tools() const { return m_tools; }

    // Panel 0 shows hints, panel 1 the clock.
    void setStatusPanel(int panel, const QString& text);
    QString statusPanel(int panel) const;
    // The clock: its timer, and one tick (the date and time in panel 1).
    QTimer* clockTimer() const { return m_clockTimer; }
    void showTime();

    void setToolBarShown(bool on);
    void applyWallpaper(bool on);
    void applyTexts();

private:
    QString T(const char* key) const;

    const TranslationTable& m_table;
    QMainWindow* m_window;
    QFrame* m_coolBar = nullptr;
    QToolBar* m_toolBar = nullptr;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_optionsMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    QMenu* m_popup = nullptr;
    QLabel* m_panel[2] = {nullptr, nullptr};
    QTimer* m_clockTimer = nullptr;
    MenuItems m_items;
    ToolButtons m_tools;
};

}  // namespace zarnik
