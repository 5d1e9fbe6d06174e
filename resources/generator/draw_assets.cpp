// SPDX-License-Identifier: MIT
// Draws every picture of the program: the ten tool-bar pictures (normal and hot), the tool-bar
// wallpaper, the logo, the search animation and the desktop icon. It is run by hand when a
// picture changes (target zarnik_draw_assets, see resources/README.md); its output is committed
// under resources/, so a normal build never runs it.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QtMath>
#include <cstdio>

#include "picture_kit.h"

namespace {

using zarnik::draw::Ink;

// Each picture is drawn on a 20-unit grid, four times oversized, then scaled down smoothly:
// thin strokes stay soft without looking blurred at 20 x 20.
constexpr int kGrid = 20;
// The canvas is therefore 80 x 80 pixels, and a pen of width 1.0 covers four of them before the
// reduction brings it back to about one.
constexpr int kOversize = 4;

// Draws a sheet with its top right corner folded down. `r` is in grid units, and the fold and the
// text lines are measured from it, so the same code serves a page of another size or place.
void DrawPage(QPainter& p, const QRectF& r, const Ink& ink, bool lines) {
    const qreal fold = r.width() * 0.32;
    QPainterPath page;
    page.moveTo(r.topLeft());
    page.lineTo(r.right() - fold, r.top());
    page.lineTo(r.right(), r.top() + fold);
    page.lineTo(r.bottomRight());
    page.lineTo(r.bottomLeft());
    page.closeSubpath();
    p.setPen(QPen(ink.outline, 1.0));
    p.setBrush(ink.paper);
    p.drawPath(page);
    // The flap's path is left open: filling closes it by itself, while its missing third side, the
    // diagonal, has already been stroked as part of the page's outline.
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    p.setBrush(ink.paper.darker(115));
    p.drawPath(corner);
    if (lines) {
        p.setPen(QPen(ink.text, 0.8));
        // The text starts below the fold, so no line runs into the flap. For the 7.5 x 11 page at
        // top 2.5 the fold is 2.4, which gives lines at 6.5, 8.7 and 10.9; the next, 13.1, is past
        // the limit of 12.5.
        for (qreal y = r.top() + fold + 1.6; y < r.bottom() - 1.0; y += 2.2) {
            p.drawLine(QPointF(r.left() + 1.6, y), QPointF(r.right() - 1.6, y));
        }
    }
}

void DrawSplit(QPainter& p, const Ink& ink) {
    // A page cut in two: the halves drift apart along the cut, scissors at its start.
    p.setPen(QPen(ink.outline, 1.0));
    p.setBrush(ink.paper);
    // Both halves are 12 units wide, but the upper one starts at 6.5 and the lower one at 5.0;
    // this shift of 1.5 makes them look pulled apart.
    p.drawPolygon(QPolygonF(
        {QPointF(6.5, 0.8), QPointF(15.0, 0.8), QPointF(18.5, 4.3), QPointF(18.5, 8.3), QPointF(6.5, 8.3)}));
    p.drawRect(QRectF(5.0, 11.7, 12.0, 7.5));
    p.setPen(QPen(ink.text, 0.9));
    for (qreal y : {3.6, 5.9}) {
        p.drawLine(QPointF(8.2, y), QPointF(16.8, y));
    }
    for (qreal y : {14.3, 16.6}) {
        p.drawLine(QPointF(6.7, y), QPointF(15.3, y));
    }
    p.setPen(QPen(ink.accent, 1.3, Qt::DashLine));
    // The cut runs midway through the gap between the halves, 1.7 units from the upper edge at 8.3
    // and from the lower one at 11.7.
    p.drawLine(QPointF(8.0, 10.0), QPointF(20.0, 10.0));
    p.setPen(QPen(ink.outline, 1.0));
    p.setBrush(ink.accent);
    p.drawEllipse(QPointF(2.2, 6.2), 1.9, 1.9);
    p.drawEllipse(QPointF(2.2, 13.8), 1.9, 1.9);
    p.setPen(QPen(ink.metal.darker(130), 1.6, Qt::SolidLine, Qt::RoundCap));
    // The blades mirror each other about y = 10 and cross near x = 7.1, just before the dashed cut
    // begins at 8.0. Moving the cut means moving the blades and both finger rings with it.
    p.drawLine(QPointF(3.7, 7.4), QPointF(8.4, 11.0));
    p.drawLine(QPointF(3.7, 12.6), QPointF(8.4, 9.0));
}

void DrawBuild(QPainter& p, const Ink& ink) {
    // Two pieces of one page and two arrows that push them together.
    p.setPen(QPen(ink.outline, 1.0));
    p.setBrush(ink.primary);
    // The two pieces mirror each other about x = 10 with one unit between them, and the arrows
    // below keep to the same axis.
    p.drawRect(QRectF(2.5, 1.5, 7, 11));
    p.setBrush(ink.primary.lighter(140));
    p.drawRect(QRectF(10.5, 1.5, 7, 11));
    p.setPen(QPen(ink.paper, 0.9));
    for (qreal y : {4.5, 7.0, 9.5}) {
        p.drawLine(QPointF(4, y), QPointF(8.5, y));
        p.drawLine(QPointF(11.5, y), QPointF(16, y));
    }
    p.setPen(QPen(ink.secondary, 2.0, Qt::SolidLine, Qt::FlatCap));
    // Flat caps end each shaft exactly at its last point. The shaft reaches 5.5 while its head
    // starts at 5.0, and this overlap of half a unit hides the seam once the picture is smoothed.
    p.drawLine(QPointF(0.5, 16.5), QPointF(5.5, 16.5));
    p.drawLine(QPointF(19.5, 16.5), QPointF(14.5, 16.5));
    p.setPen(Qt::NoPen);
    p.setBrush(ink.secondary);
    p.drawPolygon(QPolygonF({QPointF(9.0, 16.5), QPointF(5.0, 13.3), QPointF(5.0, 19.7)}));
    p.drawPolygon(QPolygonF({QPointF(11.0, 16.5), QPointF(15.0, 13.3), QPointF(15.0, 19.7)}));
}

// Draws two progress bars, one above the other, filled to different lengths.
void DrawBars(QPainter& p, const Ink& ink) {
    const qreal fills[] = {0.8, 0.45};
    for (int i = 0; i < 2; ++i) {
        const QRectF frame(1.5, 4.5 + i * 7, 17, 5);
        p.setPen(QPen(ink.outline, 1.0));
        p.setBrush(ink.paper);
        p.drawRect(frame);
        p.setPen(Qt::NoPen);
        p.setBrush(i == 0 ? ink.primary : ink.secondary);
        // The filling sits one unit inside its frame, which leaves 15 of the 17 units for a full
        // bar: 0.8 gives a length of 12 and 0.45 gives 6.75.
        p.drawRect(QRectF(2.5, frame.top() + 1, 15 * fills[i], 3));
    }
}

void DrawCues(QPainter& p, const Ink& ink) {
    QPainterPath bolt;
    bolt.moveTo(11.5, 0.8);
    bolt.lineTo(4.0, 11.2);
    bolt.lineTo(9.2, 11.2);
    bolt.lineTo(7.2, 19.2);
    bolt.lineTo(16.0, 7.6);
    bolt.lineTo(10.6, 7.6);
    bolt.closeSubpath();
    // The tips lie 0.8 units from the canvas edge and the pen reaches 0.5 beyond them, so the
    // outline is not cut off. Round joins keep the acute corners soft.
    p.setPen(QPen(ink.outline, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(ink.flash);
    p.drawPath(bolt);
}

void DrawTag(QPainter& p, const Ink& ink, const QColor& fill, const QString& letters) {
    p.setPen(QPen(ink.outline, 1.0));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.8, 3.8, 18.4, 12.4), 2.5, 2.5);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // The pixel size counts in grid units here, because the painter is already scaled: 9 becomes
    // 36 pixels on the oversized canvas.
    font.setPixelSize(9);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    p.setFont(font);
    p.setPen(ink.paper);
    p.drawText(QRectF(0.8, 3.8, 18.4, 12.4), Qt::AlignCenter, letters);
}

void DrawOptions(QPainter& p, const Ink& ink) {
    // A gear: eight teeth around a ring.
    QPainterPath gear;
    const QPointF c(10, 10);
    const int teeth = 8;
    for (int i = 0; i < teeth * 4; ++i) {
        // Each tooth takes four of the 32 points, 11.25 degrees apart. The half step back puts the
        // first two points at -5.625 and +5.625 degrees, so the first tooth is centred on the
        // horizontal axis.
        const qreal a = (i - 0.5) * M_PI * 2 / (teeth * 4);
        // Points 0 and 1 of each four form the tooth's tip, points 2 and 3 the valley after it.
        const qreal r = (i % 4 == 0 || i % 4 == 1) ? 9.2 : 6.8;
        const QPointF pt(c.x() + r * qCos(a), c.y() + r * qSin(a));
        // The first point has to be a move: a line on an empty path would start at the origin and
        // add a stray spike.
        i == 0 ? gear.moveTo(pt) : gear.lineTo(pt);
    }
    gear.closeSubpath();
    gear.addEllipse(c, 2.8, 2.8);
    // With odd-even filling the circle inside the gear is left open, so the background shows
    // through the hub.
    gear.setFillRule(Qt::OddEvenFill);
    p.setPen(QPen(ink.outline, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(ink.metal);
    p.drawPath(gear);
}

void DrawHelp(QPainter& p, const Ink& ink) {
    p.setPen(QPen(ink.outline, 1.0));
    p.setBrush(ink.primary);
    p.drawEllipse(QPointF(10, 10), 8.8, 8.8);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(14);
    p.setFont(font);
    p.setPen(ink.paper);
    // The text box is centred half a unit below the disc's centre, at 10.5.
    p.drawText(QRectF(1, 1.5, 18, 18), Qt::AlignCenter, QStringLiteral("?"));
}

void DrawExit(QPainter& p, const Ink& ink) {
    // An open door in its frame and an arrow leaving through it.
    p.setPen(QPen(ink.outline, 1.0));
    p.setBrush(ink.paper.darker(140));
    p.drawRect(QRectF(7.5, 1.5, 10, 17));
    p.setBrush(ink.wood);
    // The leaf hangs on the frame's left edge. Its free edge ends at 20, below the frame's 18.5,
    // which makes it appear to swing towards the viewer.
    p.drawPolygon(QPolygonF({QPointF(7.5, 1.5), QPointF(12.5, 3.5), QPointF(12.5, 20), QPointF(7.5, 18.5)}));
    p.setPen(Qt::NoPen);
    p.setBrush(ink.flash);
    p.drawEllipse(QPointF(11.2, 10.5), 0.8, 0.8);
    p.setPen(QPen(ink.secondary, 2.4, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(9.5, 10), QPointF(3.5, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(ink.secondary);
    p.drawPolygon(QPolygonF({QPointF(0.0, 10), QPointF(4.5, 5.5), QPointF(4.5, 14.5)}));
}

// Draws two pages side by side with an equals sign under them. The lower bar, 1.8 thick around y =
// 19, ends at 19.9, just inside the grid.
void DrawCompare(QPainter& p, const Ink& ink) {
    DrawPage(p, QRectF(0.5, 2.5, 7.5, 11), ink, true);
    DrawPage(p, QRectF(12.0, 2.5, 7.5, 11), ink, true);
    p.setPen(QPen(ink.primary, 1.8));
    p.drawLine(QPointF(4, 16.0), QPointF(16, 16.0));
    p.drawLine(QPointF(4, 19.0), QPointF(16, 19.0));
}

// Draws one picture at four times its size in the normal or hot palette and returns it at 20 x 20.
// The index must follow the order of `kNames` in main(), which gives the file its name; an index
// without a case of its own draws the compare picture.
QImage DrawToolBarPicture(int index, bool hot) {
    const Ink ink = zarnik::draw::ToolInk(hot);
    QImage big(kGrid * kOversize, kGrid * kOversize, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // From here on the drawing functions work in grid units and need not know the oversize.
    p.scale(kOversize, kOversize);
    switch (index) {
        case 0:
            DrawSplit(p, ink);
            break;
        case 1:
            DrawBuild(p, ink);
            break;
        case 2:
            DrawBars(p, ink);
            break;
        case 3:
            DrawCues(p, ink);
            break;
        case 4:
            DrawTag(p, ink, ink.primary, QStringLiteral("EN"));
            break;
        case 5:
            DrawTag(p, ink, ink.accent, QStringLiteral("FR"));
            break;
        case 6:
            DrawOptions(p, ink);
            break;
        case 7:
            DrawHelp(p, ink);
            break;
        case 8:
            DrawExit(p, ink);
            break;
        default:
            DrawCompare(p, ink);
            break;
    }
    // Painting has to be finished before the image is read for scaling.
    p.end();
    QImage small = big.scaled(kGrid, kGrid, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The glow comes after the reduction because it spreads by one pixel of the final picture; on
    // the large canvas it would shrink to a quarter of that.
    return hot ? zarnik::draw::AddGlow(small) : small;
}

// Without a format, Qt takes it from the file name's suffix. Missing folders are not created, so
// toolbar, search and icons must already exist under the output folder.
bool Save(const QImage& image, const QString& path, const char* format = nullptr) {
    if (!image.save(path, format)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    // The platform is read when the application object is built, so it must be set before that;
    // the tool then runs without a display. The application object itself is needed for drawing
    // text.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    bool ok = true;
    static const char* const kNames[] = {"split",  "build",   "bars", "cues", "english",
                                         "french", "options", "help", "exit", "compare"};
    for (int i = 0; i < 10; ++i) {
        const QString name = QStringLiteral("%1_%2").arg(i).arg(QString::fromLatin1(kNames[i]));
        // `&=` still calls Save() after an earlier failure, so one unwritable file does not stop
        // the others; the exit code is 1 if a save failed. Index 0 gives 0_split.png and
        // 0_split_hot.png.
        ok &= Save(DrawToolBarPicture(i, false),
                   out + QStringLiteral("/toolbar/") + name + QStringLiteral(".png"));
        ok &= Save(DrawToolBarPicture(i, true),
                   out + QStringLiteral("/toolbar/") + name + QStringLiteral("_hot.png"));
    }
    ok &= Save(zarnik::draw::Wallpaper(), out + QStringLiteral("/BACKGROUND.png"));
    ok &= Save(zarnik::draw::Logo(), out + QStringLiteral("/Logo.Bmp"), "BMP");
    for (int f = 0; f < zarnik::draw::kSearchFrames; ++f) {
        // The frame number is padded to two digits, frame_00 to frame_11, so the names sort in
        // playing order.
        ok &= Save(zarnik::draw::SearchFrame(f),
                   out + QStringLiteral("/search/frame_%1.png").arg(f, 2, 10, QLatin1Char('0')));
    }
    for (int size : {16, 32, 48, 64, 128, 256}) {
        ok &= Save(zarnik::draw::AppIcon(size), out + QStringLiteral("/icons/zarnik-%1.png").arg(size));
    }
    return ok ? 0 : 1;
}
