// SPDX-License-Identifier: MIT
#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "commands/rebuild_command.h"
#include "core/engine/engine_context.h"
#include "core/engine/host.h"
#include "core/io/drives.h"
#include "core/io/temp_file.h"
#include "lang/translation_table.h"
#include "settings/settings_store.h"
#include "ui/host_window.h"
#include "ui/pages/file_page_parts.h"
#include "ui/toolkit_language.h"

class QDialog;
class QTabWidget;

namespace zarnik {

class CompareWindow;
class PageScroller;
class ConfigPage;
class DestChooser;
class FileListPage;
class FlashingCue;
class ProgressWindow;
class SearchDialog;
class SearchResultsWindow;
class SplitPage;
class WindowChrome;

// The program's working window: a frame that owns its pages (Split, Rebuild,
// Compare, Config), its chrome (menu, tool bar, status bar) and the flashing cue, keeps the
// options that span them (language, progress bars, cues, tool bar), and runs the commands
// that the pages, menus and tool buttons start.
class MainWindow : public QMainWindow, public HostWindow {
    Q_OBJECT

public:
    // Opens the help file (empty topic: its contents).
    using HelpHook = std::function<void(const QString& file, int topic)>;

    MainWindow(TranslationTable& table, Drives& drives, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Wiring done by start-up (or a test) before finishCreation.
    // The host shows the window's messages; a message that came before it is shown once it is set.
    void setHost(Host* host);
    void setHelpHook(HelpHook hook) { m_helpHook = std::move(hook); }
    void setProgramFolder(const QString& folder);
    void setSplash(QWidget* splash) { m_splash = splash; }
    void setAboutBox(QDialog* about) { m_aboutBox = about; }
    void setProgressWindow(ProgressWindow* progress) { m_progressWindow = progress; }
    void setDestChooser(DestChooser* chooser) { m_destChooser = chooser; }
    void setCompareWindow(CompareWindow* compare) { m_compareWindow = compare; }
    void setSearchResults(SearchResultsWindow* results) { m_searchResults = results; }

    // Creation steps of the window, in the order start-up runs them.
    void finishCreation();
    // Re-applies every text of the main window (and of the progress window, once it exists).
    void ApplyTexts();
    // The layout pass of the pages.
    void layoutPages();

    // Lists of the three file pages.
    void RefreshSourceList();
    void RefreshBuildList();
    void RefreshCompareList();

    // True while the status bar's clock runs (it stops while a command runs).
    bool clockRunning() const;

    // HostWindow
    void setStatusPanel(int panel, const QString& text) override;
    void setBusy(bool busy) override;
    std::optional<QString> chooseDestinationFolder(const QString& fileName, std::int64_t fileSize) override;
    QString askSaveName(const QString& proposed) override;
    // The status bar's texts between commands: a hint (or the banner) and the clock.
    void showIdleStatus();
    void showCompareVerdict(const std::filesystem::path& original, const std::filesystem::path& set,
                            const CompareVerdict& verdict) override;
    void showCue(Cue cue) override;
    void progressShown(bool shown) override;
    QString statusPanel(int panel) const;

    // State that the commands read.
    bool progressBarsOn() const { return m_progressBarsOn; }
    bool flashingCuesOn() const { return m_flashingCuesOn; }
    const QString& languageName() const { return m_languageName; }
    const QString& helpFile() const { return m_helpFile; }
    const QString& selectedSourceName() const;
    std::int64_t portionSize() const;

    // Where a file handed to the window from outside is chosen: the page it was dropped on, or
    // (Automatic, for a file named on the command line) the Rebuild page for a portion of a
    // set the Rebuild list shows, the Split page for anything else.
    enum class FileTarget { Automatic, SplitPage, BuildPage, ComparePage };
    // Shows the file's folder on that page and makes its row (or its set's row) current.
    // False when no row could be chosen; the folder is shown all the same.
    bool chooseFile(const QString& path, FileTarget target = FileTarget::Automatic);
    // The same for a path given as the file system's bytes (a name that is not UTF-8 included).
    bool chooseFile(const std::filesystem::path& path, FileTarget target = FileTarget::Automatic);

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

    // Fits the window into `area` (the screen's available part), at its stored place when
    // that is on a screen, centred otherwise. The smallest size stays within `area` from then
    // on, whatever the pages ask for later.
    void placeOnScreen(const QRect& area, bool atStoredPlace);
    // Places the window at its stored place or centred, before it is first shown: a place given
    // then is the frame's own, whatever frame the window manager adds.
    void placeBeforeShowing();

signals:
    // The window was closed: the program ends.
    void closed();

public slots:
    // Commands.
    void onSplitClicked();
    void onRebuildClicked();
    void onCompareClicked();
    // Reads the set of the Rebuild (or, on the Compare page, the Compare) list's selected row
    // and shows whether it is whole; writes nothing.
    void onVerifyClicked();
    // Restores the missing and damaged portions of the selected row's set from its recovery
    // files. Always offered: a set with nothing to repair, or that cannot be repaired, gets the
    // verdict that says why. The lists are read again afterwards; the page stays.
    void onRepairClicked();
    void onRebuildSearchClicked();
    void onCompareSearchClicked();
    // Options.
    void onEnglishChosen();
    void onFrenchChosen();
    void onProgressBarsClicked();
    void onFlashingCuesClicked();
    void onHelpTopicsClicked();
    // F1: the help of the page on show.
    void onPageHelpClicked();
    void onAboutClicked();
    void onExitClicked();
    void onOptionsClicked();
    void onToolBarClicked(bool fromPopup = false);
    void onWallpaperClicked(bool fromPopup = false);
    void onSaveOnExitClicked();
    // Portion size.
    void onPortionSizeChosen();
    // Says on the Config page what the recovery data chosen brings back for the file chosen on
    // the Split page.
    void updateRecoveryPromise();
    // Pages.
    void onPageChanged();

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
    // placeOnScreen's work: the frame's top left at `frameTopLeft` (centred in `area` when none),
    // then moved and shrunk as need be for the whole frame to be in `area`.
    void fitInto(const QRect& area, std::optional<QPoint> frameTopLeft);
    // Handles the screen keeper's request to fit the window on its screen once it is framed.
    bool fitsOnScreen(QEvent* event);
    // chooseFile's work once the folder and the name as the lists show it are known.
    bool chooseFileIn(const QString& folder, const QString& name, FileTarget target);
    // Applies what the store holds; hands it back for the creation steps that apply the tool
    // bar and wallpaper choices afterwards.
    LoadedSettings LoadSettings();
    void SaveExitSettings();
    void applyMainOptions(const MainOptions& options);
    void applyDriveSettings(const DriveSettings& drives);

    void connectSignals();
    void onShown();
    void onClosing();
    void onResized();
    // `store`: the choice is kept in the settings (not for the locale's language at a first start).
    void setLanguage(bool french, bool store = true);
    void showPageQuietly(QWidget* page);
    // The window's usual smallest size; smaller only on a screen that cannot hold it.
    static constexpr int kSmallestWidth = 640;
    static constexpr int kSmallestHeight = 490;

    QString T(const char* key) const;
    QPushButton* pageDefaultButton() const;

    void runSplit();
    void rebuildCommand(RebuildMode mode);
    // Reads the Rebuild and Compare lists again, each keeping its chosen row.
    void refreshFileLists();
    // Runs a command that may show the progress window: its Cancel enabled, the clock held.
    void runWithProgress(const std::function<void(EngineContext&)>& command);
    EngineContext engineContext();
    void searchCommand(FileListPage* page);

    TranslationTable& m_table;
    Drives& m_drives;
    Host* m_host = nullptr;
    TempFileRecord m_tempFile;
    // Texts of the table that were missing before the host was set.
    QStringList m_waitingLangErrors;
    HelpHook m_helpHook;
    QString m_programFolder;
    // The status bar's hint before a list began to fill, shown again once none fills.
    QString m_hintBeforeFilling;
    QWidget* m_splash = nullptr;
    QDialog* m_aboutBox = nullptr;
    ProgressWindow* m_progressWindow = nullptr;
    DestChooser* m_destChooser = nullptr;
    CompareWindow* m_compareWindow = nullptr;
    // The names the next comparison shows (original, set), as the command gave them.
    SearchResultsWindow* m_searchResults = nullptr;
    // Where a search looks, its progress and its Cancel; made at the first search.
    std::unique_ptr<SearchDialog> m_searchDialog;

    // Window state.
    bool m_progressBarsOn = false;
    bool m_flashingCuesOn = false;
    QString m_languageName = QStringLiteral("English");
    ToolkitLanguage m_toolkitLanguage;
    std::optional<WindowPlace> m_storedPlace;
    QString m_helpFolder;
    QString m_helpFile;
    // While a message points at a control: that control, and the page to return to.
    QWidget* m_cueControl = nullptr;
    QWidget* m_cueReturnPage = nullptr;
    bool m_created = false;
    // The folder-tree panels of the Split, Rebuild and Compare pages: their widths as loaded,
    // kept for a page that is never shown in a run (its panel is not laid out then, and its
    // own width is not the user's), and whether each has been shown.
    int panelWidth(int index) const;
    QFrame* treePanel(int index) const;
    int m_loadedPanelWidth[3] = {150, 150, 150};
    bool m_panelShown[3] = {};
    bool m_centred = false;
    bool m_placed = false;
    bool m_inResize = false;
    // What the screen holds of the window without its frame, once it has been placed; the
    // smallest size never exceeds it.
    QSize m_room;
    bool m_inLayout = false;
    // The order the Rebuild and Compare lists share.
    ListOrder m_fileOrder;
    SettingsStore m_store;

    // Parts.
    QTabWidget* m_pages = nullptr;
    PageScroller* m_pageScroller = nullptr;
    SplitPage* m_split = nullptr;
    FileListPage* m_rebuild = nullptr;
    FileListPage* m_compare = nullptr;
    ConfigPage* m_config = nullptr;
    WindowChrome* m_chrome = nullptr;
    FlashingCue* m_cue = nullptr;
};

}  // namespace zarnik
