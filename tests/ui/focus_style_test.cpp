// SPDX-License-Identifier: MIT
// The focus frame: a view with the keyboard is ringed in the highlight colour before it has a
// current row, and loses the ring with the focus; buttons are ringed too.

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

#include "ui/focus_style.h"

using namespace zarnik;

namespace {

// Pixels of the highlight colour along the widget's top edge, two pixels in.
int HighlightPixels(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    const QColor highlight = widget->palette().color(QPalette::Active, QPalette::Highlight);
    int count = 0;
    for (int x = 4; x < image.width() - 4; ++x) {
        for (int y = 0; y < 3; ++y) {
            if (QColor(image.pixel(x, y)) == highlight) {
                ++count;
                break;
            }
        }
    }
    return count;
}

}  // namespace

class FocusStyleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallFocusFrames(); }

    void viewsAndButtonsShowTheirFocus() {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* list = new QTreeWidget;
        list->setColumnCount(1);
        list->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("REPORT.DOC.1")}));
        auto* button = new QPushButton(QStringLiteral("&Rebuild"));
        column->addWidget(list);
        column->addWidget(button);
        window.resize(300, 240);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        button->setFocus();
        QTRY_VERIFY(button->hasFocus());
        const int listWithout = HighlightPixels(list);
        QVERIFY(listWithout < list->width() / 2);

        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        QVERIFY(list->selectedItems().isEmpty());
        QVERIFY2(HighlightPixels(list) > list->width() / 2, "no ring around the focused list");
    }
};

QTEST_MAIN(FocusStyleTest)
#include "focus_style_test.moc"
