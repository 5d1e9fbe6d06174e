#include <QApplication>
#include <filesystem>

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
    // The argument's own bytes, so that a name which is not UTF-8 is found too (QApplication
    // has already taken out the toolkit's own options).
    if (argc == 2 && argv[1][0] != '-') {
        startUp.mainWindow().chooseFile(std::filesystem::path(argv[1]));
    }
    return QApplication::exec();
}
