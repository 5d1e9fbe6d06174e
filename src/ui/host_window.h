// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/engine/host.h"
#include "core/rebuild/compare_engine.h"
#include "ui/message_looks.h"

namespace zarnik {

// What the window layer's Host needs of the main window: its status bar, its busy state, and
// the modal steps of the commands that the main window owns (the destination chooser, the
// save dialog, the compare window and the flashing cue). A window without them answers as a
// person who leaves each step.
class HostWindow {
public:
    virtual ~HostWindow() = default;
    // Panel 0 shows hints, panel 1 the clock.
    virtual void setStatusPanel(int panel, const QString& text) = 0;
    // Busy: the main window is disabled and its clock stopped; not busy: the reverse.
    virtual void setBusy(bool busy) = 0;
    // The destination chooser for a file of that name and size: the chosen folder, or nothing.
    virtual std::optional<QString> chooseDestinationFolder(const QString& fileName, std::int64_t fileSize) {
        static_cast<void>(fileName);
        static_cast<void>(fileSize);
        return std::nullopt;
    }
    // The save dialog of a Rename, opened on `proposed`: the chosen file, or empty when dismissed.
    virtual QString askSaveName(const QString& proposed) {
        static_cast<void>(proposed);
        return {};
    }
    // The compare window with the original, the set and the verdict reached; returns once it
    // is closed.
    virtual void showCompareVerdict(const std::filesystem::path& original, const std::filesystem::path& set,
                                    const CompareVerdict& verdict) {
        static_cast<void>(original);
        static_cast<void>(set);
        static_cast<void>(verdict);
    }
    // Points at the control of `cue` (its page shown, the cue flashing); Cue::None ends it.
    virtual void showCue(Cue cue) { static_cast<void>(cue); }
    // The progress window stands in for the main window (shown) or has gone (not shown).
    virtual void progressShown(bool shown) { static_cast<void>(shown); }
};

}  // namespace zarnik
