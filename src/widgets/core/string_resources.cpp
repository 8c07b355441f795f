/*
 * Maps numeric ids to the program's fixed texts through one compiled-in table, kept sorted by id.
 * A compile-time check proves that the ids strictly increase. This lets the lookup use a binary
 * search and guarantees each id appears once. Both public functions go through the same lookup. A
 * missing id gives an empty view from LoadStringResource and false from HasStringResource.
 */
#include "widgets/core/string_resources.h"

#include <algorithm>
#include <iterator>

namespace velmora::ui {

namespace {

// One row of the table. The text views literals with static storage, so the returned views never
// dangle.
struct StringResource {
    unsigned id;
    std::string_view text;
};

// Sorted by id.
constexpr StringResource kStringResources[] = {
    {IDS_APP_TITLE, "Velmora"},
    {IDS_TEXT_NOT_FOUND, "The text was not found."},
    // A command's text, "description\ntitle", sits under the command's id.
    {166, "Open the download page of the program's maker in the browser\nDownload Page"},
    {IDS_SESSION_SAVE_FAILED, "The session file could not be saved."},
    {IDS_SESSION_LOAD_FAILED, "The sessions could not be opened."},
    {IDS_DISCARD_SESSIONS_QUESTION,
     "The captured sessions will be discarded. Do you want to continue?"},
    {IDS_CAPTURE_SERVICE_NOT_STARTED,
     "The capture service has not been started. Start the capture service, then start Velmora again."},
    {IDS_ALREADY_RUNNING, "Velmora is already running."},
    // The commands' texts.
    {32784, "Export the sessions as a spreadsheet\nSpreadsheet"},
    {32785, "Export the sessions as an XML file\nXML File"},
    {32786, "Export the sessions as a JSON file\nJSON File"},
    {32787, "Export the sessions as tab-separated text\nTab-Separated Text"},
    {32792, "Place the request and response views below the sessions\nViews Below"},
    {32793, "Place the request and response views beside the sessions\nViews Beside"},
    {32804, "Show the request view\nRequest View"},
    {32805, "Show the response view\nResponse View"},
    {32806, "Show the program in light colours\nLight Theme"},
    {32808, "Show the program in dark colours\nDark Theme"},
    {32829, "Compose a request and send it\nComposer"},
    {32830, "Change requests and responses on their way by rules\nHTTP Modifier"},
    {32837, "Save the captured sessions in a session file\nSave Sessions"},
    {32838, "Open the sessions of a session file\nOpen Sessions"},
    {32840, "Put the panes back in their first places and take the stored theme again\nReset Layout and Theme"},
    {32841, "Send connections to another address by rules\nTCP Redirector"},
    {32845, "Answer requests with prepared responses by rules\nAuto-Responder"},
    {32851, "Show when the sessions ran\nTimeline"},
    {32895, "Save every rule in a rules file\nExport Settings"},
    {32896, "Take the rules of a rules file\nImport Settings"},
    {32897, "Replace every rule by the rules the program starts with\nReset Rules"},
    {32900, "Show the largest sessions\nLargest Requests"},
    {32901, "Show the most frequent content types\nTop Content Types"},
    {32906, "Show the busiest domains\nTop Domains"},
    {32907, "Show the sessions that took longest\nLongest Requests"},
    {33354, "Encode and decode text\nData Converter"},
    {33372, "Tell the makers what you think of the program\nSend Feedback"},
    {33374, "Open the contact page in the browser\nContact Us"},
    {33375, "Colour sessions by rules\nHighlighting"},
    {33380, "Look for a newer version of the program now\nCheck for Updates"},
    {33460, "Hide sessions by rules\nHTTP Filter"},
    {57664, "Show the program's version and copyright\nAbout Velmora"},
    {59395, "Show the sessions as a tree of hosts and paths\nStructure"},
    {59396, "Show the summary of the selected session\nSummary"},
};

// Runs at compile time over the whole table and fails on any pair where an id does not exceed the
// one before it. It therefore catches a duplicate id as well as a row out of order.
constexpr bool IdsStrictlyIncrease() {
    for (size_t i = 1; i < std::size(kStringResources); ++i) {
        if (kStringResources[i - 1].id >= kStringResources[i].id) return false;
    }
    return true;
}
// Adding a row out of order, or repeating an id, stops the build here instead of making Find miss
// rows at run time.
static_assert(IdsStrictlyIncrease(), "string resources must stay sorted by id, each id once");

const StringResource* Find(unsigned id) {
    // lower_bound yields the first row whose id is not below the one sought. This depends on the
    // sort order that the static_assert enforces.
    const auto it = std::lower_bound(std::begin(kStringResources), std::end(kStringResources), id,
                                     [](const StringResource& r, unsigned value) { return r.id < value; });
    // lower_bound can land on a larger id, or at the end when the id exceeds every row. Only an
    // exact match counts: searching IDS_SESSION_SAVE_FAILED (167) finds its row, while an id
    // missing between two rows gets null.
    return it != std::end(kStringResources) && it->id == id ? &*it : nullptr;
}

}  // namespace

std::string_view LoadStringResource(unsigned id) {
    const StringResource* r = Find(id);
    // An unknown id gives an empty view. HasStringResource tells absence apart without relying on
    // the text.
    return r ? r->text : std::string_view();
}

bool HasStringResource(unsigned id) { return Find(id) != nullptr; }

}  // namespace velmora::ui
