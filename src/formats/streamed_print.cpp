#include "formats/streamed_print.h"

#include <json/value.h>
#include <json/writer.h>
#include <tinyxml2.h>

#include <string>

namespace velmora::formats {

namespace {

// Printed text is handed over in batches of about this size: fewer, larger writes.
constexpr size_t kHandOverBytes = size_t{1} << 20;

// One member rendered alone by the styled writer, as the whole array's print
// holds it: every line but the first indented by the array's three spaces,
// without the writer's final line feed.
void AppendIndentedMember(std::string& out, const std::string& alone) {
    constexpr const char* kArrayIndent = "   ";
    const size_t end = !alone.empty() && alone.back() == '\n' ? alone.size() - 1 : alone.size();
    size_t from = 0;
    for (size_t lineFeed; (lineFeed = alone.find('\n', from)) < end; from = lineFeed + 1) {
        out.append(alone, from, lineFeed + 1 - from);
        out += kArrayIndent;
    }
    out.append(alone, from, end - from);
}

}  // namespace

PrintResult PrintStreamedXml(const StreamedXmlDocument& document, const PrintSink& sink, size_t& failedItem) {
    tinyxml2::XMLPrinter printer(nullptr, document.compact);
    auto handOver = [&] {
        const int size = printer.CStrSize() - 1;  // without the closing NUL
        const bool written = size <= 0 || sink(printer.CStr(), static_cast<size_t>(size));
        printer.ClearBuffer(/*resetToFirstElement=*/false);
        return written;
    };

    // The root is opened and closed by hand, so it is told the form the
    // document's own print would use.
    printer.OpenElement(document.rootName, document.compact);
    if (document.pushRootAttributes) document.pushRootAttributes(printer);
    tinyxml2::XMLDocument scratch;
    for (size_t i = 0; i < document.count; ++i) {
        scratch.Clear();
        tinyxml2::XMLElement* element = scratch.NewElement(document.itemName);
        scratch.InsertEndChild(element);
        if (!document.writeItem(i, element)) {
            failedItem = i;
            return PrintResult::ItemFailed;
        }
        element->Accept(&printer);
        if (static_cast<size_t>(printer.CStrSize()) >= kHandOverBytes && !handOver()) {
            return PrintResult::SinkFailed;
        }
    }
    printer.CloseElement(document.compact);
    return handOver() ? PrintResult::Done : PrintResult::SinkFailed;
}

PrintResult PrintStreamedStyledJsonArray(size_t count, const JsonMemberWriter& writeMember, const PrintSink& sink,
                                         size_t& failedMember) {
    if (count == 0) return sink("[]\n", 3) ? PrintResult::Done : PrintResult::SinkFailed;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Json::StyledWriter writer;
#pragma GCC diagnostic pop
    std::string pending = "[";
    auto handOver = [&] {
        const bool written = pending.empty() || sink(pending.data(), pending.size());
        pending.clear();
        return written;
    };
    for (size_t i = 0; i < count; ++i) {
        Json::Value member;
        // An array with a non-empty object or array among its members is
        // printed one member per line; other members could make it one line.
        if (!writeMember(i, member) || !(member.isObject() || member.isArray()) || member.empty()) {
            failedMember = i;
            return PrintResult::ItemFailed;
        }
        pending += "\n   ";
        AppendIndentedMember(pending, writer.write(member));
        if (i + 1 < count) pending += ',';
        if (pending.size() >= kHandOverBytes && !handOver()) return PrintResult::SinkFailed;
    }
    pending += "\n]\n";
    return handOver() ? PrintResult::Done : PrintResult::SinkFailed;
}

}  // namespace velmora::formats
