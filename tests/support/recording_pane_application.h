#pragma once
// The application as a pane sees it, for tests of panes made without the
// shell: a given profile, a theme and layout preset the test sets, and a
// record of the messages and usage marks the pane sends.
#include <cstdint>
#include <tuple>
#include <vector>

#include "panes/core/pane_application.h"
#include "platform/profile.h"

namespace testsupport {

class RecordingPaneApplication final : public velmora::ui::IPaneApplication {
public:
    using Message = std::tuple<uint32_t, uintptr_t, intptr_t>;

    explicit RecordingPaneApplication(velmora::platform::Profile& profile) : profile_(profile) {}

    velmora::platform::Profile& Profile() override { return profile_; }
    velmora::ui::ThemeId Theme() override { return theme; }
    int LayoutPreset() override { return layoutPreset; }
    bool DiagnosticsEnabled() override { return diagnostics; }
    intptr_t SendToMainWindow(uint32_t number, uintptr_t wParam, intptr_t lParam) override {
        sent.emplace_back(number, wParam, lParam);
        return sendResult;
    }
    bool PostToMainWindow(uint32_t number, uintptr_t wParam, intptr_t lParam) override {
        posted.emplace_back(number, wParam, lParam);
        return true;
    }
    void MarkStreamMessagesSeen(int kind) override { streamKindsSeen.push_back(kind); }
    void MarkFilterRuleSaved() override { ++filterRulesSaved; }
    void MarkComposerUsed() override { ++composerUses; }

    velmora::ui::ThemeId theme = velmora::ui::ThemeId::Light;
    int layoutPreset = 0;
    bool diagnostics = false;
    intptr_t sendResult = 1;
    std::vector<Message> sent;
    std::vector<Message> posted;
    std::vector<int> streamKindsSeen;
    int filterRulesSaved = 0;
    int composerUses = 0;

private:
    velmora::platform::Profile& profile_;
};

}  // namespace testsupport
