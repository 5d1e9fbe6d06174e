// The four pages of the main window and their controls. Texts are set by ApplyTexts; places
// are set by the layout pass, except inside the file-chooser group boxes, where the tree and
// the list share the width through a splitter.

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <climits>

#include "ui/dir_tree.h"
#include "ui/main_window.h"
#include "ui/named_widget.h"
#include "ui/search_animation.h"

namespace zarnik {
namespace {

// A report-style list: whole rows, one selected row, nothing editable, four columns.
QTreeWidget* MakeList(QWidget* parent, const char* name) {
    auto* list = MakeNamed<QTreeWidget>(parent, name);
    list->setColumnCount(4);
    list->setRootIsDecorated(false);
    // No root decoration and no expandable items make the tree widget behave as a flat list.
    list->setItemsExpandable(false);
    // The view measures one row and takes that height for the rest, which speeds up long folders
    // but holds only while every row is equally high.
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setAllColumnsShowFocus(true);
    // The tree panel beside the list has the same minimum, and the splitter forbids collapsing, so
    // dragging the handle cannot push either half below 150 pixels.
    list->setMinimumWidth(150);
    list->header()->setSectionsClickable(true);
    // With no stretched last section the columns keep the widths they are given; spare room stays
    // empty at the right instead of widening the last column.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(QHeaderView::Interactive);
    return list;
}

// The button has no text yet, so only the height is taken from the size hint; the width of 75 is a
// fixed starting value.
QPushButton* MakeButton(QWidget* parent, const char* name) {
    auto* button = MakeNamed<QPushButton>(parent, name);
    button->resize(75, button->sizeHint().height());
    return button;
}

}  // namespace

// Builds the box, tree, list and buttons of one file page, then stores them in the members that
// belong to that page. The page pointer is compared with m_splitPage and m_buildPage, so both must
// be set before the call. The search button and animation names may be null, and then nothing is
// created for them.
void MainWindow::buildFilePage(QWidget* page, const char* group, const char* panel, const char* tree,
                               const char* splitter, const char* list, const char* defaultButton,
                               const char* refreshButton, const char* searchButton, const char* animation) {
    auto* box = MakeNamed<QGroupBox>(page, group);
    auto* boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(4, 4, 4, 4);
    auto* split = MakeNamed<QSplitter>(box, splitter);
    split->setChildrenCollapsible(false);
    boxLayout->addWidget(split);
    auto* treePanel = MakeNamed<QFrame>(split, panel);
    treePanel->setMinimumWidth(150);
    auto* panelLayout = new QVBoxLayout(treePanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto* folderTree = MakeNamed<DirTree>(treePanel, tree);
    panelLayout->addWidget(folderTree);
    auto* fileList = MakeList(split, list);
    // The order of these two calls makes the tree panel part 0 and the list part 1; the stretch
    // factors and sizes below go by those indexes.
    split->addWidget(treePanel);
    split->addWidget(fileList);
    // Extra width goes to the list alone: leaving the handle aside, a splitter that grows from 550
    // to 650 pixels goes from 150 and 400 to 150 and 500.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({150, 400});

    // The buttons are children of the page, not of the group box, so the box's layout does not
    // manage them.
    auto* main = MakeButton(page, defaultButton);
    auto* refresh = MakeButton(page, refreshButton);
    QPushButton* search = searchButton ? MakeButton(page, searchButton) : nullptr;
    QWidget* anim = nullptr;
    if (animation) {
        // The search animation is placed and started by the search command.
        anim = MakeNamed<SearchAnimation>(page, animation);
        // The size is settled before hiding, so the widget already has its hinted size when it is
        // placed later.
        anim->adjustSize();
        anim->hide();
    }

    // Any page that is neither the split nor the build page falls to the last branch, so a further
    // page built here would overwrite the compare page's members. The split branch stores no
    // search button or animation, since its call passes null for both.
    if (page == m_splitPage) {
        m_groupBox1 = box;
        m_tree1 = folderTree;
        m_listView1 = fileList;
        m_btnSplit = main;
        m_btnSplitRefreshInfo = refresh;
    } else if (page == m_buildPage) {
        m_groupBox7 = box;
        m_tree2 = folderTree;
        m_lvBuild = fileList;
        m_btnBuild = main;
        m_btnBuildRefresh = refresh;
        m_button7 = search;
        m_animate2 = anim;
    } else {
        m_gbCompare = box;
        m_tree4 = folderTree;
        m_lvCompare = fileList;
        m_btnCompare = main;
        m_btnRefreshCompare = refresh;
        m_btnSearchCompare = search;
        m_animate1 = anim;
    }
}

// Creates the tab widget and its four pages, then fills the three file pages. The configuration
// page stays empty until buildConfigPage, which therefore has to run after this. The pages start
// without a parent; addTab hands them to the tab widget.
void MainWindow::buildPages() {
    m_pages = MakeNamed<QTabWidget>(nullptr, "PageControl1");
    m_splitPage = MakeNamed<QWidget>(nullptr, "Split");
    m_buildPage = MakeNamed<QWidget>(nullptr, "Build");
    m_comparePage = MakeNamed<QWidget>(nullptr, "Compare");
    m_configPage = MakeNamed<QWidget>(nullptr, "Config");
    // The order of these calls fixes the tab indexes 0 to 3. ApplyTexts sets the captions by
    // index, and the index of the current tab is saved at exit, so a new order would change what a
    // stored page number means.
    m_pages->addTab(m_splitPage, QString());
    m_pages->addTab(m_buildPage, QString());
    m_pages->addTab(m_comparePage, QString());
    m_pages->addTab(m_configPage, QString());

    buildFilePage(m_splitPage, "GroupBox1", "Panel2", "DirectoryOutline1", "Splitter1", "ListView1",
                  "btnSplit", "btnSplitRefreshInfo", nullptr, nullptr);
    buildFilePage(m_buildPage, "GroupBox7", "Panel14", "DirectoryOutline2", "Splitter2", "lvBuild",
                  "btnBuild", "btnBuildRefresh", "Button7", "Animate2");
    buildFilePage(m_comparePage, "gbCompare", "Panel5", "DirectoryOutline4", "Splitter3", "lvCompare",
                  "btnCompare", "btnRefreshCompare", "btnSearchCompare", "Animate1");
}

// Fills the page made by buildPages. Only the destination box and its folder line get a Qt layout
// here; the controls in the other boxes are merely parented to them.
void MainWindow::buildConfigPage() {
    QWidget* page = m_configPage;

    // Portion size.
    m_groupBox2 = MakeNamed<QGroupBox>(page, "GroupBox2");
    m_comboBox1 = MakeNamed<QComboBox>(m_groupBox2, "ComboBox1");
    // Blank entries hold the five positions, so an index can be selected before any text is set.
    for (int i = 0; i < 5; ++i) {
        m_comboBox1->addItem(QString());
    }
    m_comboBox1->setCurrentIndex(0);
    m_label3 = MakeNamed<QLabel>(m_groupBox2, "Label3");
    m_label1 = MakeNamed<QLabel>(m_groupBox2, "Label1");
    m_label3->setCursor(Qt::PointingHandCursor);
    m_label1->setCursor(Qt::PointingHandCursor);
    m_spnDiskSize = MakeNamed<QSpinBox>(m_groupBox2, "spnDiskSize");
    // No limits: a size that is too small is refused when the split starts.
    m_spnDiskSize->setRange(INT_MIN, INT_MAX);
    m_spnDiskSize->setLocale(QLocale::c());
    // The value has to follow the range: a new spin box stops at 99, and 60000 set first would be
    // cut down to that.
    m_spnDiskSize->setValue(60000);
    m_spnDiskSize->resize(121, m_spnDiskSize->sizeHint().height());
    // A child hidden explicitly stays hidden when its page is shown, so it takes a later show call
    // to bring it up.
    m_spnDiskSize->hide();

    // Language.
    m_groupBox8 = MakeNamed<QGroupBox>(page, "GroupBox8");
    // Neither language button is checked here; the choice is shown once the language in force is
    // known.
    m_radioButton3 = MakeNamed<QRadioButton>(m_groupBox8, "RadioButton3");
    m_radioButton6 = MakeNamed<QRadioButton>(m_groupBox8, "RadioButton6");

    // Destination: two radio buttons on top, the tree, the folder line at the bottom.
    m_groupBox4 = MakeNamed<QGroupBox>(page, "GroupBox4");
    auto* destLayout = new QVBoxLayout(m_groupBox4);
    destLayout->setContentsMargins(4, 4, 4, 4);
    destLayout->setSpacing(2);
    // Both radio buttons have this panel as their parent, which is what makes them exclude each
    // other.
    m_panel13 = MakeNamed<QFrame>(m_groupBox4, "Panel13");
    m_rbtnSameDir = MakeNamed<QRadioButton>(m_panel13, "rbtnSameDirAsSource");
    m_rbtnSpecifyDest = MakeNamed<QRadioButton>(m_panel13, "rbtnSpecifyDest");
    m_rbtnSameDir->setChecked(true);
    // The tree must exist before the click handler is called below, because the handler sets the
    // tree's state.
    m_tree3 = MakeNamed<DirTree>(m_groupBox4, "DirectoryOutline3");
    // "Same folder as the source" is on from the start, so the tree starts as that choice
    // leaves it: disabled and silver.
    rbtnSameDirAsSourceClick();
    m_panel6 = MakeNamed<QFrame>(m_groupBox4, "Panel6");
    m_panel6->setFrameShape(QFrame::StyledPanel);
    m_label5 = MakeNamed<QLabel>(m_panel6, "Label5");
    auto* folderLine = new QHBoxLayout(m_panel6);
    folderLine->setContentsMargins(3, 3, 3, 3);
    folderLine->addWidget(m_label5);
    destLayout->addWidget(m_panel13);
    // The stretch of 1 gives all spare height to the tree, while the rows around it keep their own
    // height.
    destLayout->addWidget(m_tree3, 1);
    destLayout->addWidget(m_panel6);
    // A split also writes NAME.sha256 beside its portions; off unless stored on.
    m_chkChecksumFile = MakeNamed<QCheckBox>(m_groupBox4, "chkChecksumFile");
    // Rows appear in the order they are added, so this box ends up beneath the folder line.
    destLayout->addWidget(m_chkChecksumFile);

    // Self-rebuilder.
    m_groupBox5 = MakeNamed<QGroupBox>(page, "GroupBox5");
    m_checkBox1 = MakeNamed<QCheckBox>(m_groupBox5, "CheckBox1");
    m_cmbStubSystem = MakeNamed<QComboBox>(m_groupBox5, "cmbStubSystem");
    // Adding the first entry to an empty combo box selects it, so index 0 is current without a
    // further call.
    m_cmbStubSystem->addItem(QString());
    m_cmbStubSystem->addItem(QString());

    // User interface.
    m_groupBox10 = MakeNamed<QGroupBox>(page, "GroupBox10");
    m_checkBox2 = MakeNamed<QCheckBox>(m_groupBox10, "CheckBox2");
    m_chkToolBarWallpaper = MakeNamed<QCheckBox>(m_groupBox10, "chkToolBarWallpaper");
    m_chkOnlySplittable = MakeNamed<QCheckBox>(m_groupBox10, "chkOnlySplittableFiles");
    m_checkBox2->setChecked(true);
    m_chkToolBarWallpaper->setChecked(true);

    // Save on exit.
    m_gbDriveSettings = MakeNamed<QGroupBox>(page, "gbDriveSettings");
    m_chkSaveSettingsOnExit = MakeNamed<QCheckBox>(m_gbDriveSettings, "chkSaveSettingsOnExit");
    m_chkSaveSettingsOnExit->setChecked(true);

    // Compression.
    m_groupBox3 = MakeNamed<QGroupBox>(page, "GroupBox3");
    m_checkBox4 = MakeNamed<QCheckBox>(m_groupBox3, "CheckBox4");
    m_label4 = MakeNamed<QLabel>(m_groupBox3, "Label4");
    m_comboBox2 = MakeNamed<QComboBox>(m_groupBox3, "ComboBox2");
    for (int i = 0; i < 3; ++i) {
        m_comboBox2->addItem(QString());
    }
    // The middle of the three entries is the starting choice. It can be selected only after the
    // loop, since an index without an entry leaves nothing selected.
    m_comboBox2->setCurrentIndex(1);

    // Performance: the faster method is the only one; the box shows it and cannot change it.
    m_gbPerformance = MakeNamed<QGroupBox>(page, "gbPerformance");
    m_chkSplitMethod = MakeNamed<QCheckBox>(m_gbPerformance, "chkSplitMethod");
    m_chkSplitMethod->setChecked(true);
    m_chkSplitMethod->setEnabled(false);

    m_button2 = MakeButton(page, "Button2");
}

}  // namespace zarnik
