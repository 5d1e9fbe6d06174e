// SPDX-License-Identifier: MIT
// Files handed to the window from outside: dropped on it from a file manager, or named on the
// command line ("Open with"). A file to split is chosen on the Split page; a portion or a
// self-rebuilding first portion chooses its set on the Rebuild (or Compare) page.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>

#include <string>

#include "core/format/format.h"
#include "ui/dir_tree.h"
#include "ui/main_window.h"
#include "ui/pages/file_list_page.h"
#include "ui/pages/split_page.h"

namespace zarnik {
namespace {

// The local file a drag carries, when it carries exactly one.
QString DraggedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) {
        return {};
    }
    const QUrl url = data->urls().first();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

// The names the first portion of the set `name` belongs to may have: NAME.1, or NAME.exe with
// "exe" in any letter case, for a numbered portion; the name itself for a self-rebuilding
// first portion. NAME keeps its exact spelling: a set in another letter case is another set.
// Empty for a name that is no portion.
QStringList FirstPortionNames(const QString& name) {
    const std::string bytes = QFile::encodeName(name).toStdString();
    if (HasExeExtension(bytes)) {
        return {name};
    }
    if (!PortionNumberOf(bytes)) {
        return {};
    }
    const std::string base = PortionBaseName(bytes);
    QStringList names = {QFile::decodeName(PortionFileName(base, 1).c_str())};
    const QString baseText = QFile::decodeName(base.c_str());
    const QString exeSuffix = QString::fromLatin1(PortionSuffix(1, true).c_str());
    for (int spelling = 0; spelling < (1 << exeSuffix.size()); ++spelling) {
        QString exe = exeSuffix;
        for (int i = 0; i < exe.size(); ++i) {
            if ((spelling >> i) & 1) {
                exe[i] = exe[i].toUpper();
            }
        }
        names << baseText + exe;
    }
    return names;
}

}  // namespace

bool MainWindow::chooseFile(const QString& path, FileTarget target) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        return false;
    }
    return chooseFileIn(info.absolutePath(), info.fileName(), target);
}

bool MainWindow::chooseFile(const std::filesystem::path& path, FileTarget target) {
    std::error_code error;
    const std::filesystem::path file = std::filesystem::absolute(path, error);
    if (error || !std::filesystem::is_regular_file(file, error)) {
        return false;
    }
    // The row is found by its text, which the lists make from the name's bytes the same way.
    return chooseFileIn(QFile::decodeName(file.parent_path().c_str()),
                        QString::fromStdString(file.filename().string()), target);
}

bool MainWindow::chooseFileIn(const QString& folder, const QString& name, FileTarget target) {
    const QStringList firstNames = FirstPortionNames(name);

    FileListPage* setPage = target == FileTarget::ComparePage ? m_compare : m_rebuild;
    if (target != FileTarget::SplitPage && !firstNames.isEmpty()) {
        setPage->showFolder(folder);
        if (target != FileTarget::Automatic || setPage->hasAnyOf(firstNames)) {
            // The page first: showing it reads its list again, which would drop a chosen row.
            m_pages->setCurrentWidget(setPage);
            return setPage->chooseFirstOf(firstNames);
        }
    }
    // Anything else is a file to split.
    m_split->tree()->setCurrentFolder(folder);
    m_pages->setCurrentWidget(m_split);
    RefreshSourceList();
    const bool found = m_split->chooseRow(name);
    if (found) {
        m_split->list()->setFocus();
    }
    return found;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (isEnabled() && QFileInfo(DraggedFile(event->mimeData())).isFile()) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QString path = DraggedFile(event->mimeData());
    if (!isEnabled() || path.isEmpty()) {
        return;
    }
    FileTarget target = FileTarget::SplitPage;
    if (m_pages->currentWidget() == m_rebuild) {
        target = FileTarget::BuildPage;
    } else if (m_pages->currentWidget() == m_compare) {
        target = FileTarget::ComparePage;
    }
    chooseFile(path, target);
    event->acceptProposedAction();
}

}  // namespace zarnik
