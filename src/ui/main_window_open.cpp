// Files handed to the window from outside: dropped on it from a file manager, or named on the
// command line ("Open with"). A file to split is chosen on the Split page; a portion or a
// self-rebuilding first portion chooses its set on the Rebuild (or Compare) page.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>

#include "ui/dir_tree.h"
#include "ui/main_window.h"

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

// The names the first portion of the set `name` belongs to may have: NAME.1 or NAME.exe for a
// numbered portion, the name itself for a self-rebuilding first portion. Empty for a name that
// is no portion.
QStringList FirstPortionNames(const QString& name) {
    static const QRegularExpression numbered(QStringLiteral("^(.+\\.)[0-9]+$"));
    if (name.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive)) {
        return {name};
    }
    const QRegularExpressionMatch match = numbered.match(name);
    if (!match.hasMatch()) {
        return {};
    }
    return {match.captured(1) + QLatin1Char('1'), match.captured(1) + QStringLiteral("exe")};
}

// Makes the row named `name` (in any letter case) current and selected; false when none is.
bool ChooseRow(QTreeWidget* list, const QString& name) {
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        if (item->text(0).compare(name, Qt::CaseInsensitive) == 0) {
            list->clearSelection();
            list->setCurrentItem(item);
            item->setSelected(true);
            list->scrollToItem(item);
            return true;
        }
    }
    return false;
}

}  // namespace

bool MainWindow::chooseFile(const QString& path, FileTarget target) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        return false;
    }
    const QString folder = info.absolutePath();
    const QString name = info.fileName();
    const QStringList firstNames = FirstPortionNames(name);

    QWidget* setPage = target == FileTarget::ComparePage ? m_comparePage : m_buildPage;
    if (target != FileTarget::SplitPage && !firstNames.isEmpty()) {
        DirTree* tree = setPage == m_comparePage ? m_tree4 : m_tree2;
        QTreeWidget* list = setPage == m_comparePage ? m_lvCompare : m_lvBuild;
        // The tree reads its list when its folder changes, but not when it already showed it.
        tree->setCurrentFolder(folder);
        refreshSplitFileList(list, tree);
        const auto hasRow = [list](const QString& first) {
            for (int row = 0; row < list->topLevelItemCount(); ++row) {
                if (list->topLevelItem(row)->text(0).compare(first, Qt::CaseInsensitive) == 0) {
                    return true;
                }
            }
            return false;
        };
        if (target != FileTarget::Automatic || std::any_of(firstNames.begin(), firstNames.end(), hasRow)) {
            // The page first: showing it reads its list again, which would drop a chosen row.
            m_pages->setCurrentWidget(setPage);
            for (const QString& first : firstNames) {
                if (ChooseRow(list, first)) {
                    list->setFocus();
                    return true;
                }
            }
            return false;
        }
    }
    // Anything else is a file to split.
    m_tree1->setCurrentFolder(folder);
    m_pages->setCurrentWidget(m_splitPage);
    RefreshSourceList();
    const bool found = ChooseRow(m_listView1, name);
    if (found) {
        m_listView1->setFocus();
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
    if (m_pages->currentWidget() == m_buildPage) {
        target = FileTarget::BuildPage;
    } else if (m_pages->currentWidget() == m_comparePage) {
        target = FileTarget::ComparePage;
    }
    chooseFile(path, target);
    event->acceptProposedAction();
}

}  // namespace zarnik
