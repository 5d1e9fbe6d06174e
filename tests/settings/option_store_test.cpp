// SPDX-License-Identifier: MIT
// The store against the table of options: every value a row names is read at start-up and,
// for the split's choices, written back at exit as it was read; a list's code it does not
// hold reads as the list's first choice.
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include "commands/option_table.h"
#include "settings/settings_store.h"
#include "settings/stored_values.h"

namespace zarnik {

class OptionStoreTest : public QObject {
    Q_OBJECT

private:
    QString StorePath() const { return m_dir->path() + QStringLiteral("/Zarnik 1.5.conf"); }
    SettingsStore Store() const { return SettingsStore(StorePath()); }
    std::unique_ptr<QSettings> Raw() const {
        return std::make_unique<QSettings>(StorePath(), QSettings::IniFormat);
    }
    static QString Key(const stored::StoredValue& value) {
        const QString section = QString::fromLatin1(value.section.data(), qsizetype(value.section.size()));
        const QString name = QString::fromLatin1(value.name.data(), qsizetype(value.name.size()));
        return (value.key == stored::StoreKey::Drives ? QStringLiteral("Drives/") : QString()) + section +
               QLatin1Char('/') + name;
    }
    void Plant(const stored::StoredValue& value, const QString& text) const {
        auto raw = Raw();
        // A folder too, so that the Drives key has a section whatever is planted.
        raw->setValue(QStringLiteral("Drives/Dirs/Split"), QStringLiteral("/"));
        raw->setValue(Key(value), text);
        raw->sync();
    }
    // Planted, loaded and saved again at exit: what the store then holds.
    QString RoundTrip(const stored::StoredValue& value, const QString& text) {
        m_dir = std::make_unique<QTemporaryDir>();
        Plant(value, text);
        const LoadedSettings loaded = Store().LoadSettings();
        if (!loaded.drives) {
            return QStringLiteral("(no Drives key read)");
        }
        ExitSettings exit;
        exit.drives = *loaded.drives;
        if (!Store().SaveExitSettings(exit)) {
            return QStringLiteral("(not written)");
        }
        return Raw()->value(Key(value)).toString();
    }

    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    void theSplitsChoicesComeBackAsStored() {
        for (const options::OptionRow& row : options::Table()) {
            for (const stored::StoredValue* value : {row.storedSwitch, row.storedValue}) {
                if (value == nullptr || value->key != stored::StoreKey::Drives ||
                    value->type == stored::ValueType::Text) {
                    continue;
                }
                std::vector<std::pair<QString, QString>> cases;  // planted, then held after the exit
                if (value == row.storedValue && !row.choices.empty()) {
                    for (const options::Choice& choice : row.choices) {
                        cases.emplace_back(QString::number(choice.storedCode),
                                           QString::number(choice.storedCode));
                    }
                    cases.emplace_back(QStringLiteral("999"),
                                       QString::number(row.choices.front().storedCode));
                } else if (value->type == stored::ValueType::Boolean) {
                    cases = {{QStringLiteral("0"), QStringLiteral("0")},
                             {QStringLiteral("1"), QStringLiteral("1")}};
                } else {
                    cases = {{QStringLiteral("7"), QStringLiteral("7")}};
                }
                for (const auto& [planted, held] : cases) {
                    QCOMPARE(RoundTrip(*value, planted) + QLatin1Char(' ') + Key(*value),
                             held + QLatin1Char(' ') + Key(*value));
                }
            }
        }
    }

    // What the store writes, at exit and the moment an option changes, is exactly the values
    // it declares (but Help/Path, which it only reads): none left out of the declarations, none
    // declared and forgotten.
    void itWritesEveryValueItDeclares() {
        m_dir = std::make_unique<QTemporaryDir>();
        ExitSettings exit;
        exit.window = WindowPlace{};
        QVERIFY(Store().SaveExitSettings(exit));
        QVERIFY(Store().StoreLanguage(SettingsStore::EnglishName()));
        QVERIFY(Store().StoreProgressBars(true));
        QVERIFY(Store().StoreFlashingCues(true));
        QVERIFY(Store().StoreToolBarOn(true));
        QVERIFY(Store().StoreToolBarWallpaper(true));
        QVERIFY(Store().StoreSaveSettings(true));
        QStringList declared;
        for (const stored::StoredValue& value : stored::kAllValues) {
            if (Key(value) != Key(stored::kHelpPath)) {
                declared << Key(value);
            }
        }
        QStringList written = Raw()->allKeys();
        declared.sort();
        written.sort();
        QCOMPARE(written, declared);
    }

    // The window's own options are read at start-up, each as planted, against its default.
    void theWindowsOptionsAreRead() {
        for (const options::OptionRow& row : options::Table()) {
            const stored::StoredValue* value = row.storedValue;
            if (value == nullptr || value->key != stored::StoreKey::Main) {
                continue;
            }
            const bool on = row.defaultValue != "on";  // not the default
            m_dir = std::make_unique<QTemporaryDir>();
            Plant(*value, row.type == options::ValueType::Language ? SettingsStore::FrenchName()
                                                                   : QString::number(on ? 1 : 0));
            const LoadedSettings loaded = Store().LoadSettings();
            QVERIFY(loaded.options);
            switch (row.id) {
                case options::kOptLang:
                    QCOMPARE(loaded.options->language, StoredLanguage::French);
                    break;
                case options::kOptProgressBars:
                    QCOMPARE(loaded.options->progressBars, on);
                    break;
                case options::kOptFlashingCues:
                    QCOMPARE(loaded.options->flashingCues, on);
                    break;
                case options::kOptToolBar:
                    QCOMPARE(loaded.toolBarOn, on);
                    break;
                case options::kOptWallpaper:
                    QCOMPARE(loaded.toolBarWallpaper, on);
                    break;
                case options::kOptSaveOnExit:
                    QCOMPARE(loaded.options->saveSettings, on);
                    break;
                default:
                    QFAIL(qPrintable(QStringLiteral("the store reads no option ") + Key(*value)));
            }
        }
    }
};

}  // namespace zarnik

QTEST_GUILESS_MAIN(zarnik::OptionStoreTest)
#include "option_store_test.moc"
