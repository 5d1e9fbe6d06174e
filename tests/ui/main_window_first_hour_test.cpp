// SPDX-License-Identifier: MIT
// What a new user meets first: the home folder in every tree, the options the settings table
// sets on, a window that fits its screen, the page kept after every command, F1 and the Alt
// letters, in both languages.

#include <QAction>
#include <QCheckBox>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QtTest>
#include <map>

#include "main_window_commands_fixture.h"
#include "settings/settings_store.h"
#include "ui/dir_tree.h"
#include "ui/help_window.h"
#include "ui/pages/file_page_parts.h"
#include "ui/pages/hints.h"

using namespace zarnik;
using namespace zarnik::test;

namespace {

// HOME points at a folder of the test's own for as long as the object lives.
class HomeFolder {
public:
    explicit HomeFolder(const std::filesystem::path& path) : m_old(qgetenv("HOME")) {
        std::filesystem::create_directories(path);
        qputenv("HOME", QByteArray::fromStdString(path.string()));
    }
    ~HomeFolder() { qputenv("HOME", m_old); }
    HomeFolder(const HomeFolder&) = delete;
    HomeFolder& operator=(const HomeFolder&) = delete;

private:
    QByteArray m_old;
};

QString WithSlash(const std::filesystem::path& path) {
    return QString::fromStdString(path.string()) + QLatin1Char('/');
}

// The tree's current folder is in view, its name read whole (not cut at either side).
bool NameReadsWhole(DirTree* tree) {
    const QModelIndex index = tree->currentIndex();
    if (!index.isValid()) {
        return false;
    }
    const QRect place = tree->visualRect(index);
    const QRect view = tree->viewport()->rect();
    const int right = place.left() + tree->sizeHintForIndex(index).width();
    return place.top() >= 0 && place.bottom() <= view.bottom() && place.left() >= 0 && right <= view.width();
}

// The mnemonic letter of a caption, or 0.
QChar Mnemonic(const QString& text) {
    const int at = text.indexOf(QRegularExpression(QStringLiteral("&[^&]")));
    return at < 0 ? QChar() : text.at(at + 1).toLower();
}

}  // namespace

class FirstHourTest : public QObject {
    Q_OBJECT

private slots:
    void everyTreeStartsAtHome() {
        TempDir scratch;
        const std::filesystem::path home = scratch.path() / "users" / "ann";
        HomeFolder homeFolder(home);
        WindowFixture f;
        for (const char* name :
             {"DirectoryOutline1", "DirectoryOutline2", "DirectoryOutline4", "DirectoryOutline3"}) {
            QCOMPARE(f.find<DirTree>(name)->currentFolder(), WithSlash(home));
        }
        // The Split page's tree is on show: its row is brought into view as the folders load,
        // and its name reads whole.
        auto* tree = f.find<DirTree>("DirectoryOutline1");
        QTRY_VERIFY(NameReadsWhole(tree));
        for (const char* page : {"Build", "Compare"}) {
            f.find<QTabWidget>("PageControl1")->setCurrentWidget(f.find<QWidget>(page));
            auto* pageTree = f.find<QTabWidget>("PageControl1")->currentWidget()->findChild<DirTree*>();
            QTRY_VERIFY2(NameReadsWhole(pageTree), page);
        }

        DestChooser chooser(f.drives);
        chooser.prepare(0);
        QCOMPARE(chooser.findChild<DirTree*>(QStringLiteral("dirtree1"))->currentFolder(), WithSlash(home));
        QTRY_VERIFY(NameReadsWhole(chooser.findChild<DirTree*>(QStringLiteral("dirtree1"))));
    }

    void aFileNamedAtStartIsInView() {
        TempDir scratch;
        HomeFolder homeFolder(scratch.path() / "home");
        const std::filesystem::path deep = scratch.path() / "archives" / "twenty-twenty-six" / "quarterly";
        std::filesystem::create_directories(deep);
        WriteFile(deep / "REPORT.DOC", std::string(70000, 'r'));
        WindowFixture f;
        QVERIFY(f.window->chooseFile(QString::fromStdString((deep / "REPORT.DOC").string())));
        auto* tree = f.find<DirTree>("DirectoryOutline1");
        QCOMPARE(tree->currentFolder(), WithSlash(deep));
        QTRY_VERIFY(NameReadsWhole(tree));
    }

    void theWindowFitsItsScreen_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QRect>("place");
        QTest::newRow("fresh") << false << QRect();
        QTest::newRow("larger than the screen, off its top left") << true << QRect(-300, -200, 4000, 3000);
        QTest::newRow("past the bottom right") << true << QRect(700, 500, 700, 560);
    }
    void theWindowFitsItsScreen() {
        QFETCH(bool, stored);
        QFETCH(QRect, place);
        TempDir settings;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(settings.path().string()));
        if (stored) {
            ExitSettings exit;
            exit.drives.splitFolder = exit.drives.buildFolder = exit.drives.destFolder =
                exit.drives.compareFolder = QStringLiteral("?");
            exit.splitWidth = exit.buildWidth = exit.compareWidth = 150;
            exit.window = WindowPlace{place.x(), place.y(), place.width(), place.height(), 0};
            QVERIFY(SettingsStore().SaveExitSettings(exit));
        }
        TranslationTable table{MainTableWords()};
        FakeDrives drives;
        MainWindow window(table, drives);
        window.finishCreation();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect area = window.screen()->availableGeometry();
        QVERIFY2(area.contains(window.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(window.frameGeometry().x())
                                .arg(window.frameGeometry().y())
                                .arg(window.frameGeometry().width())
                                .arg(window.frameGeometry().height())));
        if (!stored) {
            QVERIFY(qAbs(window.frameGeometry().center().x() - area.center().x()) <= 1);
            QVERIFY(qAbs(window.frameGeometry().center().y() - area.center().y()) <= 1);
        }
    }

    // A screen smaller than the window's usual smallest size (such as 1280x900 at twice the
    // scale): the window is shrunk to it and stays within it after the pages are laid out
    // again (here for a language switch), its status bar and page buttons in the window.
    void aSmallScreenHoldsTheWholeWindow_data() {
        QTest::addColumn<QRect>("area");
        QTest::newRow("lower than the smallest height") << QRect(0, 0, 640, 450);
        QTest::newRow("narrower and lower, away from the corner") << QRect(30, 20, 560, 400);
    }
    void aSmallScreenHoldsTheWholeWindow() {
        QFETCH(QRect, area);
        WindowFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.window->placeOnScreen(area, false);
        QCoreApplication::processEvents();
        f.window->onFrenchChosen();
        QCoreApplication::processEvents();
        const QRect frame = f.window->frameGeometry();
        const QString where = QStringLiteral("%1,%2 %3x%4")
                                  .arg(frame.x())
                                  .arg(frame.y())
                                  .arg(frame.width())
                                  .arg(frame.height());
        QVERIFY2(f.window->minimumHeight() <= area.height() && f.window->minimumWidth() <= area.width(),
                 qPrintable(where));
        QVERIFY2(area.contains(f.window->frameGeometry()), qPrintable(where));
        const QRect window = f.window->rect();
        const QWidget* bar = f.window->statusBar();
        QVERIFY(window.contains(QRect(bar->mapTo(f.window.get(), QPoint(0, 0)), bar->size())));
        auto* pages = f.find<QTabWidget>("PageControl1");
        for (int index = 0; index < pages->count(); ++index) {
            pages->setCurrentIndex(index);
            QCoreApplication::processEvents();
            for (const QPushButton* button : pages->currentWidget()->findChildren<QPushButton*>()) {
                if (button->isVisible()) {
                    // Where the screen holds less than the page needs, the page scrolls: the
                    // button is brought into view the way a person scrolls to it.
                    f.find<QScrollArea>("PageScroller")
                        ->ensureWidgetVisible(const_cast<QPushButton*>(button), 0, 0);
                    QCoreApplication::processEvents();
                    QVERIFY2(
                        window.contains(QRect(button->mapTo(f.window.get(), QPoint(0, 0)), button->size())),
                        qPrintable(button->objectName()));
                }
            }
        }
    }

    // Rebuild, Compare and Verify, refused here for want of a row, leave the window on its page
    // and shown while the refusal is.
    void commandsKeepThePage() {
        const std::pair<const char*, void (MainWindow::*)()> cases[] = {
            {"Build", &MainWindow::onRebuildClicked},  {"Compare", &MainWindow::onCompareClicked},
            {"Build", &MainWindow::onVerifyClicked},   {"Compare", &MainWindow::onVerifyClicked},
            {"Config", &MainWindow::onCompareClicked},
        };
        for (const auto& [page, command] : cases) {
            CommandFixture c;
            auto* pages = c.f.find<QTabWidget>("PageControl1");
            pages->setCurrentWidget(c.f.find<QWidget>(page));
            (c.f.window.get()->*command)();
            QCOMPARE(int(c.messages.size()), 1);
            QVERIFY2(c.mainVisibleAtMessage[0], page);
            QCOMPARE(pages->currentWidget(), c.f.find<QWidget>(page));
            QVERIFY(c.restored());
        }
    }

    void f1OpensThePagesHelp() {
        WindowFixture f;
        std::vector<int> topics;
        f.window->setHelpHook([&topics](const QString&, int topic) { topics.push_back(topic); });
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        auto* pages = f.find<QTabWidget>("PageControl1");
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            QTest::keyClick(f.window.get(), Qt::Key_F1);
        }
        QCOMPARE(topics, (std::vector<int>{kPageHelpTopic, kPageHelpTopic + 1, kPageHelpTopic + 2,
                                           kPageHelpTopic + 3}));
        QCOMPARE(HelpTopicAnchor(kPageHelpTopic + 1), QStringLiteral("build-page"));
    }

    void escapeClosesHelp() {
        HelpWindow help;
        help.showHelp(QStringLiteral("/nonexistent/Zarnik English.Hlp"), 0);
        QVERIFY(QTest::qWaitForWindowActive(&help));
        QTest::keyClick(&help, Qt::Key_Escape);
        QVERIFY(!help.isVisible());
    }

    // Every menu, tab, button and check box has an Alt letter, and no two controls that can be
    // reached at once share one, in either language.
    void altLettersAreUnique() {
        for (const int language : {0, 1}) {
            WindowFixture f;
            if (language == 1) {
                f.window->onFrenchChosen();
            }
            const QString lang = language == 1 ? QStringLiteral("French") : QStringLiteral("English");
            // Menus: each menu's items among themselves.
            std::map<QChar, QString> bar;
            for (QAction* menuAction : f.window->menuBar()->actions()) {
                const QChar key = Mnemonic(menuAction->text());
                QVERIFY2(!key.isNull(), qPrintable(lang + QStringLiteral(": ") + menuAction->text()));
                QVERIFY2(bar.emplace(key, menuAction->text()).second, qPrintable(lang + menuAction->text()));
                std::map<QChar, QString> items;
                for (QAction* item : menuAction->menu()->actions()) {
                    if (item->isSeparator()) {
                        continue;
                    }
                    const QChar itemKey = Mnemonic(item->text());
                    QVERIFY2(!itemKey.isNull(), qPrintable(lang + QStringLiteral(": ") + item->text()));
                    QVERIFY2(items.emplace(itemKey, item->text()).second,
                             qPrintable(lang + QStringLiteral(": ") + item->text() + QStringLiteral(" / ") +
                                        items[itemKey]));
                }
            }
            // Each page: the menu bar, the tabs and the page's own controls together.
            auto* pages = f.find<QTabWidget>("PageControl1");
            for (int page = 0; page < pages->count(); ++page) {
                pages->setCurrentIndex(page);
                QCoreApplication::processEvents();
                std::map<QChar, QString> keys = bar;
                const auto claim = [&](const QString& text, bool required) {
                    const QChar key = Mnemonic(text);
                    if (key.isNull()) {
                        QVERIFY2(!required, qPrintable(lang + QStringLiteral(": no Alt letter: ") + text));
                        return;
                    }
                    QVERIFY2(keys.emplace(key, text).second, qPrintable(lang + QStringLiteral(": ") + text +
                                                                        QStringLiteral(" / ") + keys[key]));
                };
                for (int tab = 0; tab < pages->count(); ++tab) {
                    claim(pages->tabText(tab), true);
                }
                for (QAbstractButton* button : pages->currentWidget()->findChildren<QAbstractButton*>()) {
                    if (!button->isVisibleTo(f.window.get()) || qobject_cast<QToolButton*>(button)) {
                        continue;
                    }
                    // The language choice repeats the tool bar's names; other radios take letters too.
                    const bool languageRadio = button->objectName() == QStringLiteral("RadioButton3") ||
                                               button->objectName() == QStringLiteral("RadioButton6");
                    if (!languageRadio) {
                        claim(button->text(), !qobject_cast<QRadioButton*>(button));
                    }
                }
            }
        }
    }

    // Every control's hint reads whole in the status bar, in both languages, at the window's
    // usual size.
    void hintsReadWhole() {
        for (const int language : {0, 1}) {
            WindowFixture f;
            if (language == 1) {
                f.window->onFrenchChosen();
            }
            auto* panel = f.find<QLabel>("StatusPanel0");
            QStringList cut;
            for (QWidget* widget : f.window->findChildren<QWidget*>()) {
                if (MainWindow::LongHint(HintOf(widget)).isEmpty()) {
                    continue;
                }
                f.window->DisplayHint(widget);
                QCoreApplication::processEvents();
                const int room = panel->contentsRect().width();
                if (panel->fontMetrics().horizontalAdvance(panel->text()) > room) {
                    cut << QStringLiteral("%1 (%2 > %3)")
                               .arg(panel->text())
                               .arg(panel->fontMetrics().horizontalAdvance(panel->text()))
                               .arg(room);
                }
            }
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("\n"))));
        }
    }

    // A folder whose name is wider than the panel: the tree scrolls sideways far enough to read
    // it to its end, and its tooltip gives it whole.
    void aLongFolderNameReadsWhole() {
        TempDir scratch;
        const std::filesystem::path home = scratch.path() / "home";
        std::string longName =
            "Quarterly reports of the northern region sales office, with every scanned receipt ";
        longName.resize(120, 'x');
        std::filesystem::create_directories(home / longName);
        // Enough short names before it that its row is out of view until the person scrolls.
        for (int n = 10; n < 70; ++n) {
            std::filesystem::create_directories(home / ("folder " + std::to_string(n)));
        }
        HomeFolder homeFolder(home);
        WindowFixture f;
        auto* tree = f.find<DirTree>("DirectoryOutline1");
        QTRY_VERIFY(NameReadsWhole(tree));
        auto* model = qobject_cast<QFileSystemModel*>(tree->model());
        QVERIFY(model);
        const QModelIndex row = model->index(QString::fromStdString((home / longName).string()));
        QVERIFY(row.isValid());
        // The person opens the home folder from the keyboard; the tree no longer follows its
        // folder by itself then.
        QCOMPARE(tree->currentIndex(), row.parent());
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Right);
        QTRY_VERIFY(tree->isExpanded(row.parent()));
        QTRY_VERIFY(tree->visualRect(row).isValid());
        // Scrolled to it as the person does it, a step of the scroll bar at a time.
        tree->horizontalScrollBar()->setValue(0);
        QScrollBar* down = tree->verticalScrollBar();
        const auto inView = [&] {
            const QRect place = tree->visualRect(row);
            return place.top() >= 0 && place.bottom() <= tree->viewport()->height();
        };
        const int direction = tree->visualRect(row).top() < 0 ? -1 : 1;
        for (int step = 0; step < 1000 && !inView(); ++step) {
            down->triggerAction(direction < 0 ? QAbstractSlider::SliderSingleStepSub
                                              : QAbstractSlider::SliderSingleStepAdd);
            QCoreApplication::processEvents();
        }
        QVERIFY(inView());
        const QString name = QString::fromStdString(longName);
        // Where the name's text ends, measured from the tree's left edge.
        const auto nameEnd = [&] {
            const QRect place = tree->visualRect(row);
            return place.left() + tree->horizontalScrollBar()->value() + tree->sizeHintForIndex(row).width();
        };
        QTRY_VERIFY(tree->visualRect(row).isValid());
        QVERIFY(tree->fontMetrics().horizontalAdvance(name) > tree->viewport()->width());
        QTRY_VERIFY2(tree->columnWidth(0) >= nameEnd(),
                     qPrintable(QStringLiteral("%1 < %2").arg(tree->columnWidth(0)).arg(nameEnd())));
        QTRY_VERIFY(tree->horizontalScrollBar()->maximum() + tree->viewport()->width() >= nameEnd());
        // Scrolled to its end, the name's last letters are in view.
        tree->horizontalScrollBar()->setValue(tree->horizontalScrollBar()->maximum());
        QVERIFY(tree->visualRect(row).left() + tree->sizeHintForIndex(row).width() <=
                tree->viewport()->width());
        QCOMPARE(tree->model()->data(row, Qt::ToolTipRole).toString(), name);
        // A real tooltip event shows the same text.
        QHelpEvent help(QEvent::ToolTip, tree->visualRect(row).center(),
                        tree->viewport()->mapToGlobal(tree->visualRect(row).center()));
        QCoreApplication::sendEvent(tree->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), name);
        QToolTip::hideText();
    }

    // At the window's first size, in either language, each list shows every column's caption
    // whole within its width, also when the folder's names are long: the name columns give way
    // (a name cut short reads whole in its tooltip), not the captions after them.
    void columnsFitTheirCaptionsAtTheFirstSize_data() {
        QTest::addColumn<bool>("french");
        QTest::newRow("English") << false;
        QTest::newRow("French") << true;
    }
    void columnsFitTheirCaptionsAtTheFirstSize() {
        QFETCH(bool, french);
        TempDir scratch;
        const std::filesystem::path home = scratch.path() / "home";
        HomeFolder homeFolder(home);
        const std::string longName = "quarterly-report-of-the-northern-region-2026-final.pdf";
        WriteFile(home / "holiday-video.mp4", std::string(300000, 'v'));
        WriteFile(home / longName, std::string(150000, 'r'));
        // First portions of split sets, as the Rebuild and Compare lists show them.
        const auto firstPortion = [](const std::string& stored, const std::string& size) {
            return std::string(1, '\xED') + stored + '\x1A' + size + '\x1A' + '0';
        };
        WriteFile(home / (longName + ".1"), firstPortion((home / longName).string(), "150000"));
        WriteFile(home / "holiday-video.mp4.1", firstPortion("/x/holiday-video.mp4", "300000"));
        WindowFixture f;
        if (french) {
            f.window->onFrenchChosen();
        }
        QCOMPARE(f.window->size(), QSize(640, 490));
        auto* pages = f.find<QTabWidget>("PageControl1");
        for (const char* page : {"Split", "Build", "Compare"}) {
            pages->setCurrentWidget(f.find<QWidget>(page));
            auto* list = pages->currentWidget()->findChild<QTreeWidget*>();
            QTRY_VERIFY2(list->topLevelItemCount() >= 2, page);
            QCoreApplication::processEvents();
            const int room = list->viewport()->width();
            for (int column = 0; column < list->columnCount(); ++column) {
                const QString caption = list->headerItem()->text(column);
                const int left = list->header()->sectionViewportPosition(column);
                const int width = list->columnWidth(column);
                QVERIFY2(
                    width >= list->header()->sectionSizeHint(column) && left >= 0 && left + width <= room,
                    qPrintable(QStringLiteral("%1 %2: %3 + %4 in %5, needs %6")
                                   .arg(QLatin1String(page), caption)
                                   .arg(left)
                                   .arg(width)
                                   .arg(room)
                                   .arg(list->header()->sectionSizeHint(column))));
            }
            // A name cut short reads whole in its tooltip; a name shown whole has none.
            const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
            bool longNameCut = false;
            for (int row = 0; row < list->topLevelItemCount(); ++row) {
                QTreeWidgetItem* item = list->topLevelItem(row);
                const bool cut =
                    list->fontMetrics().horizontalAdvance(item->text(0)) + 2 * margin > list->columnWidth(0);
                QCOMPARE(item->toolTip(0), cut ? item->text(0) : QString());
                longNameCut = longNameCut || (cut && item->text(0).startsWith(QStringLiteral("quarterly")));
            }
            QVERIFY(longNameCut);
        }
        // Wider, the names have their whole width again.
        f.window->resize(1200, 700);
        pages->setCurrentWidget(f.find<QWidget>("Split"));
        auto* list = f.find<QTreeWidget>("ListView1");
        QTRY_VERIFY(list->columnWidth(0) >=
                    list->fontMetrics().horizontalAdvance(QString::fromStdString(longName)));
    }

    // French captions and dates: columns as wide as their captions, months in French.
    void frenchFits() {
        WindowFixture f;
        f.window->onFrenchChosen();
        for (const char* name : {"ListView1", "lvBuild", "lvCompare"}) {
            auto* list = f.find<QTreeWidget>(name);
            for (int column = 0; column < list->columnCount(); ++column) {
                QVERIFY2(list->columnWidth(column) >= list->header()->sectionSizeHint(column),
                         qPrintable(QStringLiteral("%1 %2: %3 < %4")
                                        .arg(QLatin1String(name), list->headerItem()->text(column))
                                        .arg(list->columnWidth(column))
                                        .arg(list->header()->sectionSizeHint(column))));
            }
        }
        const std::int64_t december = QDateTime(QDate(2026, 12, 15), QTime(0, 0)).toSecsSinceEpoch();
        QVERIFY(!DateTimeText(december, 1).contains(QStringLiteral("Dec")));
        QVERIFY2(DateTimeText(december, 1).contains(QStringLiteral("déc")) ||
                     DateTimeText(december, 1).contains(QStringLiteral("12")),
                 qPrintable(DateTimeText(december, 1)));
        QVERIFY(!LanguageLocale(1)
                     .toString(QDate(2026, 12, 15), QStringLiteral("MMM"))
                     .startsWith(QStringLiteral("Dec")));
    }
};

QTEST_MAIN(FirstHourTest)
#include "main_window_first_hour_test.moc"
