// SPDX-License-Identifier: MIT
#pragma once

#include <QFrame>
#include <QString>

namespace zarnik {

// One line that shows a path; a path too long for the line loses its middle to an
// ellipsis, so that its beginning and its file name stay visible.
class ElidedPathLine : public QFrame {
    Q_OBJECT

public:
    explicit ElidedPathLine(QWidget* parent = nullptr);

    void setPath(const QString& path);
    QString path() const { return m_path; }
    // The text as drawn at the current width.
    QString displayedText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_path;
};

}  // namespace zarnik
