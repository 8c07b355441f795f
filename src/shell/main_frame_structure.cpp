// The structure pane's side of the main window: the pane is fed while it is
// shown (the refresh's seam), its tree is rebuilt for the active tab's
// direction when it comes into view and when the tab changes, and a double
// click on one of its transactions selects that transaction in the active grid.
#include <wx/aui/auibook.h>

#include "shell/structure_dlg.h"
#include "shell/main_frame.h"
#include "widgets/vmsg.h"

namespace velmora::ui {
using namespace velmora::session;

CGridStructure* CMainFrame::StructureGridControl() const {
    CStructureDlg* dialog = StructureDialog();
    return dialog != nullptr ? dialog->Grid() : nullptr;
}

bool CMainFrame::IsStructurePaneShown() const {
    const CStructureDlg* dialog = StructureDialog();
    return dialog != nullptr && dialog->Grid() != nullptr && dialog->IsPaneShown();
}

IStructureGrid* CMainFrame::VisibleStructureGrid() {
    return IsStructurePaneShown() ? StructureDialog() : nullptr;
}

void CMainFrame::AttachStructurePane(PaneId pane) {
    if (pane != PaneId::Structure) return;
    if (CStructureDlg* dialog = StructureDialog()) dialog->SetShownHandler([this] { ShowStructureDirection(); });
}

void CMainFrame::ShowStructureDirection() {
    if (shutDown_ || !IsStructurePaneShown()) return;
    std::vector<HttpTransaction*> transactions;
    transactions.reserve(store_.Count());
    for (const auto& record : store_.Transactions()) transactions.push_back(record.get());
    const int direction = GetActiveGrid() == inboundGrid_.get() && inboundGrid_ != nullptr ? 0 : 1;
    StructureDialog()->ShowDirection(transactions, direction);
}

}  // namespace velmora::ui
