#include "grid/grid_control.h"

#include "grid/empty_sessions_grid.h"

namespace velmora::ui {
using namespace velmora::session;

wxDEFINE_EVENT(wxEVT_GRID_NOTIFY, GridNotifyEvent);

namespace {

GridFactory& RegisteredFactory() {
    static GridFactory factory;
    return factory;
}

}  // namespace

std::unique_ptr<CGridControl> MakeGridControl(GridKind kind) {
    if (RegisteredFactory()) return RegisteredFactory()(kind);
    return std::make_unique<CEmptySessionsGrid>();
}

void SetGridFactory(GridFactory factory) { RegisteredFactory() = std::move(factory); }

}  // namespace velmora::ui
