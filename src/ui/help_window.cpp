#include "ui/help_window.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QScrollBar>
#include <QUrl>

#include "ui/resources.h"

namespace zarnik {

QString HelpFilePath(const QString& helpFolder, bool french) {
    const char* name = french ? "Zarnik French.Hlp" : "Zarnik English.Hlp";
    if (helpFolder.isEmpty() || helpFolder == QStringLiteral("Test")) {
        return DataFile(ProgramFolder(), name);
    }
    return QDir(helpFolder).filePath(QString::fromLatin1(name));
}

QString HelpTopicAnchor(int topic) {
    return QStringLiteral("topic-%1").arg(topic);
}

HelpWindow::HelpWindow(QWidget* parent) : QTextBrowser(parent) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowFlag(Qt::Window);
    setWindowIcon(ApplicationIcon());
    setOpenExternalLinks(true);
    resize(640, 560);
    connect(this, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Zarnik") : title);
    });
}

bool HelpWindow::showHelp(const QString& helpFile, int topic) {
    // Help opened from a modal message must be usable while that message is up.
    if (!isVisible() && windowModality() != Qt::ApplicationModal) {
        setWindowModality(QApplication::activeModalWidget() != nullptr ? Qt::ApplicationModal : Qt::NonModal);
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
