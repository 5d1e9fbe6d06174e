// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/qt_host.h"

namespace zarnik::test {

// The window layer's host with its questions answered from a script instead of by dialogs:
// every message (as the host would show it) and every file-exists and erase-disk question is
// recorded and answered from the queues. Progress, status bar and busy state still reach the
// real windows. Unscripted, a message gets `unscriptedAnswer` when it is set (else the safe
// answer) and a question gets Cancel, so a test never waits.
class ScriptedQtHost : public QtHost {
public:
    using QtHost::QtHost;

    struct FileExistsQuestion {
        QString path;
        FileExistsMode mode;
    };
    struct EraseQuestion {
        QString text;
        bool continueVisible;
        bool eraseOffered;
    };

    std::vector<MessageRecord> messages;
    std::deque<Answer> answers;
    std::optional<Answer> unscriptedAnswer;
    // Called with each message as it is shown, so that a test can look at the windows then.
    std::function<void(const MessageRecord&)> onMessage;
    std::vector<FileExistsQuestion> fileExistsQuestions;
    std::deque<FileExistsAnswer> fileExistsAnswers;
    std::vector<EraseQuestion> eraseQuestions;
    std::deque<EraseAnswer> eraseAnswers;

    FileExistsAnswer AskFileExists(const std::string& path, FileExistsMode mode) override {
        fileExistsQuestions.push_back({QString::fromStdString(path), mode});
        return Pop(fileExistsAnswers, FileExistsAnswer::Cancel);
    }
    EraseAnswer AskEraseDisk(const std::string& text, bool continueOffered, bool eraseOffered) override {
        eraseQuestions.push_back({QString::fromStdString(text), continueOffered, eraseOffered});
        return Pop(eraseAnswers, EraseAnswer::Cancel);
    }

protected:
    Answer showMessage(const MessageRecord& record) override {
        messages.push_back(record);
        if (onMessage) {
            onMessage(record);
        }
        return Pop(answers, unscriptedAnswer.value_or(SafeAnswer(record.buttons)));
    }

private:
    template <typename T>
    static T Pop(std::deque<T>& queue, T otherwise) {
        if (queue.empty()) {
            return otherwise;
        }
        const T a = queue.front();
        queue.pop_front();
        return a;
    }
};

}  // namespace zarnik::test
