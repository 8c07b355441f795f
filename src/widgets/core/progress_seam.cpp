/*
 * Starts each progress window for a long UI-thread task by asking, in order, a test's override
 * presenter, then unattended mode, then the toolkit's presenter the caller passes in. The override
 * is one process-wide pointer that ScopedProgressOverride swaps in and restores. The scripted
 * presenter's displays share their owner's Steps and Open counters. ThrottledProgress sits between
 * a task and any display and forwards only updates that move the shown thousandth.
 */
#include "widgets/core/progress_seam.h"

#include <cstdio>

#include "widgets/core/modal_seam.h"

namespace velmora::ui {

namespace {

ProgressPresenter* g_progress_override = nullptr;

// Unattended mode: the task is named once and runs to its end.
class UnattendedProgress : public ProgressDisplay {
public:
    bool Update(uint64_t, uint64_t) override { return true; }
};

class ScriptedDisplay : public ProgressDisplay {
public:
    // Open counts displays alive right now; the destructor undoes it, so a test can check every
    // display was ended.
    explicit ScriptedDisplay(ScriptedProgressPresenter& owner) : owner_(owner) { ++owner_.Open; }
    ~ScriptedDisplay() override { --owner_.Open; }
    bool Update(uint64_t done, uint64_t total) override {
        owner_.Steps.push_back({done, total});
        // Steps is shared by all displays of the owner, so CancelAt counts updates across them:
        // with CancelAt 3, the third update overall returns false. The size is at least 1 after
        // the push, so CancelAt 0 never cancels.
        return owner_.Steps.size() != owner_.CancelAt;
    }

private:
    ScriptedProgressPresenter& owner_;
};

}  // namespace

std::unique_ptr<ProgressDisplay> ScriptedProgressPresenter::Begin(const ProgressRequest& request) {
    Requests.push_back(request);
    return std::make_unique<ScriptedDisplay>(*this);
}

// The previous override is kept so that nested overrides restore in reverse order of construction.
ScopedProgressOverride::ScopedProgressOverride(ProgressPresenter& presenter) : previous_(g_progress_override) {
    g_progress_override = &presenter;
}

ScopedProgressOverride::~ScopedProgressOverride() { g_progress_override = previous_; }

std::unique_ptr<ProgressDisplay> BeginProgress(const ProgressRequest& request, ProgressPresenter& toolkit) {
    if (g_progress_override) return g_progress_override->Begin(request);
    if (UnattendedModeActive()) {
        std::fprintf(stderr, "progress: %s\n", request.text.c_str());
        std::fflush(stderr);
        return std::make_unique<UnattendedProgress>();
    }
    return toolkit.Begin(request);
}

bool ThrottledProgress::Update(uint64_t done, uint64_t total) {
    // Once cancelled, the display is not asked again and every later call answers false.
    if (cancelled_) return false;
    constexpr uint64_t kSteps = 1000;
    // The step without overflow for any 64-bit sizes.
    const uint64_t step = total == 0 || done >= total ? kSteps
                          : total > UINT64_MAX / kSteps ? done / (total / kSteps)
                                                        : done * kSteps / total;
    // shownStep_ starts at UINT64_MAX, which no step reaches, so the first update always goes
    // through. With a total of 1000, done 250 gives step 250. Calls that stay within the same
    // thousandth, or repeat the end step of 1000, are skipped.
    if (step == shownStep_) return true;
    shownStep_ = step;
    cancelled_ = !display_.Update(done, total);
    return !cancelled_;
}

}  // namespace velmora::ui
