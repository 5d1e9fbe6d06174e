// SPDX-License-Identifier: MIT
#include "settings/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <span>
#include <variant>
#include <vector>

#include "commands/option_table.h"
#include "settings/stored_values.h"
#include "settings/value_encoding.h"

namespace zarnik {
namespace {

using stored::StoredValue;
using stored::StoreKey;

QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString GroupOf(const StoredValue& entry) {
    const QString section = FromView(entry.section);
    return entry.key == StoreKey::Drives ? QStringLiteral("Drives/") + section : section;
}

// Value names are matched without regard to case, as the registry does, so a value written
// under another spelling by an older version is still found. The exact spelling wins.
QString FindStoredName(QSettings& settings, const StoredValue& entry) {
    settings.beginGroup(GroupOf(entry));
    const QStringList names = settings.childKeys();
    settings.endGroup();
    const QString wanted = FromView(entry.name);
    if (names.contains(wanted)) {
        return wanted;
    }
    const auto found = std::find_if(names.begin(), names.end(), [&](const QString& name) {
        return name.compare(wanted, Qt::CaseInsensitive) == 0;
    });
    return found == names.end() ? QString() : *found;
}

// The stored text, or nullopt when the value is missing or is not text (a value some other
// tool stored with another type reads as its default).
std::optional<QString> ReadStoredText(QSettings& settings, const StoredValue& entry) {
    const QString name = FindStoredName(settings, entry);
    if (name.isEmpty()) {
        return std::nullopt;
    }
    const QVariant value = settings.value(GroupOf(entry) + QLatin1Char('/') + name);
    switch (value.typeId()) {
        case QMetaType::QString:
            return value.toString();
        case QMetaType::QStringList:
            // An INI file edited by hand splits an unquoted text at its commas.
            return value.toStringList().join(QLatin1Char(','));
        default:
            return std::nullopt;
    }
}

QString ReadText(QSettings& settings, const StoredValue& entry) {
    return ReadStoredText(settings, entry).value_or(FromView(entry.defaultText));
}

std::int64_t ReadInteger(QSettings& settings, const StoredValue& entry) {
    const std::optional<QString> text = ReadStoredText(settings, entry);
    std::optional<std::int64_t> value;
    if (text) {
        value = ParseStoredInteger(text->toStdString());
    }
    return value ? *value : ParseStoredInteger(entry.defaultText).value_or(0);
}

int ReadInt32(QSettings& settings, const StoredValue& entry) {
    const std::optional<QString> text = ReadStoredText(settings, entry);
    std::optional<int> value;
    if (text) {
        value = ParseStoredInt32(text->toStdString());
    }
    return value ? *value : ParseStoredInt32(entry.defaultText).value_or(0);
}

bool ReadBoolean(QSettings& settings, const StoredValue& entry) {
    return ReadInteger(settings, entry) != 0;
}

// Writes one value under its one spelling, dropping any other spelling of the same name so
// that the section never holds two.
void WriteValue(QSettings& settings, const StoredValue& entry, const QString& text) {
    settings.beginGroup(GroupOf(entry));
    const QString wanted = FromView(entry.name);
    for (const QString& name : settings.childKeys()) {
        if (name != wanted && name.compare(wanted, Qt::CaseInsensitive) == 0) {
            settings.remove(name);
        }
    }
    settings.setValue(wanted, text);
    settings.endGroup();
}

void WriteInteger(QSettings& settings, const StoredValue& entry, std::int64_t value) {
    WriteValue(settings, entry, QString::fromStdString(EncodeStoredInteger(value)));
}

void WriteBoolean(QSettings& settings, const StoredValue& entry, bool value) {
    WriteValue(settings, entry, QString::fromStdString(EncodeStoredBoolean(value)));
}

bool Flush(QSettings& settings) {
    settings.sync();
    return settings.status() == QSettings::NoError;
}

// "\" (the default: nothing stored yet) is the user's home folder; a stored "?" (a tree that had
// no folder) is the first drive's root, here the root folder.
QString FolderForTree(const QString& stored) {
    if (stored == QLatin1String("\\")) {
        return QDir::homePath();
    }
    if (stored == QLatin1String("?")) {
        return QDir::rootPath();
    }
    return stored;
}

// A code the list does not hold reads as its first choice's.
int CodeInList(int code, std::span<const options::Choice> choices) {
    return options::ChoiceByCode(choices, code) != nullptr ? code : choices.front().storedCode;
}

MainOptions ReadMainOptions(QSettings& settings) {
    MainOptions options;
    const QString language = ReadText(settings, stored::kLanguage);
    if (language == SettingsStore::EnglishName()) {
        options.language = StoredLanguage::English;
    } else if (language == SettingsStore::FrenchName()) {
        options.language = StoredLanguage::French;
    }
    options.progressBars = ReadBoolean(settings, stored::kProgress);
    options.flashingCues = ReadBoolean(settings, stored::kFlash);
    options.splitWidth = ReadInt32(settings, stored::kSplitWidth);
    options.buildWidth = ReadInt32(settings, stored::kBuildWidth);
    options.compareWidth = ReadInt32(settings, stored::kCompareWidth);
    options.saveSettings = ReadBoolean(settings, stored::kSaveSettings);
    return options;
}

// Each member of DriveSettings and the stored value it is read from and written to. A choice
// from a list has the option table's list: read, a code it does not hold is its first.
struct DriveField {
    const StoredValue& value;
    std::variant<QString DriveSettings::*, bool DriveSettings::*, int DriveSettings::*,
                 std::int64_t DriveSettings::*>
        member;
    std::span<const options::Choice> choices = {};
};

template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

// The folders and the one destination choice without a row of its own, then the values the
// table of options binds to the members of the split's choices.
std::vector<DriveField> MakeDriveFields() {
    std::vector<DriveField> fields = {
        {stored::kSplitFolder, &DriveSettings::splitFolder},
        {stored::kBuildFolder, &DriveSettings::buildFolder},
        {stored::kDestFolder, &DriveSettings::destFolder},
        {stored::kCompareFolder, &DriveSettings::compareFolder},
        {stored::kSameDirAsSource, &DriveSettings::sameDirAsSource},
        {stored::kFileSize, &DriveSettings::fileSize},
    };
    const auto bind = [&fields](const StoredValue* value, const options::StoredMember& member,
                                std::span<const options::Choice> choices) {
        if (value == nullptr) {
            return;
        }
        std::visit(Overloaded{
                       [](std::monostate) {},
                       [&](bool options::StoredSplitChoices::*m) {
                           fields.push_back({*value, static_cast<bool DriveSettings::*>(m), choices});
                       },
                       [&](int options::StoredSplitChoices::*m) {
                           fields.push_back({*value, static_cast<int DriveSettings::*>(m), choices});
                       },
                       [&](std::int64_t options::StoredSplitChoices::*m) {
                           fields.push_back({*value, static_cast<std::int64_t DriveSettings::*>(m), choices});
                       },
                   },
                   member);
    };
    for (const options::OptionRow& row : options::Table()) {
        bind(row.storedSwitch, row.switchMember, {});
        bind(row.storedValue, row.valueMember, row.choices);
    }
    return fields;
}

const std::vector<DriveField>& DriveFields() {
    static const std::vector<DriveField> fields = MakeDriveFields();
    return fields;
}

DriveSettings ReadDriveSettings(QSettings& settings) {
    DriveSettings drives;
    for (const DriveField& field : DriveFields()) {
        std::visit(
            Overloaded{
                [&](QString DriveSettings::*m) {
                    drives.*m = FolderForTree(ReadText(settings, field.value));
                },
                [&](bool DriveSettings::*m) { drives.*m = ReadBoolean(settings, field.value); },
                [&](int DriveSettings::*m) {
                    const int n = ReadInt32(settings, field.value);
                    drives.*m = field.choices.empty() ? n : CodeInList(n, field.choices);
                },
                [&](std::int64_t DriveSettings::*m) { drives.*m = ReadInteger(settings, field.value); },
            },
            field.member);
    }
    drives.portionCount = std::max<std::int64_t>(2, drives.portionCount);
    return drives;
}

void WriteDriveSettings(QSettings& settings, const DriveSettings& drives) {
    for (const DriveField& field : DriveFields()) {
        std::visit(
            Overloaded{
                [&](QString DriveSettings::*m) { WriteValue(settings, field.value, drives.*m); },
                [&](bool DriveSettings::*m) { WriteBoolean(settings, field.value, drives.*m); },
                [&](int DriveSettings::*m) { WriteInteger(settings, field.value, drives.*m); },
                [&](std::int64_t DriveSettings::*m) { WriteInteger(settings, field.value, drives.*m); },
            },
            field.member);
    }
    // Other versions read the faster split method's choice; it is the only method there is.
    WriteBoolean(settings, stored::kSplitMethod, stored::DefaultBoolean(stored::kSplitMethod));
}

bool HasSubsections(QSettings& settings, const QString& group) {
    settings.beginGroup(group);
    const bool any = !settings.childGroups().isEmpty();
    settings.endGroup();
    return any;
}

}  // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(QString iniFilePath) : m_iniFilePath(std::move(iniFilePath)) {}

std::unique_ptr<QSettings> SettingsStore::Open() const {
    if (!m_iniFilePath.isEmpty()) {
        return std::make_unique<QSettings>(m_iniFilePath, QSettings::IniFormat);
    }
    // The store's name is fixed, not the program's version: every later version keeps reading
    // the choices stored under it.
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Moxel"),
                                       QStringLiteral("Zarnik 1.5"));
}

bool SettingsStore::IsRegistry() const {
#ifdef Q_OS_WIN
    return m_iniFilePath.isEmpty();
#else
    return false;
#endif
}

QString SettingsStore::EnglishName() {
    return QStringLiteral("English");
}

QString SettingsStore::FrenchName() {
    return QStringLiteral("Français");
}

LoadedSettings SettingsStore::LoadSettings() const {
    LoadedSettings loaded;
    const std::unique_ptr<QSettings> settings = Open();

    // On Linux the main key is a file. QSettings writes no file for an empty store, so the
    // file is created empty at the first start: afterwards it exists, as the main key does.
    if (IsRegistry()) {
        loaded.mainKeyExisted = !settings->allKeys().isEmpty();
    } else {
        const QFileInfo file(settings->fileName());
        loaded.mainKeyExisted = file.exists();
        if (!loaded.mainKeyExisted && QDir().mkpath(file.absolutePath())) {
            QFile(file.absoluteFilePath()).open(QIODevice::WriteOnly);
        }
    }

    // Sections are visited in the registry's order, alphabetical, so the help folder is known
    // before the stored language's command forms the help file's path. Names are compared
    // exactly; other sections are ignored.
    QStringList sections = settings->childGroups();
    std::sort(sections.begin(), sections.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& section : sections) {
        if (section == QLatin1String("Drives")) {
            // A Drives key without any section (values directly in it, or nothing) is skipped.
            if (HasSubsections(*settings, section)) {
                loaded.drives = ReadDriveSettings(*settings);
                loaded.sections.push_back(LoadSection::Drives);
            }
        } else if (section == QLatin1String("Help")) {
            loaded.helpFolder = ReadText(*settings, stored::kHelpPath);
            loaded.sections.push_back(LoadSection::Help);
        } else if (section == QLatin1String("Options")) {
            loaded.options = ReadMainOptions(*settings);
            loaded.toolBarOn = ReadBoolean(*settings, stored::kToolBarOn);
            loaded.toolBarWallpaper = ReadBoolean(*settings, stored::kToolBarWallpaper);
            loaded.sections.push_back(LoadSection::Options);
        } else if (section == QLatin1String("Window")) {
            WindowPlace place;
            place.left = ReadInt32(*settings, stored::kWindowLeft);
            place.top = ReadInt32(*settings, stored::kWindowTop);
            place.width = ReadInt32(*settings, stored::kWindowWidth);
            place.height = ReadInt32(*settings, stored::kWindowHeight);
            place.page = ReadInt32(*settings, stored::kWindowPage);
            loaded.window = place;
        }
    }
    return loaded;
}

bool SettingsStore::StoreOne(const stored::StoredValue& entry, const QString& text) const {
    const std::unique_ptr<QSettings> settings = Open();
    WriteValue(*settings, entry, text);
    return Flush(*settings);
}

bool SettingsStore::StoreLanguage(const QString& name) const {
    return StoreOne(stored::kLanguage, name);
}

bool SettingsStore::StoreProgressBars(bool on) const {
    return StoreOne(stored::kProgress, QString::fromStdString(EncodeStoredBoolean(on)));
}

bool SettingsStore::StoreFlashingCues(bool on) const {
    return StoreOne(stored::kFlash, QString::fromStdString(EncodeStoredBoolean(on)));
}

bool SettingsStore::StoreToolBarOn(bool on) const {
    return StoreOne(stored::kToolBarOn, QString::fromStdString(EncodeStoredBoolean(on)));
}

bool SettingsStore::StoreToolBarWallpaper(bool on) const {
    return StoreOne(stored::kToolBarWallpaper, QString::fromStdString(EncodeStoredBoolean(on)));
}

bool SettingsStore::StoreSaveSettings(bool on) const {
    return StoreOne(stored::kSaveSettings, QString::fromStdString(EncodeStoredBoolean(on)));
}

bool SettingsStore::SaveExitSettings(const ExitSettings& exit) const {
    const std::unique_ptr<QSettings> settings = Open();
    WriteDriveSettings(*settings, exit.drives);
    WriteInteger(*settings, stored::kSplitWidth, exit.splitWidth);
    WriteInteger(*settings, stored::kBuildWidth, exit.buildWidth);
    WriteInteger(*settings, stored::kCompareWidth, exit.compareWidth);
    if (exit.window) {
        WriteInteger(*settings, stored::kWindowLeft, exit.window->left);
        WriteInteger(*settings, stored::kWindowTop, exit.window->top);
        WriteInteger(*settings, stored::kWindowWidth, exit.window->width);
        WriteInteger(*settings, stored::kWindowHeight, exit.window->height);
        WriteInteger(*settings, stored::kWindowPage, exit.window->page);
    }
    return Flush(*settings);
}

}  // namespace zarnik
