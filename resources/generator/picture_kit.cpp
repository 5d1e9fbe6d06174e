// SPDX-License-Identifier: MIT
#include "picture_kit.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace zarnik::draw {
namespace {

// 100 leaves the colour as it is; 135 makes it 35 percent brighter.
QColor Brighter(const QColor& c, int percent) {
    return c.lighter(percent);
}

// Sizes are in pixels, not points, so the text does not depend on a screen's resolution. If the
// font is not installed, Qt substitutes another and the pictures come out different.
QFont SansFont(int pixels, bool bold, bool italic = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// The product's emblem: one page cut into three numbered slices that drift apart.
void DrawEmblem(QPainter& p, const QRectF& box) {
    // All measures are fractions of the box, so the logo and the icon get the same emblem from
    // boxes of different proportions.
    const qreal w = box.width();
    const qreal h = box.height();
    // Three slices and two gaps take 0.92 of the height. With the 0.06 above them they end at
    // 0.98, and the shadow's offset of 0.02 just reaches the bottom of the box; a larger slice or
    // gap would run out of it.
    const qreal sliceH = h * 0.27;
    const qreal gap = h * 0.055;
    const qreal pageW = w * 0.62;
    const QColor colours[] = {QColor(0x3f, 0x8e, 0xd8), QColor(0x2f, 0xb3, 0x9a), QColor(0xf0, 0xa2, 0x3a)};
    for (int i = 0; i < 3; ++i) {
        // Each slice moves 0.13 of the width to the right of the one above. The last one ends at
        // 0.06 + 0.26 + 0.62 = 0.94 of the width, which leaves room for its shadow.
        const QRectF slice(box.left() + w * 0.06 + i * w * 0.13, box.top() + h * 0.06 + i * (sliceH + gap),
                           pageW, sliceH);
        // Shadow, paper, coloured tab with the portion number.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawRoundedRect(slice.translated(w * 0.02, h * 0.02), w * 0.02, w * 0.02);
        p.setBrush(QColor(0xfb, 0xfc, 0xfe));
        // The outline grows with the box but never gets thinner than one pixel: a width of 200
        // gives 2.4.
        p.setPen(QPen(QColor(0x1b, 0x2a, 0x3c), qMax(1.0, w * 0.012)));
        p.drawRoundedRect(slice, w * 0.02, w * 0.02);
        p.setPen(QPen(QColor(0x9a, 0xa8, 0xb8), qMax(1.0, w * 0.012)));
        for (int line = 1; line <= 3; ++line) {
            const qreal y = slice.top() + slice.height() * line / 4.0;
            // The lines stop 0.2 of the width before the slice's right edge and the tab starts at
            // 0.16, so they never touch it.
            p.drawLine(QPointF(slice.left() + w * 0.05, y), QPointF(slice.right() - w * 0.2, y));
        }
        const QRectF tab(slice.right() - w * 0.16, slice.top() + slice.height() * 0.18, w * 0.12,
                         slice.height() * 0.64);
        p.setPen(Qt::NoPen);
        p.setBrush(colours[i]);
        p.drawRoundedRect(tab, w * 0.02, w * 0.02);
        p.setPen(Qt::white);
        // The number fills 72 percent of the tab's height. In the logo's box, 210 high, the tab is
        // about 36.3 high and the digit 26 pixels; 6 is the smallest size used.
        p.setFont(SansFont(qMax(6, int(tab.height() * 0.72)), true));
        p.drawText(tab, Qt::AlignCenter, QString::number(i + 1));
    }
}

}  // namespace

Ink ToolInk(bool hot) {
    // The colours are matched to the fields of Ink by position alone, so reordering the struct
    // would silently swap them.
    Ink ink{QColor(0x22, 0x2c, 0x38), QColor(0xfa, 0xfb, 0xfd), QColor(0x8c, 0x99, 0xaa),
            QColor(0x2d, 0x6f, 0xc4), QColor(0x21, 0x9a, 0x7e), QColor(0xd2, 0x3b, 0x36),
            QColor(0xf2, 0xc2, 0x1b), QColor(0x7d, 0x8a, 0x99), QColor(0x9c, 0x62, 0x2e)};
    // Paper and text keep their colours in the hot set; flash and outline are replaced outright
    // instead of being brightened.
    if (hot) {
        ink.primary = Brighter(ink.primary, 135);
        ink.secondary = Brighter(ink.secondary, 135);
        ink.accent = Brighter(ink.accent, 125);
        ink.flash = QColor(0xff, 0xe0, 0x4a);
        ink.metal = Brighter(ink.metal, 130);
        ink.wood = Brighter(ink.wood, 135);
        ink.outline = QColor(0x1a, 0x3d, 0x6e);
    }
    return ink;
}

// The result has the same size as the picture, so where the drawing touches the border its halo is
// cut off there.
QImage AddGlow(const QImage& picture) {
    QImage result(picture.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QImage halo(picture.size(), QImage::Format_ARGB32_Premultiplied);
    halo.fill(Qt::transparent);
    // The halo is the picture's shape, spread by one pixel, in a warm light colour.
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            int alpha = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int sx = x + dx;
                    const int sy = y + dy;
                    if (sx >= 0 && sy >= 0 && sx < picture.width() && sy < picture.height()) {
                        // The strongest alpha among the pixel and its neighbours wins, so a
                        // transparent pixel beside an opaque one gets the full halo. Neighbours
                        // outside the picture are skipped.
                        alpha = qMax(alpha, qAlpha(picture.pixel(sx, sy)));
                    }
                }
            }
            // The halo reaches at most an alpha of 150: 255 gives 150 and 128 gives 75.
            // Multiplying first matters, as 150 / 255 alone is 0 in whole numbers.
            halo.setPixelColor(x, y, QColor(255, 236, 150, alpha * 150 / 255));
        }
    }
    QPainter p(&result);
    // The halo goes in first so that the picture covers it and only its rim and soft edges show
    // the glow.
    p.drawImage(0, 0, halo);
    p.drawImage(0, 0, picture);
    return result;
}

QImage Wallpaper() {
    // Painted in full colour and reduced to a palette at the end, since QPainter cannot paint on
    // an indexed image.
    QImage image(640, 125, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 640, 125);
    sky.setColorAt(0.0, QColor(0xe9, 0xf0, 0xf7));
    sky.setColorAt(0.55, QColor(0xd6, 0xe2, 0xee));
    sky.setColorAt(1.0, QColor(0xc8, 0xd7, 0xe6));
    p.fillRect(image.rect(), sky);
    // Slow waves, barely darker or lighter than the ground, so pictures stay easy to read.
    for (int band = 0; band < 7; ++band) {
        QPainterPath wave;
        // The base lines run from 10 to 118 in steps of 18. With a swing of 6 the waves stay
        // between 4 and 124, inside the height of 125.
        const qreal base = 10 + band * 18;
        wave.moveTo(0, base);
        for (int x = 0; x <= 640; x += 8) {
            // The phase moves on by 0.9 for each band, so neighbouring waves do not run parallel.
            wave.lineTo(x, base + 6 * qSin(x / 70.0 + band * 0.9));
        }
        const bool light = band % 2 == 0;
        p.setPen(QPen(light ? QColor(255, 255, 255, 70) : QColor(0x6d, 0x8c, 0xad, 28), 3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
    }
    p.end();
    // Dithering spreads the error of the smaller palette, which would otherwise show as steps in
    // the soft gradient.
    return image.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
}

QImage Logo() {
    QImage image(279, 402, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient ground(0, 0, 0, 402);
    ground.setColorAt(0.0, QColor(0x17, 0x2a, 0x46));
    ground.setColorAt(1.0, QColor(0x1f, 0x5f, 0x7a));
    p.fillRect(image.rect(), ground);
    // A faint light behind the emblem, fading to nothing 150 pixels from its centre; it has to be
    // painted before the emblem.
    QRadialGradient glow(QPointF(140, 150), 150);
    glow.setColorAt(0.0, QColor(255, 255, 255, 45));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), glow);

    DrawEmblem(p, QRectF(40, 40, 200, 210));

    p.setPen(Qt::white);
    p.setFont(SansFont(54, true));
    p.drawText(QRectF(0, 262, 279, 66), Qt::AlignCenter, QStringLiteral("Zarnik"));
    p.setPen(QColor(0xf0, 0xa2, 0x3a));
    p.setFont(SansFont(22, true, true));
    p.drawText(QRectF(0, 322, 279, 30), Qt::AlignCenter, QStringLiteral("1.5"));
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    // At y = 358.5 a pen one pixel wide covers exactly one row; on a whole number, smoothing would
    // spread it over two.
    p.drawLine(QPointF(50, 358.5), QPointF(229, 358.5));
    p.setPen(QColor(0xd8, 0xe4, 0xef));
    p.setFont(SansFont(13, false));
    p.drawText(QRectF(0, 364, 279, 24), Qt::AlignCenter,
               QStringLiteral("Split \u00b7 Rebuild \u00b7 Compare"));
    p.setPen(QPen(QColor(0x0d, 0x18, 0x28), 2));
    p.setBrush(Qt::NoBrush);
    // The pen is two pixels wide and centred on the rectangle, so the border fills the outermost
    // two pixels on each side of the 279 x 402 picture.
    p.drawRect(QRectF(1, 1, 277, 400));
    p.end();
    return image;
}

// Draws one step of a loop. Each frame turns by 30 degrees, and frame 12 would equal frame 0, so
// the animation repeats without a jump.
QImage SearchFrame(int frame) {
    constexpr int kScale = 4;
    QImage big(64 * kScale, 48 * kScale, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);
    // A disk seen from above at a slant, its platter turning (a moving highlight).
    const QPointF centre(30, 27);
    p.setPen(QPen(QColor(0x2a, 0x33, 0x40), 1.2));
    p.setBrush(QColor(0x6f, 0x7c, 0x8c));
    // The same ellipse four units lower, drawn first, shows below the platter as the disk's
    // thickness.
    p.drawEllipse(centre + QPointF(0, 4), 25, 13);
    QLinearGradient platter(5, 15, 55, 40);
    platter.setColorAt(0, QColor(0xe6, 0xec, 0xf2));
    platter.setColorAt(1, QColor(0x9d, 0xaa, 0xb8));
    p.setBrush(platter);
    p.drawEllipse(centre, 25, 13);
    const qreal turn = frame * 2 * M_PI / kSearchFrames;
    p.setPen(QPen(QColor(255, 255, 255, 200), 2.0, Qt::SolidLine, Qt::RoundCap));
    // Arc angles count in sixteenths of a degree and run anticlockwise. The minus sign turns the
    // highlight clockwise, the way the lens moves, since y grows downwards. In frame 3 it starts
    // at -90 degrees, the bottom of the platter, and spans 50.
    p.drawArc(QRectF(centre.x() - 18, centre.y() - 9, 36, 18), int(-turn * 180 / M_PI * 16), 50 * 16);
    p.setPen(QPen(QColor(0x2a, 0x33, 0x40), 1.0));
    p.setBrush(QColor(0x44, 0x50, 0x5e));
    p.drawEllipse(centre, 4, 2);
    // The magnifier walks round the platter.
    const QPointF lens(centre.x() + 15 * qCos(turn), centre.y() - 4 + 7 * qSin(turn));
    p.setPen(QPen(QColor(0x5a, 0x3a, 0x1c), 3.2, Qt::SolidLine, Qt::RoundCap));
    // The handle is drawn before the glass, so the lens's rim covers its inner end.
    p.drawLine(lens + QPointF(6.0, 6.0), lens + QPointF(13.0, 13.0));
    p.setPen(QPen(QColor(0x22, 0x2c, 0x38), 2.0));
    p.setBrush(QColor(0xbf, 0xe3, 0xff, 150));
    p.drawEllipse(lens, 8, 8);
    p.setPen(QPen(QColor(255, 255, 255, 220), 1.3, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(lens.x() - 5, lens.y() - 5, 10, 10), 100 * 16, 70 * 16);
    p.end();
    return big.scaled(64, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Every size is reduced from the same 256-pixel drawing, so the proportions are the same in all of
// them, and thin lines soften at the small sizes.
QImage AppIcon(int size) {
    constexpr int kDrawn = 256;
    QImage big(kDrawn, kDrawn, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, kDrawn);
    ground.setColorAt(0.0, QColor(0x1f, 0x3a, 0x5f));
    ground.setColorAt(1.0, QColor(0x23, 0x6d, 0x8a));
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    // A margin of 8 is left on each side (8 + 240 + 8 = 256); it and the rounded corners stay
    // transparent.
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
    DrawEmblem(p, QRectF(22, 26, 220, 210));
    p.end();
    return big.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace zarnik::draw
