// SPDX-License-Identifier: MIT
// The figures the windows show are true: the transfer rate (on a scripted clock), the size
// line under each portion size, the Portions column in "number of portions" mode, the names
// in the compare window and the status bar once a command is over.

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>
#include <chrono>

#include "commands/portion_size.h"
#include "core/format/numbers.h"
#include "core/split/split_request.h"
#include "main_window_fixture.h"
#include "ui/compare_window.h"
#include "ui/dir_tree.h"
#include "ui/transfer_rate.h"

using namespace zarnik;
using namespace zarnik::test;
using namespace std::chrono_literals;

class FiguresTest : public QObject {
    Q_OBJECT

private slots:
    // The rate counts the bytes moved over the time they took: waiting before the first bytes
    // is left out, a counter that starts again adds to what came before, a burst is never
    // worked out from less than one refresh, and it is never 0 while bytes move.
    void transferRate() {
        const auto start = std::chrono::steady_clock::time_point{} + 1000h;
        TransferRate rate;
        rate.restart(start, 0);
        rate.sample(start + 100ms, 0);
        QCOMPARE(rate.kibPerSecond(), 0);  // nothing has moved
        // Five seconds spent on a question: the transfer starts afterwards.
        rate.sample(start + 5000ms, 0);
        rate.sample(start + 6000ms, 4'700'000);
        QCOMPARE(rate.bytesPerSecond(), 4'700'000);
        // A new phase counts from nothing: its bytes add up.
        rate.sample(start + 7000ms, 300'000);
        QCOMPARE(rate.bytesPerSecond(), 2'500'000);
        // Bytes that have stopped moving: the rate falls, but never to 0.
        rate.sample(start + 3600s, 300'000);
        QVERIFY(rate.kibPerSecond() >= 1);

        // 300 MB counted at once: worked out from no less than one refresh, not from the
        // moment between two clock readings.
        TransferRate burst;
        burst.restart(start, 0);
        burst.sample(start + 1ms, 300'000'000);
        QCOMPARE(burst.bytesPerSecond(), std::int64_t{300'000'000} * 1000 / TransferRate::kShortest.count());
        // A slow transfer of a few bytes still shows 1 K/Sec, not 0.
        TransferRate slow;
        slow.restart(start, 0);
        slow.sample(start + 10s, 100);
        QCOMPARE(slow.kibPerSecond(), 1);
    }

    // The size line names the chosen size: the preset's for every preset, the user's own only
    // when "user-defined" is chosen, the count's caption in "number of portions" mode.
    void sizeLineForEachPreset_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << 0;
        QTest::newRow("French") << 1;
    }
    void sizeLineForEachPreset() {
        QFETCH(int, language);
        WindowFixture f;
        if (language == 1) {
            f.window->onFrenchChosen();
        }
        auto* sizes = f.find<QComboBox>("ComboBox1");
        auto* line = f.find<QLabel>("Label1");
        auto* caption = f.find<QLabel>("Label3");
        f.find<QSpinBox>("spnDiskSize")->setValue(75'000);
        const auto bytes = [&f](std::int64_t size) {
            return QString::fromStdString(FormatThousands(std::to_string(size), f.table)) + QLatin1Char(' ') +
                   f.tr("BytesText");
        };
        std::vector<std::pair<int, std::int64_t>> presets = {
            {0, kFloppy720K}, {1, kFloppy144M}, {2, kFloppy163M}};
        for (std::size_t i = 0; i < kMediaSizes.size(); ++i) {
            presets.emplace_back(kFirstMediaSizeIndex + static_cast<int>(i), kMediaSizes[i].bytes);
        }
        for (const auto& [index, size] : presets) {
            sizes->setCurrentIndex(index);
            f.window->onPortionSizeChosen();
            QCOMPARE(line->text(), bytes(size));
            QCOMPARE(caption->text(), f.tr("PresetSizeCap"));
            QVERIFY(!line->isHidden());
        }
        sizes->setCurrentIndex(4);
        f.window->onPortionSizeChosen();
        QCOMPARE(line->text(), f.tr("FreeSpaceSize"));
        sizes->setCurrentIndex(3);
        f.window->onPortionSizeChosen();
        QCOMPARE(caption->text(), f.tr("F1L3Cap"));
        QCOMPARE(line->text(), bytes(75'000));
        sizes->setCurrentIndex(kPortionCountIndex);
        f.window->onPortionSizeChosen();
        QCOMPARE(caption->text(), f.tr("PartsLabel"));
    }

    // In "number of portions" mode the Portions column says how many portions the split
    // makes: the count chosen, for every file that can be cut into that many.
    void portionsColumnInPartsMode() {
        WindowFixture f;
        TempDir dir;
        WriteFile(dir / "BIG.DAT", std::string(1'000'003, 'b'));
        WriteFile(dir / "SMALL.DAT", std::string(100'000, 's'));
        auto* sizes = f.find<QComboBox>("ComboBox1");
        sizes->setCurrentIndex(kPortionCountIndex);
        f.window->onPortionSizeChosen();
        f.find<QSpinBox>("spnPortionCount")->setValue(5);
        f.find<DirTree>("DirectoryOutline1")->setCurrentFolder(QString::fromStdString(dir.path().string()));
        auto* list = f.find<QTreeWidget>("ListView1");
        const auto cell = [list](const char* name) {
            for (int row = 0; row < list->topLevelItemCount(); ++row) {
                if (list->topLevelItem(row)->text(0) == QLatin1String(name)) {
                    return list->topLevelItem(row)->text(3);
                }
            }
            return QStringLiteral("(no row)");
        };
        QCOMPARE(cell("BIG.DAT"), QStringLiteral("5"));
        // 100,000 bytes cannot make five portions of at least 60,000 bytes.
        QCOMPARE(cell("SMALL.DAT"), QString());
        f.find<QSpinBox>("spnPortionCount")->setValue(7);
        QCOMPARE(cell("BIG.DAT"), QStringLiteral("7"));
    }

    // The compare window names what the person picked, never the copy it reads.
    void compareWindowNames() {
        TranslationTable table(MainTableWords());
        CompareWindow window(table);
        window.setStartInterval(60'000);
        window.setPaths(QStringLiteral("/home/user/REPORT.DOC"), QStringLiteral("/tmp/#10952720"));
        window.setNames(std::filesystem::path("/home/user/REPORT.DOC"),
                        std::filesystem::path("/media/usb/REPORT.DOC.1"));
        window.startNonModal();
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lbFile1"))->text(),
                 QStringLiteral("/home/user/REPORT.DOC"));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lbFile2"))->text(),
                 QStringLiteral("/media/usb/REPORT.DOC.1"));
        window.cancelComparison();
        window.onStartTimeout();
        window.closeFinished();
        // Paths alone show themselves.
        window.setPaths(QStringLiteral("/home/user/A.DOC"), QStringLiteral("/home/user/B.DOC"));
        window.startNonModal();
        QCOMPARE(window.secondName(), QStringLiteral("/home/user/B.DOC"));
        window.cancelComparison();
        window.onStartTimeout();
        window.closeFinished();
    }
};

QTEST_MAIN(FiguresTest)
#include "figures_test.moc"
