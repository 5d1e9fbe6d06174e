// SPDX-License-Identifier: MIT
#include "ui/splash_window.h"

#include <QFile>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/engine/engine_context.h"
#include "ui/resources.h"

namespace zarnik {

SplashWindow::SplashWindow(const QString& folder, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("TForm11"));
    // Fixed in pixels: the picture is drawn for exactly this size.
    setFixedSize(279, 402);

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    // A lowered bevel of two pixels inside a two-pixel border.
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_panel->setLineWidth(2);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_panel);

    m_caption = new QLabel(m_panel);
    m_caption->setObjectName(QStringLiteral("Panel1Caption"));
    m_caption->setAlignment(Qt::AlignCenter);
    QFont captionFont(QStringLiteral("Arial"));
    captionFont.setBold(true);
    captionFont.setItalic(true);
    captionFont.setPixelSize(37);
    m_caption->setFont(captionFont);
    QPalette red = m_caption->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_caption->setPalette(red);

    m_picture = new QLabel(m_panel);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setScaledContents(true);
    m_picture->setMinimumSize(1, 1);

    // A second label on the panel; it has no text and stays hidden.
    auto* label = new QLabel(m_panel);
    label->setObjectName(QStringLiteral("Label1"));
    label->hide();

    auto* stack = new QStackedLayout(m_panel);
    stack->setContentsMargins(4, 4, 4, 4);
    stack->addWidget(m_caption);
    stack->addWidget(m_picture);

    const QString path = LogoPath(folder);
    const QPixmap logo = QFile::exists(path) ? QPixmap(path) : QPixmap();
    if (!logo.isNull()) {
        // The picture covers the panel and its caption.
        m_picture->setPixmap(logo);
        stack->setCurrentWidget(m_picture);
        m_showsPicture = true;
    } else {
        m_caption->setText(QString::fromUtf8(kAppTitle));
        stack->setCurrentWidget(m_caption);
    }
}

void SplashWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (const QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

}  // namespace zarnik
