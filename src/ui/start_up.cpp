// SPDX-License-Identifier: MIT
#include "ui/start_up.h"

#include <QApplication>
#include <QCoreApplication>

#include "ui/about_box.h"
#include "ui/compare_window.h"
#include "ui/dest_chooser.h"
#include "ui/erase_disk_dialog.h"
#include "ui/file_exists_dialog.h"
#include "ui/focus_style.h"
#include "ui/help_window.h"
#include "ui/main_window.h"
#include "ui/progress_window.h"
#include "ui/qt_host.h"
#include "ui/resources.h"
#include "ui/screen_keeper.h"
#include "ui/search_results_window.h"
#include "ui/splash_window.h"

namespace zarnik {

StartUp::StartUp(Drives& drives) : m_drives(drives), m_table(MainTableWords()) {}

StartUp::~StartUp() {
    // The host refers to the windows; the main window refers to the host and the dialogs.
    if (m_main) {
        m_main->setHost(nullptr);
    }
    m_host.reset();
}

SplashWindow* StartUp::splash() const {
    return m_splash.data();
}

void StartUp::Start() {
    // The program ends when its main window closes, and only then: a message shown while the
    // main window is hidden for a run may be the only window on screen for a moment.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallFocusFrames();
    InstallScreenKeeper();
    const QString folder = ProgramFolder() + QLatin1Char('/');
    // The splash paints before anything else is created. The main window frees it when it
    // is first shown.
    m_splash = new SplashWindow(ProgramFolder());
    m_splash->show();
    QCoreApplication::processEvents();

    m_help = std::make_unique<HelpWindow>();

    // The dialogs that the commands use come first, then the main window, which is shown as
    // soon as it is created; the remaining windows follow, hidden.
    m_eraseDisk = std::make_unique<EraseDiskDialog>(m_table);
    m_compare = std::make_unique<CompareWindow>(m_table);
    m_chooser = std::make_unique<DestChooser>(m_drives);
    m_main = std::make_unique<MainWindow>(m_table, m_drives);
    m_main->setProgramFolder(folder);
    m_main->setSplash(m_splash);
    m_main->setHelpHook([this](const QString& file, int topic) { m_help->showHelp(file, topic); });
    m_main->setDestChooser(m_chooser.get());
    m_main->setCompareWindow(m_compare.get());
    QObject::connect(m_main.get(), &MainWindow::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    m_main->finishCreation();
    m_main->placeBeforeShowing();
    m_main->show();

    m_about = std::make_unique<AboutBox>(m_table);
    m_about->setLogoFolder(ProgramFolder());
    m_main->setAboutBox(m_about.get());
    m_fileExists = std::make_unique<FileExistsDialog>(m_table);
    m_progress = std::make_unique<ProgressWindow>(m_table);
    m_searchResults = std::make_unique<SearchResultsWindow>(m_table);
    m_host = std::make_unique<QtHost>(
        m_table, m_main.get(), m_progress.get(), m_fileExists.get(), m_eraseDisk.get(), nullptr,
        [this](int topic) { m_help->showHelpModal(m_main->helpFile(), topic); });
    m_main->setProgressWindow(m_progress.get());
    m_main->setSearchResults(m_searchResults.get());
    m_main->setHost(m_host.get());
    m_chooser->setHost(m_host.get());
    m_searchResults->setHost(m_host.get());
}

}  // namespace zarnik
