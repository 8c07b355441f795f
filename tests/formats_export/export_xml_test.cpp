/*
 * Checks the XML export of a transaction against the session-file XML of the same transaction. The
 * export is the session-file Http element plus thirteen derived attributes on Http and a
 * ContentType attribute on Request and Response. ExportXml builds each export under an HTTPData
 * root, and Attribute and Print read the result back for comparison. The tests cover attribute
 * order, derived values with sizes past 32 bits, the %.17g text of offset, duration and speed in
 * edge cases, identical output under a decimal-comma locale, and Base64 for a body holding a NUL.
 */
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/base64.h"
#include "session/http_transaction.h"
#include "export_fixture.h"
#include "support/decimal_comma_locale.h"
#include "support/test_env.h"

using namespace velmora::platform;
using namespace velmora::session;
using namespace velmora::link;

namespace {

using export_test::MakeFullTransaction;
using export_test::MakeMinimalTransaction;
using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// Derived attributes in the order the export appends them after IsBookmarked; the first test
// compares the name list exactly, so this order must match the writer's.
const char* const kDerivedAttributes[] = {"Scheme",      "Version",       "ServerName", "UrlPath", "ExtraInfo",
                                          "Method",      "TotalSentSize", "TotalRecvSize", "TotalSize",
                                          "ContentSize", "Offset",        "Duration",   "Speed"};

// Names come out in document order, so comparing two lists checks order as well as membership.
std::vector<std::string> AttributeNames(const XMLElement* element) {
    std::vector<std::string> names;
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) names.push_back(a->Name());
    return names;
}

// Serialises the element and its subtree with tinyxml2's printer; two elements count as equal when
// this text matches, attribute order included.
std::string Print(const XMLElement* element) {
    tinyxml2::XMLPrinter printer;
    element->Accept(&printer);
    return printer.CStr();
}

// Builds HTTPData/Http in doc and fills the Http element. EXPECT_TRUE lets the caller go on
// inspecting what was written even when the write reports failure. totals may be null, which the
// edge-case test uses for its no-totals case.
XMLElement* ExportXml(XMLDocument& doc, const HttpTransaction& t, const CaptureTotals* totals) {
    XMLElement* element = doc.NewElement("Http");
    doc.InsertEndChild(doc.NewElement("HTTPData"))->InsertEndChild(element);
    EXPECT_TRUE(t.WriteExportXml(element, totals));
    return element;
}

// A missing attribute yields the marker "<absent>", so it fails an equality check with a readable
// value instead of matching an expected empty string.
std::string Attribute(const XMLElement* element, const char* name) {
    const char* value = element->Attribute(name);
    return value ? value : "<absent>";
}

// The export is the session-file element with the thirteen attributes after
// IsBookmarked and ContentType last on Request and Response; taking those
// away leaves exactly the session-file element.
TEST(ExportXml, SessionFileElementFollowedByDerivedAttributes) {
    // Both a full and a minimal transaction, so the name lists are checked with the optional parts
    // present and absent.
    for (const auto& t : {MakeFullTransaction(), MakeMinimalTransaction()}) {
        XMLDocument sessionDoc;
        XMLElement* session = sessionDoc.NewElement("Http");
        sessionDoc.InsertEndChild(session);
        ASSERT_TRUE(t->WriteXml(session, false));

        XMLDocument exportDoc;
        XMLElement* exported = ExportXml(exportDoc, *t, nullptr);

        std::vector<std::string> expected = AttributeNames(session);
        // The derived names must follow the last session attribute; this guard fails clearly if
        // the session writer stops ending with IsBookmarked.
        ASSERT_EQ(expected.back(), "IsBookmarked");
        expected.insert(expected.end(), std::begin(kDerivedAttributes), std::end(kDerivedAttributes));
        EXPECT_EQ(AttributeNames(exported), expected);

        for (const char* part : {"Request", "Response"}) {
            std::vector<std::string> names = AttributeNames(session->FirstChildElement(part));
            names.push_back("ContentType");
            EXPECT_EQ(AttributeNames(exported->FirstChildElement(part)), names) << part;
        }

        // With every added attribute removed, the printed export must equal the session element
        // byte for byte, which also shows the child elements and their content are unchanged.
        for (const char* name : kDerivedAttributes) exported->DeleteAttribute(name);
        exported->FirstChildElement("Request")->DeleteAttribute("ContentType");
        exported->FirstChildElement("Response")->DeleteAttribute("ContentType");
        EXPECT_EQ(Print(exported), Print(session));
    }
}

TEST(ExportXml, DerivedAttributeValues) {
    auto t = MakeFullTransaction();
    // The text holds '?', '=', '&' and a space, so each one is seen escaped as lower-case hex in
    // the ExtraInfo attribute below.
    t->ExtraInfo = "?x=1&y=a b";
    t->Request.WebSocketBytesOnWire = 7;
    t->Response.ContentSizeRaw = 4000000000u;  // sums pass the 32-bit range
    // Sent bytes are the request header plus 10 plus the 7 WebSocket bytes set above; received
    // bytes add the 4000000000 raw response size, so TotalSize needs 64-bit sums.
    const int64_t sent = int64_t(t->Request.Header.size()) + 10 + 7;
    const int64_t recv = int64_t(t->Response.Header.size()) + 4000000000;
    CaptureTotals totals;
    // With the fixture's send start 5000 and receive end 6500 this gives Offset (5000 - 2000) /
    // 1000 = 3 and Duration 1.5.
    totals.EarliestStart = 2000;

    XMLDocument doc;
    const XMLElement* e = ExportXml(doc, *t, &totals);
    EXPECT_EQ(Attribute(e, "Scheme"), "https");
    EXPECT_EQ(Attribute(e, "Version"), "HTTP/2");
    EXPECT_EQ(Attribute(e, "ServerName"), "api.example.com:8443");
    EXPECT_EQ(Attribute(e, "UrlPath"), "/pkg.Svc/Call");
    EXPECT_EQ(Attribute(e, "ExtraInfo"), "%3fx%3d1%26y%3da%20b");  // URL-escaped
    EXPECT_EQ(Attribute(e, "Method"), "POST");
    EXPECT_EQ(Attribute(e, "TotalSentSize"), std::to_string(sent));
    EXPECT_EQ(Attribute(e, "TotalRecvSize"), std::to_string(recv));
    EXPECT_EQ(Attribute(e, "TotalSize"), std::to_string(sent + recv));
    EXPECT_EQ(Attribute(e, "TotalSize"), std::to_string(t->GetTotalSize()));
    // ContentSize is 10 + 7 + 4000000000, with neither header counted.
    EXPECT_EQ(Attribute(e, "ContentSize"), std::to_string(10 + 7 + 4000000000LL));
    EXPECT_EQ(Attribute(e, "Offset"), "3");
    EXPECT_EQ(Attribute(e, "Duration"), "1.5");
    char speed[64];
    // Speed is total bytes over duration in seconds, printed with %.17g, so the expected text is
    // built with the same format to match every digit.
    std::snprintf(speed, sizeof speed, "%.17g", double(sent + recv) / 1.5);
    EXPECT_EQ(Attribute(e, "Speed"), speed);
    EXPECT_EQ(Attribute(e->FirstChildElement("Request"), "ContentType"), "application/grpc");
    // The '+' in the response content type comes out as %2b.
    EXPECT_EQ(Attribute(e->FirstChildElement("Response"), "ContentType"), "application/grpc%2bproto");
}

// Offset, duration and speed as "%.17g" prints them (in the C locale) for
// the cases that matter: no totals, an unfinished transaction, a value that
// needs all seventeen digits, totals counted after the transaction began.
TEST(ExportXml, OffsetDurationAndSpeedEdgeCases) {
    // Times are in milliseconds and the expected values in seconds: offset = (sendStart -
    // earliest) / 1000, duration = (recvEnd - sendStart) / 1000. "seventeen digits" gives 3001 /
    // 1000, which %.17g prints as 3.0009999999999999; "before the totals" gives 5000 - 6000 = -1;
    // with earliest 0 the offset is the send start itself, 1700000000.123.
    const struct {
        const char* name;
        bool withTotals;
        int64_t earliest, sendStart, recvEnd;
        double offset, duration;
    } cases[] = {
        {"finished", true, 2000, 5000, 6500, 3, 1.5},
        {"no totals", false, 2000, 5000, 6500, 0, 1.5},
        {"unfinished", true, 2000, 5000, 0, 3, 0},
        {"seventeen digits", true, 1999, 5000, 5001, 3.001, 0.001},
        {"before the totals", true, 6000, 5000, 5100, -1, 0.1},
        {"totals not yet counted", true, 0, 1700000000123, 1700000000124, 1700000000.123, 0.001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = MakeMinimalTransaction();
        t->Timings.sendStart = c.sendStart;
        t->Timings.recvEnd = c.recvEnd;
        CaptureTotals totals;
        totals.EarliestStart = c.earliest;
        XMLDocument doc;
        const XMLElement* e = ExportXml(doc, *t, c.withTotals ? &totals : nullptr);
        // The expected speed is 0 for a zero duration, so the unfinished case checks that the
        // writer prints 0 there instead of a quotient.
        const double speed = c.duration == 0 ? 0 : double(t->GetTotalSize()) / c.duration;
        char text[64];
        // snprintf here runs in the default C locale, so these expected strings carry a point as
        // the decimal separator.
        std::snprintf(text, sizeof text, "%.17g", c.offset);
        EXPECT_EQ(Attribute(e, "Offset"), text);
        std::snprintf(text, sizeof text, "%.17g", c.duration);
        EXPECT_EQ(Attribute(e, "Duration"), text);
        std::snprintf(text, sizeof text, "%.17g", speed);
        EXPECT_EQ(Attribute(e, "Speed"), text);
    }
}

TEST(ExportXml, SameTextUnderDecimalCommaLocale) {
    auto t = MakeFullTransaction();
    t->Timings.sendStart = 5001;  // offset 3.001, duration 1.499: fractions everywhere
    CaptureTotals totals;
    totals.EarliestStart = 2000;
    XMLDocument plainDoc;
    const std::string plain = Print(ExportXml(plainDoc, *t, &totals));
    // The plain print must hold the %.17g form of 3.001, so the comparison below covers a fraction
    // whose separator a locale could change.
    ASSERT_NE(plain.find("Offset=\"3.0009999999999999\""), std::string::npos) << plain;

    testsupport::TestEnvironment env;
    testsupport::DecimalCommaLocale locale(env);
    if (!locale.active()) GTEST_SKIP() << "no decimal-comma locale installed and localedef could not make one";
    SCOPED_TRACE(locale.name());
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");  // the locale really prints a comma

    XMLDocument commaDoc;
    // The export must print the same text with the comma locale active, so its numbers cannot
    // depend on the process locale.
    EXPECT_EQ(Print(ExportXml(commaDoc, *t, &totals)), plain);
}

// Body blocks follow the session file's rules: a text block that a CDATA
// section cannot carry (a NUL byte) goes in Base64.
TEST(ExportXml, BodyBlocksKeepSessionFileRules) {
    auto t = MakeMinimalTransaction();
    const std::string withNul("a\0b", 3);
    export_test::AddChunk(t->Response, 1, withNul, 10);
    XMLDocument doc;
    // The first child of Response/Content is the body block; ASSERT_NE stops before it is
    // dereferenced if the export wrote none.
    const XMLElement* block =
        ExportXml(doc, *t, nullptr)->FirstChildElement("Response")->FirstChildElement("Content")->FirstChildElement();
    ASSERT_NE(block, nullptr);
    // IsText is 0 although the chunk is text-like, because a CDATA section cannot hold the NUL;
    // the Base64 text must decode to the exact three bytes.
    EXPECT_EQ(Attribute(block, "IsText"), "0");
    EXPECT_EQ(Base64Decode(block->GetText()), withNul);
}

}  // namespace
