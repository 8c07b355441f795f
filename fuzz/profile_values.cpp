// The profile and the values the program reads back from it: the profile's
// text, then each value as its reader takes it: a docking layout, a window
// placement, a grid's column state and JSON text as the views format it.
//
// Beyond surviving: a layout that reads writes back to a text that reads to
// the same layout; a placement that decodes encodes to the same bytes, is a
// rectangle within the coordinate limit and moves wholly onto a display; an
// applied column state saves to the bytes it was read from, which apply to a
// fresh grid and save the same again; formatted JSON formats again, to
// itself unless a member name may hold a zero byte.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "grid/core/report_model.h"
#include "platform/profile.h"
#include "shell/core/dock_layout_store.h"
#include "shell/core/window_placement.h"
#include "views/core/json_text.h"

using namespace velmora::platform;
using namespace velmora::ui;
using namespace velmora::fuzz;

namespace {

// A grid of the three columns a saved state must name.
void AddColumns(ReportModel& model) {
    model.AddColumn(0, "Url", 200);
    model.AddColumn(1, "Size", 60);
    model.AddColumn(2, "Status", 80);
}

void ReadColumnState(std::string_view text) {
    ReportModel model;
    AddColumns(model);
    if (!model.LoadColumnState(reinterpret_cast<const uint8_t*>(text.data()), text.size())) return;
    // Every field of a state that applies is kept as read: it saves to the same bytes.
    const std::vector<uint8_t> saved = model.SaveColumnState();
    FUZZ_CHECK(std::equal(saved.begin(), saved.end(), text.begin(), text.end(),
                          [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }));
    ReportModel fresh;
    AddColumns(fresh);
    FUZZ_CHECK(fresh.LoadColumnState(saved.data(), saved.size()));
    FUZZ_CHECK(fresh.SaveColumnState() == saved);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t choice = in.U8() % 5;
    const std::string_view text = in.RestText();
    switch (choice) {
        case 0: {
            ProfileSections sections;
            if (!Profile::Parse(text, sections)) break;
            for (const auto& [section, values] : sections) {
                for (const auto& [name, value] : values) {
                    // Every stored value also goes through the readers that
                    // take one from the profile.
                    if (const std::string* stored = std::get_if<std::string>(&value)) (void)ParseDockLayout(*stored);
                    if (const auto* bytes = std::get_if<ProfileBinary>(&value)) (void)DecodePlacement(*bytes);
                }
            }
            break;
        }
        case 1: {
            const std::optional<DockLayout> layout = ParseDockLayout(text);
            if (layout) {
                const std::optional<DockLayout> again = ParseDockLayout(SerializeDockLayout(*layout));
                FUZZ_CHECK(again && *again == *layout);
            }
            break;
        }
        case 2: {
            const std::vector<uint8_t> bytes(text.begin(), text.end());
            if (const std::optional<WindowPlacement> placement = DecodePlacement(bytes)) {
                FUZZ_CHECK(EncodePlacement(*placement) == bytes);
                // A stored rectangle that decodes is one, and the start moves it
                // wholly onto a display.
                const PlacementRect& normal = placement->normal;
                for (const int32_t edge : {normal.left, normal.top, normal.right, normal.bottom})
                    FUZZ_CHECK(edge >= -kPlacementCoordinateLimit && edge <= kPlacementCoordinateLimit);
                FUZZ_CHECK(normal.Width() >= 0 && normal.Height() >= 0);
                const PlacementRect display{0, 0, 1920, 1080};
                const PlacementRect moved = MoveOntoDisplays(normal, {display});
                FUZZ_CHECK(moved.left >= display.left && moved.top >= display.top && moved.right <= display.right &&
                           moved.bottom <= display.bottom && moved.Width() >= 0 && moved.Height() >= 0);
            }
            break;
        }
        case 3: {
            const JsonFormatResult formatted = TryFormatJson(text);
            if (formatted.ok) {
                const JsonFormatResult again = TryFormatJson(formatted.text);
                FUZZ_CHECK(again.ok);
                // The writer cuts a member name at a zero byte, which may then
                // repeat another name; any other text formats to itself.
                const bool zeroByte = text.find('\0') != std::string_view::npos ||
                                      text.find("\\u0000") != std::string_view::npos;
                if (!zeroByte) FUZZ_CHECK(again.text == formatted.text);
            }
            break;
        }
        case 4:
            ReadColumnState(text);
            break;
    }
    return 0;
}
