// The user-interface options of the main window (language, progress bars, flashing cues,
// tool bar, wallpaper, save on exit), the Config page's handlers, the page change, help and
// about.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "core/numbers.h"
#include "ui/dir_tree.h"
#include "ui/help_window.h"
#include "ui/main_window.h"
#include "ui/resources.h"

namespace zarnik {

// ---- Language ----

void MainWindow::mnuEnglishClick() {
    setLanguage(false);
}

void MainWindow::mnuFrenchClick() {
    setLanguage(true);
}

void MainWindow::setLanguage(bool french) {
    QAction* item = french ? m_mnuFrench : m_mnuEnglish;
    QAction* other = french ? m_mnuEnglish : m_mnuFrench;
    if (item->isChecked()) {
        return;
    }
    item->setChecked(true);
    m_languageName = french ? QStringLiteral("French") : QStringLiteral("English");
    other->setChecked(false);
    m_store.StoreLanguage(french ? SettingsStore::FrenchName() : SettingsStore::EnglishName());
    m_table.SetActiveLanguage(french ? 1 : 0);
    m_toolkitLanguage.apply(french);
    m_helpFile = HelpFilePath(m_helpFolder, french);
    m_si[5]->setEnabled(french);
    m_si[6]->setEnabled(!french);
    (french ? m_radioButton6 : m_radioButton3)->setChecked(true);
    ApplyTexts();
    DoFormResize();
    // The hint panel follows the switch at once, not at the next move of the mouse.
    QWidget* hovered = QApplication::widgetAt(QCursor::pos());
    DisplayHint(hovered && isAncestorOf(hovered) ? hovered : this);
}

// ---- Progress bars and flashing cues ----

void MainWindow::mnuBarsClick() {
    m_progressBarsOn = !m_progressBarsOn;
    m_mnuBars->setChecked(m_progressBarsOn);
    m_store.StoreProgressBars(m_progressBarsOn);
    setHint(m_si[3], T("BarsHint"));
}

void MainWindow::mnuCuesClick() {
    m_flashingCuesOn = !m_flashingCuesOn;
    m_mnuCues->setChecked(m_flashingCuesOn);
    m_store.StoreFlashingCues(m_flashingCuesOn);
    setHint(m_si[4], T("FlashHint"));
}

// ---- Tool bar and wallpaper ----

void MainWindow::CheckBox2Click(bool fromPopup) {
    if (fromPopup) {
        // The popup item stands for the check box: flip the box, then act on its state.
        m_checkBox2->setChecked(!m_checkBox2->isChecked());
    }
    const bool on = m_checkBox2->isChecked();
    m_store.StoreToolBarOn(on);
    m_speedBar->setVisible(on);
    m_mnuToolBarVisible->setChecked(on);
    DoFormResize();
}

void MainWindow::chkToolBarWallpaperClick(bool fromPopup) {
    if (fromPopup) {
        m_chkToolBarWallpaper->setChecked(!m_chkToolBarWallpaper->isChecked());
    }
    const bool on = m_chkToolBarWallpaper->isChecked();
    m_store.StoreToolBarWallpaper(on);
    applyWallpaper(on);
    m_mnuToolBarWallpaper->setChecked(on);
    DoFormResize();
}

void MainWindow::applyWallpaper(bool on) {
    const QPixmap wallpaper = ToolBarWallpaper();
    if (on && !wallpaper.isNull()) {
        // The picture is tiled with its mirror image beside it: each copy meets the next at
        // matching edges, so a bar wider than the picture shows no seam.
        QPixmap tile(wallpaper.width() * 2, wallpaper.height());
        tile.fill(Qt::transparent);
        {
            QPainter painter(&tile);
            painter.drawPixmap(0, 0, wallpaper);
            painter.drawImage(wallpaper.width(), 0, wallpaper.toImage().mirrored(true, false));
        }
        QPalette palette = m_speedBar->palette();
        palette.setBrush(QPalette::Window, QBrush(tile));
        m_speedBar->setPalette(palette);
        m_speedBar->setAutoFillBackground(true);
    } else {
        m_speedBar->setPalette(QPalette());
        m_speedBar->setAutoFillBackground(false);
    }
    m_speedBar->update();
}

void MainWindow::chkSaveSettingsOnExitClick() {
    m_store.StoreSaveSettings(m_chkSaveSettingsOnExit->isChecked());
}

// ---- Config page ----

void MainWindow::CheckBox4Click() {
    const bool on = m_checkBox4->isChecked();
    m_label4->setEnabled(on);
    m_comboBox2->setEnabled(on);
}

void MainWindow::rbtnSameDirAsSourceClick() {
    m_tree3->setEnabled(false);
    // Silver, with the folder names in a dark grey that stays readable on it (the style's
    // own disabled text colour is close to silver itself).
    QPalette palette = m_tree3->palette();
    palette.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x40, 0x40, 0x40));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x40, 0x40, 0x40));
    m_tree3->setPalette(palette);
}

void MainWindow::rbtnSpecifyDestClick() {
    m_tree3->setEnabled(true);
    m_tree3->setPalette(QPalette());
}

void MainWindow::DirTree3Change() {
    m_label5->setText(m_tree3->currentFolder());
}

void MainWindow::setSpinValue(int value) {
    m_spnDiskSize->setValue(value);
}

// ---- Portion size ----

void MainWindow::ComboBox1Change() {
    static constexpr std::int64_t kSizes[5] = {kFloppy720K, kFloppy144M, kFloppy163M, 0, kFreeSpacePortion};
    const int index = m_comboBox1->currentIndex();
    if (index == 3) {
        if (m_spnDiskSize->value() < 0) {
            m_spnDiskSize->setValue(0);
        }
        m_portionSize = m_spnDiskSize->value();
        m_spnDiskSize->show();
    } else {
        m_spnDiskSize->hide();
        if (index >= 0 && index < 5) {
            m_portionSize = kSizes[index];
        }
    }
    m_label1->setText(QString::fromStdString(FormatThousands(m_spnDiskSize->text().toStdString(), m_table)) +
                      QLatin1Char(' ') + T("BytesText"));
    RefreshSourceList();
}

void MainWindow::Label1Click() {
    m_comboBox1->setCurrentIndex(3);
    ComboBox1Change();
}

void MainWindow::spnDiskSizeExit() {
    m_portionSize = m_spnDiskSize->value();
    m_label1->setText(m_spnDiskSize->text());
}

// ---- Pages, help, about ----

void MainWindow::PageControl1Change() {
    DoFormResize();
    DoFormResize();
    QWidget* page = m_pages->currentWidget();
    if (page == m_splitPage) {
        RefreshSourceList();
        m_listView1->setFocus();
    } else if (page == m_buildPage) {
        RefreshBuildList();
    } else if (page == m_comparePage) {
        RefreshCompareList();
    }
}

void MainWindow::SpeedButton9Click() {
    {
        const QSignalBlocker quiet(m_pages);
        m_pages->setCurrentWidget(m_configPage);
    }
    DoFormResize();
}

void MainWindow::mnuHelpTopicsClick() {
    if (!m_helpFile.isEmpty() && m_helpHook) {
        m_helpHook(m_helpFile, 0);
    }
}

void MainWindow::mnuAboutClick() {
    if (m_aboutBox) {
        m_aboutBox->exec();
    }
}

}  // namespace zarnik
