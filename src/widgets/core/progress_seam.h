#pragma once
// The one way a long task on the UI thread shows its progress.
//
// The task describes the window as a ProgressRequest and reports to the
// ProgressDisplay it gets back, which lives as long as the window is shown.
// Which presenter makes the display is decided as for the modal boxes
// (widgets/core/modal_seam.h), first match wins:
//   1. an override installed by a test (ScopedProgressOverride);
//   2. unattended mode (VELMORA_UNATTENDED=1): one line "progress: <text>" to
//      stderr, and the task runs to its end: nothing waits for a click;
//   3. the toolkit's presenter the caller passes in, which shows the window
//      and keeps the program's windows drawn while the task runs.
// Everything here runs on the UI thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmora::ui {

struct ProgressRequest {
    std::string title;
    std::string text;
    bool canCancel = true;   // the window offers Cancel
    void* parent = nullptr;  // the owner window (a wxWindow*), or null
};

class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    // `done` of `total` (any unit) is done. False once the user has cancelled.
    virtual bool Update(uint64_t done, uint64_t total) = 0;
};

class ProgressPresenter {
public:
    virtual ~ProgressPresenter() = default;
    virtual std::unique_ptr<ProgressDisplay> Begin(const ProgressRequest& request) = 0;
};

// Keeps every request and every update of its displays, and cancels at the
// update numbered `CancelAt` (1 for the first; 0: never).
class ScriptedProgressPresenter : public ProgressPresenter {
public:
    struct Step {
        uint64_t done;
        uint64_t total;
        bool operator==(const Step&) const = default;
    };
    std::unique_ptr<ProgressDisplay> Begin(const ProgressRequest& request) override;

    size_t CancelAt = 0;
    std::vector<ProgressRequest> Requests;
    std::vector<Step> Steps;  // of all displays, in order
    size_t Open = 0;          // displays not yet ended
};

// Makes `presenter` make every display while the object lives.
class ScopedProgressOverride {
public:
    explicit ScopedProgressOverride(ProgressPresenter& presenter);
    ~ScopedProgressOverride();
    ScopedProgressOverride(const ScopedProgressOverride&) = delete;
    ScopedProgressOverride& operator=(const ScopedProgressOverride&) = delete;

private:
    ProgressPresenter* previous_;
};

// Begins the display of `request` through the override, unattended mode or
// `toolkit`, in that order.
std::unique_ptr<ProgressDisplay> BeginProgress(const ProgressRequest& request, ProgressPresenter& toolkit);

// Reports `done` of `total` to `display` only when the shown fraction moves
// on by a thousandth (and at the end), so that a task reporting often does not
// spend its time redrawing. False once the user has cancelled.
class ThrottledProgress {
public:
    explicit ThrottledProgress(ProgressDisplay& display) : display_(display) {}
    bool Update(uint64_t done, uint64_t total);

private:
    ProgressDisplay& display_;
    uint64_t shownStep_ = UINT64_MAX;
    bool cancelled_ = false;
};

}  // namespace velmora::ui
