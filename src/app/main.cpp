#include <QApplication>

#include "core/engine_context.h"
#include "core/system_drives.h"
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
    return QApplication::exec();
}
