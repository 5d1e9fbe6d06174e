// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/pages/file_page_parts.h"
#include "ui/pages/set_listing.h"

class QPushButton;
class QTimer;
class QTreeWidget;

namespace zarnik {

class DirTree;
class Drives;
class SearchAnimation;
class TranslationTable;

// A page that lists the split sets of a folder and runs one command on the chosen set: the
// Rebuild page and the Compare page. Each has a folder tree, the list, its command's button,
// Refresh and Search, and the animation shown while a search runs.
class FileListPage : public QWidget {
    Q_OBJECT

public:
    // What tells the two pages apart: the object names of the controls and the table keys of
    // the texts that differ.
    struct Setup {
        const char* page;
        FileChooserNames chooser;
        const char* commandButton;
        const char* refreshButton;
        const char* searchButton;
        const char* animation;
        const char* groupCaption;
        const char* groupHint;
        const char* commandCaption;
        const char* commandHint;
        // The Repair button beside the command's (the Rebuild page), or null for none.
        const char* repairButton = nullptr;
    };
    static const Setup kRebuild;
    static const Setup kCompare;

    // `order` is the sort order the page's list follows; the two pages share one.
    FileListPage(const Setup& setup, const TranslationTable& table, ListOrder& order,
                 QWidget* parent = nullptr);

    DirTree* tree() const { return m_chooser.tree; }
    QTreeWidget* list() const { return m_chooser.list; }
    QFrame* treePanel() const { return m_chooser.panel; }
    QPushButton* commandButton() const { return m_command; }
    QPushButton* searchButton() const { return m_search; }
    QPushButton* repairButton() const { return m_repair; }

    // The program's folder, whose own files the list leaves out.
    void setProgramFolder(const QString& folder) { m_programFolder = folder; }
    // The drives, whose types decide whether a set without its first portion is listed.
    void setDrives(Drives* drives) { m_drives = drives; }
    // Fills the list from the tree's folder, dropping a listing still under way. A folder of
    // few entries is listed at once; a larger one on a thread of its own, its rows put in the
    // list a batch at a time between the window's events, so that the window keeps answering.
    void refresh();
    // Whether rows of the folder shown are still to come.
    bool filling() const;
    // Puts every row of the folder in the list now, waiting for its listing to end.
    void finishFilling();
    // The tree's folder and the selected row's file, as the file system spells them.
    std::filesystem::path folder() const;
    std::string selectedEntry() const;
    // A click on a column title sorts the list by that column (in the shared order).
    void sortByColumn(int column);
    // Shows `folder` and reads its list even when the tree showed it already.
    void showFolder(const QString& folder);
    // Makes the first row named like one of `names` current; false when there is none.
    bool chooseFirstOf(const QStringList& names);
    bool hasAnyOf(const QStringList& names);
    // The file a search found: its folder shown and its row selected (when there is one).
    void selectFoundFile(const QString& path);

    // The search animation below the Search button, running or gone.
    void startSearchAnimation();
    void stopSearchAnimation();

    void applyTexts();
    void layoutPage();

signals:
    // The command's button, or a double-click on a row.
    void commandRequested();
    void searchRequested();
    // The Repair button.
    void repairRequested();
    // A folder is being listed on a thread of its own; listFilled() follows unless it is dropped.
    void fillingStarted();
    // The list holds every row of its folder.
    void listFilled();

private:
    const Setup& m_setup;
    const TranslationTable& m_table;
    ListOrder& m_order;
    FileChooser m_chooser;
    QPushButton* m_command;
    QPushButton* m_refresh;
    QPushButton* m_search;
    QPushButton* m_repair = nullptr;
    SearchAnimation* m_animation;
    // Repair is offered for a set whose recovery files lie beside it and, for one whose first
    // portion is lost, only when they can rebuild what is missing.
    void updateRepairButton();
    // Drops a listing under way and the rows not yet in the list.
    void dropListing();
    void onListed(SetListing* listing);
    // Puts up to `count` more of the rows listed in the list.
    void addRows(std::size_t count);
    void fillStep();
    void rowsComplete();

    QString m_programFolder;
    Drives* m_drives = nullptr;
    // The listing under way, or null; rows listed and not yet in the list, from m_next on.
    SetListing* m_listing = nullptr;
    std::vector<ListedSetRow> m_rows;
    std::size_t m_next = 0;
    QTimer* m_fillTimer;
    WidestTexts m_widest;
    // A sort asked for while the list filled, applied again once it is full.
    bool m_sortWhenFull = false;
};

}  // namespace zarnik
