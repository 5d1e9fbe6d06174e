// SPDX-License-Identifier: MIT
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/splash_window.h"

using namespace zarnik;

// Each test gives the window a temporary folder of its own to look for Logo.Bmp in, and what lies
// there decides between picture and title. The folder disappears at the end of the test, so no
// logo carries over to the next.
class SplashWindowTest : public QObject {
    Q_OBJECT

private slots:
    void windowShape() {
        QTemporaryDir folder;
        SplashWindow splash(folder.path());
        QCOMPARE(splash.objectName(), QStringLiteral("TForm11"));
        QCOMPARE(splash.size(), QSize(279, 402));
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(splash.windowFlags() & Qt::WindowStaysOnTopHint);
        const QFrame* panel = splash.findChild<QFrame*>(QStringLiteral("Panel1"));
        QVERIFY(panel != nullptr);
        QCOMPARE(panel->frameShadow(), QFrame::Sunken);
    }

    void withoutLogoShowsTheTitleInRed() {
        QTemporaryDir folder;
        SplashWindow splash(folder.path());
        // isVisible() is true only when the parents are shown as well, so the window must be up
        // before its labels are asked.
        splash.show();
        QVERIFY(!splash.showsPicture());
        const QLabel* caption = splash.findChild<QLabel*>(QStringLiteral("Panel1Caption"));
        QCOMPARE(caption->text(), QStringLiteral("Zarnik 1.5"));
        QVERIFY(caption->isVisible());
        QCOMPARE(caption->palette().color(QPalette::WindowText), QColor(Qt::red));
        QVERIFY(caption->font().bold());
        QVERIFY(caption->font().italic());
        QCOMPARE(caption->font().pixelSize(), 37);
        // The picture label exists without a logo too; it is hidden, not left out.
        QVERIFY(!splash.findChild<QLabel*>(QStringLiteral("Image1"))->isVisible());
    }

    void withLogoShowsThePictureStretched() {
        QTemporaryDir folder;
        // The copy is verified, because without the file the window would quietly take the title
        // path.
        QVERIFY(QFile::copy(QStringLiteral(ZARNIK_SOURCE_DIR "/resources/Logo.Bmp"),
                            folder.filePath(QStringLiteral("Logo.Bmp"))));
        SplashWindow splash(folder.path());
        splash.show();
        QVERIFY(splash.showsPicture());
        const QLabel* image = splash.findChild<QLabel*>(QStringLiteral("Image1"));
        QVERIFY(image->isVisible());
        QVERIFY(!image->pixmap().isNull());
        // With scaled contents the pixmap is stretched to the label, so the size of the label is
        // the size of the picture.
        QVERIFY(image->hasScaledContents());
        // The picture fills the panel inside its bevel.
        QVERIFY(image->width() >= 279 - 8 && image->height() >= 402 - 8);
        QVERIFY(!splash.findChild<QLabel*>(QStringLiteral("Panel1Caption"))->isVisible());
    }

    // A file of that name that is no picture is treated as no logo.
    void unreadableLogoFallsBackToTheTitle() {
        QTemporaryDir folder;
        QFile bad(folder.filePath(QStringLiteral("Logo.Bmp")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        // Closing writes the buffered bytes out, so the window finds a file with contents and not
        // an empty one.
        bad.close();
        SplashWindow splash(folder.path());
        // Whether the picture is used depends on the file decoding, not merely on its being there.
        QVERIFY(!splash.showsPicture());
        QCOMPARE(splash.findChild<QLabel*>(QStringLiteral("Panel1Caption"))->text(),
                 QStringLiteral("Zarnik 1.5"));
    }
};

// The .moc include has to follow the class: Q_OBJECT is used in a .cpp file, so the generated code
// is compiled in here and needs the full definition above it.
QTEST_MAIN(SplashWindowTest)
#include "splash_window_test.moc"
