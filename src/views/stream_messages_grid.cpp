/*
 * Keeps each row's stream item number in the record key itself, cast through intptr_t, so no
 * separate storage is needed. After each scroll-bar change it compares the outside bar's
 * visibility, maximum and page with the last state, and asks for a relayout on a later event turn
 * only when they differ.
 */
#include "views/stream_messages_grid.h"

#include <cstdint>

namespace velmora::ui {

ReportRecord* CStreamMessageRecord::Add(ReportModel& model, int itemNumber) {
    return model.AddRecord(reinterpret_cast<void*>(static_cast<intptr_t>(itemNumber)));
}

int CStreamMessageRecord::ItemNumber(const ReportRecord& record) {
    return static_cast<int>(reinterpret_cast<intptr_t>(record.GetKey()));
}

bool CStreamMessagesGrid::Create(wxWindow* parent, wxWindowID id) {
    if (!CGrid::Create(parent, id)) return false;
    SetScrollBarsChangedHook([this] { OnScrollBarsChanged(); });
    return true;
}

void CStreamMessagesGrid::SetOutsideBar(CThemedScrollBar* bar) {
    bar_ = bar;
    SetOutsideScrollBar(wxVERTICAL, bar);
}

void CStreamMessagesGrid::OnScrollBarsChanged() {
    OutsideBarState now;
    if (CThemedScrollBar* bar = bar_.get()) {
        now.visible = bar->IsShown();
        // A range of 10 gives maximum 9; an empty range gives 0. A bar that is gone leaves the
        // default state.
        now.maximum = bar->GetRange() > 0 ? bar->GetRange() - 1 : 0;
        now.page = bar->GetPageSize();
    }
    if (!UpdateOutsideBarState(last_, now)) return;
    ++relayoutRequests_;
    CallAfter([this] {
        if (relayout_) relayout_();
        else if (wxWindow* parent = GetParent()) parent->Layout();
    });
}

}  // namespace velmora::ui
