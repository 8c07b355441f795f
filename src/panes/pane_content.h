#pragma once
// What fills a docking pane: a factory per PaneId that makes the pane object
// whose window CPaneBase::CreatePane then makes, and the work done once the
// window is in its pane. Until a pane's owner registers its own, a pane shows
// CEmptyPane.
#include <wx/panel.h>

#include <functional>
#include <memory>

#include "panes/core/pane_ids.h"
#include "panes/pane_base.h"
#include "widgets/themed_dialog.h"

namespace velmora::ui {

struct PaneContentFactory {
    // A new pane object; its window does not exist yet.
    std::function<std::unique_ptr<CPaneBase>()> make;
    // The extra work once the window was made and put in its pane (theme,
    // hit counts, the first data); may be empty.
    std::function<void(CPaneBase&)> attached;
};

// The `side` the pane protocol gives each pane: 1 and 2 for the request and
// response views, 1 for the tool and rule panes, 0 for the summary, the
// stream messages and the left action pane.
int PaneSideOf(PaneId id);

// The factory of a pane whose owner has not registered one: a CEmptyPane.
PaneContentFactory EmptyPaneContent(PaneId id);

// A themed panel that shows nothing: the content of a pane until the pane's
// owner provides its own.
class CEmptyPane : public CThemedDialog<wxPanel>, public CPaneBase {
public:
    explicit CEmptyPane(int paneSide) : CPaneBase(paneSide) {}

    bool CreatePane(wxWindow* parent, wxString windowName, wxWindowID id) override;
    void DestroyPane() override;
    void ShowRecords(const std::vector<const GridRowEntry*>& rows, bool outbound) override {}
    void ShowRecord(const GridRowEntry* row, bool outbound) override {}
    void OnThemeChanged() override { UpdateThemeColors(); }
};

}  // namespace velmora::ui
