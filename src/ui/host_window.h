#pragma once

#include <QString>

namespace zarnik {

// What the window layer's Host needs of the main window: its status bar and its busy state.
class HostWindow {
public:
    virtual ~HostWindow() = default;
    // Panel 0 shows hints, panel 1 the clock.
    virtual void setStatusPanel(int panel, const QString& text) = 0;
    // Busy: the main window is disabled and its clock stopped; not busy: the reverse.
    virtual void setBusy(bool busy) = 0;
};

}  // namespace zarnik
