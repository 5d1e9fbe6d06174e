// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QTextBrowser>
#include <QUrl>

namespace zarnik {

// The help file of a language: "Zarnik English.Hlp" or "Zarnik French.Hlp" in the help folder
// when that folder holds it. The stored default folder "Test" names no real folder, and a new
// installation has none stored: then, as for any folder without the page, the program's own
// help pages are used, found by DataFilePath (beside the program, then in ../share/zarnik).
QString HelpFilePath(const QString& helpFolder, bool french);

// The help topics of the main window's pages (Split, Rebuild, Compare, Config), which F1 opens:
// kPageHelpTopic plus the page's index. Message topics stay below it.
inline constexpr int kPageHelpTopic = 1000;
inline constexpr int kPageCount = 4;

// The anchor of a help topic in the help pages ("topic-42", or a page's section for a page
// topic); topic 0 is the contents.
QString HelpTopicAnchor(int topic);

// The program's help viewer: shows a help page (HTML) and scrolls to a topic.
class HelpWindow : public QTextBrowser {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Opens the help file (shows the window) at the topic's anchor, or at the top for topic 0
    // or a topic the file does not hold. A missing file shows a short page that names it;
    // false then.
    bool showHelp(const QString& helpFile, int topic = 0);
    // The same, modal, returning when the window is closed: for Help pressed in a message that
    // is asked again afterwards (the message would otherwise block the help window).
    bool showHelpModal(const QString& helpFile, int topic);

signals:
    void hidden();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    // Sizes the window to fit the screen of `over` (or the primary screen), centres it over
    // that window and keeps it above it.
    void placeOnScreen(QWidget* over);
    void showMissing(const QString& helpFile);

    QUrl m_page;  // the help file on show, empty when none
};

}  // namespace zarnik
