// SPDX-License-Identifier: MIT
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QtTest>

#include "ui/resources.h"
#include "ui/search_animation.h"

using namespace zarnik;

// Checks the pictures the program carries with it, the logo file next to it and the looping search
// animation. Sizes are compared exactly, so replacing a picture by one of another size fails here.
class ResourcesTest : public QObject {
    Q_OBJECT

private slots:
    void toolBarPictures() {
        for (int index = 0; index < kToolBarPictures; ++index) {
            for (bool hot : {false, true}) {
                const QPixmap picture = ToolBarPicture(index, hot);
                QVERIFY2(!picture.isNull(), qPrintable(QStringLiteral("%1 %2").arg(index).arg(hot)));
                QCOMPARE(picture.size(), QSize(20, 20));
                QVERIFY(!ToolBarIcon(index, hot).isNull());
            }
            // The hot picture differs from the normal one.
            QVERIFY(ToolBarPicture(index, true).toImage() != ToolBarPicture(index, false).toImage());
        }
        // Valid indices run from 0 to kToolBarPictures - 1. One step outside at either end must
        // give a null picture, not a read beyond the pictures.
        QVERIFY(ToolBarPicture(-1, false).isNull());
        QVERIFY(ToolBarPicture(kToolBarPictures, true).isNull());
        QVERIFY(ToolBarIcon(kToolBarPictures, false).isNull());
    }

    void wallpaperAndIcon() {
        QCOMPARE(ToolBarWallpaper().size(), QSize(640, 125));
        QVERIFY(!ApplicationIcon().isNull());
        QVERIFY(!ApplicationIcon().pixmap(48, 48).isNull());
    }

    // Logo.Bmp is a real BMP file and the build puts it beside the program.
    void logoBesideTheProgram() {
        const QString placed = LogoPath(QStringLiteral(ZARNIK_BIN_DIR));
        // The size is asked for before read(), which then decodes the pixels, so a file with a
        // good header but unusable contents fails too.
        QImageReader reader(placed);
        QCOMPARE(reader.format(), QByteArray("bmp"));
        QCOMPARE(reader.size(), QSize(279, 402));
        QVERIFY(!reader.read().isNull());
    }

    void searchAnimationLoops() {
        SearchAnimation animation;
        QVERIFY(animation.frameCount() >= 8);
        QVERIFY(!animation.pixmap().isNull());
        QVERIFY(!animation.isRunning());
        animation.start();
        QVERIFY(animation.isRunning());
        // QTRY_VERIFY keeps the event loop running while it waits, which lets the frames advance.
        // In order, the three waits see the animation leave frame 0, reach the last frame and
        // start over.
        QTRY_VERIFY(animation.currentFrame() != 0);
        QTRY_VERIFY(animation.currentFrame() == animation.frameCount() - 1);
        QTRY_VERIFY(animation.currentFrame() == 0);  // wrapped round
        // Stopping also rewinds: the next start begins at frame 0 whatever frame was showing.
        animation.stop();
        QVERIFY(!animation.isRunning());
        QCOMPARE(animation.currentFrame(), 0);
    }
};

QTEST_MAIN(ResourcesTest)
#include "resources_test.moc"
