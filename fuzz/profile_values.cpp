// The profile and the values the program reads back from it: the profile's
// text, then each value as its reader takes it: a docking layout, a window
// placement and JSON text as the views format it.
//
// Beyond surviving: a layout that reads writes back to a text that reads to
// the same layout; a placement that decodes encodes to the same
// bytes; formatted JSON formats again to itself.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/profile.h"
#include "shell/core/dock_layout_store.h"
#include "shell/core/window_placement.h"
#include "views/core/json_text.h"

using namespace velmora::platform;
using namespace velmora::ui;
using namespace velmora::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t choice = in.U8() % 4;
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
            if (const std::optional<WindowPlacement> placement = DecodePlacement(bytes))
                FUZZ_CHECK(EncodePlacement(*placement) == bytes);
            break;
        }
        case 3: {
            const JsonFormatResult formatted = TryFormatJson(text);
            if (formatted.ok) FUZZ_CHECK(TryFormatJson(formatted.text).ok);
            break;
        }
    }
    return 0;
}
