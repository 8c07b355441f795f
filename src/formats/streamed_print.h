#pragma once
// Documents of many records printed record by record into a sink: each record
// is built alone, printed and dropped, and the printed text goes to the sink
// in pieces of about 1 MiB, so the whole document never exists in memory. The
// bytes equal those of the whole document printed at once. Used by the
// session file and the XML and JSON exports.
#include <cstddef>
#include <functional>

#include <json/forwards.h>

namespace tinyxml2 {
class XMLElement;
class XMLPrinter;
}  // namespace tinyxml2

namespace velmora::formats {

// Receives the printed document piece by piece; false stops the printing.
using PrintSink = std::function<bool(const char* data, size_t size)>;

enum class PrintResult { Done, ItemFailed, SinkFailed };

// An XML document: a root element holding `count` elements named `itemName`.
struct StreamedXmlDocument {
    const char* rootName = nullptr;
    // Puts the root's attributes on the printer; may be empty.
    std::function<void(tinyxml2::XMLPrinter&)> pushRootAttributes;
    const char* itemName = nullptr;
    size_t count = 0;
    // Fills the empty element of record `index` (held by a scratch document
    // with entity processing on and white space preserved); false when the
    // record cannot be written.
    std::function<bool(size_t index, tinyxml2::XMLElement* element)> writeItem;
    // tinyxml2's compact form (no line breaks or indentation between
    // elements) or its indented form; no declaration in either.
    bool compact = false;
};

// Prints `document`; `failedItem` receives the index of a record that could
// not be written.
PrintResult PrintStreamedXml(const StreamedXmlDocument& document, const PrintSink& sink, size_t& failedItem);

// Fills the empty value of member `index`; false when it cannot be built.
using JsonMemberWriter = std::function<bool(size_t index, Json::Value& member)>;

// Prints what jsoncpp's styled writer prints for an array of `count` members,
// final line feed included: "[]" for none. Each member must be a non-empty
// object or array (which makes the writer put one member per line); one that
// is not counts as failed, as does one whose writer returns false.
PrintResult PrintStreamedStyledJsonArray(size_t count, const JsonMemberWriter& writeMember, const PrintSink& sink,
                                         size_t& failedMember);

}  // namespace velmora::formats
