// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QCommandLineParser>
#include <cstring>
#include <filesystem>

#include "core/io/system_drives.h"
#include "ui/main_window.h"
#include "ui/resources.h"
#include "ui/start_up.h"
#include "zarnik_version.h"

namespace {

// The FILE operand as the argument's own bytes, so that a name which is not UTF-8 is found too
// (the parser has checked the options; QApplication has already taken out the toolkit's own).
const char* FileOperand(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            return i + 1 < argc ? argv[i + 1] : nullptr;
        }
        if (argv[i][0] != '-') {
            return argv[i];
        }
    }
    return nullptr;
}

// The command line: --help and --version print and end the program, as does a usage error.
void ParseCommandLine(const QCoreApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Split a file into numbered portions, rebuild it, compare it with its original."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("A file to split, or a portion of a set to rebuild."),
                                 QStringLiteral("[FILE]"));
    parser.process(app);
    if (parser.positionalArguments().size() > 1) {
        parser.showHelp(2);
    }
}

// Whether the command line asks only for text: then no display is needed.
bool AsksForText(int argc, char* argv[]) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        for (const char* option : {"-h", "--help", "--help-all", "-?", "-v", "--version"}) {
            if (std::strcmp(argv[i], option) == 0) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (AsksForText(argc, argv)) {
        QCoreApplication text(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("zarnik"));
        QCoreApplication::setApplicationVersion(QStringLiteral(ZARNIK_VERSION));
        ParseCommandLine(text);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Moxel"));
    // On X11 the name is the class half of the windows' WM_CLASS ("zarnik", "Zarnik", the other
    // half the program's file name), and on Wayland the desktop file name is the app id: with
    // StartupWMClass in the desktop entry, docks and task bars match the windows to the launcher.
    // The settings are stored under a name of their own, not this one.
    QApplication::setApplicationName(QStringLiteral("Zarnik"));
    QApplication::setApplicationVersion(QStringLiteral(ZARNIK_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zarnik.Zarnik"));
    QApplication::setWindowIcon(zarnik::ApplicationIcon());
    ParseCommandLine(app);

    zarnik::SystemDrives drives;
    zarnik::StartUp startUp(drives);
    startUp.Start();
    // "zarnik FILE" (a file manager's Open With): the window opens with that file chosen.
    if (const char* file = FileOperand(argc, argv)) {
        startUp.mainWindow().chooseFile(std::filesystem::path(file));
    }
    return QApplication::exec();
}
