// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/pages/file_page_parts.h"

class QGroupBox;
class QPushButton;
class QTreeWidget;

namespace zarnik {

class DirTree;
class TranslationTable;

// The Split page: the folder tree and the list of files to split (with the portions each
// would make), the Split and Refresh buttons, and the file last chosen in the list.
class SplitPage : public QWidget {
    Q_OBJECT

public:
    explicit SplitPage(const TranslationTable& table, QWidget* parent = nullptr);

    DirTree* tree() const { return m_chooser.tree; }
    QTreeWidget* list() const { return m_chooser.list; }
    QFrame* treePanel() const { return m_chooser.panel; }
    QPushButton* splitButton() const { return m_split; }

    // Fills the list from the tree's folder; the portions column counts portions of
    // `portionSize` bytes. With `onlySplittable`, files too small to split are left out.
    void refresh(std::int64_t portionSize, bool onlySplittable,
                 std::optional<std::int64_t> parts = std::nullopt);
    // The file chosen in the list, as shown and as the file system spells it; kept when the
    // list is read again.
    const QString& chosenName() const { return m_chosenName; }
    const std::string& chosenFile() const { return m_chosenFile; }
    // A click on a column title sorts the list by that column.
    void sortByColumn(int column);
    // Makes the row `name` current; false when the list has none.
    bool chooseRow(const QString& name);

    void applyTexts();
    void layoutPage();

signals:
    // The Split button, or a double-click on a row.
    void splitRequested();
    // Another file was chosen in the list.
    void fileChosen();
    // The tree's folder changed, or Refresh was clicked.
    void refreshRequested();

private:
    void rowChosen();

    const TranslationTable& m_table;
    FileChooser m_chooser;
    QPushButton* m_split;
    QPushButton* m_refresh;
    ListOrder m_order;
    QString m_chosenName;
    std::string m_chosenFile;
};

}  // namespace zarnik
