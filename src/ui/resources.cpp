// SPDX-License-Identifier: MIT
#include "ui/resources.h"

#include "core/format/data_files.h"

// The resource file is compiled into a static library: its registration must be pulled in by
// hand, or the linker may drop it. Q_INIT_RESOURCE has to be used outside any namespace.
static void RegisterZarnikResources() {
    Q_INIT_RESOURCE(zarnik);
}

namespace zarnik {
namespace {

void EnsureResources() {
    static const bool registered = [] {
        RegisterZarnikResources();
        return true;
    }();
    (void)registered;
}

const char* const kPictureNames[kToolBarPictures] = {"split",  "build",   "bars", "cues", "english",
                                                     "french", "options", "help", "exit", "compare"};

}  // namespace

QPixmap ToolBarPicture(int index, bool hot) {
    if (index < 0 || index >= kToolBarPictures) {
        return {};
    }
    EnsureResources();
    const QString path = QStringLiteral(":/toolbar/%1_%2%3.png")
                             .arg(index)
                             .arg(QLatin1String(kPictureNames[index]))
                             .arg(hot ? QStringLiteral("_hot") : QString());
    return QPixmap(path);
}

QIcon ToolBarIcon(int index, bool hot) {
    QIcon icon;
    const QPixmap normal = ToolBarPicture(index, false);
    const QPixmap bright = ToolBarPicture(index, true);
    if (normal.isNull()) {
        return icon;
    }
    // Asked for the hot list, the icon is bright in every mode but keeps a greyed disabled look.
    icon.addPixmap(hot ? bright : normal, QIcon::Normal);
    icon.addPixmap(bright, QIcon::Active);
    icon.addPixmap(bright, QIcon::Selected);
    return icon;
}

QPixmap ToolBarWallpaper() {
    EnsureResources();
    return QPixmap(QStringLiteral(":/BACKGROUND"));
}

QIcon ApplicationIcon() {
    EnsureResources();
    QIcon icon;
    for (int size : {16, 32, 48, 256}) {
        icon.addFile(QStringLiteral(":/icons/zarnik-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

QString ProgramFolder() {
    return QString::fromStdString(ExecutableFolder().string());
}

QString DataFile(const QString& programFolder, std::string_view name) {
    return QString::fromStdString(DataFilePath(programFolder.toStdString(), name).string());
}

QString LogoPath(const QString& folder) {
    return DataFile(folder, "Logo.Bmp");
}

}  // namespace zarnik
