// SPDX-License-Identifier: MIT
#pragma once

#include <QPushButton>
#include <QTreeWidget>
#include <vector>

#include "answer_dialog.h"
#include "main_window_fixture.h"
#include "scripted_qt_host.h"
#include "ui/dest_chooser.h"
#include "ui/dir_tree.h"
#include "ui/progress_window.h"

namespace zarnik::test {

// A main window whose commands talk through the window layer's host (real progress window and
// status bar) with its questions scripted: every message recorded and answered OK, the
// file-exists question answered from its queue. It has a drive of its own.
struct CommandFixture {
    WindowFixture f;
    ProgressWindow progress{f.table};
    ScriptedQtHost host{f.table, f.window.get(), &progress, nullptr, nullptr, nullptr, {}};
    // The messages shown, and the state of the main window when each was shown.
    std::vector<MessageRecord>& messages = host.messages;
    std::vector<bool> mainVisibleAtMessage;
    // The status bar's hint panel when each message was shown.
    std::vector<QString> statusAtMessage;
    std::deque<FileExistsAnswer>& fileExistsAnswers = host.fileExistsAnswers;
    TempDir dir;

    CommandFixture() {
        // Every message is answered OK.
        host.unscriptedAnswer = Answer::Ok;
        host.onMessage = [this](const MessageRecord&) {
            mainVisibleAtMessage.push_back(f.window->isVisible());
            statusAtMessage.push_back(f.window->statusPanel(0));
        };
        f.window->setHost(&host);
        f.window->setProgressWindow(&progress);
        f.drives.Add(dir.path(), DriveType::Fixed, std::int64_t{1} << 32);
    }
    ~CommandFixture() { f.window->setHost(nullptr); }

    static QString Q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

    // Clicks the row of `name` in a list, as the user does.
    static bool SelectRow(QTreeWidget* list, const QString& name) {
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            if (list->topLevelItem(row)->text(0) == name) {
                list->setCurrentItem(list->topLevelItem(row));
                list->topLevelItem(row)->setSelected(true);
                emit list->itemClicked(list->topLevelItem(row), 0);
                return true;
            }
        }
        return false;
    }

    // The window after any command: enabled, shown, its clock running.
    bool restored() const {
        return f.window->isEnabled() && f.window->isVisible() && f.window->clockRunning();
    }
};

// The destination chooser, when it shows, is answered with `folder` chosen in its tree and OK.
inline void ChooseDestination(DialogAnswers& answers, const std::filesystem::path& folder) {
    answers.expect<DestChooser>([folder](DestChooser& chooser) {
        QVERIFY(chooser.findChild<DirTree*>(QStringLiteral("dirtree1"))
                    ->setCurrentFolder(CommandFixture::Q(folder)));
        chooser.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
}

}  // namespace zarnik::test
