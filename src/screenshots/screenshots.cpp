// SPDX-License-Identifier: MIT
// Saves a picture of the main window on each page, in English and in French, on the
// offscreen platform: the way to look at the windows on a machine without a display.

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>

#include "screenshots/screenshots_assets.h"
#include "screenshots/screenshots_dialogs.h"
#include "ui/dir_tree.h"
#include "ui/main_window.h"

namespace {

// Pictures need no real drives: every folder is on a fixed drive with room to spare.
class PictureDrives : public zarnik::Drives {
public:
    zarnik::DriveType Type(const std::filesystem::path&) override { return zarnik::DriveType::Fixed; }
    std::int64_t FreeSpace(const std::filesystem::path&) override { return std::int64_t{1} << 34; }
    std::filesystem::path Root(const std::filesystem::path& path) override { return path.root_path(); }
    void Erase(const std::filesystem::path&) override {}
};

void Save(QWidget* widget, const QString& folder, const QString& name) {
    QApplication::processEvents();
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!widget->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    }
}

// A folder with a few files of different sizes for the lists to show.
void MakeSamples(const QString& folder) {
    const std::pair<const char*, std::size_t> files[] = {
        {"REPORT.DOC", 2500000}, {"holiday.jpg", 1457664}, {"notes.txt", 1200}, {"archive.tar", 5300000}};
    for (const auto& [name, size] : files) {
        std::ofstream out((folder + QLatin1Char('/') + QString::fromLatin1(name)).toStdString(),
                          std::ios::binary);
        const std::string block(4096, 'x');
        for (std::size_t written = 0; written < size; written += block.size()) {
            out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - written)));
        }
    }
    // First portions for the Build and Compare lists: the format marker, the stored path and
    // the size text, each field ended by 0x1A, then the compressed flag.
    const std::pair<const char*, const char*> sets[] = {{"REPORT.DOC.1", "/home/user/REPORT.DOC"},
                                                        {"archive.tar.1", "/home/user/archive.tar"}};
    for (const auto& [name, stored] : sets) {
        std::ofstream out((folder + QLatin1Char('/') + QString::fromLatin1(name)).toStdString(),
                          std::ios::binary);
        out << '\xED' << stored << '\x1A' << "2500000" << '\x1A' << '0';
    }
    // A password-protected set: the lists show its lock and neither its name nor its size.
    zarnik::WriteSealedSample(folder + QStringLiteral("/contract.pdf.1"));
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(out);
    QTemporaryDir scratch;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch.path());
    MakeSamples(scratch.path());
    const QString deep =
        scratch.path() + QStringLiteral(
                             "/Documents/Projects 2026/Quarterly reports for the accounting department/"
                             "Final versions approved by the board");
    QDir().mkpath(deep);

    zarnik::TranslationTable table(zarnik::MainTableWords());
    PictureDrives drives;
    zarnik::MainWindow window(table, drives);
    window.setProgramFolder(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    window.finishCreation();
    window.show();
    for (const char* tree :
         {"DirectoryOutline1", "DirectoryOutline2", "DirectoryOutline3", "DirectoryOutline4"}) {
        window.findChild<zarnik::DirTree*>(QString::fromLatin1(tree))->setCurrentFolder(scratch.path());
    }

    // The Config page shows the checksum file, the password protection and a self-rebuilder for
    // Windows chosen.
    window.findChild<QCheckBox*>(QStringLiteral("chkChecksumFile"))->setChecked(true);
    window.findChild<QCheckBox*>(QStringLiteral("chkPassword"))->setChecked(true);
    window.findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->click();
    window.findChild<QComboBox*>(QStringLiteral("cmbStubSystem"))->setCurrentIndex(1);

    auto* pages = window.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    auto* sizes = window.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    for (const bool french : {false, true}) {
        if (french) {
            window.onFrenchChosen();
        }
        const QString lang = french ? QStringLiteral("fr") : QStringLiteral("en");
        zarnik::GrabDialogs(out, table);
        zarnik::GrabAssets(out, table);
        static const char* const kPages[4] = {"split", "build", "compare", "config"};
        for (int page = 0; page < 4; ++page) {
            pages->setCurrentIndex(page);
            Save(&window, out, QStringLiteral("main_%1_%2").arg(lang, QString::fromLatin1(kPages[page])));
        }
        for (int choice = 0; choice < 5; ++choice) {
            sizes->setCurrentIndex(choice);
            window.onPortionSizeChosen();
            Save(&window, out, QStringLiteral("config_%1_size%2").arg(lang).arg(choice));
        }
        // "Number of portions", and the size list opened.
        sizes->setCurrentIndex(11);
        window.onPortionSizeChosen();
        Save(&window, out, QStringLiteral("config_%1_size11").arg(lang));
        sizes->showPopup();
        Save(sizes->view()->window(), out, QStringLiteral("config_%1_size_list").arg(lang));
        sizes->hidePopup();
        sizes->setCurrentIndex(1);
        window.onPortionSizeChosen();
        window.resize(900, 640);
        pages->setCurrentIndex(3);
        Save(&window, out, QStringLiteral("main_%1_config_large").arg(lang));
        // A wide window: the tool bar's wallpaper and the lists follow the width.
        window.resize(1200, 640);
        pages->setCurrentIndex(0);
        Save(&window, out, QStringLiteral("main_%1_split_wide").arg(lang));
        window.resize(640, 490);
        // The trees at a deep folder: the tree scrolls sideways to show the chosen folder.
        for (int page = 0; page < 3; ++page) {
            pages->setCurrentIndex(page);
            for (auto* tree : pages->currentWidget()->findChildren<zarnik::DirTree*>()) {
                tree->setCurrentFolder(deep);
            }
            Save(&window, out,
                 QStringLiteral("main_%1_%2_deep").arg(lang, QString::fromLatin1(kPages[page])));
        }
        for (auto* tree : window.findChildren<zarnik::DirTree*>()) {
            tree->setCurrentFolder(scratch.path());
        }
    }
    return 0;
}
