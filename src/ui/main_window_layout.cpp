// The layout pass of the main window (DoFormResize) and its resize rule (FormResize).
// Page buttons hug the right edge of their page, the file-chooser group boxes fill the rest,
// and the Config page is arranged in columns whose widths follow the page width. Heights come
// from the controls' own size hints, so the arrangement holds in every font and language.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <algorithm>

#include "ui/main_window.h"

namespace zarnik {
namespace {

// Width of the right-hand column of the Config page (the "Save on exit" group's width). It
// grows when a caption in it would be cut, as far as the language group beside it allows.
constexpr int kDriveSettingsWidth = 165;

int Height(const QWidget* w) {
    return w->sizeHint().height();
}

// Where the first control inside a group box goes: below its title.
int GroupTop(const QGroupBox* box) {
    return std::max(16, box->fontMetrics().height() + 6);
}

// The buttons of a page share one width, wide enough for the longest caption.
int ButtonWidth(std::initializer_list<QPushButton*> buttons) {
    int width = 75;
    for (const QPushButton* b : buttons) {
        if (b) {
            width = std::max(width, b->sizeHint().width());
        }
    }
    return width;
}

// A file page: the group box fills the page but for a column of buttons on the right.
void LayoutFilePage(QWidget* page, QGroupBox* box, QPushButton* main, QPushButton* refresh,
                    QPushButton* search) {
    const int w = page->width();
    const int h = page->height();
    const int bw = ButtonWidth({main, refresh, search});
    const int bh = Height(main);
    main->setGeometry(w - bw - 4, 4, bw, bh);
    refresh->setGeometry(main->x(), bh + 8, bw, bh);
    if (search) {
        search->setGeometry(refresh->x(), refresh->y() + bh + 4, bw, bh);
    }
    box->setGeometry(4, 4, w - bw - 16, h - 12);
}

void PlaceCheck(QCheckBox* check, int left, int top, int width) {
    check->setGeometry(left, top, width, Height(check));
}

}  // namespace

void MainWindow::DoFormResize() {
    if (m_inLayout) {
        return;
    }
    m_inLayout = true;
    // Painting is suspended for the pass so that the controls do not move one by one.
    setUpdatesEnabled(false);
    statusBar()->setFixedHeight(24);
    // Settle the window's own arrangement first (tool bar shown or hidden), then give every
    // page the size of the visible one: hidden pages are placed too.
    layout()->activate();
    centralWidget()->layout()->activate();
    const QSize pageSize = m_pages->currentWidget()->size();
    for (QWidget* page : {m_splitPage, m_buildPage, m_comparePage, m_configPage}) {
        page->resize(pageSize);
    }

    LayoutFilePage(m_splitPage, m_groupBox1, m_btnSplit, m_btnSplitRefreshInfo, nullptr);
    LayoutFilePage(m_buildPage, m_groupBox7, m_btnBuild, m_btnBuildRefresh, m_button7);
    LayoutFilePage(m_comparePage, m_gbCompare, m_btnCompare, m_btnRefreshCompare, m_btnSearchCompare);

    const int pageW = m_configPage->width();
    const int pageH = m_configPage->height();

    // Portion size group.
    const int top2 = GroupTop(m_groupBox2);
    m_comboBox1->move(4, top2);
    m_comboBox1->resize(m_comboBox1->width(), Height(m_comboBox1));
    m_label3->adjustSize();
    m_label1->adjustSize();
    m_label3->move(4, m_comboBox1->y() + m_comboBox1->height() + 8);
    m_label1->move(m_label3->x() + m_label3->width() + 4, m_label3->y());
    const int spinH = Height(m_spnDiskSize);
    // Centred on the label it covers (the label shows the size while the editor is hidden).
    m_spnDiskSize->setGeometry(m_label1->x() - 1, m_label1->y() + (m_label1->height() - spinH) / 2, 121,
                               spinH);
    m_groupBox2->move(4, 4);
    const int width2 = m_spnDiskSize->width() + m_label3->width() + 12;
    const int height2 =
        std::max(m_spnDiskSize->y() + spinH, top2 + Height(m_checkBox4) + 7 + Height(m_comboBox2)) + 8;
    m_groupBox2->resize(width2, height2);
    m_comboBox1->resize(width2 - 8, m_comboBox1->height());

    // Destination group, below the portion size group.
    m_label5->adjustSize();
    m_panel6->setFixedHeight(m_label5->height() + 6);
    const int radioH = Height(m_rbtnSameDir);
    m_panel13->setFixedHeight(2 * radioH + 6);
    m_groupBox4->setGeometry(4, m_groupBox3->y() + m_groupBox3->height() + 4, width2, pageH - height2 - 12);

    // About button, bottom right.
    const int aboutW = ButtonWidth({m_button2});
    m_button2->setGeometry(pageW - aboutW - 4, pageH - Height(m_button2) - 4, aboutW, Height(m_button2));

    // Language group, between the portion size group and the right-hand column.
    const int left8 = m_groupBox2->x() + m_groupBox2->width() + 4;
    const int top8 = GroupTop(m_groupBox8);
    int columnW = kDriveSettingsWidth;
    for (const QCheckBox* check : {m_checkBox1, m_checkBox2, m_chkToolBarWallpaper, m_chkOnlySplittable,
                                   m_chkSaveSettingsOnExit, m_chkSplitMethod, m_checkBox4}) {
        columnW = std::max(columnW, check->sizeHint().width() + 16);
    }
    // The self-rebuilder's system list stands beside its check box.
    columnW =
        std::max(columnW, m_checkBox1->sizeHint().width() + 6 + m_cmbStubSystem->sizeHint().width() + 16);
    const int languageW =
        std::max(m_radioButton3->sizeHint().width(), m_radioButton6->sizeHint().width()) + 16;
    const int wantedW = columnW;
    columnW = std::max(kDriveSettingsWidth, std::min(columnW, pageW - left8 - languageW - 8));
    m_groupBox8->setGeometry(left8, 4, pageW - left8 - columnW - 8, height2);
    m_radioButton3->setGeometry(8, top8, m_groupBox8->width() - 16, Height(m_radioButton3));
    m_radioButton6->setGeometry(8, top8 + Height(m_radioButton3) + 2, m_groupBox8->width() - 16,
                                Height(m_radioButton6));

    // Right-hand column, below the compression group. When a caption would be cut (long French
    // captions on a narrow window) it also takes the free room below the language group.
    int left3 = m_groupBox3->x();
    if (wantedW > columnW) {
        left3 = left8;
        columnW = pageW - left8 - 4;
    }
    const int inner = columnW - 16;
    const int top5 = GroupTop(m_groupBox5);
    const int systemH = Height(m_cmbStubSystem);
    const int row5H = std::max(systemH, Height(m_checkBox1));
    m_checkBox1->setGeometry(8, top5 + (row5H - Height(m_checkBox1)) / 2, m_checkBox1->sizeHint().width(),
                             Height(m_checkBox1));
    const int systemLeft = m_checkBox1->x() + m_checkBox1->width() + 6;
    m_cmbStubSystem->setGeometry(systemLeft, top5 + (row5H - systemH) / 2,
                                 std::min(m_cmbStubSystem->sizeHint().width(), columnW - systemLeft - 8),
                                 systemH);
    m_groupBox5->setGeometry(left3, m_groupBox3->height() + 8, columnW, top5 + row5H + 6);
    const int top10 = GroupTop(m_groupBox10);
    PlaceCheck(m_checkBox2, 8, top10, inner);
    PlaceCheck(m_chkToolBarWallpaper, 8, m_checkBox2->y() + m_checkBox2->height() + 2, inner);
    PlaceCheck(m_chkOnlySplittable, 8, m_chkToolBarWallpaper->y() + m_chkToolBarWallpaper->height() + 2,
               inner);
    m_groupBox10->setGeometry(left3, m_groupBox5->y() + m_groupBox5->height() + 4, columnW,
                              m_chkOnlySplittable->y() + m_chkOnlySplittable->height() + 10);
    const int top11 = GroupTop(m_gbDriveSettings);
    PlaceCheck(m_chkSaveSettingsOnExit, 8, top11, inner);
    m_gbDriveSettings->setGeometry(left3, m_groupBox10->y() + m_groupBox10->height() + 4, columnW,
                                   top11 + m_chkSaveSettingsOnExit->height() + 8);
    const int topP = GroupTop(m_gbPerformance);
    PlaceCheck(m_chkSplitMethod, 8, topP, inner);
    m_gbPerformance->setGeometry(left3, m_gbDriveSettings->y() + m_gbDriveSettings->height() + 4, columnW,
                                 m_chkSplitMethod->y() + m_chkSplitMethod->height() + 10);

    // Destination radio buttons.
    // The panel fills the group box's width inside its margins.
    const int panelW = m_groupBox4->width() - 8;
    m_rbtnSameDir->setGeometry(2, 2, panelW - 4, radioH);
    m_rbtnSpecifyDest->setGeometry(2, radioH + 4, panelW - 4, radioH);

    // Compression group, top of the right-hand column.
    const int leftC = m_groupBox8->x() + m_groupBox8->width() + 4;
    m_groupBox3->setGeometry(leftC, m_groupBox2->y(), pageW - leftC - 4, height2);
    const int top3 = GroupTop(m_groupBox3);
    PlaceCheck(m_checkBox4, 4, top3, m_groupBox3->width() - 8);
    m_label4->adjustSize();
    m_label4->move(4, m_checkBox4->y() + m_checkBox4->height() + 7);
    const int comboH = Height(m_comboBox2);
    const int comboLeft = m_label4->x() + m_label4->width() + 4;
    m_comboBox2->setGeometry(comboLeft, m_label4->y() + (m_label4->height() - comboH) / 2,
                             m_groupBox3->width() - comboLeft - 4, comboH);

    setUpdatesEnabled(true);
    update();
    m_inLayout = false;
}

void MainWindow::FormResize() {
    if (m_inResize) {
        return;
    }
    m_inResize = true;
    if (width() < 640 || height() < 490) {
        resize(std::max(width(), 640), std::max(height(), 490));
    }
    DoFormResize();
    DoFormResize();
    if (const QScreen* s = screen()) {
        const QRect area = s->geometry();
        QRect frame = frameGeometry();
        int left = frame.x();
        int top = frame.y();
        if (frame.right() + 1 > area.width()) {
            left = std::max(0, area.width() - frame.width() - 10);
        }
        if (frame.bottom() + 1 > area.height()) {
            top = std::max(0, area.height() - frame.height() - 10);
        }
        // A window moved past the left or top edge comes back too: its title bar and menu
        // must stay within reach.
        left = std::max(left, area.left());
        top = std::max(top, area.top());
        if (left != frame.x() || top != frame.y()) {
            move(left, top);
        }
    }
    m_inResize = false;
}

}  // namespace zarnik
