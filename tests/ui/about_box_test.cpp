// SPDX-License-Identifier: MIT
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "lang/translation_table.h"
#include "layout_checks.h"
#include "ui/about_box.h"

using namespace zarnik;

namespace {
// Checks the about box: how it words memory sizes, fills and lays out its labels, follows the
// language, and runs its refresh timer and logo. Each box gets its figures from a function passed
// to setMemoryQuery, so no result depends on the memory of the machine running the tests. A test
// sets up the table and the query, calls refresh or show, then reads the child widgets by object
// name. Those names are therefore part of what is tested: findChild returns null for a renamed
// widget.
constexpr std::int64_t kMiB = 1024 * 1024;

// Looks the key up at the moment of the call, so the expected text follows whichever language the
// table has active then.
QString Tr(const TranslationTable& table, const char* key) {
    return QString::fromStdString(table.Translate(key));
}
}  // namespace

class AboutBoxTest : public QObject {
    Q_OBJECT

private slots:
    // The rows pin both sides of each change of unit. A size moves to the next unit only when it
    // exceeds 1024 of the current one, and the fraction is dropped: 1024 stays "1024 bytes", while
    // 1025 becomes "1 K".
    void formatMemorySize_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64(0) << 0 << QStringLiteral("0 bytes");
        QTest::newRow("512") << qint64(512) << 0 << QStringLiteral("512 bytes");
        QTest::newRow("1024 is still bytes") << qint64(1024) << 0 << QStringLiteral("1024 bytes");
        QTest::newRow("1025 is 1 K") << qint64(1025) << 0 << QStringLiteral("1 K");
        QTest::newRow("2047 drops the fraction") << qint64(2047) << 0 << QStringLiteral("1 K");
        QTest::newRow("1 MiB is 1024 K") << qint64(1048576) << 0 << QStringLiteral("1024 K");
        QTest::newRow("1 MiB + 1023 is 1024 K") << qint64(1048576 + 1023) << 0 << QStringLiteral("1024 K");
        // 1049600 is 1025 * 1024. That is 1025 K, just over the limit, so it is shown as 1 M,
        // whereas exactly 1024 K above keeps its unit.
        QTest::newRow("1025 K is 1 M") << qint64(1049600) << 0 << QStringLiteral("1 M");
        QTest::newRow("64 MiB") << qint64(67108864) << 0 << QStringLiteral("64 M");
        QTest::newRow("beyond 32 bits") << qint64(16) * 1024 * kMiB << 0 << QStringLiteral("16 G");
        QTest::newRow("1025 M is 1 G") << qint64(1025) * kMiB << 0 << QStringLiteral("1 G");
        // The cast comes before the shift because shifting a plain int by 47 bits would be
        // undefined. 2^47 is 128 * 2^40, hence 128 T.
        QTest::newRow("128 TiB") << (qint64(1) << 47) << 0 << QStringLiteral("128 T");
        // Language 1 is French. The word for bytes is translated, but the unit letters stay the
        // same.
        QTest::newRow("French bytes") << qint64(1024) << 1 << QStringLiteral("1024 octets");
        QTest::newRow("French keeps K") << qint64(1025) << 1 << QStringLiteral("1 K");
        QTest::newRow("French keeps M") << qint64(67108864) << 1 << QStringLiteral("64 M");
    }

    void formatMemorySize() {
        QFETCH(qint64, bytes);
        QFETCH(int, language);
        QFETCH(QString, expected);
        // A new table for every row keeps the language chosen by one row from leaking into the
        // next.
        TranslationTable table(MainTableWords());
        table.SetActiveLanguage(language);
        QCOMPARE(FormatMemorySize(bytes, table), expected);
    }

    // The first figure of each pair is the total, the second the amount in use.
    void labelsShowTotalAndUsed() {
        TranslationTable table(MainTableWords());
        AboutBox box(table);
        box.setLogoFolder(m_empty.path());
        // The query reports free memory and the label shows used memory, so the second figure is a
        // subtraction: 64 M - 16 M gives 48 M. The page file has nothing free, so its used figure
        // equals its total of 1024 bytes. The virtual memory is all free, which covers a used
        // figure of zero.
        box.setMemoryQuery([] {
            MemoryStatus status;
            status.loadPercent = 75;
            status.totalPhysical = 64 * kMiB;
            status.availablePhysical = 16 * kMiB;
            status.totalPageFile = 1024;
            status.availablePageFile = 0;
            status.totalVirtual = 2048 * kMiB;
            status.availableVirtual = 2048 * kMiB;
            return status;
        });
        box.refresh();
        const auto text = [&box](const char* name) {
            return box.findChild<QLabel*>(QLatin1String(name))->text();
        };
        QCOMPARE(text("Label1"), Tr(table, "AbtLb1Cap") + QStringLiteral("75 %"));
        QCOMPARE(text("Label2"), Tr(table, "AbtLb2Cap") + QStringLiteral("64 M / 48 M"));
        QCOMPARE(text("Label3"), Tr(table, "AbtLb3Cap") + QStringLiteral("1024 bytes / 1024 bytes"));
        QCOMPARE(text("Label4"), Tr(table, "AbtLb4Cap") + QStringLiteral("2 G / 0 bytes"));

        // The figures stay as they were and only the language changes, so this shows that a
        // refresh rebuilds the label text in the same box.
        table.SetActiveLanguage(1);
        box.refresh();
        QCOMPARE(text("Label3"), Tr(table, "AbtLb3Cap") + QStringLiteral("1024 octets / 1024 octets"));
    }

    // The longest lines (French captions, a 47-bit address space) are shown whole.
    void longLinesFitTheirLabels() {
        // The words come in threes: the key, the English text, then the French text. Changing the
        // order or dropping an entry would shift all that follow.
        static constexpr std::string_view kWords[] = {
            "BytesText",
            "bytes",
            "octets",
            "AbtLb2Cap",
            "Physical memory available / used:",
            "Mémoire physique totale / utilisée :",
            "AbtLb4Cap",
            "Virtual memory available / used:",
            "Mémoire virtuelle totale / utilisée :",
        };
        TranslationTable table(kWords);
        table.SetActiveLanguage(1);
        AboutBox box(table);
        box.setMemoryQuery([] {
            MemoryStatus status;
            // A total of 2^40 bytes is 1024 G, which is not yet over the limit for T, and with one
            // byte free the used part drops to 1023 G. Four digits on both sides make a long line.
            status.totalPhysical = std::int64_t{1} << 40;
            status.availablePhysical = 1;
            status.totalVirtual = kUnlimitedAddressSpace;
            status.availableVirtual = 1;
            return status;
        });
        box.refresh();
        for (int i = 1; i <= 4; ++i) {
            const QLabel* label = box.findChild<QLabel*>(QStringLiteral("Label%1").arg(i));
            // Compares the width the text needs in the label's own font with the width the label
            // has. On failure the message shows the line that did not fit.
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                     qPrintable(label->text()));
        }
    }

    void titleFollowsTheLanguage() {
        TranslationTable table(MainTableWords());
        AboutBox box(table);
        box.setMemoryQuery([] { return MemoryStatus{}; });
        // Starts with French and then goes back to English, so a title that was set once and never
        // updated would fail one of the two checks.
        table.SetActiveLanguage(1);
        box.refresh();
        QCOMPARE(box.windowTitle(), QStringLiteral("À propos"));
        table.SetActiveLanguage(0);
        box.refresh();
        QCOMPARE(box.windowTitle(), QStringLiteral("About"));
    }

    void layoutFollowsTheRules() {
        TranslationTable table(MainTableWords());
        AboutBox box(table);
        box.setMemoryQuery([] { return MemoryStatus{}; });
        box.refresh();
        QCOMPARE(box.objectName(), QStringLiteral("TAboutBox"));
        QCOMPARE(box.windowTitle(), QStringLiteral("About"));
        box.show();
        // Geometry is read only after the window is exposed, when the layout has placed the
        // widgets.
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // The picture, then the four lines one under another, centred, then the OK button.
        int above = box.findChild<QLabel*>(QStringLiteral("Image1"))->geometry().bottom();
        for (int i = 1; i <= 4; ++i) {
            const QLabel* label = box.findChild<QLabel*>(QStringLiteral("Label%1").arg(i));
            QVERIFY(label->geometry().top() > above);
            QVERIFY(label->alignment() & Qt::AlignHCenter);
            // The next label must begin below this one's bottom edge. After the loop this is the
            // bottom of the fourth line, which the OK button is compared with.
            above = label->geometry().bottom();
        }
        QVERIFY(box.findChild<QPushButton*>(QStringLiteral("OKButton"))->geometry().top() > above);
        const QStringList problems = test::LayoutProblems(&box);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral(", "))));
        QVERIFY(box.findChild<QPushButton*>(QStringLiteral("OKButton"))->isDefault());
        QCOMPARE(box.findChild<QLabel*>(QStringLiteral("ProductName"))->text(), QStringLiteral("Zarnik"));
        QCOMPARE(box.findChild<QLabel*>(QStringLiteral("Version"))->text(), QStringLiteral("Version 1.5"));
    }

    // Queried at each showing and once a second while open; never while closed.
    void refreshesOnlyWhileOpen() {
        TranslationTable table(MainTableWords());
        AboutBox box(table);
        box.setLogoFolder(m_empty.path());
        int queries = 0;
        box.setMemoryQuery([&queries] {
            ++queries;
            return MemoryStatus{};
        });
        auto* timer = box.findChild<QTimer*>(QStringLiteral("Timer1"));
        QVERIFY(timer != nullptr);
        QCOMPARE(timer->interval(), 1000);
        QVERIFY(!timer->isActive());
        box.show();
        QCOMPARE(queries, 1);
        QVERIFY(timer->isActive());
        // Invoking the timer's signal by name runs the connected slots before the call returns, so
        // the count can be checked on the next line.
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));  // one tick, without waiting a second
        QCOMPARE(queries, 2);
        box.findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
        QVERIFY(!box.isVisible());
        QVERIFY(!timer->isActive());
        // Showing the box again brings a third query, and the exact count also proves that none
        // was made while it was closed. The box is closed once by its button and once by close(),
        // and both ways must stop the timer.
        box.show();
        QCOMPARE(queries, 3);
        box.close();
        QVERIFY(!timer->isActive());
    }

    // The logo is read at every showing: it appears once the file is there and goes with it.
    void logoFollowsTheFile() {
        // This test has its own folder because it puts a file in it; m_empty must stay without a
        // logo for the other tests.
        QTemporaryDir folder;
        TranslationTable table(MainTableWords());
        AboutBox box(table);
        box.setLogoFolder(folder.path());
        box.setMemoryQuery([] { return MemoryStatus{}; });
        const QLabel* image = box.findChild<QLabel*>(QStringLiteral("Image1"));
        box.show();
        QVERIFY(image->pixmap().isNull());
        // The box has to be hidden before each new show, since show() on a visible widget is not a
        // new showing and the logo would not be read again.
        box.hide();
        QVERIFY(QFile::copy(QStringLiteral(ZARNIK_SOURCE_DIR "/resources/Logo.Bmp"),
                            folder.filePath(QStringLiteral("Logo.Bmp"))));
        box.show();
        QVERIFY(!image->pixmap().isNull());
        QVERIFY(image->hasScaledContents());
        box.hide();
        QVERIFY(QFile::remove(folder.filePath(QStringLiteral("Logo.Bmp"))));
        box.show();
        QVERIFY(image->pixmap().isNull());
    }

private:
    // Shared by the tests that want no logo found. Nothing may be written here; it is removed
    // together with the test object.
    QTemporaryDir m_empty;
};

// Supplies main() with the application object that widgets need. The moc include below is required
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(AboutBoxTest)
#include "about_box_test.moc"
