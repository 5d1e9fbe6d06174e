// SPDX-License-Identifier: MIT
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/engine/host.h"
#include "core/rebuild/compare_engine.h"
#include "lang/translation_table.h"
#include "ui/message_looks.h"
#include "ui/work_display.h"

namespace zarnik::test {

// A Host that records every question and message and answers from a script. Unscripted
// questions get the safe answer (Cancel), so a test never waits.
class ScriptedHost : public Host {
public:
    enum class Kind { Box, Dialog, FileExists, EraseDisk };

    struct Event {
        Kind kind;
        std::string text;  // message text, or the path of a file-exists question
        std::string caption;
        Buttons buttons = Buttons::Ok;
        BoxIcon icon = BoxIcon::None;
        DialogKind dialogKind = DialogKind::Information;
        int helpTopic = 0;
        FileExistsMode mode = FileExistsMode::Split;
        bool continueVisible = false;
        bool eraseOffered = false;
        Cue cue = Cue::None;        // the control pointed at while the message was shown
        std::int64_t fileSize = 0;  // of a folder choice
        // The cause noted for a message (NoteFailureCause): the file and the system's reason.
        std::filesystem::path causeFile{};
        int causeError = 0;
    };

    std::vector<Event> events;
    // Where the first bar stood each time it was moved, as a fraction of its range.
    std::vector<double> firstBarFractions;
    std::deque<Answer> answers;                      // for boxes and dialogs
    std::deque<FileExistsAnswer> fileExistsAnswers;  // for the file-exists question
    std::deque<EraseAnswer> eraseAnswers;            // for the erase-disk question
    // For the destination chooser and the save dialog; unscripted, both are left (nothing).
    std::deque<std::optional<std::filesystem::path>> folderAnswers;
    std::vector<std::filesystem::path> saveNameProposals;  // where each save dialog opened
    std::deque<std::optional<std::filesystem::path>> saveNameAnswers;
    // The chooser's questions (file name and size), the save dialogs shown, and the files of
    // each comparison shown (the original and the set's first portion) with its verdict.
    std::vector<std::pair<std::string, std::int64_t>> folderQuestions;
    int saveNameQuestions = 0;
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> comparisons;
    std::vector<CompareVerdict> verdicts;

    // Called with every message box and every erase-disk question as it is shown, before it
    // is answered: a test may swap the disk in the drive there, make room, or change a file.
    std::function<void(const Event&)> onMessage;
    // Called at every pump with the pump's number (0 first); may set `cancel`.
    std::function<void(int)> onPump;
    int pumps = 0;
    bool cancel = false;

    // Progress display as last set.
    bool progressShown = false;
    std::string heading, barLabel1, barLabel2, portionLine;
    std::int64_t barMax[2] = {0, 0};
    std::int64_t barPos[2] = {0, 0};
    std::int64_t counter = 0;
    std::string status[2];
    bool busy = false;

    // A message is recorded as the windows would show it (ui/message_looks.h).
    Answer Tell(const Message& message) override {
        const MessageLook& look = LookOf(message.id);
        if (look.form == MessageForm::Box) {
            Event e{Kind::Box, message.text, CaptionText(look.caption, message.texts)};
            e.buttons = message.buttons;
            e.icon = look.icon;
            TakeCause(e);
            events.push_back(e);
            if (onMessage) {
                onMessage(e);
            }
            return Next(message.buttons);
        }
        Event e{Kind::Dialog, message.text, {}};
        e.cue = look.cue;
        e.buttons = message.buttons;
        e.dialogKind = look.kind;
        e.helpTopic = static_cast<int>(look.helpTopic);
        TakeCause(e);
        events.push_back(e);
        return Next(message.buttons);
    }
    FileExistsAnswer AskFileExists(const std::string& path, FileExistsMode mode) override {
        Event e{Kind::FileExists, path, {}};
        e.mode = mode;
        events.push_back(e);
        if (fileExistsAnswers.empty()) {
            return FileExistsAnswer::Cancel;
        }
        const FileExistsAnswer a = fileExistsAnswers.front();
        fileExistsAnswers.pop_front();
        return a;
    }
    EraseAnswer AskEraseDisk(const std::string& text, bool continueOffered, bool eraseOffered) override {
        Event e{Kind::EraseDisk, text, {}};
        e.continueVisible = continueOffered;
        e.eraseOffered = eraseOffered;
        events.push_back(e);
        if (onMessage) {
            onMessage(e);
        }
        if (eraseAnswers.empty()) {
            return EraseAnswer::Cancel;
        }
        const EraseAnswer a = eraseAnswers.front();
        eraseAnswers.pop_front();
        return a;
    }

    std::optional<std::filesystem::path> ChooseDestinationFolder(const std::string& fileName,
                                                                 std::int64_t fileSize) override {
        folderQuestions.emplace_back(fileName, fileSize);
        return Pop(folderAnswers);
    }
    std::optional<std::filesystem::path> AskSaveName(const std::filesystem::path& proposed) override {
        ++saveNameQuestions;
        saveNameProposals.push_back(proposed);
        return Pop(saveNameAnswers);
    }
    void ShowCompareVerdict(const std::filesystem::path& original, const std::filesystem::path& set,
                            const CompareVerdict& verdict) override {
        comparisons.emplace_back(original, set);
        verdicts.push_back(verdict);
    }
    void NoteFailureCause(const std::filesystem::path& file, int error) override {
        m_causeFile = file;
        m_causeError = error;
    }

    void BeginWork(const WorkProgress& start, bool watched) override {
        Show(m_display.Begin(start, watched));
        progressShown = progressShown || watched;
        busy = true;
    }
    void ReportProgress(const WorkProgress& progress) override { Show(m_display.Report(progress)); }
    void FinishWork() override {}
    void EndWork() override {
        progressShown = false;
        busy = false;
    }

    void Pump() override {
        if (onPump) {
            onPump(pumps);
        }
        ++pumps;
    }
    bool CancelRequested() const override { return cancel; }
    void ClearCancel() override { cancel = false; }

    // Messages (boxes and dialogs) only, in order.
    std::vector<Event> Messages() const {
        std::vector<Event> out;
        for (const Event& e : events) {
            if (e.kind == Kind::Box || e.kind == Kind::Dialog) {
                out.push_back(e);
            }
        }
        return out;
    }

private:
    // A cause belongs to the one message that follows it.
    void TakeCause(Event& e) {
        e.causeFile = std::exchange(m_causeFile, {});
        e.causeError = std::exchange(m_causeError, 0);
    }
    static std::optional<std::filesystem::path> Pop(std::deque<std::optional<std::filesystem::path>>& queue) {
        if (queue.empty()) {
            return std::nullopt;
        }
        auto a = queue.front();
        queue.pop_front();
        return a;
    }
    // The display as the windows would show it, in the main table's English texts.
    void Show(unsigned changed) {
        if ((changed & WorkDisplay::Heading) != 0) {
            heading = m_display.heading;
        }
        if ((changed & WorkDisplay::Labels) != 0) {
            barLabel1 = m_display.firstLabel;
            barLabel2 = m_display.secondLabel;
        }
        if ((changed & WorkDisplay::PortionLine) != 0) {
            portionLine = m_display.portionLine;
        }
        if ((changed & WorkDisplay::PortionCount) != 0) {
            status[1] = m_display.portionCount;
        }
        if ((changed & WorkDisplay::StatusHint) != 0) {
            status[0] = m_display.inProgress;
        }
        for (int i = 0; i < 2; ++i) {
            barMax[i] = m_display.range[i];
            barPos[i] = m_display.position[i];
        }
        if (barMax[0] > 0) {
            firstBarFractions.push_back(static_cast<double>(barPos[0]) / static_cast<double>(barMax[0]));
        }
        counter = m_display.bytes;
    }
    static const TranslationTable& Texts() {
        static const TranslationTable texts{MainTableWords()};
        return texts;
    }
    WorkDisplay m_display{Texts()};
    std::filesystem::path m_causeFile;
    int m_causeError = 0;
    Answer Next(Buttons buttons) {
        if (!answers.empty()) {
            const Answer a = answers.front();
            answers.pop_front();
            return a;
        }
        return SafeAnswer(buttons);
    }
};

}  // namespace zarnik::test
