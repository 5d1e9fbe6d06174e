// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QImage>

// The drawing kit of the picture generator: one palette and the larger pictures.
namespace zarnik::draw {

// The colours of one set of tool-bar pictures; the hot set is brighter.
struct Ink {
    QColor outline;
    QColor paper;
    QColor text;
    QColor primary;
    QColor secondary;
    QColor accent;
    QColor flash;
    QColor metal;
    QColor wood;
};

Ink ToolInk(bool hot);
// A soft light halo around the opaque parts of a small picture (the hot look).
QImage AddGlow(const QImage& picture);

constexpr int kSearchFrames = 12;

QImage Wallpaper();             // 640 x 125, 256 colours
QImage Logo();                  // 279 x 402
QImage SearchFrame(int frame);  // 64 x 48, transparent
QImage AppIcon(int size);       // square, transparent corners

}  // namespace zarnik::draw
