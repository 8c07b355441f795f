// Session documents, full form or short form, read by both readers: the
// quick record-by-record reader and the tinyxml2 document path.
//
// Beyond surviving: where the quick reader answers, tinyxml2 accepts the
// same documents and reads the same records, and so does the short form's
// loader (a document it refuses leaves no records); records loaded, printed
// and loaded again print the same (the stored fields survive a save), and
// the printed form loads again.
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "formats/session_file.h"
#include "formats/session_stream_reader.h"
#include "fuzz_input.h"
#include "session/session_item.h"

using namespace velmora::formats;
using namespace velmora::fuzz;
using namespace velmora::session;

namespace {

// Owns a list of records for the length of one input.
struct Items {
    std::vector<SessionItem*> List;
    ~Items() { ClearSessionItems(List); }
};

// The document path: tinyxml2 parses, each "Http" element reads its record.
bool ReadWithTinyXml(std::string_view text, bool shortForm, Items& items) {
    tinyxml2::XMLDocument document(/*processEntities=*/true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* root = document.FirstChildElement(kSessionRootElement);
    if (!root || !IsSessionVersionSupported(root)) return false;
    for (const tinyxml2::XMLElement* element = root->FirstChildElement("Http"); element;
         element = element->NextSiblingElement("Http")) {
        items.List.push_back(new SessionItem);
        if (!items.List.back()->ReadXml(element, shortForm)) {
            ClearSessionItems(items.List);
            return false;
        }
    }
    return true;
}

// The records printed as a session document is (empty when a record cannot be written).
std::string Print(const std::vector<SessionItem*>& items, bool shortForm) {
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* root = document.NewElement(kSessionRootElement);
    document.InsertEndChild(root);
    root->SetAttribute("Version", kSessionFileVersion);
    for (const SessionItem* item : items) {
        tinyxml2::XMLElement* element = document.NewElement("Http");
        root->InsertEndChild(element);
        if (!item->WriteXml(element, shortForm)) return {};
    }
    tinyxml2::XMLPrinter printer(nullptr, /*compact=*/false);
    document.Print(&printer);
    return std::string(printer.CStr(), printer.CStrSize() - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const bool shortForm = in.Flag();
    const std::string_view text = in.RestText();

    Items quick, tiny;
    const StreamedLoad streamed = StreamSessionText(quick.List, text, shortForm);
    const bool tinyAccepted = ReadWithTinyXml(text, shortForm, tiny);
    if (streamed != StreamedLoad::Loaded) FUZZ_CHECK(quick.List.empty());
    if (streamed != StreamedLoad::NotHandled) {
        FUZZ_CHECK((streamed == StreamedLoad::Loaded) == tinyAccepted);
        if (tinyAccepted) FUZZ_CHECK(Print(quick.List, shortForm) == Print(tiny.List, shortForm));
    }
    if (shortForm) {
        // The loader behind both readers loads what tinyxml2 accepts, as it reads it.
        Items loaded;
        FUZZ_CHECK(LoadSessionString(loaded.List, text) == tinyAccepted);
        if (tinyAccepted) FUZZ_CHECK(Print(loaded.List, shortForm) == Print(tiny.List, shortForm));
        else FUZZ_CHECK(loaded.List.empty());
    }
    if (!tinyAccepted) return 0;

    // Save and load again.
    const std::string printed = Print(tiny.List, shortForm);
    if (printed.empty()) return 0;
    if (shortForm) FUZZ_CHECK(SaveSessionString(tiny.List) == printed);
    // The quick reader may leave the printed form to tinyxml2 (a field with a
    // quote or an apostrophe is printed as an entity), but never refuses it.
    Items again;
    const StreamedLoad reloaded = StreamSessionText(again.List, printed, shortForm);
    FUZZ_CHECK(reloaded != StreamedLoad::Failed);
    if (reloaded == StreamedLoad::NotHandled) FUZZ_CHECK(ReadWithTinyXml(printed, shortForm, again));
    FUZZ_CHECK(again.List.size() == tiny.List.size());
    FUZZ_CHECK(Print(again.List, shortForm) == printed);
    return 0;
}
