// SPDX-License-Identifier: MIT
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "fake_drives.h"
#include "scripted_host.h"
#include "temp_dir.h"
#include "ui/dest_chooser.h"
#include "ui/dir_tree.h"

using namespace zarnik;

// Drives DestChooser through its buttons and folder tree and checks what the user would meet: the
// boxes passed to the host, the accepted state, the window's visibility and the path handed back.
// Each test builds its own chooser and FakeDrives, plus a ScriptedHost where boxes matter, so
// nothing carries over between tests. A host and any file details are set first, prepare(language)
// then shows the window, a folder may be picked or cleared in the tree, and OK or Cancel follows.
// Language 0 gives English texts and 1 French.
class DestChooserTest : public QObject {
    Q_OBJECT

    struct Box {
        QString text;
        QString caption;
    };
    // The boxes the host was asked to show, in order.
    static std::vector<Box> Boxes(const test::ScriptedHost& host) {
        std::vector<Box> boxes;
        for (const test::ScriptedHost::Event& e : host.Messages()) {
            boxes.push_back({QString::fromStdString(e.text), QString::fromStdString(e.caption)});
        }
        return boxes;
    }

    // The lookup goes by object name and type and yields null when nothing matches, so the chooser
    // must keep the name dirtree1.
    static DirTree* Tree(DestChooser& chooser) {
        return chooser.findChild<DirTree*>(QStringLiteral("dirtree1"));
    }
    // The final slash doubles as the separator when a test appends a file name: "/tmp/x" becomes
    // "/tmp/x/", then "/tmp/x/REPORT.DOC".
    static QString Folder(const test::TempDir& dir) {
        return QString::fromStdString(dir.path().string()) + u'/';
    }

private slots:
    void spaceRuleCountsTheMargin_data() {
        QTest::addColumn<qint64>("free");
        QTest::addColumn<bool>("accepted");
        // Must equal the size given to SetFileSize in the test body. The limit is then 1,457,664 +
        // 8,096 = 1,465,760 free bytes: that is accepted, and 1,465,759 is refused.
        const qint64 size = 1'457'664;
        QTest::newRow("exactly size + 8,096") << size + 8096 << true;
        QTest::newRow("one byte less") << size + 8095 << false;
        // A negative answer must be refused with the same box as too little space, not treated as
        // a size.
        QTest::newRow("drive cannot be queried") << qint64{-1} << false;
    }
    void spaceRuleCountsTheMargin() {
        QFETCH(qint64, free);
        QFETCH(bool, accepted);
        test::TempDir dir;
        test::FakeDrives drives;
        drives.Add(dir.path(), DriveType::Removable, 1 << 30).freeOverride = [free] { return free; };
        DestChooser chooser(drives);
        test::ScriptedHost host;
        chooser.setHost(&host);
        chooser.SetFileName(QStringLiteral("REPORT.DOC"));
        chooser.SetFileSize(1'457'664);
        chooser.prepare(0);
        // Has to follow prepare(), which puts the tree back at the root and would discard an
        // earlier choice.
        QVERIFY(Tree(chooser)->setCurrentFolder(Folder(dir)));
        QTest::mouseClick(chooser.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        const std::vector<Box> boxes = Boxes(host);
        QCOMPARE(chooser.accepted(), accepted);
        // A refusal keeps the window open, so another folder can be picked without starting again.
        QCOMPARE(chooser.isVisible(), !accepted);
        if (accepted) {
            QVERIFY(boxes.empty());
            QCOMPARE(chooser.GetFileName(), Folder(dir) + QStringLiteral("REPORT.DOC"));
        } else {
            // QCOMPARE leaves the function on a mismatch, so boxes[0] is not read from an empty
            // vector.
            QCOMPARE(boxes.size(), std::size_t{1});
            QCOMPARE(boxes[0].text,
                     QStringLiteral("There is not enough space on the drive you have selected for "
                                    "the rebuilt file.\n\r\nPlease select a folder on another drive"));
            QCOMPARE(boxes[0].caption, QStringLiteral("Error"));
        }
    }

    void nothingSelectedAsksForAFolder_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::newRow("English") << 0 << QStringLiteral("Please select a folder") << QStringLiteral("Error");
        QTest::newRow("French") << 1 << QStringLiteral("Veuillez sélectionner un dossier")
                                << QStringLiteral("Erreur");
    }
    void nothingSelectedAsksForAFolder() {
        QFETCH(int, language);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        test::FakeDrives drives;
        DestChooser chooser(drives);
        test::ScriptedHost host;
        chooser.setHost(&host);
        chooser.prepare(language);
        // prepare() leaves the root as current folder, so the selection has to be cleared by hand
        // to reach the "no folder" case.
        Tree(chooser)->setCurrentIndex(QModelIndex());
        chooser.onOkClicked();
        const std::vector<Box> boxes = Boxes(host);
        QCOMPARE(boxes.size(), std::size_t{1});
        QCOMPARE(boxes[0].text, text);
        QCOMPARE(boxes[0].caption, caption);
        QVERIFY(chooser.isVisible());
        QVERIFY(!chooser.accepted());
        QCOMPARE(chooser.findChild<QPushButton*>(QStringLiteral("btnCancel"))->text(),
                 language == 0 ? QStringLiteral("Cancel") : QStringLiteral("Annuler"));
    }

    void cancelLeavesWithoutAFolder() {
        test::FakeDrives drives;
        DestChooser chooser(drives);
        test::ScriptedHost host;
        chooser.setHost(&host);
        chooser.prepare(1);
        QCOMPARE(chooser.windowTitle(), QStringLiteral("Choisir dossier"));
        QTest::mouseClick(chooser.findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
        // Looks at the raw event list rather than Messages(), so a host event of another kind
        // fails the test too.
        QVERIFY(host.events.empty());
        QVERIFY(!chooser.accepted());
        QVERIFY(!chooser.isVisible());
    }

    void everyShowingStartsAtTheRoot() {
        test::TempDir dir;
        test::FakeDrives drives;
        drives.Add(dir.path(), DriveType::Fixed, 1 << 30);
        DestChooser chooser(drives);
        chooser.prepare(0);
        QCOMPARE(Tree(chooser)->currentFolder(), QDir::rootPath());
        QVERIFY(Tree(chooser)->setCurrentFolder(Folder(dir)));
        chooser.onOkClicked();
        QVERIFY(chooser.accepted());
        // The second showing reuses the same object after an accepted one: both the chosen folder
        // and the accepted flag must be reset.
        chooser.prepare(0);
        QCOMPARE(Tree(chooser)->currentFolder(), QDir::rootPath());
        QVERIFY(!chooser.accepted());
        QVERIFY(chooser.findChild<QPushButton*>(QStringLiteral("btnOK"))->isDefault());
    }
};

QTEST_MAIN(DestChooserTest)
#include "dest_chooser_test.moc"
