#pragma once

#include <QPointer>
#include <memory>

#include "core/drives.h"
#include "lang/translation_table.h"

namespace zarnik {

class MainWindow;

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
    TranslationTable& table() { return m_table; }

private:
    Drives& m_drives;
    TranslationTable m_table;
    std::unique_ptr<MainWindow> m_main;
};

}  // namespace zarnik
