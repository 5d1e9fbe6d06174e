#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "catalog/list_sort.h"
#include "commands/rebuild_command.h"
#include "core/drives.h"
#include "core/engine_context.h"
#include "core/host.h"
#include "core/temp_file.h"
#include "lang/translation_table.h"
#include "settings/settings_store.h"
#include "ui/host_window.h"
#include "ui/toolkit_language.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zarnik {

class CompareWindow;
class DestChooser;
class DirTree;
class ProgressWindow;
class SearchResultsWindow;
enum class SearchOutcome;

// The program's working window ("TForm1"): the Split, Build, Compare and Config pages, the
// main menu, the tool bar, the status bar with hints and a clock, and the commands that the
// pages, menus and tool buttons start. Its parts live in main_window_*.cpp by concern.
class MainWindow : public QMainWindow, public HostWindow {
    Q_OBJECT

public:
    // Shows a plain box (text, caption, OK only); tests replace it so that nothing blocks.
    using MessageHook = std::function<void(const QString& text, const QString& caption)>;
    // Opens the help file (empty topic: its contents).
    using HelpHook = std::function<void(const QString& file, int topic)>;

    MainWindow(TranslationTable& table, Drives& drives, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Wiring done by start-up (or a test) before FormCreate.
    void setHost(Host* host) { m_host = host; }
    void setMessageHook(MessageHook hook) { m_messageHook = std::move(hook); }
    void setHelpHook(HelpHook hook) { m_helpHook = std::move(hook); }
    void setProgramFolder(const QString& folder);
    void setSplash(QWidget* splash) { m_splash = splash; }
    void setAboutBox(QDialog* about) { m_aboutBox = about; }
    void setProgressWindow(ProgressWindow* progress) { m_progressWindow = progress; }
    void setDestChooser(DestChooser* chooser) { m_destChooser = chooser; }
    void setCompareWindow(CompareWindow* compare) { m_compareWindow = compare; }
    void setSearchResults(SearchResultsWindow* results) { m_searchResults = results; }

    // The modal steps of the commands. Start-up leaves the defaults (the real dialogs);
    // tests answer them without blocking.
    struct ModalSteps {
        std::function<bool(DestChooser& chooser, int language)> chooseDestination;
        // The save dialog of a Rename: the chosen file, or empty when dismissed.
        std::function<QString()> saveAs;
        std::function<void(CompareWindow& compare)> compare;
        std::function<SearchOutcome(SearchResultsWindow& results)> searchResults;
    };
    ModalSteps& modalSteps() { return m_modal; }

    // Creation steps of the window, in the order start-up runs them.
    void FormCreate();
    // Re-applies every text of the main window (and of the progress window, once it exists).
    void ApplyTexts();
    // The layout pass of the pages (see main_window_layout.cpp).
    void DoFormResize();

    // Lists of the three pages.
    void RefreshSourceList();
    void RefreshBuildList();
    void RefreshCompareList();
    // The Date / Time text of the lists: short date, a blank and long time; the time is left
    // out at exactly midnight.
    static QString DateTimeText(std::int64_t modifiedTime);
    static QString LongTimeFormat();

    // True while the status bar's clock runs (it stops while a command runs).
    bool clockRunning() const;

    // HostWindow
    void setStatusPanel(int panel, const QString& text) override;
    void setBusy(bool busy) override;
    std::optional<QString> chooseDestinationFolder(const QString& fileName, std::int64_t fileSize) override;
    QString askSaveName(const QString& proposed) override;
    CompareResult showComparison(const std::filesystem::path& first,
                                 const std::filesystem::path& second) override;
    void showCue(Cue cue) override;
    QString statusPanel(int panel) const;

    // State that the commands read.
    bool progressBarsOn() const { return m_progressBarsOn; }
    bool flashingCuesOn() const { return m_flashingCuesOn; }
    const QString& languageName() const { return m_languageName; }
    const QString& helpFolder() const { return m_helpFolder; }
    const QString& helpFile() const { return m_helpFile; }
    const QString& selectedSourceName() const { return m_selectedSourceName; }
    std::int64_t portionSize() const { return m_portionSize; }
    const QString& cueTarget() const { return m_cueTarget; }
    const TranslationTable& table() const { return m_table; }

    // Where a file handed to the window from outside is chosen: the page it was dropped on, or
    // (Automatic, for a file named on the command line) the Rebuild page for a portion of a
    // set the Rebuild list shows, the Split page for anything else.
    enum class FileTarget { Automatic, SplitPage, BuildPage, ComparePage };
    // Shows the file's folder on that page and makes its row (or its set's row) current.
    // False when no row could be chosen; the folder is shown all the same.
    bool chooseFile(const QString& path, FileTarget target = FileTarget::Automatic);

    // The flashing cue: blinks the control named `target` while a message about it is shown.
    void startCue(const QString& target);
    void stopCue();
    // True while the flashing cue has `target` blanked out.
    bool cueBlanked(const QWidget* target) const;

    // The long part of the hint of `widget`, of its nearest parent with one, or the banner.
    QString hintFor(const QWidget* widget) const;
    void DisplayHint(const QWidget* widget);

    // Texts of a hint: the short part (tool tip) and the long part (status bar).
    static QString ShortHint(const QString& hint);
    static QString LongHint(const QString& hint);

signals:
    // The window was closed: the program ends.
    void closed();

public slots:
    // Commands.
    void btnSplitClick();
    void btnBuildClick();
    void btnCompareClick();
    // Reads the set of the Rebuild (or, on the Compare page, the Compare) list's selected row
    // and shows whether it is whole; writes nothing.
    void mnuVerifyClick();
    void Button7Click();
    void btnSearchCompareClick();
    // Options.
    void mnuEnglishClick();
    void mnuFrenchClick();
    void mnuBarsClick();
    void mnuCuesClick();
    void mnuHelpTopicsClick();
    void mnuAboutClick();
    void mnuExitClick();
    void SpeedButton9Click();
    void CheckBox2Click(bool fromPopup = false);
    void chkToolBarWallpaperClick(bool fromPopup = false);
    void chkSaveSettingsOnExitClick();
    void CheckBox4Click();
    void rbtnSameDirAsSourceClick();
    void rbtnSpecifyDestClick();
    void DirTree3Change();
    // Portion size.
    void ComboBox1Change();
    void Label1Click();
    void spnDiskSizeExit();
    // Pages and lists.
    void PageControl1Change();
    void ListView1Click();
    void ListView1ColumnClick(int column);
    void FileListColumnClick(QTreeWidget* list, int column);
    // Timers.
    void Timer1Timer();
    void tmrClockTimer();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // What the settings store hands back for the creation steps to apply afterwards.
    struct LoadedOptions {
        bool toolBarOn = true;
        bool wallpaperOn = false;
    };
    LoadedOptions LoadSettings();
    void SaveExitSettings();

    // Construction, by area (main_window_pages.cpp, main_window_chrome.cpp).
    void buildPages();
    void buildFilePage(QWidget* page, const char* group, const char* panel, const char* tree,
                       const char* splitter, const char* list, const char* defaultButton,
                       const char* refreshButton, const char* searchButton, const char* animation);
    void buildConfigPage();
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void connectSignals();
    void FormShow();
    void FormClose();
    void FormResize();
    void applyWallpaper(bool on);
    void setLanguage(bool french);

    QString T(const char* key) const;
    void setHint(QWidget* widget, const QString& hint);
    void setSpinValue(int value);
    QPushButton* pageDefaultButton() const;
    void refreshSplitFileList(QTreeWidget* list, DirTree* tree);
    void applyDriveSettings(const DriveSettings& drives);
    // Greys out the Windows self-rebuilder when its stub data files are not in the program's
    // folder (a build without the cross compiler), and falls back to Linux then.
    void updateStubSystemChoice();
    void applyMainOptions(const MainOptions& options);
    void setListColumns(QTreeWidget* list, const char* const keys[4]);

    // A list row's file name as the file system spells it (the row's text is for display).
    static constexpr int kNativeNameRole = Qt::UserRole + 1;
    static std::string nativeName(const QTreeWidgetItem* item);
    static std::filesystem::path nativeFolder(const DirTree* tree);
    void runSplit();
    void rebuildCommand(RebuildMode mode);
    EngineContext engineContext();
    void searchCommand(DirTree* tree, QTreeWidget* list, QPushButton* button, QWidget* animation);
    void selectFoundFile(DirTree* tree, QTreeWidget* list, const QString& path);

    void showBox(const QString& text, const QString& caption, BoxIcon icon);

    TranslationTable& m_table;
    Drives& m_drives;
    Host* m_host = nullptr;
    TempFileRecord m_tempFile;
    MessageHook m_messageHook;
    HelpHook m_helpHook;
    QString m_programFolder;
    QWidget* m_splash = nullptr;
    QDialog* m_aboutBox = nullptr;
    ProgressWindow* m_progressWindow = nullptr;
    DestChooser* m_destChooser = nullptr;
    CompareWindow* m_compareWindow = nullptr;
    SearchResultsWindow* m_searchResults = nullptr;
    ModalSteps m_modal;

    // Window state.
    bool m_progressBarsOn = false;
    bool m_flashingCuesOn = false;
    QString m_languageName = QStringLiteral("English");
    ToolkitLanguage m_toolkitLanguage;
    std::optional<WindowPlace> m_storedPlace;
    QString m_saveProposal;  // where the next save dialog opens: a folder and a file name
    QString m_helpFolder;
    QString m_helpFile;
    QString m_selectedSourceName;
    std::string m_selectedSourceFile;
    // While a message points at a control: that control, and the page to return to.
    QWidget* m_cueControl = nullptr;
    QWidget* m_cueReturnPage = nullptr;
    std::int64_t m_portionSize = 730112;
    QString m_cueTarget;
    bool m_created = false;
    static constexpr const char* kPanelNames[3] = {"Panel2", "Panel14", "Panel5"};
    int panelWidth(int index) const;
    // The folder-tree panels' widths as loaded, kept for a page that is never shown in a run:
    // its panel is not laid out then, and its own width is not the user's.
    int m_loadedPanelWidth[3] = {150, 150, 150};
    bool m_panelShown[3] = {};
    bool m_centred = false;
    bool m_inResize = false;
    bool m_inLayout = false;
    // Sort orders: the Split list's own, and one shared by the Build and Compare lists. The
    // plain values are what the rows' comparisons read.
    SortCode m_splitSort;
    SortCode m_fileSort;
    int m_splitSortCode = 0;
    int m_fileSortCode = 0;
    SettingsStore m_store;

    // Chrome.
    QFrame* m_speedBar = nullptr;
    QToolBar* m_toolBar = nullptr;
    QTabWidget* m_pages = nullptr;
    QLabel* m_panel[2] = {nullptr, nullptr};
    QMenu* m_fileMenu = nullptr;
    QMenu* m_optionsMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    QMenu* m_popup = nullptr;
    QAction* m_mnuSplit = nullptr;
    QAction* m_mnuRebuild = nullptr;
    QAction* m_mnuCompare = nullptr;
    QAction* m_mnuVerify = nullptr;
    QAction* m_mnuExit = nullptr;
    QAction* m_mnuCues = nullptr;
    QAction* m_mnuBars = nullptr;
    QAction* m_mnuEnglish = nullptr;
    QAction* m_mnuFrench = nullptr;
    QAction* m_mnuHelpTopics = nullptr;
    QAction* m_mnuAbout = nullptr;
    QAction* m_mnuToolBarVisible = nullptr;
    QAction* m_mnuToolBarWallpaper = nullptr;
    QToolButton* m_si[10] = {};
    QTimer* m_timer1 = nullptr;
    QTimer* m_tmrClock = nullptr;

    // Pages.
    QWidget* m_splitPage = nullptr;
    QWidget* m_buildPage = nullptr;
    QWidget* m_comparePage = nullptr;
    QWidget* m_configPage = nullptr;
    QGroupBox* m_groupBox1 = nullptr;
    DirTree* m_tree1 = nullptr;
    QTreeWidget* m_listView1 = nullptr;
    QPushButton* m_btnSplit = nullptr;
    QPushButton* m_btnSplitRefreshInfo = nullptr;
    QGroupBox* m_groupBox7 = nullptr;
    DirTree* m_tree2 = nullptr;
    QTreeWidget* m_lvBuild = nullptr;
    QPushButton* m_btnBuild = nullptr;
    QPushButton* m_btnBuildRefresh = nullptr;
    QPushButton* m_button7 = nullptr;
    QWidget* m_animate2 = nullptr;
    QGroupBox* m_gbCompare = nullptr;
    DirTree* m_tree4 = nullptr;
    QTreeWidget* m_lvCompare = nullptr;
    QPushButton* m_btnCompare = nullptr;
    QPushButton* m_btnRefreshCompare = nullptr;
    QPushButton* m_btnSearchCompare = nullptr;
    QWidget* m_animate1 = nullptr;
    // Config page.
    QGroupBox* m_groupBox2 = nullptr;
    QComboBox* m_comboBox1 = nullptr;
    QLabel* m_label3 = nullptr;
    QLabel* m_label1 = nullptr;
    QSpinBox* m_spnDiskSize = nullptr;
    QGroupBox* m_groupBox8 = nullptr;
    QRadioButton* m_radioButton3 = nullptr;
    QRadioButton* m_radioButton6 = nullptr;
    QGroupBox* m_groupBox4 = nullptr;
    QFrame* m_panel13 = nullptr;
    QRadioButton* m_rbtnSameDir = nullptr;
    QRadioButton* m_rbtnSpecifyDest = nullptr;
    DirTree* m_tree3 = nullptr;
    QFrame* m_panel6 = nullptr;
    QLabel* m_label5 = nullptr;
    QGroupBox* m_groupBox5 = nullptr;
    QCheckBox* m_checkBox1 = nullptr;
    QComboBox* m_cmbStubSystem = nullptr;  // 0 Linux, 1 Windows
    QGroupBox* m_groupBox10 = nullptr;
    QCheckBox* m_checkBox2 = nullptr;
    QCheckBox* m_chkToolBarWallpaper = nullptr;
    QCheckBox* m_chkOnlySplittable = nullptr;
    QGroupBox* m_gbDriveSettings = nullptr;
    QCheckBox* m_chkSaveSettingsOnExit = nullptr;
    QGroupBox* m_groupBox3 = nullptr;
    QCheckBox* m_checkBox4 = nullptr;
    QLabel* m_label4 = nullptr;
    QComboBox* m_comboBox2 = nullptr;
    QGroupBox* m_gbPerformance = nullptr;
    QCheckBox* m_chkSplitMethod = nullptr;
    QCheckBox* m_chkChecksumFile = nullptr;  // "Write a checksum file"
    QPushButton* m_button2 = nullptr;
};

}  // namespace zarnik
