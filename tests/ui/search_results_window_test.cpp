// SPDX-License-Identifier: MIT
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "lang/translation_table.h"
#include "scripted_host.h"
#include "temp_dir.h"
#include "ui/search_results_window.h"

using namespace zarnik;

// Finds and answers the results window's controls; records its refusals.
class SearchResultsWindowTest : public QObject {
    Q_OBJECT

    struct Box {
        QString text;
        QString caption;
    };

    QString Tr(const char* key) const { return QString::fromStdString(m_table.Translate(key)); }
    // Looks the label up by object name, which must exist, since the result is used directly.
    static QString Label(SearchResultsWindow& window, const char* name) {
        return window.findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    QString Path(const char* name) const { return QString::fromStdString((m_dir / name).string()); }
    // Sets the current row in code, so the window need not be on screen; the mouse has its own
    // test further down.
    void Select(SearchResultsWindow& window, int row) {
        window.findChild<QListWidget*>(QStringLiteral("ListBox1"))->setCurrentRow(row);
    }

    // One table for all tests here, so a test that changes the language has to set it back to 0.
    TranslationTable m_table{MainTableWords()};
    test::TempDir m_dir;
    test::ScriptedHost m_host;
    // The boxes the host was asked to show since the test began.
    std::vector<Box> boxes() const {
        // Built anew at each call from the host's events, so two calls with a click between them
        // can differ.
        std::vector<Box> out;
        for (const test::ScriptedHost::Event& e : m_host.Messages()) {
            out.push_back({QString::fromStdString(e.text), QString::fromStdString(e.caption)});
        }
        return out;
    }

private slots:
    void initTestCase() {
        // A split file's header, as the window reads it: a marker byte, the original path, the
        // size in digits, with \x1A closing each of the two. The literals are cut into pieces on
        // purpose: a hex escape takes in every hex digit that follows, so \x1A directly before
        // 1234567 would be read as one huge number.
        test::WriteFile(m_dir / "REPORT.DOC.1", std::string("\xED") +
                                                    "C:\\DATA\\REPORT.DOC\x1A"
                                                    "1234567\x1A\x01"
                                                    "data");
        test::WriteFile(m_dir / "NOTES.1", "plain text");
        test::WriteFile(m_dir / "EMPTY.1", "");
        // Ends within the size, before its closing \x1A, so the header is incomplete.
        test::WriteFile(m_dir / "CUT.1", std::string("\xED") +
                                             "C:\\CUT.DOC\x1A"
                                             "12");
        // Another marker byte and nothing after the size; the window reports this one as
        // Zarnik10File.
        test::WriteFile(m_dir / "OLD.1", std::string("\xEC") +
                                             "A:\\OLD.TXT\x1A"
                                             "42\x1A");
    }
    // Qt Test runs this before each test and each data row, so box counts start at zero. The files
    // from initTestCase() stay.
    void init() { m_host.events.clear(); }

    void labelsDescribeTheSelectedFile_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("size");
        // Each row pairs a language number with the size as that language writes it: commas
        // between the thousands in English, dots in French.
        QTest::newRow("English") << 0 << QStringLiteral("1,234,567 bytes");
        QTest::newRow("French") << 1 << QStringLiteral("1.234.567 octets");
    }
    void labelsDescribeTheSelectedFile() {
        QFETCH(int, language);
        QFETCH(QString, size);
        m_table.SetActiveLanguage(language);
        SearchResultsWindow window(m_table);
        // The order matters, as the rows are selected by number below. MISSING.1 is never written,
        // which makes it a file that vanished after the search.
        window.setResults({Path("REPORT.DOC.1"), Path("NOTES.1"), Path("MISSING.1"), Path("EMPTY.1"),
                           Path("CUT.1"), Path("OLD.1")});
        window.prepare();
        QCOMPARE(window.windowTitle(), Tr("SearchResults"));
        // Nothing is selected yet, so the label shows its bare caption.
        QCOMPARE(Label(window, "Label2"), Tr("frm10Lab2Cap"));
        const QString blank = QStringLiteral(" ");

        Select(window, 0);
        QCOMPARE(Label(window, "Label2"), Tr("frm10Lab2Cap") + blank + QStringLiteral("REPORT.DOC.1"));
        QCOMPARE(Label(window, "Label3"), Tr("frm10Lab3Cap") + blank + Tr("Zarnik15File"));
        // The header holds C:\DATA\REPORT.DOC; only the part after the last backslash is shown.
        QCOMPARE(Label(window, "Label4"), Tr("frm10Lab4Cap") + blank + QStringLiteral("REPORT.DOC"));
        QCOMPARE(Label(window, "Label5"), Tr("frm10Lab5Cap") + blank + size);
        QVERIFY(window.isSplitFile());

        // Coming from a split file, the name and size labels must fall back to their bare
        // captions, or they would still describe row 0.
        Select(window, 1);  // a foreign file
        QCOMPARE(Label(window, "Label2"), Tr("frm10Lab2Cap") + blank + QStringLiteral("NOTES.1"));
        QCOMPARE(Label(window, "Label3"), Tr("frm10Lab3Cap") + blank + Tr("No"));
        QCOMPARE(Label(window, "Label4"), Tr("frm10Lab4Cap"));
        QCOMPARE(Label(window, "Label5"), Tr("frm10Lab5Cap"));
        QVERIFY(!window.isSplitFile());

        Select(window, 2);  // gone since the search
        // A file that cannot be read gets the error text in all three labels, unlike a readable
        // foreign file, which gets a plain No.
        for (const char* name : {"Label3", "Label4", "Label5"}) {
            QVERIFY(Label(window, name).endsWith(blank + Tr("ErrorText")));
        }
        QVERIFY(!window.isSplitFile());

        for (int row : {3, 4}) {  // empty, and a header cut short: not split files
            Select(window, row);
            QCOMPARE(Label(window, "Label3"), Tr("frm10Lab3Cap") + blank + Tr("No"));
            QVERIFY(!window.isSplitFile());
        }

        Select(window, 5);
        QCOMPARE(Label(window, "Label3"), Tr("frm10Lab3Cap") + blank + Tr("Zarnik10File"));
        QCOMPARE(Label(window, "Label4"), Tr("frm10Lab4Cap") + blank + QStringLiteral("OLD.TXT"));
        // The French row leaves the shared table switched, and later tests expect English.
        m_table.SetActiveLanguage(0);
    }

    void okRefusesUntilASplitFileIsSelected() {
        SearchResultsWindow window(m_table);
        window.setHost(&m_host);
        window.setResults({Path("NOTES.1"), Path("REPORT.DOC.1")});
        window.prepare();
        auto* ok = window.findChild<QPushButton*>(QStringLiteral("Button1"));
        QVERIFY(ok->isDefault());

        // First click with no row selected, second with a foreign file selected. Each is refused
        // with its own text, and the window stays open without an outcome.
        QTest::mouseClick(ok, Qt::LeftButton);
        Select(window, 0);
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(boxes().size(), std::size_t{2});
        QCOMPARE(boxes()[0].text, Tr("SelAFile"));
        QCOMPARE(boxes()[0].caption, Tr("ErrorText"));
        QCOMPARE(boxes()[1].text, Tr("UnableRebuild"));
        QCOMPARE(boxes()[1].caption, Tr("ErrorText"));
        QVERIFY(window.isVisible());
        QCOMPARE(window.outcome(), SearchOutcome::None);

        Select(window, 1);
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(window.outcome(), SearchOutcome::Chosen);
        QCOMPARE(window.selectedPath(), Path("REPORT.DOC.1"));
        QVERIFY(!window.isVisible());
        // Still the two earlier refusals: accepting a file shows no box.
        QCOMPARE(boxes().size(), std::size_t{2});
    }

    void cancelClosesAndANewSearchSelectsNothing() {
        SearchResultsWindow window(m_table);
        window.setResults({Path("REPORT.DOC.1")});
        window.prepare();
        // A row is selected before Cancel so that there is something to forget. If the selection
        // survived prepare(), row 0 of the new list would look chosen.
        Select(window, 0);
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
        QCOMPARE(window.outcome(), SearchOutcome::Cancelled);
        QVERIFY(!window.isVisible());
        window.setResults({Path("NOTES.1")});
        window.prepare();
        QCOMPARE(window.outcome(), SearchOutcome::None);
        QVERIFY(window.selectedPath().isEmpty());
        QCOMPARE(window.size(), QSize(397, 334));
    }

    // Rows chosen by the mouse: the panel and OK follow the row clicked last, in either order.
    void clickedRowIsTheChosenRow() {
        SearchResultsWindow window(m_table);
        window.setResults({Path("REPORT.DOC.1"), Path("NOTES.1")});
        window.prepare();
        window.setHost(&m_host);
        auto* list = window.findChild<QListWidget*>(QStringLiteral("ListBox1"));
        window.show();
        // The row rectangles used for clicking are only dependable once the list has been laid out
        // on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto click = [&](int row) {
            const QRect place = list->visualItemRect(list->item(row));
            // An item view takes its mouse events on the viewport, and visualItemRect() gives
            // viewport coordinates, so the two fit together.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
        };
        click(0);
        QVERIFY(window.isSplitFile());
        // From a split file to a foreign one: OK must now refuse, going by this row and not the
        // one clicked before.
        click(1);
        QCOMPARE(Label(window, "Label2"), Tr("frm10Lab2Cap") + QStringLiteral(" NOTES.1"));
        QVERIFY(!window.isSplitFile());
        window.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        QCOMPARE(boxes().size(), std::size_t{1});
        QCOMPARE(boxes()[0].text, Tr("UnableRebuild"));
        // The other direction: after a refusal, clicking the split file makes OK accept, and the
        // box count stays at one.
        click(0);
        QVERIFY(window.isSplitFile());
        QCOMPARE(window.selectedPath(), Path("REPORT.DOC.1"));
        window.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        QCOMPARE(boxes().size(), std::size_t{1});
        QCOMPARE(int(window.outcome()), int(SearchOutcome::Chosen));
    }
};

QTEST_MAIN(SearchResultsWindowTest)
#include "search_results_window_test.moc"
