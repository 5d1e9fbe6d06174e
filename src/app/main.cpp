#include <QApplication>

#include "core/engine_context.h"
#include "ui/start_up.h"

namespace {

// Stands in for the system's drive queries until they are wired in: every path is on a
// fixed drive whose free space is unknown.
class UnknownDrives : public zarnik::Drives {
public:
    zarnik::DriveType Type(const std::filesystem::path&) override { return zarnik::DriveType::Fixed; }
    std::int64_t FreeSpace(const std::filesystem::path&) override { return -1; }
    std::filesystem::path Root(const std::filesystem::path& path) override { return path.root_path(); }
    void Erase(const std::filesystem::path&) override {}
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Moxel"));
    QApplication::setApplicationName(QString::fromLatin1(zarnik::kAppTitle));
    UnknownDrives drives;
    zarnik::StartUp startUp(drives);
    startUp.Start();
    return QApplication::exec();
}
