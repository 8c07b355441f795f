/*
 * Shows progress as an application-modal wxProgressDialog over a fixed range of 1000, scaling each
 * done/total report into that range. The presenter makes one display per Begin and hands it to the
 * caller.
 */
#include "widgets/toolkit_progress.h"

#include <wx/progdlg.h>

#include "platform/text_bytes.h"
#include "widgets/wx_text.h"

namespace velmora::ui {

namespace {

constexpr int kRange = 1000;

class WxProgressDisplay : public ProgressDisplay {
public:
    explicit WxProgressDisplay(const ProgressRequest& request)
        : dialog_(BytesToWx(request.title), BytesToWx(request.text), kRange, static_cast<wxWindow*>(request.parent),
                  wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME | (request.canCancel ? wxPD_CAN_ABORT : 0)) {
    }

    bool Update(uint64_t done, uint64_t total) override {
        int value = kRange;
        // A zero total, or done at or past total, counts as finished (1000). Otherwise the value
        // is scaled: done 3 of total 4 gives 750.
        if (total != 0 && done < total)
            value = static_cast<int>(static_cast<long double>(done) * kRange / static_cast<long double>(total));
        // The full range hides the window: only the end reaches it.
        if (value >= kRange && done < total) value = kRange - 1;
        return dialog_.Update(value);
    }

private:
    wxProgressDialog dialog_;
};

class WxProgressPresenter : public ProgressPresenter {
public:
    std::unique_ptr<ProgressDisplay> Begin(const ProgressRequest& request) override {
        return std::make_unique<WxProgressDisplay>(request);
    }
};

}  // namespace

ProgressPresenter& ToolkitProgressPresenter() {
    static WxProgressPresenter presenter;
    return presenter;
}

}  // namespace velmora::ui
