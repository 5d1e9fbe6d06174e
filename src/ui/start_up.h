// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <memory>

#include "core/io/drives.h"
#include "lang/translation_table.h"

namespace zarnik {

class AboutBox;
class CompareWindow;
class DestChooser;
class EraseDiskDialog;
class FileExistsDialog;
class HelpWindow;
class MainWindow;
class ProgressWindow;
class QtHost;
class SearchResultsWindow;
class SplashWindow;

// The program's start: the splash first, then every window once, in a fixed order, each
// living until the program ends. The main window's closing ends the program.
class StartUp {
public:
    explicit StartUp(Drives& drives);
    ~StartUp();
    StartUp(const StartUp&) = delete;
    StartUp& operator=(const StartUp&) = delete;

    // Shows the splash, creates the windows and shows the main window.
    void Start();

    MainWindow& mainWindow() { return *m_main; }
    // The splash until the main window is first shown (which frees it); null afterwards.
    SplashWindow* splash() const;
    TranslationTable& table() { return m_table; }

private:
    Drives& m_drives;
    TranslationTable m_table;
    QPointer<SplashWindow> m_splash;
    // In the order of creation; destroyed in the reverse order.
    std::unique_ptr<EraseDiskDialog> m_eraseDisk;
    std::unique_ptr<CompareWindow> m_compare;
    std::unique_ptr<DestChooser> m_chooser;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<AboutBox> m_about;
    std::unique_ptr<FileExistsDialog> m_fileExists;
    std::unique_ptr<ProgressWindow> m_progress;
    std::unique_ptr<SearchResultsWindow> m_searchResults;
    std::unique_ptr<HelpWindow> m_help;
    std::unique_ptr<QtHost> m_host;
};

}  // namespace zarnik
