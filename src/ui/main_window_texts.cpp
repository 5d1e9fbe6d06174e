// ApplyTexts: every caption, hint, list item and column title of the main window (and of the
// progress window once it exists) in the active language.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "core/numbers.h"
#include "ui/main_window.h"
#include "ui/progress_window.h"

namespace zarnik {

// Looks up the four keys in order and puts them on the list's first four columns. A list with more
// columns keeps the titles of the others, because setHeaderLabels never removes a column. The
// array must hold at least four keys, since the size in the parameter is not checked by the
// compiler.
void MainWindow::setListColumns(QTreeWidget* list, const char* const keys[4]) {
    QStringList titles;
    for (int i = 0; i < 4; ++i) {
        titles << T(keys[i]);
    }
    list->setHeaderLabels(titles);
}

// Widgets, list items, tabs and tool buttons are written through pointers without a null check, so
// the window must be fully built before the first call; the progress window alone may be missing.
// Calling it again is fine: it replaces texts and adds no items.
void MainWindow::ApplyTexts() {
    // The language must be set before the first lookup below. A name other than these two leaves
    // the table on the language it already had.
    if (m_languageName == QStringLiteral("English")) {
        m_table.SetActiveLanguage(0);
    } else if (m_languageName == QStringLiteral("French")) {
        m_table.SetActiveLanguage(1);
    }
    // Both choices are read before any item is renamed or list refreshed and are put back as the
    // last step, so a change of language leaves them as they were.
    const int diskSizeIndex = m_comboBox1->currentIndex();
    const int levelIndex = m_comboBox2->currentIndex();
    // Has to come before the size label below, which is built from this spin box's text: a value
    // of -1 becomes 0 here first.
    if (m_spnDiskSize->value() < 0) {
        m_spnDiskSize->setValue(0);
    }

    // Menus. The Options menu keeps its caption in both languages.
    m_fileMenu->setTitle(T("FileText"));
    m_mnuSplit->setText(T("mnuSplitCap"));
    m_mnuRebuild->setText(T("mnuBuildCap"));
    m_mnuCompare->setText(T("mnuCompareCap"));
    m_mnuVerify->setText(T("mnuVerifyCap"));
    m_mnuExit->setText(T("mnuExitCap"));
    m_mnuBars->setText(T("mnuBarsCap"));
    // Shown beside the item, but the shortcut itself is Compare's (see buildMenus).
    m_mnuCues->setText(T("mnuCuesCap") + QStringLiteral("\tCtrl+C"));
    m_mnuEnglish->setText(T("mnuEnglishCap"));
    m_mnuFrench->setText(T("mnuFrenchCap"));
    m_helpMenu->setTitle(T("HelpText"));
    m_mnuHelpTopics->setText(T("mnuHelpTopicsCap"));
    m_mnuAbout->setText(T("mnuAboutCap"));
    m_mnuToolBarVisible->setText(T("ToolBarVisibleCap"));
    m_mnuToolBarWallpaper->setText(T("ToolBarWallpaperCap"));

    // Formats the text the spin box shows, not its number, so a prefix or suffix set on the box
    // would go into the label too.
    m_label1->setText(QString::fromStdString(FormatThousands(m_spnDiskSize->text().toStdString(), m_table)) +
                      QLatin1Char(' ') + T("BytesText"));
    m_label4->setText(T("CompLevel"));
    m_label3->setText(T("F1L3Cap"));

    // Ties a box to the keys of its title and hint, so that a new box needs one more row and no
    // more code. The rows hold this window's own pointers, which is why the table is built on each
    // call and is not static.
    struct Group {
        QGroupBox* box;
        const char* caption;
        const char* hint;
    };
    const Group groups[] = {
        {m_groupBox1, "GB1Caption", "GB1Hint"},
        {m_groupBox2, "GB2Caption", "GB2Hint"},
        {m_groupBox3, "Compression", "CompressionHint"},
        {m_groupBox4, "GB4Caption", "GB4Hint"},
        {m_groupBox5, "GB5Caption", "GB5Hint"},
        {m_groupBox7, "GB7Caption", "GB7Hint"},
        {m_groupBox8, "GB8Caption", "GB8Hint"},
        {m_groupBox10, "GB10Caption", "GB10Hint"},
        {m_gbDriveSettings, "GB11Caption", "GB11Hint"},
        {m_gbCompare, "gbCompareCap", "gbCompareHint"},
        {m_gbPerformance, "gbPerformanceCap", "gbPerformanceHint"},
    };
    for (const Group& g : groups) {
        g.box->setTitle(T(g.caption));
        setHint(g.box, T(g.hint));
    }

    m_checkBox1->setText(T("CB1Caption"));
    // setItemText only renames items that exist. The two entries must already be there, in the
    // order Linux, Windows.
    m_cmbStubSystem->setItemText(0, T("StubSystemLinux"));
    m_cmbStubSystem->setItemText(1, T("StubSystemWindows"));
    setHint(m_cmbStubSystem, T("StubSystemHint"));
    m_checkBox2->setText(T("CB2Caption"));
    m_chkToolBarWallpaper->setText(T("CB3Caption"));
    m_chkSaveSettingsOnExit->setText(T("chkSSOECaption"));
    m_checkBox4->setText(T("UseCompression"));
    m_chkSplitMethod->setText(T("chkSplitMethodCap"));
    m_chkChecksumFile->setText(T("chkChecksumFileCap"));
    setHint(m_chkChecksumFile, T("chkChecksumFileHint"));
    m_chkOnlySplittable->setText(T("chkOnlySplittableFilesCap"));

    struct Button {
        QPushButton* button;
        const char* caption;
        const char* hint;
    };
    // The three refresh buttons share the B6 keys and the two search buttons the B7 keys, so a
    // changed text shows on all buttons of that set.
    const Button buttons[] = {
        {m_btnSplit, "B1Caption", "B1Hint"},
        {m_button2, "B2Caption", "B2Hint"},
        {m_btnBuild, "B5Caption", "B5Hint"},
        {m_btnSplitRefreshInfo, "B6Caption", "B6Hint"},
        {m_btnBuildRefresh, "B6Caption", "B6Hint"},
        {m_btnRefreshCompare, "B6Caption", "B6Hint"},
        {m_button7, "B7Caption", "B7Hint"},
        {m_btnSearchCompare, "B7Caption", "B7Hint"},
        {m_btnCompare, "btnCompareCap", "btnCompareHint"},
    };
    for (const Button& b : buttons) {
        b.button->setText(T(b.caption));
        setHint(b.button, T(b.hint));
    }

    m_pages->setTabText(0, T("P0Caption"));
    m_pages->setTabText(1, T("P1Caption"));
    m_pages->setTabText(2, T("P2Caption"));
    m_pages->setTabText(3, T("P3Caption"));

    // The position in the array is the item's index in the list; the digits in the keys do not
    // follow it. Item 2, for instance, takes "Radio1". Items after the fifth are not renamed here.
    static const char* const kDiskSizes[5] = {"Radio2", "Radio4", "Radio1", "RB5Text", "Radio7"};
    for (int i = 0; i < 5; ++i) {
        m_comboBox1->setItemText(i, T(kDiskSizes[i]));
    }
    static const char* const kLevels[3] = {"Fastest", "Normal", "Best"};
    for (int i = 0; i < 3; ++i) {
        m_comboBox2->setItemText(i, T(kLevels[i]));
    }
    m_rbtnSameDir->setText(T("RB8Caption"));
    m_rbtnSpecifyDest->setText(T("RB9Caption"));
    m_radioButton3->setText(T("EnglishCaption"));
    m_radioButton6->setText(T("FrenchCaption"));

    // Captions, hints and m_si go together by index: m_si[4] gets "FlashCaption" and "FlashHint".
    // Moving an entry in one array means moving it in the other as well.
    static const char* const kToolCaptions[10] = {
        "SplitCaption",   "BuildCaption",  "CompareCaption", "BarsCaption", "FlashCaption",
        "EnglishCaption", "FrenchCaption", "OptionsCaption", "HelpCaption", "QuitCaption"};
    static const char* const kToolHints[10] = {"SplitHint", "BuildHint",   "CompareHint", "BarsHint",
                                               "FlashHint", "EnglishHint", "FrenchHint",  "OptionsHint",
                                               "HelpHint",  "QuitHint"};
    for (int i = 0; i < 10; ++i) {
        m_si[i]->setText(T(kToolCaptions[i]));
        setHint(m_si[i], T(kToolHints[i]));
    }

    static const char* const kSplitColumns[4] = {"SplitCol1", "SplitCol2", "SplitCol3", "SplitCol4"};
    // Used for both the build and the compare list. The first two titles are borrowed from the
    // split list, where the second one stands in the third column.
    static const char* const kFileColumns[4] = {"SplitCol1", "SplitCol3", "BuildCol3", "BuildCol4"};
    setListColumns(m_listView1, kSplitColumns);
    RefreshSourceList();
    setListColumns(m_lvBuild, kFileColumns);
    RefreshBuildList();
    setListColumns(m_lvCompare, kFileColumns);

    // Uses the same table, so both windows change language together.
    if (m_progressWindow) {
        m_progressWindow->applyTexts(m_table);
    }

    // An index of -1, which means no choice, is put back as such.
    m_comboBox1->setCurrentIndex(diskSizeIndex);
    m_comboBox2->setCurrentIndex(levelIndex);
}

}  // namespace zarnik
