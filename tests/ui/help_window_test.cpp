// SPDX-License-Identifier: MIT
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include "ui/help_window.h"

using namespace zarnik;

namespace {

// Checks how a help page is located, whether its topics and links resolve, and how HelpWindow
// displays it. HelpFilePath chooses between a stored folder and the program's own, while
// SourceHelp names the pages in the source tree that the other tests read and open. The numbers
// listed here are topics for which both language pages must hold an anchor, under the name
// HelpTopicAnchor gives. The opening tests judge where a topic landed by the vertical scroll bar,
// 0 being the top of the page.
const int kTopics[] = {36, 39, 40, 41, 42, 43, 44, 45, 99, 250, 260};

// The directory macro is joined to the next literal by the compiler, so the build must define it
// as a quoted string.
QString SourceHelp(bool french) {
    return QStringLiteral(ZARNIK_SOURCE_DIR "/resources/help/") +
           (french ? QStringLiteral("Zarnik French.Hlp") : QStringLiteral("Zarnik English.Hlp"));
}

// Every anchor name the rich-text engine sees in a page.
QSet<QString> AnchorNames(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable file gives an empty set, which the caller reports as a failure with the
        // path.
        return {};
    }
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    QSet<QString> names;
    // Anchor names are held in the character format of text fragments, so the walk goes through
    // each block and then each fragment in it. One fragment can carry several names, and the set
    // merges a name repeated across fragments.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            for (const QString& name : it.fragment().charFormat().anchorNames()) {
                names.insert(name);
            }
        }
    }
    return names;
}

}  // namespace

class HelpWindowTest : public QObject {
    Q_OBJECT

private slots:
    void helpFolderRules() {
        const QString program = QCoreApplication::applicationDirPath();
        QCOMPARE(HelpFilePath(QString(), false),
                 QDir(program).filePath(QStringLiteral("Zarnik English.Hlp")));
        // The flag alone selects the page, true being French; the folder falls back separately
        // when it does not hold that page.
        QCOMPARE(HelpFilePath(QStringLiteral("Test"), true),
                 QDir(program).filePath(QStringLiteral("Zarnik French.Hlp")));
        // A stored folder is used when it holds the page, with or without a final "/"...
        const QString held = QStringLiteral(ZARNIK_SOURCE_DIR "/resources/help");
        // Both spellings must give the identical string, so a stored final slash may not end up
        // doubled in the path.
        QCOMPARE(HelpFilePath(held + QLatin1Char('/'), false), SourceHelp(false));
        QCOMPARE(HelpFilePath(held, true), SourceHelp(true));
        // ...and one that does not (another installation's, "?") gives way to the program's.
        QCOMPARE(HelpFilePath(QStringLiteral("/nonexistent/help/"), false),
                 QDir(program).filePath(QStringLiteral("Zarnik English.Hlp")));
        QCOMPARE(HelpFilePath(QStringLiteral("?"), true),
                 QDir(program).filePath(QStringLiteral("Zarnik French.Hlp")));
    }

    // Every topic a message can open, and every link inside a page, lands somewhere.
    void everyTopicAndLinkHasItsAnchor() {
        for (bool french : {false, true}) {
            const QString path = SourceHelp(french);
            const QSet<QString> anchors = AnchorNames(path);
            QVERIFY2(!anchors.isEmpty(), qPrintable(path));
            for (int topic : kTopics) {
                QVERIFY2(anchors.contains(HelpTopicAnchor(topic)),
                         qPrintable(path + QLatin1Char(' ') + HelpTopicAnchor(topic)));
            }
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(file.readAll());
            // Captures only links within the page: href="#intro" yields "intro", while a link
            // without the leading # is passed over.
            static const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
            for (auto it = link.globalMatch(html); it.hasNext();) {
                const QString target = it.next().captured(1);
                QVERIFY2(anchors.contains(target), qPrintable(path + QStringLiteral(" #") + target));
            }
        }
    }

    // The build puts both pages beside the program, where HelpFilePath looks by default.
    void buildPlacesThePagesBesideTheProgram() {
        for (bool french : {false, true}) {
            // The file name is taken from the source path, so both sides refer to the same page
            // and only the folder differs.
            QFile placed(
                QDir(QStringLiteral(ZARNIK_BIN_DIR)).filePath(QFileInfo(SourceHelp(french)).fileName()));
            QFile source(SourceHelp(french));
            QVERIFY(placed.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
            // Compared byte for byte, so a copy left over from before a page was edited fails
            // here.
            QCOMPARE(placed.readAll(), source.readAll());
        }
    }

    void opensAtTheTopic() {
        HelpWindow window;
        QCOMPARE(window.objectName(), QStringLiteral("HelpWindow"));
        // A small window keeps the page taller than the view; if everything fitted, the scroll bar
        // would stay at 0 and the checks below could not tell topics apart.
        window.resize(500, 300);
        QVERIFY(window.showHelp(SourceHelp(false), 260));
        QVERIFY(window.isVisible());
        QCOMPARE(window.documentTitle(), QStringLiteral("Zarnik 1.5 Help"));
        const int atTopic = window.verticalScrollBar()->value();
        QVERIFY(atTopic > 0);
        // Topic 0 means the top of the page. Asking for it after topic 260 shows that the earlier
        // scroll position is not kept.
        QVERIFY(window.showHelp(SourceHelp(false), 0));
        QCOMPARE(window.verticalScrollBar()->value(), 0);
        QVERIFY(window.showHelp(SourceHelp(false), 36));
        const int at36 = window.verticalScrollBar()->value();
        // Topic 36 stands earlier in the page than topic 260, so its position must fall strictly
        // between the top and the one recorded first.
        QVERIFY(at36 > 0 && at36 < atTopic);
        // The French page opens in the same window.
        QVERIFY(window.showHelp(SourceHelp(true), 36));
        QCOMPARE(window.documentTitle(), QStringLiteral("Aide de Zarnik 1.5"));
        QVERIFY(window.verticalScrollBar()->value() > 0);
    }

    // The modal form returns once the window is closed and leaves it non-modal for the menu.
    void modalHelpReturnsWhenClosed() {
        HelpWindow window;
        // Queued before the modal call because that call does not return until the window is
        // closed. The zero timer fires once the modal event loop runs, checks the open window from
        // inside and closes it.
        QTimer::singleShot(0, &window, [&window] {
            QVERIFY(window.isVisible());
            QCOMPARE(window.windowModality(), Qt::ApplicationModal);
            QVERIFY(window.verticalScrollBar()->value() > 0);
            window.close();
        });
        QVERIFY(window.showHelpModal(SourceHelp(false), 99));
        QVERIFY(!window.isVisible());
        QCOMPARE(window.windowModality(), Qt::NonModal);
    }

    void missingFileIsNamed() {
        HelpWindow window;
        // The failure is reported twice: by the false result for the caller, and by the path in
        // the window's text for the user.
        QVERIFY(!window.showHelp(QStringLiteral("/nonexistent/Zarnik English.Hlp"), 42));
        QVERIFY(window.toPlainText().contains(QStringLiteral("/nonexistent/Zarnik English.Hlp")));
        // A later valid file is loaded again, not taken for the one before.
        QVERIFY(window.showHelp(SourceHelp(false), 0));
        QCOMPARE(window.documentTitle(), QStringLiteral("Zarnik 1.5 Help"));
    }
};

QTEST_MAIN(HelpWindowTest)
#include "help_window_test.moc"
