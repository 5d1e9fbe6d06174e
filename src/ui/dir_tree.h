// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QTreeView>

class QFileSystemModel;

namespace zarnik {

// A folder tree of the drives (on this system, the filesystem from its root) and their
// folders. Its current folder is a path that ends with a separator, or "?" when none.
class DirTree : public QTreeView {
    Q_OBJECT

public:
    explicit DirTree(QWidget* parent = nullptr);

    // The current folder ending with "/", or "?" when no folder is selected.
    QString currentFolder() const;
    // Selects the folder; false (and nothing changes) when it is not a folder the tree shows.
    bool setCurrentFolder(const QString& path);
    // Brings the row into view as the base view does up and down; sideways the tree stays at
    // its left edge, so that the root names read whole, unless the row's name would be cut
    // there, and then moves only as far as that name's end needs.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
    // The current folder changed (by the user or by setCurrentFolder).
    void folderChanged(const QString& folder);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Expands the current folder's ancestors and scrolls it into view.
    void revealCurrent();
    // revealCurrent while the tree follows its folder (until the person moves it).
    void followCurrent();
    // The least sideways scroll that shows the row's name whole (0 when it fits unscrolled).
    void scrollSidewaysTo(const QModelIndex& index);

    QFileSystemModel* m_model;
    QString m_current;
    bool m_following = false;
};

}  // namespace zarnik
