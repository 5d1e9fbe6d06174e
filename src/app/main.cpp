#include <QApplication>

#include "core/engine_context.h"
#include "core/system_drives.h"
#include "ui/main_window.h"
#include "ui/resources.h"
#include "ui/start_up.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Moxel"));
    QApplication::setApplicationName(QString::fromLatin1(zarnik::kAppTitle));
    QApplication::setWindowIcon(zarnik::ApplicationIcon());
    zarnik::SystemDrives drives;
    zarnik::StartUp startUp(drives);
    startUp.Start();
    // "zarnik FILE" (a file manager's Open With): the window opens with that file chosen.
    const QStringList words = QApplication::arguments();
    if (words.size() == 2 && !words[1].startsWith(QLatin1Char('-'))) {
        startUp.mainWindow().chooseFile(words[1]);
    }
    return QApplication::exec();
}
