// SPDX-License-Identifier: MIT
// Repair from the window, the repair offered before a rebuild, and the Recovery data choice.

#include <QAction>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include "commands/recovery_command.h"
#include "commands/split_command.h"
#include "core/engine/engine_context.h"
#include "core/split/split_request.h"
#include "main_window_commands_fixture.h"
#include "ui/dest_chooser.h"
#include "ui/pages/config_page.h"
#include "ui/qt_host.h"

using namespace zarnik;
using namespace zarnik::test;

namespace {

// A set of REPORT.DOC in five portions with recovery data worth one portion, the window's
// Rebuild page standing in its folder.
struct RepairFixture : CommandFixture {
    TempDir originals, sets, out;
    std::string data;
    DestChooser chooser{f.drives};

    explicit RepairFixture(bool withRecovery = true) {
        f.drives.Add(out.path(), DriveType::Fixed, std::int64_t{1} << 32);
        f.drives.Add(sets.path(), DriveType::Fixed, std::int64_t{1} << 32);
        data.resize(290000);
        std::uint32_t seed = 11;
        for (char& c : data) {
            seed = seed * 1664525u + 1013904223u;
            c = static_cast<char>(seed >> 24);
        }
        WriteFile(originals / "REPORT.DOC", data);
        ScriptedHost scripted;
        TempFileRecord record;
        EngineContext ctx{scripted, f.drives, f.table, {}, record};
        SplitRequest request;
        request.source = originals / "REPORT.DOC";
        request.destination = sets.path();
        request.portionSize = 60000;
        request.progressBars = false;
        if (withRecovery) {
            request.recovery = {recovery::RecoveryAmount::Kind::Portions, 1};
        }
        RunSplitCommand(request, ctx);
        f.window->setDestChooser(&chooser);
        f.find<DirTree>("DirectoryOutline2")->setCurrentFolder(Q(sets.path()));
        f.find<QTabWidget>("PageControl1")->setCurrentWidget(f.find<QWidget>("Build"));
        QVERIFY(SelectRow(f.find<QTreeWidget>("lvBuild"), QStringLiteral("REPORT.DOC.1")));
    }

    std::string tr(const char* key) const { return f.table.Translate(key); }
    bool onBuildPage() const {
        return f.find<QTabWidget>("PageControl1")->currentWidget() == f.find<QWidget>("Build") && restored();
    }
    QString selectedRow() const {
        const auto rows = f.find<QTreeWidget>("lvBuild")->selectedItems();
        return rows.isEmpty() ? QString() : rows.first()->text(0);
    }
};

}  // namespace

class MainWindowRepairTest : public QObject {
    Q_OBJECT

private slots:
    // Repair is on the File menu and on the lists' right-click menu, always enabled: a set
    // that needs nothing, or has no recovery files, gets the verdict that says so.
    void repairRestoresInPlaceAndKeepsThePage() {
        RepairFixture r;
        QAction* repair = r.f.find<QAction>("mnuRepair");
        QVERIFY(r.f.find<QTreeWidget>("lvBuild")->actions().contains(repair));
        QVERIFY(r.f.find<QTreeWidget>("lvCompare")->actions().contains(repair));
        QVERIFY(repair->isEnabled());
        const std::string third = ReadFile(r.sets / "REPORT.DOC.3");
        std::filesystem::remove(r.sets / "REPORT.DOC.3");
        repair->trigger();
        QCOMPARE(int(r.messages.size()), 1);
        QCOMPARE(r.messages[0].text.toStdString(), r.tr("RepairDone") + "REPORT.DOC.3");
        QVERIFY(ReadFile(r.sets / "REPORT.DOC.3") == third);
        QVERIFY(r.onBuildPage());
        QCOMPARE(r.selectedRow(), QStringLiteral("REPORT.DOC.1"));

        r.messages.clear();
        repair->trigger();
        QCOMPARE(int(r.messages.size()), 1);
        QCOMPARE(r.messages[0].text.toStdString(), r.tr("RepairNothingToDo"));
    }

    void repairOfASetWithoutRecoveryFilesIsRefused() {
        RepairFixture r(false);
        r.f.find<QAction>("mnuRepair")->trigger();
        QCOMPARE(int(r.messages.size()), 1);
        QCOMPARE(r.messages[0].text.toStdString(), r.tr("RepairNoRecoveryFiles"));
        QCOMPARE(r.messages[0].helpTopic, 270);
        QVERIFY(r.onBuildPage());
    }

    // A set whose first portion is lost has no NAME.1 row; its recovery index stands for it,
    // marked, so that Repair (menu) or Rebuild (with the real question answered) can reach it.
    // Restored, the set is listed by its first portion again.
    void setWithoutItsFirstPortionIsListedByItsIndexAndRepaired() {
        for (const bool byRebuild : {false, true}) {
            RepairFixture r;
            std::filesystem::remove(r.sets / "REPORT.DOC.1");
            r.f.find<QPushButton>("btnBuildRefresh")->click();
            auto* list = r.f.find<QTreeWidget>("lvBuild");
            QVERIFY(!CommandFixture::SelectRow(list, QStringLiteral("REPORT.DOC.1")));
            QVERIFY(CommandFixture::SelectRow(list, QStringLiteral("REPORT.DOC.par2")));
            QCOMPARE(list->selectedItems().first()->text(2), QStringLiteral("REPORT.DOC"));
            QCOMPARE(list->selectedItems().first()->text(3).toStdString(), r.tr("FirstPortionRepairable"));
            QCOMPARE(list->topLevelItemCount(), 1);
            if (byRebuild) {
                QtHost real(r.f.table, r.f.window.get(), &r.progress, nullptr, nullptr, nullptr, {});
                r.f.window->setHost(&real);
                DialogAnswers answers;
                answers.expect<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); });
                answers.expect<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); });
                ChooseDestination(answers, r.out.path());
                answers.expect<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); });
                r.f.window->onRebuildClicked();
                r.f.window->setHost(&r.host);
                QVERIFY(answers.allAnswered());
                QVERIFY(ReadFile(r.out / "REPORT.DOC") == r.data);
            } else {
                // The Repair button beside Rebuild is offered for the row and repairs the set.
                auto* repair = r.f.find<QPushButton>("btnRepair");
                QVERIFY(repair->isEnabled());
                repair->click();
                QCOMPARE(int(r.messages.size()), 1);
                QCOMPARE(r.messages[0].text.toStdString(), r.tr("RepairDone") + "REPORT.DOC.1");
            }
            QVERIFY(std::filesystem::exists(r.sets / "REPORT.DOC.1"));
            r.f.find<QPushButton>("btnBuildRefresh")->click();
            QCOMPARE(list->topLevelItemCount(), 1);
            QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("REPORT.DOC.1"));
            QVERIFY(r.restored());
        }
    }

    // The Repair button has its Alt letter and hint in both languages, is offered only for a
    // set with recovery files, and never for a set whose first portion they cannot rebuild.
    void repairButtonIsOfferedOnlyWhereItCanRepair() {
        RepairFixture r;
        auto* repair = r.f.find<QPushButton>("btnRepair");
        auto* list = r.f.find<QTreeWidget>("lvBuild");
        QCOMPARE(repair->text(), QStringLiteral("Repair se&t"));
        list->clearSelection();
        QVERIFY(!repair->isEnabled());
        QVERIFY(CommandFixture::SelectRow(list, QStringLiteral("REPORT.DOC.1")));
        QVERIFY(repair->isEnabled());
        // Without its recovery volumes, a set whose first portion is lost cannot be rebuilt.
        std::filesystem::remove(r.sets / "REPORT.DOC.1");
        for (const auto& entry : std::filesystem::directory_iterator(r.sets.path())) {
            if (entry.path().filename().string().find(".vol") != std::string::npos) {
                std::filesystem::remove(entry.path());
            }
        }
        r.f.find<QPushButton>("btnBuildRefresh")->click();
        QVERIFY(CommandFixture::SelectRow(list, QStringLiteral("REPORT.DOC.par2")));
        QCOMPARE(list->selectedItems().first()->text(3).toStdString(), r.tr("FirstPortionNotRepairable"));
        QVERIFY(!repair->isEnabled());
        r.f.window->onFrenchChosen();
        QCOMPARE(repair->text(), QStringLiteral("Rép&arer"));
    }

    // On a removable disk the first portion is on another disk by design, and the set's last
    // disk holds its recovery files: no row says the first portion is missing there.
    void lastDiskOfARemovableSetShowsNoMissingFirstPortion() {
        RepairFixture r;
        std::filesystem::remove(r.sets / "REPORT.DOC.1");
        r.f.drives.Add(r.sets.path(), DriveType::Removable, std::int64_t{1} << 32);
        r.f.find<QPushButton>("btnBuildRefresh")->click();
        QCOMPARE(r.f.find<QTreeWidget>("lvBuild")->topLevelItemCount(), 0);
    }

    // A rebuild of a set whose recovery files find a portion lost asks, in a real box
    // answered as the user does, whether to repair first. OK repairs and rebuilds; Cancel
    // changes nothing and writes nothing.
    void rebuildOfARepairableSetAsksToRepairFirst() {
        for (const bool repairFirst : {false, true}) {
            RepairFixture r;
            std::filesystem::remove(r.sets / "REPORT.DOC.2");
            QtHost real(r.f.table, r.f.window.get(), &r.progress, nullptr, nullptr, nullptr, {});
            r.f.window->setHost(&real);
            QString question;
            DialogAnswers answers;
            answers.expect<QMessageBox>([&](QMessageBox& box) {
                question = box.text();
                box.button(repairFirst ? QMessageBox::Ok : QMessageBox::Cancel)->click();
            });
            if (repairFirst) {
                // "Repair completed.  Restored: REPORT.DOC.2", then the rebuild as always.
                answers.expect<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); });
                ChooseDestination(answers, r.out.path());
                answers.expect<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); });
            }
            r.f.window->onRebuildClicked();
            r.f.window->setHost(&r.host);
            QVERIFY(answers.allAnswered());
            QVERIFY2(question.contains(QStringLiteral("ortion 2 (REPORT.DOC.2) is missing")),
                     qPrintable(question));
            QVERIFY(question.endsWith(QString::fromStdString(r.tr("RebuildRepairFirst"))));
            QCOMPARE(std::filesystem::exists(r.sets / "REPORT.DOC.2"), repairFirst);
            QCOMPARE(std::filesystem::exists(r.out / "REPORT.DOC"), repairFirst);
            if (repairFirst) {
                QVERIFY(ReadFile(r.out / "REPORT.DOC") == r.data);
            }
            QVERIFY(r.restored());
        }
    }

    // A portion damaged beyond what the recovery files restore never makes a rebuilt file.
    void rebuildOfASetDamagedBeyondRepairIsRefused() {
        RepairFixture r;
        for (const char* name : {"REPORT.DOC.2", "REPORT.DOC.4"}) {
            std::filesystem::remove(r.sets / name);
        }
        r.f.window->onRebuildClicked();
        QCOMPARE(int(r.messages.size()), 1);
        QVERIFY(r.messages[0].text.startsWith(QString::fromStdString(r.tr("RepairNotEnough"))));
        QVERIFY(std::filesystem::is_empty(r.out.path()));
    }

    // The Recovery data choice goes into the split request, in both languages' words: first the
    // lost portions any of which can be rebuilt, then the percentages for scattered damage.
    void recoveryDataChoiceFillsTheRequest() {
        WindowFixture f;
        auto* choice = f.find<QComboBox>("cmbRecoveryData");
        QCOMPARE(choice->count(), 9);
        QCOMPARE(choice->itemText(0), QStringLiteral("None"));
        QCOMPARE(choice->itemText(1), QStringLiteral("Any 1 lost portion"));
        QCOMPARE(choice->itemText(3), QStringLiteral("Any 3 lost portions"));
        QCOMPARE(choice->itemText(5), QStringLiteral("10%"));
        auto* config = f.find<ConfigPage>("Config");
        SplitRequest request;
        config->fillSplitRequest(request);
        QVERIFY(!request.recovery.Wanted());
        choice->setCurrentIndex(2);
        config->fillSplitRequest(request);
        QCOMPARE(int(request.recovery.kind), int(recovery::RecoveryAmount::Kind::Portions));
        QCOMPARE(request.recovery.value, 2u);
        choice->setCurrentIndex(8);
        config->fillSplitRequest(request);
        QCOMPARE(int(request.recovery.kind), int(recovery::RecoveryAmount::Kind::Percent));
        QCOMPARE(request.recovery.value, 50u);
        f.window->onFrenchChosen();
        QCOMPARE(choice->itemText(0), QStringLiteral("Aucune"));
        QCOMPARE(choice->itemText(1), QStringLiteral("1 morceau perdu"));
        QCOMPARE(choice->itemText(6), QStringLiteral("20 %"));
        QCOMPARE(choice->currentIndex(), 8);
    }

    // The choice is kept as what it is: a percentage as older versions stored it (they read
    // the list by the same numbers), a number of lost portions as a value they read as none.
    void recoveryDataChoiceIsStoredAsItsValue() {
        WindowFixture f;
        auto* choice = f.find<QComboBox>("cmbRecoveryData");
        auto* config = f.find<ConfigPage>("Config");
        const struct {
            int index;
            int stored;
        } cases[] = {{0, 0}, {1, 101}, {3, 103}, {4, 1}, {5, 2}, {8, 5}};
        for (const auto& c : cases) {
            choice->setCurrentIndex(c.index);
            DriveSettings drives;
            config->fillDriveSettings(drives);
            QCOMPARE(drives.recoveryData, c.stored);
            choice->setCurrentIndex(0);
            config->applyDriveSettings(drives);
            QCOMPARE(choice->currentIndex(), c.index);
        }
    }
};

QTEST_MAIN(MainWindowRepairTest)
#include "main_window_repair_test.moc"
