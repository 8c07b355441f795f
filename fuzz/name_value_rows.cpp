// Cookie fields, URL queries and urlencoded bodies as captured traffic brings
// them, read into the rows of the cookies, URL-parameter and form-data tabs,
// and a selection of such transactions counted for the statistics.
//
// Beyond surviving: every name and value is valid UTF-8; a name holds no '='
// and no separator, nor does a cookie's value; a parent row comes
// before its children and is itself top-level; a field the tab test finds
// is what the rows are read from; a decoded value is never longer than its
// text and, when it differs, within the decoding limit; the statistics count
// every row, and each section's keys share out the sessions.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/text_bytes.h"
#include "views/core/cookie_param_rows.h"
#include "views/core/selection_stats.h"

using namespace velmora::fuzz;
using namespace velmora::ui;

namespace {

// A row's name is a piece's text before its first '=' and is never decoded:
// it holds neither '=' nor a separator of the pieces. A value that is not
// decoded (a cookie's) holds no separator either.
void CheckRows(const NameValueRows& rows, std::string_view separators, bool valuesDecoded) {
    const std::string nameBytes = "=" + std::string(separators);
    for (size_t i = 0; i < rows.size(); ++i) {
        const NameValueRow& row = rows[i];
        FUZZ_CHECK(velmora::platform::IsValidUtf8(row.Name) && velmora::platform::IsValidUtf8(row.Value));
        FUZZ_CHECK(row.Parent >= kNoParentRow && row.Parent < static_cast<int>(i));
        if (row.Parent != kNoParentRow) FUZZ_CHECK(rows[row.Parent].Parent == kNoParentRow);
        FUZZ_CHECK(row.Name.find_first_of(nameBytes) == std::string::npos);
        if (!valuesDecoded) FUZZ_CHECK(row.Value.find_first_of(separators) == std::string::npos);
    }
}

void CheckDecode(std::string_view text) {
    const std::string decoded = UrlDecodeValue(text);
    FUZZ_CHECK(decoded.size() <= text.size());
    if (decoded != text) FUZZ_CHECK(decoded.size() <= kMaxDecodedValueBytes);
}

// `rows` holding `transactions` non-null entries.
void CheckStats(const std::vector<const velmora::session::HttpTransaction*>& rows, long long transactions,
                ViewSide side) {
    SelectionStats stats(side);
    stats.AddAll(rows);
    const std::vector<SelectionStatSection> sections = stats.Sections();
    FUZZ_CHECK(!sections.empty() && sections[0].Rows.size() == 4);
    FUZZ_CHECK(sections[0].Rows[0].Number == static_cast<int64_t>(rows.size()));
    FUZZ_CHECK(sections[0].Rows[1].Number + sections[0].Rows[2].Number == sections[0].Rows[3].Number);
    for (size_t i = 1; i < sections.size(); ++i) {
        long long sessions = 0;
        for (const SelectionStatRow& row : sections[i].Rows) {
            FUZZ_CHECK(!row.IsNumber && !row.Name.empty() && velmora::platform::IsValidUtf8(row.Name));
            const size_t open = row.Value.rfind('(');
            FUZZ_CHECK(open != std::string::npos);
            sessions += std::strtoll(row.Value.c_str() + open + 1, nullptr, 10);
        }
        FUZZ_CHECK(sessions == transactions);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    velmora::session::HttpTransaction t;
    t.IsWebsocket = in.Flag() ? 1 : 0;
    t.Request.Header = in.PieceText();
    t.Response.Header = in.PieceText();
    t.SetUrl(in.PieceText());
    t.Method = in.PieceText(64);
    t.RequestContentType = in.PieceText(256);
    const std::string_view body = in.RestText();
    if (!body.empty()) t.Request.AppendChunk(1, body.data(), static_cast<uint32_t>(body.size()), 0);

    for (const ViewSide side : {ViewSide::Request, ViewSide::Response}) {
        const NameValueRows cookies = BuildCookieRows(&t, side);
        CheckRows(cookies, ";&", false);
        if (!cookies.empty()) FUZZ_CHECK(HasCookies(&t, side));
    }
    const NameValueRows query = BuildQueryParamRows(&t);
    CheckRows(query, "&", true);
    if (!query.empty()) FUZZ_CHECK(HasQueryParams(&t));
    const FormParamRows form = BuildFormParamRows(&t);
    CheckRows(form.Rows, "&", true);
    FUZZ_CHECK(form.StoreKey == (t.IsWebsocket == 0));
    CheckDecode(t.ExtraInfo);
    CheckDecode(body);

    t.StatusCode = t.Method;
    t.ResponseContentType = t.RequestContentType;
    t.ServerName = t.Method;
    CheckStats({&t, nullptr, &t}, 2, ViewSide::Request);
    CheckStats({&t, nullptr, &t}, 2, ViewSide::Response);
    return 0;
}
