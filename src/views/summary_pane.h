#pragma once
// The Summary pane (pane 1013): for one selected session the facts of its
// process, connection, request, response, compression and image bodies; for
// several, the count, duration, sizes and compression of the selection. The
// main window makes it anew each time the pane is shown and feeds it through
// the pane protocol. Large image bodies are decoded on the image worker; their
// facts are added when the result comes back, unless the pane has been
// refilled meanwhile.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "panes/pane_base.h"
#include "views/core/summary_facts.h"
#include "views/image_decode_worker.h"
#include "views/my_property_grid.h"
#include "widgets/themed_dialog.h"

namespace velmora::session {
struct HttpTransaction;
struct MessagePart;
}  // namespace velmora::session

namespace velmora::ui {

class CPaneSummary : public CPaneBase, public CMyPropertyGrid, public IThemedWindow {
public:
    CPaneSummary();
    ~CPaneSummary() override;

    bool CreatePane(wxWindow* parent, wxString windowName, wxWindowID id) override;
    void DestroyPane() override;
    void ShowRecords(const std::vector<const GridRowEntry*>& rows, bool outbound) override;
    void ShowRecord(const GridRowEntry* row, bool outbound) override;
    void OnThemeChanged() override { ApplyTheme(); }

    // The image rows of one side's body under `side`.
    void AddImageFacts(const SummaryCategory& side, const ImageSummary& image);

    bool IsOutbound() const { return outbound_; }
    // The value of the item `caption` in the category `path`; none when the
    // grid holds no such item.
    std::optional<std::string> FindValue(const SummaryCategory& path, std::string_view caption) const;
    bool HasCategory(const SummaryCategory& path) const;
    // How many large image bodies are being decoded for what the pane shows.
    int PendingImageDecodes() const;
    // Each filling of the grid: ShowRecord, ShowRecords and a late image.
    int FillCount() const { return fills_; }

private:
    // One side's decode on the worker.
    struct PendingImage {
        std::shared_ptr<ImageDecodeTarget> target = std::make_shared<ImageDecodeTarget>();
        bool waiting = false;
        SummaryCategory side;
        std::string extension;
        std::shared_ptr<const std::vector<uint8_t>> body;
        uint64_t webpInfo = 0;
    };

    void BeginFill();
    void EndFill();
    void AddFacts(const SummaryFactList& facts);
    wxPGProperty* CategoryFor(const SummaryCategory& path);
    SummaryCategory PathOf(const wxPGProperty* property) const;
    void AddSideImage(PendingImage& pending, std::string_view sideName, std::string_view head,
                      const session::MessagePart& part);
    void OnImageDecoded(PendingImage& pending, ViewImages&& images);
    void ForgetImages();

    bool outbound_ = false;
    int fills_ = 0;
    int nextName_ = 0;  // property names are unique: the grid looks them up by name
    std::array<PendingImage, 2> images_;  // request, response
    std::shared_ptr<ImageDecodeWorker> worker_;
};

}  // namespace velmora::ui
