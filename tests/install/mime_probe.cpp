// SPDX-License-Identifier: MIT
// Prints the type QMimeDatabase gives each file named on the command line, one a line: what a
// Qt file manager (and Open With in the window's file dialogs) sees.
#include <QCoreApplication>
#include <QMimeDatabase>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QMimeDatabase database;
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        std::printf("%s\n", qPrintable(database.mimeTypeForFile(path).name()));
    }
    return 0;
}
