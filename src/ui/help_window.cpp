// SPDX-License-Identifier: MIT
#include "ui/help_window.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QUrl>
#include <QWindow>
#include <algorithm>

#include "ui/resources.h"

namespace zarnik {
namespace {

constexpr QSize kPreferredSize(640, 560);

}  // namespace

QString HelpFilePath(const QString& helpFolder, bool french) {
    const char* name = french ? "Zarnik French.Hlp" : "Zarnik English.Hlp";
    // A stored folder counts only when it holds the page: "Test", "?", an empty value or a
    // folder from another installation would otherwise leave Help with nothing to show.
    if (!helpFolder.isEmpty() && helpFolder != QStringLiteral("Test")) {
        const QString stored = QDir(helpFolder).filePath(QString::fromLatin1(name));
        if (QFileInfo(stored).isFile()) {
            return stored;
        }
    }
    return DataFile(ProgramFolder(), name);
}

QString HelpTopicAnchor(int topic) {
    static const char* const kPageAnchors[kPageCount] = {"split-page", "build-page", "compare-page",
                                                         "config-page"};
    if (topic >= kPageHelpTopic && topic < kPageHelpTopic + kPageCount) {
        return QLatin1String(kPageAnchors[topic - kPageHelpTopic]);
    }
    return QStringLiteral("topic-%1").arg(topic);
}

HelpWindow::HelpWindow(QWidget* parent) : QTextBrowser(parent) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowFlag(Qt::Window);
    setWindowIcon(ApplicationIcon());
    setOpenExternalLinks(true);
    resize(kPreferredSize);
    // Escape closes the viewer, as it closes a dialog.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    connect(this, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Zarnik") : title);
    });
}

bool HelpWindow::showHelp(const QString& helpFile, int topic) {
    // Help opened from a modal message must be usable while that message is up: it becomes
    // modal itself and stays above the message.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == this) {
        modal = nullptr;
    }
    if (!isVisible() && windowModality() != Qt::ApplicationModal) {
        setWindowModality(modal != nullptr ? Qt::ApplicationModal : Qt::NonModal);
    }
    if (!isVisible()) {
        placeOnScreen(modal != nullptr ? modal : QApplication::activeWindow());
    }
    const bool found = QFileInfo(helpFile).isFile();
    if (found) {
        // The pages are HTML whatever their extension says.
        const QUrl page = QUrl::fromLocalFile(QFileInfo(helpFile).absoluteFilePath());
        if (m_page != page) {
            setSource(page, QTextDocument::HtmlResource);
            m_page = page;
        }
        if (topic != 0) {
            scrollToAnchor(HelpTopicAnchor(topic));
        } else {
            verticalScrollBar()->setValue(0);
        }
    } else {
        showMissing(helpFile);
    }
    show();
    raise();
    activateWindow();
    if (found && topic != 0) {
        // The first showing lays the page out anew; scroll again once it has its size.
        scrollToAnchor(HelpTopicAnchor(topic));
    }
    return found;
}

bool HelpWindow::showHelpModal(const QString& helpFile, int topic) {
    if (isVisible()) {
        hide();
    }
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // Closing a top-level window hides it; the loop ends with it.
    const QMetaObject::Connection done = connect(this, &HelpWindow::hidden, &loop, &QEventLoop::quit);
    const bool found = showHelp(helpFile, topic);
    if (isVisible()) {
        loop.exec();
    }
    disconnect(done);
    setWindowModality(Qt::NonModal);
    return found;
}

void HelpWindow::placeOnScreen(QWidget* over) {
    // Stack above the window it was opened from, so that the window manager never puts it
    // behind a message that is still up.
    create();
    if (QWindow* handle = windowHandle()) {
        QWindow* parentHandle = over != nullptr ? over->window()->windowHandle() : nullptr;
        handle->setTransientParent(parentHandle);
    }
    const QScreen* screen = over != nullptr ? over->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    // The frame adds a title bar and borders that the client size does not count.
    const QSize margins = frameGeometry().size() - geometry().size();
    const QSize client(std::min(kPreferredSize.width(), area.width() - margins.width()),
                       std::min(kPreferredSize.height(), area.height() - margins.height()));
    resize(client);
    const QPoint centre = over != nullptr ? over->window()->frameGeometry().center() : area.center();
    QRect frame(QPoint(0, 0), client + margins);
    frame.moveCenter(centre);
    frame.moveLeft(
        std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())));
    frame.moveTop(
        std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
    move(frame.topLeft());
}

void HelpWindow::hideEvent(QHideEvent* event) {
    QTextBrowser::hideEvent(event);
    emit hidden();
}

void HelpWindow::showMissing(const QString& helpFile) {
    m_page.clear();
    setWindowTitle(QStringLiteral("Zarnik"));
    setHtml(QStringLiteral("<h3>?</h3><p><tt>%1</tt></p>").arg(helpFile.toHtmlEscaped()));
}

}  // namespace zarnik
