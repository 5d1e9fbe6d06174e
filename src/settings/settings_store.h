// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "commands/option_table.h"
#include "settings/stored_values.h"

class QSettings;

namespace zarnik {

// The stored language, as start-up acts on it: only the two stored names switch the language.
enum class StoredLanguage { Unchanged, English, French };

// The sections of the main key that a load delivers, in the order the store visits them.
enum class LoadSection { Drives, Help, Options };

// Main key, section Options.
struct MainOptions {
    StoredLanguage language = StoredLanguage::Unchanged;
    bool progressBars = stored::DefaultBoolean(stored::kProgress);
    bool flashingCues = stored::DefaultBoolean(stored::kFlash);
    int splitWidth = stored::DefaultInt32(stored::kSplitWidth);      // Split page's folder-tree panel
    int buildWidth = stored::DefaultInt32(stored::kBuildWidth);      // Build page's folder-tree panel
    int compareWidth = stored::DefaultInt32(stored::kCompareWidth);  // Compare page's folder-tree panel
    bool saveSettings = stored::DefaultBoolean(stored::kSaveSettings);

    bool operator==(const MainOptions&) const = default;
};

// The Drives key: one member per stored value, read at start-up and written at exit. The split's
// choices are bound to their stored values by the table of options, the folders by
// settings_store.cpp. Read, folders are ready for the
// trees: the root folder stands for the default "\" and for a stored "?"; any other text is
// handed on as stored, and a folder the tree cannot show is the tree's to ignore. Written, each
// folder is as its tree reports it, "?" for a tree without a folder.
struct DriveSettings : options::StoredSplitChoices {
    QString splitFolder;
    QString buildFolder;
    QString destFolder;
    QString compareFolder;

    bool operator==(const DriveSettings&) const = default;
};

// The main window's place on the desktop and its page, as left at the last exit.
struct WindowPlace {
    int left = stored::DefaultInt32(stored::kWindowLeft);
    int top = stored::DefaultInt32(stored::kWindowTop);
    int width = stored::DefaultInt32(stored::kWindowWidth);
    int height = stored::DefaultInt32(stored::kWindowHeight);
    int page = stored::DefaultInt32(stored::kWindowPage);

    bool operator==(const WindowPlace&) const = default;
};

// What start-up needs from the store. A section that was not read is absent, and the window
// keeps the states it was created with.
struct LoadedSettings {
    bool mainKeyExisted = false;          // false at the very first start
    std::vector<LoadSection> sections;    // delivered sections in visiting order; empty: nothing read
    bool toolBarOn = true;                // stored tool-bar choice (on unless Options says otherwise)
    bool toolBarWallpaper = false;        // stored wallpaper choice (off unless Options says otherwise)
    std::optional<QString> helpFolder;    // Help: text put in front of the help file names
    std::optional<MainOptions> options;   // Options of the main key
    std::optional<DriveSettings> drives;  // absent when the Drives key has no section
    std::optional<WindowPlace> window;    // absent until an exit has stored it
};

// What the main window hands over at exit when "Save on exit" is on.
struct ExitSettings {
    DriveSettings drives;
    int splitWidth = 0;
    int buildWidth = 0;
    int compareWidth = 0;
    std::optional<WindowPlace> window;
};

// The user's settings between runs. Nothing is cached: every operation opens the store, reads
// or writes, and closes it, so two running copies share it value by value.
//
// The main window uses it like this:
//
//     const LoadedSettings s = store.LoadSettings();
//     for (LoadSection section : s.sections) {
//         switch (section) {
//         case LoadSection::Drives:   // trees' folders, radios, check boxes, lists; then the disk
//             ...                     // size change handler and one destination radio's handler
//         case LoadSection::Help: m_helpFolder = *s.helpFolder; break;
//         case LoadSection::Options:  // language command, then Progress and Flash restored by
//             ...                     // flipping the flag and running the toggle, widths, "Save on exit"
//         }
//     }
//     // then the tool-bar and wallpaper check boxes from s.toolBarOn and s.toolBarWallpaper
//
// and calls the Store* operations from the commands that change an option.
class SettingsStore {
public:
    // The user's store: QSettings native format, organisation "Moxel", application "Zarnik 1.5"
    // (on Linux ~/.config/Moxel/Zarnik 1.5.conf).
    SettingsStore();
    // A store in the given INI file, for tests and portable use.
    explicit SettingsStore(QString iniFilePath);

    // Reads everything start-up needs. Reads only: the values that the window's commands store
    // again (Progress, Flash, Language) are written by those commands. When the store does not
    // exist yet it is created empty, so it exists after the first start.
    LoadedSettings LoadSettings() const;

    // Each writes one value of the main key's Options section. False when the store refused it.
    bool StoreLanguage(const QString& name) const;  // "English" or "Français"
    bool StoreProgressBars(bool on) const;
    bool StoreFlashingCues(bool on) const;
    bool StoreToolBarOn(bool on) const;
    bool StoreToolBarWallpaper(bool on) const;
    bool StoreSaveSettings(bool on) const;

    // Writes the Drives key and the three panel widths.
    bool SaveExitSettings(const ExitSettings& settings) const;

    // The stored names of the two languages; the French one differs from the window's
    // internal language name "French".
    static QString EnglishName();
    static QString FrenchName();

private:
    std::unique_ptr<QSettings> Open() const;
    bool IsRegistry() const;
    bool StoreOne(const stored::StoredValue& entry, const QString& text) const;

    QString m_iniFilePath;  // empty: the user's store
};

}  // namespace zarnik
