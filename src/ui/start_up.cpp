#include "ui/start_up.h"

#include <QApplication>
#include <QCoreApplication>

#include "ui/main_window.h"

namespace zarnik {

StartUp::StartUp(Drives& drives) : m_drives(drives), m_table(MainTableWords()) {}

StartUp::~StartUp() = default;

void StartUp::Start() {
    // The splash paints before anything else is created.
    QCoreApplication::processEvents();

    // The dialogs that the main window's commands use come first, then the main window.
    m_main = std::make_unique<MainWindow>(m_table, m_drives);
    m_main->setProgramFolder(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    QObject::connect(m_main.get(), &MainWindow::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    m_main->FormCreate();
    m_main->show();
}

}  // namespace zarnik
