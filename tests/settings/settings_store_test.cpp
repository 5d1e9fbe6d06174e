// SPDX-License-Identifier: MIT
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "settings/settings_store.h"
#include "settings/stored_values.h"

namespace zarnik {

// Checks how program settings are written to, read from and defaulted in an INI-style file. Tests
// either save through a store object or plant raw values in the file, then load through a new
// store and compare the result, so the data passes through the disk format as it would between two
// runs. Options stored at once and state saved on exit take separate paths into the same file.
// Sections that are absent load as empty optionals, which is why many tests plant an unrelated
// value first. Every test function starts with a new temporary folder.
class SettingsStoreTest : public QObject {
    Q_OBJECT

private:
    // The folder and file name are those the default-constructed store produces under the user
    // settings path; theDefaultStoreIsTheUsersMoxelFile depends on the two agreeing.
    QString StorePath() const { return m_dir->path() + QStringLiteral("/Moxel/Zarnik 1.5.conf"); }
    // Each "run" of the program gets a new store object, as a restart would.
    SettingsStore Store() const { return SettingsStore(StorePath()); }
    // Direct access to the file, to plant values as another version or a hand edit would.
    std::unique_ptr<QSettings> Raw() const {
        return std::make_unique<QSettings>(StorePath(), QSettings::IniFormat);
    }
    // Writes one value past the store's own checks. The QVariant goes in with its type unchanged,
    // so a test can also plant something that is not text.
    void Plant(const QString& key, const QVariant& value) const {
        auto raw = Raw();
        raw->setValue(key, value);
        // Flushes the value to the file before a store opens it.
        raw->sync();
    }
    // A missing key gives an invalid QVariant, whose toString() is empty, so comparing with "0"
    // also proves that the key exists.
    QVariant RawValue(const QString& key) const { return Raw()->value(key); }

    // Apart from sameDirAsSource, the flags here are the opposite of their defaults, and the three
    // widths differ from one another, so a value that is lost or read from a neighbour's key shows
    // up in the comparison.
    static ExitSettings SampleExit() {
        ExitSettings exit;
        exit.drives.splitFolder = QStringLiteral("/data/in/");
        // "?" stands for a folder tree without a selected folder; loading turns it into the root
        // folder.
        exit.drives.buildFolder = QStringLiteral("?");
        exit.drives.destFolder = QStringLiteral("/media/floppy/");
        exit.drives.compareFolder = QStringLiteral("/data/out/");
        exit.drives.sameDirAsSource = false;
        exit.drives.specifyDest = true;
        exit.drives.selfExt = true;
        exit.drives.selfExtSystem = 1;
        // Larger than 32 bits can hold (4,294,967,295 at most), so a narrowing anywhere on the way
        // to the file and back would change it.
        exit.drives.fileSize = 5000000000;
        exit.drives.compression = true;
        exit.drives.compressionLevel = 2;
        exit.drives.diskSize = 3;
        exit.drives.splittableOnly = false;
        exit.drives.checksumFile = true;
        exit.drives.portionCount = 40;
        exit.drives.recoveryData = 2;
        exit.splitWidth = 201;
        exit.buildWidth = 202;
        exit.compareWidth = 203;
        return exit;
    }

    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    // Qt Test calls init before every test function and every data row, and cleanup after each, so
    // no stored value passes from one to the next. A failed check here keeps the test function
    // from running.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup() { m_dir.reset(); }

    void firstStartReadsNothingAndLeavesAnEmptyStore() {
        const LoadedSettings first = Store().LoadSettings();
        // Reports the state before this load; the load itself then creates the file, as checked
        // below.
        QVERIFY(!first.mainKeyExisted);
        QVERIFY(first.sections.empty());
        QVERIFY(first.toolBarOn);
        QVERIFY(!first.toolBarWallpaper);
        QVERIFY(!first.helpFolder && !first.options && !first.drives);

        // The main key exists after the first start, and nothing was written into it.
        QVERIFY(QFile::exists(StorePath()));
        QVERIFY(Raw()->allKeys().isEmpty());
        const LoadedSettings second = Store().LoadSettings();
        // The file's existence decides this flag, not its contents: the store is still without a
        // single value.
        QVERIFY(second.mainKeyExisted);
        QVERIFY(second.sections.empty());
    }

    void theDefaultStoreIsTheUsersMoxelFile() {
        // setPath affects only QSettings objects created after it, so it has to precede the
        // default-constructed store. Without it the test would write into the real user's
        // settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir->path());
        const SettingsStore store;
        QVERIFY(store.StoreProgressBars(false));
        QVERIFY(QFileInfo::exists(StorePath()));
        QCOMPARE(RawValue(QStringLiteral("Options/Progress")).toString(), QStringLiteral("0"));
    }

    // Each Store… call must reach the file by itself, with no exit save. The inner scope ends the
    // first store, and a new one reads the values back.
    void optionsStoredAtOnceSurviveARestartWithoutSaving() {
        {
            const SettingsStore store = Store();
            QVERIFY(store.LoadSettings().sections.empty());
            QVERIFY(store.StoreLanguage(SettingsStore::FrenchName()));
            QVERIFY(store.StoreProgressBars(false));
            QVERIFY(store.StoreFlashingCues(false));
            QVERIFY(store.StoreToolBarOn(false));
            QVERIFY(store.StoreToolBarWallpaper(true));
            QVERIFY(store.StoreSaveSettings(false));
        }
        const LoadedSettings loaded = Store().LoadSettings();
        QCOMPARE(loaded.sections, std::vector<LoadSection>{LoadSection::Options});
        QVERIFY(loaded.options);
        QCOMPARE(loaded.options->language, StoredLanguage::French);
        QVERIFY(!loaded.options->progressBars);
        QVERIFY(!loaded.options->flashingCues);
        QVERIFY(!loaded.options->saveSettings);
        QVERIFY(!loaded.toolBarOn);
        QVERIFY(loaded.toolBarWallpaper);
        // Nothing of the exit-time state exists without "Save on exit".
        QVERIFY(!loaded.drives);
        // The Options section exists now, so a width that was never saved takes its default of
        // 150.
        QCOMPARE(loaded.options->splitWidth, 150);
        QVERIFY(!Raw()->childGroups().contains(QStringLiteral("Drives")));

        // A second change must replace the stored value, through a different store object than the
        // one that wrote it first.
        QVERIFY(Store().StoreLanguage(SettingsStore::EnglishName()));
        QVERIFY(Store().StoreProgressBars(true));
        const LoadedSettings again = Store().LoadSettings();
        QCOMPARE(again.options->language, StoredLanguage::English);
        QVERIFY(again.options->progressBars);
    }

    void exitStateSurvivesOnlyWhenSaved() {
        QVERIFY(Store().SaveExitSettings(SampleExit()));
        const LoadedSettings loaded = Store().LoadSettings();
        // One exit save fills two sections, since the three widths are kept under Options and the
        // rest under Drives.
        QCOMPARE(loaded.sections, (std::vector<LoadSection>{LoadSection::Drives, LoadSection::Options}));
        QVERIFY(loaded.drives);
        const DriveSettings& d = *loaded.drives;
        QCOMPARE(d.splitFolder, QStringLiteral("/data/in/"));
        QCOMPARE(d.buildFolder, QDir::rootPath());  // a tree without a folder opens at the root
        QCOMPARE(d.destFolder, QStringLiteral("/media/floppy/"));
        QCOMPARE(d.compareFolder, QStringLiteral("/data/out/"));
        QVERIFY(!d.sameDirAsSource);
        QVERIFY(d.specifyDest);
        QVERIFY(d.selfExt);
        QCOMPARE(d.selfExtSystem, 1);
        QCOMPARE(d.fileSize, std::int64_t{5000000000});
        QVERIFY(d.compression);
        QCOMPARE(d.compressionLevel, 2);
        QCOMPARE(d.diskSize, 3);
        QVERIFY(!d.splittableOnly);
        QVERIFY(d.checksumFile);
        QCOMPARE(d.portionCount, std::int64_t{40});
        QCOMPARE(d.recoveryData, 2);
        QVERIFY(loaded.options);
        QCOMPARE(loaded.options->splitWidth, 201);
        QCOMPARE(loaded.options->buildWidth, 202);
        QCOMPARE(loaded.options->compareWidth, 203);
        // The exit save touches none of the options stored at once: they keep their defaults.
        QCOMPARE(loaded.options->language, StoredLanguage::Unchanged);
        QVERIFY(loaded.options->progressBars && loaded.options->flashingCues && loaded.options->saveSettings);
        // With an Options section present but no wallpaper value in it, the wallpaper loads as on.
        // Without any Options section it loads as off, as the first-start test shows. A change to
        // either default must keep the two cases apart.
        QVERIFY(loaded.toolBarOn && loaded.toolBarWallpaper);

        // A later run that exits without saving changes nothing of it.
        QVERIFY(Store().StoreFlashingCues(false));
        const LoadedSettings after = Store().LoadSettings();
        QCOMPARE(after.drives->splitFolder, QStringLiteral("/data/in/"));
        QCOMPARE(after.options->splitWidth, 201);
    }

    // Fixes the file format itself: key names and the text under them, which existing settings
    // files rely on. The three indexes of -1 also show that saving writes them unaltered and only
    // loading corrects them.
    void everythingIsStoredAsTextInItsSection() {
        ExitSettings exit = SampleExit();
        exit.drives.diskSize = -1;
        exit.drives.compressionLevel = -1;
        exit.drives.recoveryData = -1;
        QVERIFY(Store().SaveExitSettings(exit));
        QVERIFY(Store().StoreSaveSettings(true));
        const auto raw = Raw();
        for (const QString& key : raw->allKeys()) {
            // QSettings gives its own types back for entries it encoded with an "@" form, and a
            // list for unquoted commas, so a QString here means that the plain text form was
            // written.
            QCOMPARE(raw->value(key).typeId(), int{QMetaType::QString});
        }
        QCOMPARE(raw->value(QStringLiteral("Drives/Options/DiskSize")).toString(), QStringLiteral("-1"));
        QCOMPARE(raw->value(QStringLiteral("Drives/Options/FileSize")).toString(),
                 QStringLiteral("5000000000"));
        QCOMPARE(raw->value(QStringLiteral("Drives/Options/SplitMethod")).toString(), QStringLiteral("1"));
        QCOMPARE(raw->value(QStringLiteral("Drives/Radios/Radio9")).toString(), QStringLiteral("1"));
        // The mark is stored as it is; the root folder appears only in the loaded settings.
        QCOMPARE(raw->value(QStringLiteral("Drives/Dirs/Build")).toString(), QStringLiteral("?"));
        QCOMPARE(raw->value(QStringLiteral("Options/SaveSettings")).toString(), QStringLiteral("1"));
        QCOMPARE(raw->value(QStringLiteral("Options/CompareWidth")).toString(), QStringLiteral("203"));
        // The two Options sections share no value name.
        QVERIFY(!raw->contains(QStringLiteral("Options/SelfExt")));
        QVERIFY(!raw->contains(QStringLiteral("Drives/Options/SplitWidth")));
        // An index of -1 comes back as the first entry.
        const LoadedSettings loaded = Store().LoadSettings();
        QCOMPARE(loaded.drives->diskSize, 0);
        QCOMPARE(loaded.drives->compressionLevel, 0);
        // Still -1 after the load above: the correction to 0 stays in memory.
        QCOMPARE(raw->value(QStringLiteral("Drives/Options/RecoveryData")).toString(), QStringLiteral("-1"));
        QCOMPARE(loaded.drives->recoveryData, 0);
    }

    void loadingWritesNothingBack() {
        Plant(QStringLiteral("Options/Progress"), QStringLiteral("0"));
        Plant(QStringLiteral("Options/Language"), QStringLiteral("Français"));
        const LoadedSettings loaded = Store().LoadSettings();
        QVERIFY(!loaded.options->progressBars);
        QCOMPARE(RawValue(QStringLiteral("Options/Progress")).toString(), QStringLiteral("0"));
        // Only the two planted keys remain, so the load filled in its defaults without adding them
        // to the file.
        QCOMPARE(Raw()->allKeys().size(), 2);
    }

    // Only the exact stored names count: "French" and "english" both leave the language unchanged.
    // An invalid QVariant stands for a value that is absent, as distinct from an empty one.
    void storedLanguageNames_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("language");
        QTest::newRow("English") << QVariant(QStringLiteral("English")) << int(StoredLanguage::English);
        QTest::newRow("Français") << QVariant(QStringLiteral("Français")) << int(StoredLanguage::French);
        QTest::newRow("internal name French")
            << QVariant(QStringLiteral("French")) << int(StoredLanguage::Unchanged);
        QTest::newRow("lower case") << QVariant(QStringLiteral("english")) << int(StoredLanguage::Unchanged);
        QTest::newRow("empty") << QVariant(QString()) << int(StoredLanguage::Unchanged);
        QTest::newRow("missing") << QVariant() << int(StoredLanguage::Unchanged);
    }
    void storedLanguageNames() {
        QFETCH(QVariant, stored);
        QFETCH(int, language);
        // Keeps the Options section in existence for the "missing" row, which plants no language;
        // `loaded.options` would be empty otherwise.
        Plant(QStringLiteral("Options/Progress"), QStringLiteral("1"));
        if (stored.isValid()) {
            Plant(QStringLiteral("Options/Language"), stored);
        }
        const LoadedSettings loaded = Store().LoadSettings();
        QVERIFY(loaded.options);
        QCOMPARE(int(loaded.options->language), language);
    }

    // Text that is no number gives the field's default, while a number outside an index's range
    // gives the first entry. The compression level shows the difference: "high" loads as 1, but
    // "3" loads as 0.
    void storedNumbers_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<qint64>("expected");
        const QString disk = QStringLiteral("Drives/Options/DiskSize");
        const QString level = QStringLiteral("Drives/Options/CompressionLevel");
        const QString size = QStringLiteral("Drives/Options/FileSize");
        const QString width = QStringLiteral("Options/SplitWidth");
        const QString parts = QStringLiteral("Drives/Options/PortionCount");
        QTest::newRow("portion count 40") << parts << "40" << qint64{40};
        // A split needs at least two portions, so a smaller count is raised to 2.
        QTest::newRow("portion count 1 reads as 2") << parts << "1" << qint64{2};
        QTest::newRow("portion count text reads as 2") << parts << "many" << qint64{2};
        QTest::newRow("disk size 7 selects DVD") << disk << "7" << qint64{7};
        QTest::newRow("disk size 11 selects a number of portions") << disk << "11" << qint64{11};
        // 11 is the last valid index, as the row above shows, so 12 falls back to entry 0 and is
        // not clamped to 11.
        QTest::newRow("disk size 12 selects 720K") << disk << "12" << qint64{0};
        QTest::newRow("disk size -1 selects 720K") << disk << "-1" << qint64{0};
        QTest::newRow("disk size 4") << disk << "4" << qint64{4};
        QTest::newRow("disk size 0x3") << disk << "0x3" << qint64{3};
        QTest::newRow("disk size text") << disk << "big" << qint64{0};
        QTest::newRow("level 0x2 selects Best") << level << "0x2" << qint64{2};
        QTest::newRow("level 3 selects Fastest") << level << "3" << qint64{0};
        QTest::newRow("level text gives Normal") << level << "high" << qint64{1};
        // A prefix without digits is no number, so this takes the default 1 and not the 0 that a
        // parsed zero would give.
        QTest::newRow("level 0x alone gives Normal") << level << "0x" << qint64{1};
        QTest::newRow("file size text") << size << "lots" << qint64{50000};
        // The hex prefix is accepted in either case: 0x10000 is 65536.
        QTest::newRow("file size hex") << size << "0X10000" << qint64{65536};
        QTest::newRow("file size beyond 32 bits") << size << "99999999999" << qint64{99999999999};
        QTest::newRow("width text") << width << "wide" << qint64{150};
        // The same digits load as a file size, which has 64 bits. A width has 32, so there they
        // count as unreadable and give the default.
        QTest::newRow("width beyond 32 bits") << width << "99999999999" << qint64{150};
        QTest::newRow("width 0x64") << width << "0x64" << qint64{100};
    }
    void storedNumbers() {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(qint64, expected);
        // These two values bring both sections into being, so that either optional can be read
        // whichever key the row uses.
        Plant(QStringLiteral("Drives/Dirs/Split"), QStringLiteral("/"));
        Plant(QStringLiteral("Options/Progress"), QStringLiteral("1"));
        Plant(key, stored);
        const LoadedSettings loaded = Store().LoadSettings();
        QVERIFY(loaded.drives && loaded.options);
        // Picks the field by the end of its key, with splitWidth for whatever is left. A row for
        // another key needs a branch of its own here, or it would be compared with the split
        // width.
        const qint64 actual = key.endsWith(QStringLiteral("DiskSize")) ? loaded.drives->diskSize
                              : key.endsWith(QStringLiteral("CompressionLevel"))
                                  ? loaded.drives->compressionLevel
                              : key.endsWith(QStringLiteral("FileSize"))     ? loaded.drives->fileSize
                              : key.endsWith(QStringLiteral("PortionCount")) ? loaded.drives->portionCount
                                                                             : loaded.options->splitWidth;
        QCOMPARE(actual, expected);
    }

    // The text is read as a number and anything but zero is on, so "-1" is true and "0x0" false.
    // Words and empty text give the default, which for this option is on: "yes" is true for that
    // reason, not for its meaning.
    void storedBooleans_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("on");
        QTest::newRow("0") << "0" << false;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("any nonzero") << "2" << true;
        QTest::newRow("negative") << "-1" << true;
        QTest::newRow("hex zero") << "0x0" << false;
        QTest::newRow("not a number gives the default") << "yes" << true;
        QTest::newRow("empty gives the default") << "" << true;
    }
    void storedBooleans() {
        QFETCH(QString, stored);
        QFETCH(bool, on);
        Plant(QStringLiteral("Options/Flash"), stored);
        const LoadedSettings loaded = Store().LoadSettings();
        QCOMPARE(loaded.options->flashingCues, on);
    }

    // The value is read under either capitalisation, but a write must leave just one entry, or a
    // later load could meet two contradicting ones.
    void wallpaperIsOneValueWhateverItsSpelling() {
        Plant(QStringLiteral("Options/ToolBarWallPaper"), QStringLiteral("0"));
        QVERIFY(!Store().LoadSettings().toolBarWallpaper);

        QVERIFY(Store().StoreToolBarWallpaper(true));
        QVERIFY(Store().LoadSettings().toolBarWallpaper);
        const auto raw = Raw();
        raw->beginGroup(QStringLiteral("Options"));
        // Compares the complete list of keys, so it fails both if the old spelling is left behind
        // and if the new one is not written.
        QCOMPARE(raw->childKeys(), QStringList{QStringLiteral("ToolBarWallpaper")});
        QCOMPARE(raw->value(QStringLiteral("ToolBarWallpaper")).toString(), QStringLiteral("1"));
        raw->endGroup();

        QVERIFY(Store().StoreToolBarWallpaper(false));
        QVERIFY(!Store().LoadSettings().toolBarWallpaper);
    }

    void otherValueNamesMatchInAnyCaseButSectionsDoNot() {
        Plant(QStringLiteral("Options/PROGRESS"), QStringLiteral("0"));
        Plant(QStringLiteral("Help/path"), QStringLiteral("/opt/zarnik/"));
        // A decoy: "help" in lower case is not the Help section, so its folder must not displace
        // the one planted above.
        Plant(QStringLiteral("help/Path"), QStringLiteral("/elsewhere/"));
        Plant(QStringLiteral("drives/Dirs/Split"), QStringLiteral("/tmp/"));
        const LoadedSettings loaded = Store().LoadSettings();
        QCOMPARE(loaded.sections, (std::vector<LoadSection>{LoadSection::Help, LoadSection::Options}));
        QVERIFY(!loaded.options->progressBars);
        QCOMPARE(*loaded.helpFolder, QStringLiteral("/opt/zarnik/"));
        // "drives" in lower case is likewise no Drives section, even though it has a valid
        // subsection and value.
        QVERIFY(!loaded.drives);
    }

    // The values are planted out of order to show that the reported order does not follow them.
    // The unknown Extra section is left out of the list.
    void sectionsComeInAlphabeticalOrder() {
        Plant(QStringLiteral("Options/Flash"), QStringLiteral("1"));
        Plant(QStringLiteral("Help/Other"), QStringLiteral("x"));
        Plant(QStringLiteral("Drives/Dirs/Split"), QStringLiteral("/tmp/"));
        Plant(QStringLiteral("Extra/Value"), QStringLiteral("1"));
        const LoadedSettings loaded = Store().LoadSettings();
        QCOMPARE(loaded.sections,
                 (std::vector<LoadSection>{LoadSection::Drives, LoadSection::Help, LoadSection::Options}));
        // The Help section exists but holds no Path value, so the folder takes its default.
        QCOMPARE(*loaded.helpFolder, QStringLiteral("Test"));
    }

    void drivesKeyWithoutSectionsIsSkipped() {
        // A value directly under Drives, not in a section below it, is not enough for the Drives
        // part to be read.
        Plant(QStringLiteral("Drives/Stray"), QStringLiteral("1"));
        const LoadedSettings skipped = Store().LoadSettings();
        QVERIFY(!skipped.drives);
        QVERIFY(skipped.sections.empty());

        // Any section below it makes the whole Drives part read, with defaults for the rest.
        Plant(QStringLiteral("Drives/Unknown/Value"), QStringLiteral("1"));
        const LoadedSettings read = Store().LoadSettings();
        QCOMPARE(read.sections, std::vector<LoadSection>{LoadSection::Drives});
        QVERIFY(read.drives);
        const DriveSettings& d = *read.drives;
        // Folders never stored open at the home folder, unlike a stored "?", which opens at the
        // root.
        for (const QString& folder : {d.splitFolder, d.buildFolder, d.destFolder, d.compareFolder}) {
            QCOMPARE(folder, QDir::homePath());
        }
        QVERIFY(!d.sameDirAsSource && !d.specifyDest && !d.selfExt && !d.compression && !d.checksumFile);
        QCOMPARE(d.selfExtSystem, 0);
        QCOMPARE(d.fileSize, std::int64_t{50000});
        QVERIFY(d.splittableOnly);
        QCOMPARE(d.compressionLevel, 1);
        QCOMPARE(d.diskSize, 0);
        QVERIFY(!read.options);
        // The toolbar flags sit outside the optional Options part, so they have values even when
        // that part is empty; this is the case where the wallpaper is off.
        QVERIFY(read.toolBarOn && !read.toolBarWallpaper);
    }

    // Pairs of the folder text as saved and the folder a later load must return. Two texts are
    // marks and not paths: "?" becomes the root folder and a single backslash the home folder.
    void storedFolders_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("folder");
        QTest::newRow("no folder") << "?" << QDir::rootPath();
        QTest::newRow("nothing stored yet: home") << "\\" << QDir::homePath();
        QTest::newRow("a folder") << "/home/user/"
                                  << "/home/user/";
        // In an INI file an unquoted comma separates list entries, so the path has to be written
        // in a way that brings it back as one string.
        QTest::newRow("with a comma") << "/home/user/a, b/"
                                      << "/home/user/a, b/";
        QTest::newRow("accented") << "/données/été/"
                                  << "/données/été/";
    }
    void storedFolders() {
        QFETCH(QString, stored);
        QFETCH(QString, folder);
        ExitSettings exit = SampleExit();
        exit.drives.compareFolder = stored;
        // Goes through the exit save instead of planting the text, so that writing a comma or an
        // accent is tested together with reading it.
        QVERIFY(Store().SaveExitSettings(exit));
        QCOMPARE(Store().LoadSettings().drives->compareFolder, folder);
    }

    void valuesThatAreNotTextGiveTheirDefaults() {
        Plant(QStringLiteral("Options/SplitWidth"), QPoint(3, 4));
        // QVariant would willingly turn a byte array into a string, so this row of bytes gives the
        // default only if the loader looks at the stored type before converting.
        Plant(QStringLiteral("Help/Path"), QByteArray("\x01\x02", 2));
        Plant(QStringLiteral("Options/Language"), QPoint(1, 1));
        const LoadedSettings loaded = Store().LoadSettings();
        QCOMPARE(loaded.options->splitWidth, 150);
        QCOMPARE(*loaded.helpFolder, QStringLiteral("Test"));
        QCOMPARE(loaded.options->language, StoredLanguage::Unchanged);
    }

    // The structs' own initial values are the stored defaults, so a window that starts from a
    // default-constructed struct sees what a load of missing values would give.
    void structDefaultsAreTheStoredDefaults() {
        // Unknown names in both keys make the two parts load without supplying any value of their
        // own, so every field must come from its default.
        Plant(QStringLiteral("Options/Unrelated"), QStringLiteral("1"));
        Plant(QStringLiteral("Drives/Unrelated/Value"), QStringLiteral("1"));
        const LoadedSettings loaded = Store().LoadSettings();
        QVERIFY(loaded.options && loaded.drives);
        QVERIFY(*loaded.options == MainOptions{});
        DriveSettings expected;
        // The folders are the exception: a load fills them with the home folder, so they are set
        // by hand before the structs are compared.
        expected.splitFolder = expected.buildFolder = expected.destFolder = expected.compareFolder =
            QDir::homePath();
        QVERIFY(*loaded.drives == expected);
    }

    void tableHasOneSpellingPerValue() {
        for (std::size_t i = 0; i < std::size(stored::kAllValues); ++i) {
            // Starting at i + 1 looks at each pair once and never compares a value with itself.
            for (std::size_t j = i + 1; j < std::size(stored::kAllValues); ++j) {
                const stored::StoredValue& a = stored::kAllValues[i];
                const stored::StoredValue& b = stored::kAllValues[j];
                // Names are matched in any case, so two values of one section may not differ by
                // case only, and the two keys' Options sections share no value name.
                const bool sameName =
                    QString::fromLatin1(a.name.data(), qsizetype(a.name.size()))
                        .compare(QString::fromLatin1(b.name.data(), qsizetype(b.name.size())),
                                 Qt::CaseInsensitive) == 0;
                // The name is handed over as a C string for the failure message, so names in the
                // table must be zero-terminated, as string literals are.
                QVERIFY2(!(sameName && a.section == b.section), a.name.data());
            }
        }
    }

    // Both ways of writing, a single option and the exit save, must return false when the file
    // cannot be created.
    void refusedWritesAreReported() {
        // A store whose folder cannot be made: a plain file stands where the folder would be.
        const QString blocker = m_dir->path() + QStringLiteral("/blocked");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const SettingsStore store(blocker + QStringLiteral("/Zarnik 1.5.conf"));
        QVERIFY(!store.StoreProgressBars(true));
        QVERIFY(!store.SaveExitSettings(SampleExit()));
        // Loading from such a place does not fail outright: it gives the same empty result as a
        // first start.
        const LoadedSettings loaded = store.LoadSettings();
        QVERIFY(!loaded.mainKeyExisted);
        QVERIFY(loaded.sections.empty());
    }
};

}  // namespace zarnik

// Runs the private slots with a QCoreApplication only, so no display is needed. The .moc include
// below supplies the meta-object code for a Q_OBJECT class defined in a source file.
QTEST_GUILESS_MAIN(zarnik::SettingsStoreTest)
#include "settings_store_test.moc"
