// SPDX-License-Identifier: MIT
// Copied beside the installed programs and started there, checks that the program's own
// lookup finds its data files in the installed tree: both help pages open in the help window,
// and the logo is found in the data folder given as first argument, the stub data files in the
// stub folder given as second.
#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <filesystem>

#include "core/format/data_files.h"
#include "core/format/format.h"
#include "ui/help_window.h"
#include "ui/resources.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: install_data_probe EXPECTED_DATA_FOLDER EXPECTED_STUB_FOLDER\n", stderr);
        return 2;
    }
    const QString dataFolder = QFileInfo(QString::fromLocal8Bit(argv[1])).canonicalFilePath();
    const QString stubFolder = QFileInfo(QString::fromLocal8Bit(argv[2])).canonicalFilePath();
    int failures = 0;
    auto check = [&](const QString& path, bool usable, const QString& expected) {
        const bool inPlace = !expected.isEmpty() && QFileInfo(path).canonicalPath() == expected;
        std::printf("%s %s\n", usable && inPlace ? "found" : "NOT FOUND", qPrintable(path));
        failures += usable && inPlace ? 0 : 1;
    };

    zarnik::HelpWindow help;
    for (const bool french : {false, true}) {
        const QString page = zarnik::HelpFilePath(QString(), french);
        check(page, help.showHelp(page, 0) && !help.toPlainText().isEmpty(), dataFolder);
    }
    const QString logo = zarnik::LogoPath(zarnik::ProgramFolder());
    check(logo, QFileInfo(logo).isFile(), dataFolder);
    for (const std::string_view name : zarnik::kStubFileNames) {
        const std::filesystem::path stub = zarnik::DataFilePath(zarnik::ExecutableFolder(), name);
        check(QString::fromStdString(stub.string()), std::filesystem::is_regular_file(stub), stubFolder);
    }
    return failures == 0 ? 0 : 1;
}
