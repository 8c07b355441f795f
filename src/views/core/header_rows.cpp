/*
 * Turns one side of a session into rows for a header grid, and decides when the headers tab must
 * be filled again. BuildHeaderRows takes the head's first line as the section row. It then either
 * hands the stripped metadata block to AddHeaderBlockRows or splits the remaining head lines and
 * sorts them through AddSortedFields. BuildTrailerRows reuses AddHeaderBlockRows for the response
 * trailers. HeaderViewKey keeps copies of the texts it last saw and compares them whole on each
 * call.
 */
#include "views/core/header_rows.h"

#include <algorithm>

#include "platform/ascii_case.h"
#include "platform/white_space.h"
#include "session/head_text.h"

namespace velmora::ui {
using namespace velmora::session;
using namespace velmora::platform;

namespace {

// An empty or all-blank text gives an empty view; otherwise the result still points into the
// caller's text.
std::string_view TrimLeft(std::string_view text) {
    const size_t first = text.find_first_not_of(kCWhiteSpace);
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

// The emptiness test keeps front() off an empty name, so an empty name groups and sorts as a
// regular field.
bool IsPseudoName(std::string_view name) { return !name.empty() && name.front() == ':'; }

void AddSortedFields(HeaderRows& rows, std::vector<HeaderPair>& fields) {
    // std::sort is not stable, so fields with equal names can come out in either order; the moves
    // below empty the vector's strings.
    std::sort(fields.begin(), fields.end(), HeaderRowLess);
    for (HeaderPair& field : fields) rows.push_back({false, std::move(field.first), std::move(field.second)});
}

std::string_view SectionCaption(ViewSide side) {
    return side == ViewSide::Request ? kRequestSectionCaption : kResponseSectionCaption;
}

const std::string& SideMetadata(const SessionItem& transaction, ViewSide side) {
    return side == ViewSide::Request ? transaction.Grpc().RequestMetadataRaw : transaction.Grpc().ResponseMetadataRaw;
}

}  // namespace

bool HeaderRowLess(const HeaderPair& a, const HeaderPair& b) {
    const bool pseudoA = IsPseudoName(a.first);
    const bool pseudoB = IsPseudoName(b.first);
    // When exactly one name is a pseudo-header, a goes first only if it is that one: ":path" sorts
    // before "Accept", and "Accept" never before ":path".
    if (pseudoA != pseudoB) return pseudoA;
    return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
                                        [](char x, char y) {
                                            // Both bytes are folded and compared unsigned, so
                                            // "accept" precedes "Content-Type" and bytes from 0x80
                                            // up sort after every ASCII byte.
                                            return static_cast<unsigned char>(AsciiToLower(x)) <
                                                   static_cast<unsigned char>(AsciiToLower(y));
                                        });
}

bool SplitPseudoHeaderLine(std::string_view line, std::string& name, std::string& value) {
    if (line.size() >= 2 && line.front() == ':') {
        // The search starts after the leading ':', so ":method: GET" splits at index 7 into
        // ":method" and "GET"; ":authority" alone falls through below.
        const size_t second = line.find(':', 1);
        if (second != std::string_view::npos) {
            name = TrimLeft(line.substr(0, second));
            value = TrimLeft(line.substr(second + 1));
            return true;
        }
    }
    return SplitHeaderLine(line, name, value);
}

bool IsExtraHeaderLine(std::string_view line) { return StartsWithNoCase(TrimLeft(line), "x-exhdr-"); }

std::string StripExtraHeaderLines(std::string_view text) {
    std::string kept;
    std::string line;
    bool first = true;
    bool anyText = false;
    while (!text.empty()) {
        // Lines that PopHeaderLine refuses and x-exhdr- lines add no separator, so a dropped line
        // leaves no empty line behind.
        if (!PopHeaderLine(text, line) || IsExtraHeaderLine(line)) continue;
        if (!first) kept += "\r\n";
        // A blank line stays a line of its own: joined empty, it would run
        // into the line breaks around it.
        kept += line.empty() ? std::string(" ") : line;
        anyText = anyText || !line.empty();
        first = false;
    }
    // A block made only of x-exhdr- lines and blank lines returns an empty string, which
    // BuildHeaderRows treats as having no metadata.
    return anyText ? kept : std::string();
}

void AddHeaderBlockRows(HeaderRows& rows, std::string_view text, std::string_view caption) {
    std::string_view rest = TrimLeft(text);
    // Checked before the caption, so a blank block adds no section row; this is how
    // BuildTrailerRows shows nothing for empty trailers.
    if (rest.empty()) return;
    if (!caption.empty()) rows.push_back({true, std::string(caption), {}});
    std::vector<HeaderPair> pseudo;
    std::vector<HeaderPair> regular;
    std::string line;
    while (!rest.empty()) {
        if (!PopHeaderLine(rest, line)) continue;  // a blank line inside the text is a row with an empty name
        HeaderPair pair;
        // Unlike the head path of BuildHeaderRows, a line that does not split is kept, with its
        // whole text as the name.
        if (!SplitPseudoHeaderLine(line, pair.first, pair.second)) pair.first = line;
        (IsPseudoName(pair.first) ? pseudo : regular).push_back(std::move(pair));
    }
    for (std::vector<HeaderPair>* list : {&pseudo, &regular})
        for (HeaderPair& pair : *list) rows.push_back({false, std::move(pair.first), std::move(pair.second)});
}

bool IsHttp2Style(const SessionItem& transaction) {
    return transaction.ProtocolVersion >= kProtocolHttp2 || transaction.StreamId != 0;
}

HeaderRows BuildHeaderRows(const SessionItem* transaction, ViewSide side) {
    HeaderRows rows;
    if (transaction == nullptr) return rows;
    std::string_view head = SidePart(*transaction, side).Header;
    std::string line;
    // Without a first line there are no rows at all, not even the section row.
    if (!PopHeaderLine(head, line)) return rows;
    rows.push_back({true, std::string(SectionCaption(side)), line});

    const bool http2 = IsHttp2Style(*transaction);
    if (http2) {
        const std::string meta = StripExtraHeaderLines(SideMetadata(*transaction, side));
        if (!meta.empty()) {
            // The caption is empty because the section row above already heads the block;
            // returning here leaves the head's field lines unshown.
            AddHeaderBlockRows(rows, meta, {});
            return rows;
        }
    }
    std::vector<HeaderPair> fields;
    while (!head.empty()) {
        if (!PopHeaderLine(head, line)) continue;
        HeaderPair pair;
        const bool split = http2 ? SplitPseudoHeaderLine(line, pair.first, pair.second)
                                 : SplitHeaderLine(line, pair.first, pair.second);
        // Lines that do not split are left out here, whereas AddHeaderBlockRows keeps them.
        if (split) fields.push_back(std::move(pair));
    }
    AddSortedFields(rows, fields);
    return rows;
}

HeaderRows BuildTrailerRows(const SessionItem* transaction, ViewSide side) {
    HeaderRows rows;
    if (transaction == nullptr || side != ViewSide::Response || transaction->IsWebsocket != 0) return rows;
    AddHeaderBlockRows(rows, transaction->Grpc().TrailersRaw, kTrailersSectionCaption);
    return rows;
}

bool HeaderViewKey::NeedsFill(const SessionItem* transaction, ViewSide side) {
    // Invalidating here means the next call with a transaction always reports a fill.
    if (transaction == nullptr) {
        valid_ = false;
        return true;
    }
    const bool http2 = IsHttp2Style(*transaction);
    const std::string& head = SidePart(*transaction, side).Header;
    const std::string& metadata = SideMetadata(*transaction, side);
    // The raw metadata is compared, not the stripped block, so a change to x-exhdr- lines alone
    // also causes a fill.
    if (valid_ && transactionId_ == transaction->Id && http2Style_ == http2 && head_ == head &&
        metadata_ == metadata)
        return false;
    transactionId_ = transaction->Id;
    http2Style_ = http2;
    head_ = head;
    metadata_ = metadata;
    valid_ = true;
    return true;
}

}  // namespace velmora::ui
