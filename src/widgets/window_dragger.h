#pragma once
// Dragging a top-level window by its inside, for windows without a caption
// that the window manager could drag: a left press where the window allows
// it captures the mouse, the window follows the cursor's movement since the
// press, and the release (or a lost capture) ends the drag.
#include <wx/event.h>
#include <wx/gdicmn.h>

#include <functional>

class wxMouseCaptureLostEvent;
class wxMouseEvent;
class wxTopLevelWindow;
class wxWindow;

namespace velmora::ui {

class WindowDragger : public wxEvtHandler {
public:
    // Whether a press at `offset` (the cursor's screen position minus the
    // window's) starts a drag; none: everywhere.
    using DragArea = std::function<bool(wxPoint offset)>;

    explicit WindowDragger(wxTopLevelWindow& window, DragArea area = {});

    // A press, motion and release on `source` (the window or a window on it)
    // drag the window.
    void Attach(wxWindow* source);
    bool IsDragging() const { return dragging_; }

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    static wxPoint ScreenPoint(const wxMouseEvent& event);

    wxTopLevelWindow& window_;
    DragArea area_;
    bool dragging_ = false;
    wxPoint grabCursor_;    // the cursor at the press, on the screen
    wxPoint grabPosition_;  // the window's position at the press
};

}  // namespace velmora::ui
