// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;

namespace zarnik {

// The splash window: a borderless, always-on-top 279 x 402 window that shows
// "Logo.Bmp" from the given folder stretched over its panel, or the application title in red
// bold italic when there is no such picture.
class SplashWindow : public QWidget {
    Q_OBJECT

public:
    // folder: where "Logo.Bmp" is looked for (the program's folder at start-up).
    explicit SplashWindow(const QString& folder, QWidget* parent = nullptr);

    // True when the picture was found and is shown.
    bool showsPicture() const { return m_showsPicture; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QFrame* m_panel;
    QLabel* m_caption;
    QLabel* m_picture;
    bool m_showsPicture = false;
};

}  // namespace zarnik
