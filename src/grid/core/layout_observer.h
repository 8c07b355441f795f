#pragma once

namespace velmora::ui {

// The view's owner places windows over the band and lays them out again
// whenever the view has been laid out.
class LayoutObserver {
public:
    virtual ~LayoutObserver() = default;
    virtual void OnLayoutChanged() = 0;
};

}  // namespace velmora::ui
