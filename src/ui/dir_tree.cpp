// SPDX-License-Identifier: MIT
#include "ui/dir_tree.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

namespace zarnik {
namespace {

// The folders of the file system; a folder's tooltip is its whole name, for a name wider than
// the panel.
class FolderModel : public QFileSystemModel {
public:
    using QFileSystemModel::QFileSystemModel;

    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::ToolTipRole && index.isValid() && index.column() == 0) {
            return fileName(index);
        }
        return QFileSystemModel::data(index, role);
    }
};

}  // namespace

DirTree::DirTree(QWidget* parent) : QTreeView(parent), m_model(new FolderModel(this)) {
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives | QDir::Hidden);
    m_model->setReadOnly(true);
    m_model->setRootPath(QDir::rootPath());
    setModel(m_model);
    for (int column = 1; column < m_model->columnCount(); ++column) {
        hideColumn(column);
    }
    header()->hide();
    setHeaderHidden(true);
    // The column is as wide as its widest shown folder name, so that deep folders scroll
    // sideways instead of shrinking to nothing.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Folders are read in the background: the folder chosen before its parents were read is
    // brought into view again once they are.
    // The model sorts a folder's rows some time after reading them, which moves them again.
    // Until the person scrolls or clicks, the tree keeps following its folder.
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this] { followCurrent(); });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { followCurrent(); });
    // The column widens as names load, after the scroll was set: its end is then in reach.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (m_following) {
            scrollSidewaysTo(currentIndex());
        }
    });
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
}

QString DirTree::currentFolder() const {
    return m_current.isEmpty() ? QStringLiteral("?") : m_current;
}

bool DirTree::setCurrentFolder(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir()) {
        return false;
    }
    const QString canonical = info.absoluteFilePath();
    const QModelIndex index = m_model->index(canonical);
    if (!index.isValid()) {
        return false;
    }
    setCurrentIndex(index);
    m_following = true;
    revealCurrent();
    // The view may already stand on that index; the folder text still follows the path.
    QString folder = QDir::cleanPath(canonical);
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    if (folder != m_current) {
        m_current = folder;
        emit folderChanged(m_current);
    }
    return true;
}

void DirTree::followCurrent() {
    if (m_following) {
        revealCurrent();
    }
}

void DirTree::mousePressEvent(QMouseEvent* event) {
    m_following = false;
    QTreeView::mousePressEvent(event);
}

void DirTree::wheelEvent(QWheelEvent* event) {
    m_following = false;
    QTreeView::wheelEvent(event);
}

void DirTree::keyPressEvent(QKeyEvent* event) {
    m_following = false;
    QTreeView::keyPressEvent(event);
}

void DirTree::revealCurrent() {
    const QModelIndex index = currentIndex();
    if (!index.isValid()) {
        return;
    }
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) {
        expand(parent);
    }
    scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void DirTree::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // The base view centres the whole column sideways, which is as wide as the widest name
    // loaded anywhere in the tree: a deep folder's long name would push the roots out of view.
    QTreeView::scrollTo(index, hint);
    scrollSidewaysTo(index);
}

void DirTree::scrollSidewaysTo(const QModelIndex& index) {
    if (!index.isValid()) {
        return;
    }
    const QRect place = visualRect(index);
    if (!place.isValid()) {
        return;
    }
    // The name's own width counts, not the column's.
    QScrollBar* bar = horizontalScrollBar();
    const int left = place.left() + bar->value();
    const int right = left + sizeHintForIndex(index).width();
    const int room = viewport()->width();
    bar->setValue(right <= room ? 0 : std::min(left, right - room));
}

void DirTree::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    // A tree laid out narrower first (before its window had its size) scrolled further than
    // its final width needs.
    if (m_following) {
        scrollSidewaysTo(currentIndex());
    }
}

void DirTree::showEvent(QShowEvent* event) {
    QTreeView::showEvent(event);
    // A page that was hidden while the folder was chosen has not scrolled to it yet.
    revealCurrent();
}

void DirTree::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    if (!current.isValid()) {
        return;
    }
    QString folder = QDir::cleanPath(m_model->filePath(current));
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    if (folder != m_current) {
        m_current = folder;
        emit folderChanged(m_current);
    }
}

}  // namespace zarnik
