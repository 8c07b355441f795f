#pragma once
// The toolkit side of the progress seam (widgets/core/progress_seam.h).
#include "widgets/core/progress_seam.h"

namespace velmora::ui {

// Shows each display as a wxProgressDialog that keeps the other windows of
// the program disabled and, on every update, lets them draw.
ProgressPresenter& ToolkitProgressPresenter();

}  // namespace velmora::ui
