// SPDX-License-Identifier: MIT
// File names that are not valid UTF-8 go through the window untouched: the lists show them,
// and a split and a rebuild started from the window act on the file's own bytes.

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include "main_window_commands_fixture.h"
#include "ui/dest_chooser.h"

using namespace zarnik;
using namespace zarnik::test;

namespace {

// "café.txt" with the é as one Latin-1 byte: a name no UTF-8 decoder accepts.
const std::string kLatin1Name = "caf\xE9.txt";

// The row of the list whose text begins with "caf": the display text of a name that is not
// UTF-8 cannot be typed back, so the row is found by what it starts with.
QTreeWidgetItem* CafeRow(QTreeWidget* list, const QString& suffix) {
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        if (item->text(0).startsWith(QStringLiteral("caf")) && item->text(0).endsWith(suffix)) {
            return item;
        }
    }
    return nullptr;
}

void Click(QTreeWidget* list, QTreeWidgetItem* item) {
    list->setCurrentItem(item);
    item->setSelected(true);
    emit list->itemClicked(item, 0);
}

}  // namespace

class NamesTest : public QObject {
    Q_OBJECT

private slots:
    void aLatin1NameSplitsAndRebuildsByteExact() {
        CommandFixture c;
        TempDir out;
        DestChooser chooser{c.f.drives};
        c.f.drives.Add(out.path(), DriveType::Fixed, std::int64_t{1} << 32);
        c.f.window->setDestChooser(&chooser);
        std::string data(400000, '\0');
        for (std::size_t i = 0; i < data.size(); ++i) {
            data[i] = static_cast<char>((i * 7 + i / 1000) & 0xFF);
        }
        WriteFile(c.dir / kLatin1Name, data);

        // Split into portions of the user's size, in the source's own folder.
        c.f.find<DirTree>("DirectoryOutline1")->setCurrentFolder(CommandFixture::Q(c.dir.path()));
        c.f.find<QSpinBox>("spnDiskSize")->setValue(150000);
        c.f.find<QComboBox>("ComboBox1")->setCurrentIndex(3);
        c.f.window->onPortionSizeChosen();
        auto* source = c.f.find<QTreeWidget>("ListView1");
        QTreeWidgetItem* row = CafeRow(source, QStringLiteral(".txt"));
        QVERIFY(row != nullptr);
        Click(source, row);
        c.f.find<QPushButton>("btnSplit")->click();
        QCOMPARE(int(c.messages.size()), 1);
        QCOMPARE(c.messages[0].text.toStdString(), c.f.table.Translate("SplitOK"));
        for (const char* number : {".1", ".2", ".3"}) {
            QVERIFY2(std::filesystem::exists(c.dir / (kLatin1Name + number)), number);
        }

        // Rebuild from the Build list into another folder: the same name, the same bytes.
        c.messages.clear();
        c.f.find<QTabWidget>("PageControl1")->setCurrentWidget(c.f.find<QWidget>("Build"));
        c.f.find<DirTree>("DirectoryOutline2")->setCurrentFolder(CommandFixture::Q(c.dir.path()));
        auto* sets = c.f.find<QTreeWidget>("lvBuild");
        QTreeWidgetItem* first = CafeRow(sets, QStringLiteral(".1"));
        QVERIFY(first != nullptr);
        Click(sets, first);
        DialogAnswers answers;
        ChooseDestination(answers, out.path());
        c.f.window->onRebuildClicked();
        QVERIFY(answers.allAnswered());
        QCOMPARE(int(c.messages.size()), 1);
        QCOMPARE(c.messages[0].text.toStdString(), c.f.table.Translate("RebuildOK"));
        QVERIFY(std::filesystem::exists(out / kLatin1Name));
        QVERIFY(ReadFile(out / kLatin1Name) == data);
        QVERIFY(c.restored());

        // Named on the command line by its bytes ("Open with"): the row is chosen, its set too.
        c.f.find<DirTree>("DirectoryOutline1")->setCurrentFolder(CommandFixture::Q(out.path()));
        QVERIFY(c.f.window->chooseFile(c.dir / kLatin1Name));
        QCOMPARE(c.f.find<QTabWidget>("PageControl1")->currentWidget(), c.f.find<QWidget>("Split"));
        QVERIFY(source->currentItem() != nullptr);
        QVERIFY(source->currentItem()->text(0).startsWith(QStringLiteral("caf")));
        QVERIFY(source->currentItem()->text(0).endsWith(QStringLiteral(".txt")));
        QVERIFY(c.f.window->chooseFile(c.dir / (kLatin1Name + ".2")));
        QCOMPARE(c.f.find<QTabWidget>("PageControl1")->currentWidget(), c.f.find<QWidget>("Build"));
        QVERIFY(sets->currentItem()->text(0).endsWith(QStringLiteral(".txt.1")));
    }
};

QTEST_MAIN(NamesTest)
#include "main_window_names_test.moc"
