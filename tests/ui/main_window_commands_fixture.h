#pragma once

#include <QTreeWidget>
#include <vector>

#include "main_window_fixture.h"
#include "ui/dir_tree.h"
#include "ui/progress_window.h"
#include "ui/qt_host.h"

namespace zarnik::test {

// A main window whose commands talk through the window layer's host (real progress window and
// status bar), with every message recorded and answered OK, and a drive of its own.
struct CommandFixture {
    WindowFixture f;
    ProgressWindow progress{f.table};
    QtHost host{f.table, f.window.get(), &progress, nullptr, nullptr, nullptr, {}};
    std::vector<MessageRecord> messages;
    // The state of the windows when each message was shown.
    std::vector<bool> mainVisibleAtMessage;
    std::vector<FileExistsAnswer> fileExistsAnswers;
    TempDir dir;

    CommandFixture() {
        host.setInterceptor([this](const MessageRecord& record) {
            messages.push_back(record);
            mainVisibleAtMessage.push_back(f.window->isVisible());
            return Answer::Ok;
        });
        host.setFileExistsInterceptor([this](const QString&, FileExistsMode) {
            if (fileExistsAnswers.empty()) {
                return FileExistsAnswer::Cancel;
            }
            const FileExistsAnswer a = fileExistsAnswers.front();
            fileExistsAnswers.erase(fileExistsAnswers.begin());
            return a;
        });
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

}  // namespace zarnik::test
