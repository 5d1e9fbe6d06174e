#include "ui/dir_tree.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>

namespace zarnik {

DirTree::DirTree(QWidget* parent) : QTreeView(parent), m_model(new QFileSystemModel(this)) {
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives | QDir::Hidden);
    m_model->setReadOnly(true);
    m_model->setRootPath(QDir::rootPath());
    setModel(m_model);
    for (int column = 1; column < m_model->columnCount(); ++column) {
        hideColumn(column);
    }
    header()->hide();
    setHeaderHidden(true);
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
    scrollTo(index);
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
