/*
 * Fills a read-only property grid with facts about one selected session, or with totals over
 * several, each fact placed under a path of nested categories that is created on demand.
 * ShowRecord and ShowRecords wrap their work in BeginFill and EndFill, which forget pending
 * decodes, freeze and clear the grid, then thaw it and count the fill. An image body on either
 * side is summarised at once, or, for formats the worker decodes, later through that side's target
 * callback. ForgetImages increments the target's generation and clears the side's waiting flag and
 * body, and OnImageDecoded ignores a result for a side that is no longer waiting, so a refilled
 * grid gets no stale rows.
 */
#include "views/summary_pane.h"

#include <wx/propgrid/props.h>

#include "grid/core/grid_row_entry.h"
#include "panes/pane_window.h"
#include "session/content_extension.h"
#include "session/http_transaction.h"
#include "views/core/image_view_logic.h"
#include "views/core/image_webp.h"
#include "views/image_decoding.h"

namespace velmora::ui {

using namespace velmora::session;

// Each side's deliver callback captures this pane and a reference to its own element of images_. A
// std::array member never moves, so that reference stays valid for the pane's life. The destructor
// clears the callbacks again.
CPaneSummary::CPaneSummary() : CPaneBase(0), worker_(ImageDecodeWorker::Shared()) {
    for (PendingImage& pending : images_)
        pending.target->deliver = [this, &pending](ViewImages&& images) { OnImageDecoded(pending, std::move(images)); };
}

// Pending decodes are forgotten first. The callbacks are then set to null, because the targets are
// shared_ptrs that a posted job may still hold after the pane is gone.
CPaneSummary::~CPaneSummary() {
    ForgetImages();
    for (PendingImage& pending : images_) pending.target->deliver = nullptr;
}

bool CPaneSummary::CreatePane(wxWindow* parent, wxString windowName, wxWindowID id) {
    if (!CreatePaneWindow<CMyPropertyGrid>(*this, parent, windowName, id)) return false;
    SetLabel(windowName);
    ApplyTheme();
    Sync();
    return true;
}

void CPaneSummary::DestroyPane() {
    ForgetImages();
    Destroy();
}

// A job posted with the old generation no longer matches the target. Clearing waiting and body
// makes OnImageDecoded return early for any result that still arrives.
void CPaneSummary::ForgetImages() {
    for (PendingImage& pending : images_) {
        ++pending.target->generation;
        pending.waiting = false;
        pending.body.reset();
    }
}

int CPaneSummary::PendingImageDecodes() const {
    int count = 0;
    for (const PendingImage& pending : images_) count += pending.waiting ? 1 : 0;
    return count;
}

// Pending decodes are dropped before the grid is cleared, so a late result cannot add image rows
// to the new contents. The Freeze here is paired with the Thaw in EndFill.
void CPaneSummary::BeginFill() {
    ForgetImages();
    Freeze();
    Clear();
    Sync();
}

void CPaneSummary::EndFill() {
    Thaw();
    Sync();
    ++fills_;
}

// A null row, or a row without a transaction, leaves the grid empty. images_[0] is the request
// side and images_[1] the response side.
void CPaneSummary::ShowRecord(const GridRowEntry* row, bool outbound) {
    outbound_ = outbound;
    BeginFill();
    if (row && row->transaction) {
        const HttpTransaction& transaction = *row->transaction;
        AddFacts(SessionSummaryFacts(transaction));
        AddSideImage(images_[0], kSummaryRequest, transaction.Request.Header, transaction.Request);
        AddSideImage(images_[1], kSummaryResponse, transaction.Response.Header, transaction.Response);
    }
    EndFill();
}

// Null rows are passed to SumUpSessions as null transactions, keeping one entry per selected row.
// An empty selection leaves the grid empty.
void CPaneSummary::ShowRecords(const std::vector<const GridRowEntry*>& rows, bool outbound) {
    outbound_ = outbound;
    BeginFill();
    if (!rows.empty()) {
        std::vector<const HttpTransaction*> transactions;
        transactions.reserve(rows.size());
        for (const GridRowEntry* row : rows) transactions.push_back(row ? row->transaction : nullptr);
        AddFacts(TotalsSummaryFacts(SumUpSessions(transactions)));
    }
    EndFill();
}

// Adds nothing when the body is empty or when the extension derived from the head maps to no known
// image format.
void CPaneSummary::AddSideImage(PendingImage& pending, std::string_view sideName, std::string_view head,
                                const MessagePart& part) {
    if (part.ContentBytes == 0) return;
    const std::string extension = GetContentFileExtension(head, "");
    const ImageFormat format = ImageFormatFromExtension(extension);
    if (format == ImageFormat::Unknown) return;
    // The body is collected once and shared, so the worker's decode and the later summary read the
    // same bytes.
    auto body = std::make_shared<const std::vector<uint8_t>>(CollectBody(part));
    pending.side = {std::string(sideName)};
    pending.extension = extension;
    pending.webpInfo = format == ImageFormat::WebP ? GetWebPAnimationInfo(body->data(), body->size()) : 0;
    // A worker format marks the side waiting, keeps the body, and posts the generation current
    // now; its rows appear later in OnImageDecoded. Any other format is decoded here, and an empty
    // frame adds no rows.
    if (DecodesOnWorker(format, body->data(), body->size())) {
        pending.waiting = true;
        pending.body = body;
        worker_->Post({pending.target, pending.target->generation.load(), extension, std::move(body)});
        return;
    }
    const ImageFrame image = DecodeImageBytes(extension, body->data(), body->size());
    if (image.IsEmpty()) return;
    AddImageFacts(pending.side,
                  SummarizeImage(image.Type(), uint32_t(image.Image().GetWidth()), uint32_t(image.Image().GetHeight()),
                                 image.GetNumFrames(), image.GetFrameDelay(), pending.webpInfo, body->data(),
                                 body->size()));
}

// Returns when the side was forgotten or the window handle is gone. Moving the body out means a
// second delivery for the same post finds waiting false and does nothing.
void CPaneSummary::OnImageDecoded(PendingImage& pending, ViewImages&& images) {
    if (!pending.waiting || !pending.body || !GetHandle()) return;
    pending.waiting = false;
    const std::shared_ptr<const std::vector<uint8_t>> body = std::move(pending.body);
    // For an animation the first frame supplies the size, the frame count passed is 1 and the
    // delay 0. The side's extension serves as the type when the frame reports none.
    const bool animated = !images.animation.frames.empty();
    const ImageFrame& frame = animated ? images.animation.frames.front() : images.single;
    if (frame.IsEmpty()) return;
    const std::string type = animated || frame.Type().empty() ? pending.extension : frame.Type();
    Freeze();
    AddImageFacts(pending.side,
                  SummarizeImage(type, uint32_t(frame.Image().GetWidth()), uint32_t(frame.Image().GetHeight()),
                                 animated ? 1 : frame.GetNumFrames(), animated ? 0 : frame.GetFrameDelay(),
                                 pending.webpInfo, body->data(), body->size()));
    Thaw();
    Sync();
    ++fills_;
}

void CPaneSummary::AddImageFacts(const SummaryCategory& side, const ImageSummary& image) {
    SummaryFactList facts;
    AddImageSummaryFacts(facts, side, image);
    AddFacts(facts);
}

// Walks the path one name at a time. It reuses a category with that label under the current
// parent, where the top level means categories whose parent is the root, and appends a new
// category when none matches. For example, the path {"Request","Image"} with only "Request"
// present reuses Request and creates Image under it. An empty path returns null.
wxPGProperty* CPaneSummary::CategoryFor(const SummaryCategory& path) {
    wxPGProperty* parent = nullptr;
    for (const std::string& name : path) {
        const wxString label = wxString::FromUTF8(name);
        wxPGProperty* found = nullptr;
        if (parent) {
            for (unsigned i = 0; i < parent->GetChildCount() && !found; ++i) {
                wxPGProperty* child = parent->Item(i);
                if (child->IsCategory() && child->GetLabel() == label) found = child;
            }
        } else {
            for (wxPropertyGridIterator it = GetIterator(wxPG_ITERATE_CATEGORIES); !it.AtEnd() && !found; ++it) {
                wxPGProperty* category = *it;
                if (category->GetParent() == GetRoot() && category->GetLabel() == label) found = category;
            }
        }
        if (!found) {
            // Names come from the same counter as property names ("c1", "p2", ...), so every name
            // stays unique.
            auto* category = new wxPropertyCategory(label, wxString::Format("c%d", ++nextName_));
            found = parent ? AppendIn(parent, category) : Append(category);
        }
        parent = found;
    }
    return parent;
}

// Prepends labels while climbing to the root, which itself is left out. The parent of a top-level
// item therefore yields an empty path.
SummaryCategory CPaneSummary::PathOf(const wxPGProperty* property) const {
    SummaryCategory path;
    for (; property && property != GetRoot(); property = property->GetParent())
        path.insert(path.begin(), property->GetLabel().utf8_string());
    return path;
}

// Scans every non-category property, and the first one whose label matches and whose parent path
// equals `path` wins.
std::optional<std::string> CPaneSummary::FindValue(const SummaryCategory& path, std::string_view caption) const {
    for (wxPropertyGridConstIterator it = GetIterator(wxPG_ITERATE_NORMAL); !it.AtEnd(); ++it) {
        const wxPGProperty* item = *it;
        if (item->IsCategory() || item->GetLabel().utf8_string() != caption) continue;
        if (PathOf(item->GetParent()) == path) return item->GetValueAsString().utf8_string();
    }
    return std::nullopt;
}

bool CPaneSummary::HasCategory(const SummaryCategory& path) const {
    for (wxPropertyGridConstIterator it = GetIterator(wxPG_ITERATE_CATEGORIES); !it.AtEnd(); ++it)
        if (PathOf(*it) == path) return true;
    return false;
}

// A fact whose category path is empty is appended at the top level.
void CPaneSummary::AddFacts(const SummaryFactList& facts) {
    for (const SummaryFact& fact : facts.Facts()) {
        wxPGProperty* category = CategoryFor(fact.category);
        auto* item = new wxStringProperty(wxString::FromUTF8(fact.caption), wxString::Format("p%d", ++nextName_),
                                          wxString::FromUTF8(fact.value));
        wxPGProperty* added = category ? AppendIn(category, item) : Append(item);
        SetPropertyReadOnly(added, true);
    }
}

}  // namespace velmora::ui
