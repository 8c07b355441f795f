#include "formats/session_file.h"

#include <tinyxml2.h>

#include <string>

#include "formats/session_stream_reader.h"
#include "formats/streamed_print.h"
#include "platform/folders.h"

namespace velmora::formats {
using namespace velmora::platform;
using namespace velmora::link;
using namespace velmora::session;

namespace {

// Prints the session document of `items` record by record (streamed_print.h)
// in tinyxml2's indented form. `failedItem` receives the index of a record
// that could not be written.
PrintResult PrintSessionDocument(const std::vector<SessionItem*>& items, bool shortForm, const PrintSink& sink,
                                 size_t& failedItem) {
    StreamedXmlDocument document;
    document.rootName = kSessionRootElement;
    document.pushRootAttributes = [](tinyxml2::XMLPrinter& printer) {
        printer.PushAttribute("Version", kSessionFileVersion);
    };
    document.itemName = "Http";
    document.count = items.size();
    document.writeItem = [&](size_t i, tinyxml2::XMLElement* element) {
        return items[i] != nullptr && items[i]->WriteXml(element, shortForm);
    };
    return PrintStreamedXml(document, sink, failedItem);
}

// Reads the records of `document` (already loaded or parsed, `loadError` the
// result) into the empty `items`; on any failure `items` is emptied again and
// `error` (when given) says why.
bool ReadSessionDocument(std::vector<SessionItem*>& items, const tinyxml2::XMLDocument& document,
                         tinyxml2::XMLError loadError, bool shortForm, std::string* error) {
    auto fail = [&](std::string reason) {
        ClearSessionItems(items);
        if (error) *error = std::move(reason);
        return false;
    };
    if (loadError != tinyxml2::XML_SUCCESS) return fail(document.ErrorStr());
    const tinyxml2::XMLElement* root = document.FirstChildElement(kSessionRootElement);
    if (!root) return fail(std::string("The document has no ") + kSessionRootElement + " root element.");
    if (!IsSessionVersionSupported(root)) return fail(UnsupportedVersionError(root->Attribute("Version")));
    for (const tinyxml2::XMLElement* element = root->FirstChildElement("Http"); element;
         element = element->NextSiblingElement("Http")) {
        items.push_back(nullptr);  // the slot first, so a refused allocation leaks nothing
        items.back() = new SessionItem;
        if (!items.back()->ReadXml(element, shortForm)) {
            std::string reason = FailedItemError(items.size() - 1);
            reason.insert(reason.size() - 1, " (line " + std::to_string(element->GetLineNum()) + ")");
            return fail(std::move(reason));
        }
    }
    return true;
}

// Moves the records of `raw` into owning pointers.
void TakeOwnership(std::vector<SessionItem*>& raw, std::vector<std::unique_ptr<SessionItem>>& owned) {
    owned.clear();
    owned.reserve(raw.size());
    for (SessionItem*& item : raw) {
        owned.emplace_back(item);
        item = nullptr;
    }
    raw.clear();
}

constexpr const char* kOutOfMemoryError = "Out of memory while loading.";

}  // namespace

bool IsSessionVersionSupported(const tinyxml2::XMLElement* root) {
    const char* text = root->Attribute("Version");
    return IsSessionVersionTextSupported(text ? std::optional<std::string_view>(text) : std::nullopt);
}

bool SaveSessionFile(const std::vector<SessionItem*>& items, const std::string& path, std::string* error) {
    auto fail = [&](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };
    try {
        velmora::platform::AtomicFileWriter file;
        if (!file.Open(path)) {
            return fail("Cannot open file for writing: " + velmora::platform::ErrorText(file.ErrorNumber()));
        }
        size_t failedItem = 0;
        const PrintResult result = PrintSessionDocument(
            items, /*shortForm=*/false, [&](const char* data, size_t size) { return file.Write(data, size); },
            failedItem);
        if (result == PrintResult::ItemFailed) {
            return fail("Failed to serialize item " + std::to_string(failedItem) + ".");
        }
        if (result == PrintResult::SinkFailed || !file.Commit()) {
            return fail("XML write failed: " + velmora::platform::ErrorText(file.ErrorNumber()));
        }
        return true;
    } catch (...) {
        try {
            return fail("Unexpected exception during save.");
        } catch (...) {
            return false;
        }
    }
}

std::string SaveSessionString(const std::vector<SessionItem*>& items) {
    try {
        std::string text;
        size_t failedItem = 0;
        const PrintResult result = PrintSessionDocument(
            items, /*shortForm=*/true,
            [&](const char* data, size_t size) {
                text.append(data, size);
                return true;
            },
            failedItem);
        return result == PrintResult::Done ? text : std::string();
    } catch (...) {
        return {};
    }
}

bool LoadSessionFile(std::vector<SessionItem*>& items, const std::string& path, std::string* error) {
    try {
        ClearSessionItems(items);
        const StreamedLoad streamed = StreamSessionFile(items, path, error);
        if (streamed != StreamedLoad::NotHandled) return streamed == StreamedLoad::Loaded;
        tinyxml2::XMLDocument document(/*processEntities=*/true, tinyxml2::PRESERVE_WHITESPACE);
        const tinyxml2::XMLError loaded = document.LoadFile(path.c_str());
        return ReadSessionDocument(items, document, loaded, /*shortForm=*/false, error);
    } catch (...) {
        ClearSessionItems(items);
        if (error) *error = kOutOfMemoryError;
        return false;
    }
}

bool LoadSessionFile(std::vector<std::unique_ptr<SessionItem>>& items, const std::string& path, std::string* error) {
    std::vector<SessionItem*> raw;
    const bool loaded = LoadSessionFile(raw, path, error);
    TakeOwnership(raw, items);
    return loaded;
}

bool LoadSessionString(std::vector<SessionItem*>& items, std::string_view text, std::string* error) {
    try {
        ClearSessionItems(items);
        const StreamedLoad streamed = StreamSessionText(items, text, /*shortForm=*/true, error);
        if (streamed != StreamedLoad::NotHandled) return streamed == StreamedLoad::Loaded;
        tinyxml2::XMLDocument document(/*processEntities=*/true, tinyxml2::PRESERVE_WHITESPACE);
        const tinyxml2::XMLError parsed = document.Parse(text.data(), text.size());
        return ReadSessionDocument(items, document, parsed, /*shortForm=*/true, error);
    } catch (...) {
        ClearSessionItems(items);
        if (error) *error = kOutOfMemoryError;
        return false;
    }
}

bool LoadSessionString(std::vector<std::unique_ptr<SessionItem>>& items, std::string_view text,
                       std::string* error) {
    std::vector<SessionItem*> raw;
    const bool loaded = LoadSessionString(raw, text, error);
    TakeOwnership(raw, items);
    return loaded;
}

}  // namespace velmora::formats
