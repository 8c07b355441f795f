/*
 * Tests the XML form of a RulesStore from both directions. ToXmlString output is compared as
 * parsed structure, so white space does not matter, and a fully populated store must read back
 * field for field. A table of small documents pins down how ReadXml treats missing and empty
 * sections, Id numbering, skipped rules, colour fallbacks, integer parsing and percent-escaped
 * text. Each reading case starts from StartingStore so that kept values show, calls ReadXml with
 * the case's check flag, compares the result and then runs the case's verify function.
 */
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <functional>
#include <string>

#include "rules/rules_store.h"

using namespace velmora::rules;

namespace {

// The parsed structure of an XML text, one line per element: its depth as
// indentation, its name and its attributes in document order. The printer's
// white space plays no part.
void DescribeElement(const tinyxml2::XMLElement& element, int depth, std::string& out) {
    // One space per depth level, so the expected strings show nesting by leading spaces.
    out.append(static_cast<size_t>(depth), ' ');
    out += element.Name();
    for (const tinyxml2::XMLAttribute* a = element.FirstAttribute(); a; a = a->Next()) {
        // Values are shown as the parser returns them: XML entities resolved, percent escapes left
        // as written, for example Name="a%20b".
        out += std::string(" ") + a->Name() + "=\"" + a->Value() + "\"";
    }
    out += "\n";
    for (const tinyxml2::XMLElement* child = element.FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        DescribeElement(*child, depth + 1, out);
    }
}

std::string Structure(const std::string& xml) {
    tinyxml2::XMLDocument document;
    // A parse failure gives the marker "unparsable" instead of a structure, so the comparison with
    // the expected text fails visibly.
    if (document.Parse(xml.c_str(), xml.size()) != tinyxml2::XML_SUCCESS) return "unparsable";
    std::string out;
    for (const tinyxml2::XMLElement* e = document.FirstChildElement(); e; e = e->NextSiblingElement()) {
        DescribeElement(*e, 0, out);
    }
    return out;
}

// A parse failure is reported as a test failure with the text, but ReadXml is still called on
// whatever the document holds, since EXPECT does not stop the test.
int ReadText(RulesStore& store, const std::string& xml, int check) {
    tinyxml2::XMLDocument document;
    EXPECT_EQ(document.Parse(xml.c_str(), xml.size()), tinyxml2::XML_SUCCESS) << xml;
    return store.ReadXml(document, check);
}

// Texts that the escaping must carry: line ends, quotes, markup, the percent
// sign (also before two hexadecimal digits) and bytes of 0x80 and above.
const std::string kAwkward = "a \"q\" 'x' <b>&amp; 100% %41 \r\n\t\x80\xC3\xA9\xFF end";

// Every list gets at least one rule, fields differ from their defaults where possible, and the
// awkward text goes into names, methods, headers and content. Two rules in several lists catch
// mistakes in order.
RulesStore FilledStore() {
    RulesStore store;
    for (int i = 0; i < 2; ++i) {
        UrlRule filter;
        // Ids 3 and 4 and Enabled 0 and 1 make the two filter rules differ; the counter 5 set
        // below is one past the larger Id.
        filter.Id = 3 + i;
        filter.Enabled = i;
        filter.Name = "filter " + kAwkward;
        filter.UrlMatch = 4;
        filter.Url = "^https://[a-z]+\\.example/%d";
        filter.App = "app.exe";
        filter.Method = "POST";
        filter.IpAddr = "::1";
        store.HttpFilterRules.push_back(filter);
    }
    store.NextHttpFilterId = 5;

    UrlRule responder;
    responder.Id = 9;
    responder.Name = "responder";
    responder.UrlMatch = 1;
    responder.Url = "/api";
    // Here App, Method and IpAddr carry a header block, a body and a file path. They sit in the
    // positions where the auto-responder section writes ResponseHeader, ResponseContent and
    // ResponseFile.
    responder.App = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n";
    responder.Method = kAwkward;
    responder.IpAddr = "/tmp/body file.bin";
    store.AutoResponderRules.push_back(responder);
    store.NextAutoResponderId = 10;

    HostRedirectRule redirect;
    redirect.Enabled = 0;
    redirect.Name = "redirect";
    redirect.FromAddr = "10.0.0.1";
    redirect.FromHost = "a.example";
    redirect.ToAddr = "10.0.0.2";
    redirect.ToHost = "b.example";
    // The second match entry has only a Regex, so its empty Value and Action must survive the
    // round trip.
    redirect.MatchRequest = {{"^Host$", "a.example", ""}, {"X-Only-Regex", "", ""}};
    redirect.ModifyHeaders = {{"X-Via", "proxy", "APPEND"}};
    store.HostRedirectRules.push_back(redirect);
    store.HostRedirectRules.push_back(HostRedirectRule{});  // empty header-change lists

    ModifierRule modifier;
    modifier.Id = 2;
    modifier.Name = "modifier";
    modifier.UrlMatch = 2;
    modifier.Url = "https://";
    // One entry has an empty value with REMOVE; the other carries the whole awkward text as its
    // value.
    modifier.RequestHeaders = {{"Cookie", "", "REMOVE"}, {"X-A", kAwkward, "REPLACE"}};
    modifier.ResponseHeaders = {{"Server", "test", "REPLACE"}};
    store.HttpModifierRules.push_back(modifier);
    store.NextHttpModifierId = 3;

    TcpRedirectRule tcp;
    tcp.Name = "tcp";
    tcp.FromAddr = "127.0.0.1";
    tcp.ToAddr = "fe80::1";
    store.TcpRedirectRules.push_back(tcp);

    HighlightRule highlight;
    highlight.Name = "highlight";
    highlight.UseRegex = 1;
    // Both colours differ from the defaults, and WhiteThemeColor 0 checks that a zero colour is
    // read back rather than replaced by a fallback.
    highlight.DarkThemeColor = 0x00ABCDEF;
    highlight.WhiteThemeColor = 0;
    highlight.Bold = 1;
    highlight.EntireRow = 1;
    highlight.Column = 7;
    highlight.Expression = 1;
    highlight.Val1 = "^Set-Cookie:";
    highlight.Val2 = "x";
    store.HighlightRules.push_back(highlight);
    // A default highlight is written with all its attributes, so its Column 13 comes back,
    // although a rule read without Column gets 0.
    store.HighlightRules.push_back(HighlightRule{});

    store.CurrentRequest.Method = "PUT";
    store.CurrentRequest.Url = "https://c.example/put?q=1&r=%20";
    store.CurrentRequest.Headers = "Content-Type: application/json\r\nX-Q: \"v\"\r\n";
    // The body mixes quotes, markup characters, a percent sign, CR LF and bytes of 0x80 and above.
    store.CurrentRequest.Content = "{\"a\": \"<&>\", \"p\": \"50%\"}\r\n\x80\xFE";
    // An empty File checks that an empty attribute reads back as empty.
    store.CurrentRequest.File = "";
    for (int i = 0; i < 2; ++i) {
        ComposerRequest saved;
        saved.Name = "saved " + std::to_string(i);
        saved.Enabled = i;
        saved.Method = "DELETE";
        saved.Url = "http://d.example/" + std::to_string(i);
        saved.Headers = "Accept: */*\r\nX-Awkward: " + kAwkward + "\r\n";
        saved.Content = kAwkward;
        saved.File = "/tmp/f" + std::to_string(i);
        store.SavedRequests.push_back(saved);
    }
    store.IsAskedForChat = 1;
    store.EnableAnalytics = 0;
    return store;
}

// The size is asserted first so the loop never indexes past the shorter list. Elements are
// compared with operator==, and the list name and index go into the failure message.
template <class Rule>
void ExpectSameList(const std::vector<Rule>& got, const std::vector<Rule>& want, const char* list) {
    ASSERT_EQ(got.size(), want.size()) << list;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(got[i] == want[i]) << list << " rule " << i;
}

// Lists are compared one by one instead of with a single store ==, so a failure names the list.
// The current request and the five scalar fields are checked separately.
void ExpectSameStore(const RulesStore& got, const RulesStore& want) {
    ExpectSameList(got.HttpFilterRules, want.HttpFilterRules, "filter");
    ExpectSameList(got.AutoResponderRules, want.AutoResponderRules, "auto-responder");
    ExpectSameList(got.HostRedirectRules, want.HostRedirectRules, "host redirect");
    ExpectSameList(got.HttpModifierRules, want.HttpModifierRules, "modifier");
    ExpectSameList(got.TcpRedirectRules, want.TcpRedirectRules, "tcp redirect");
    ExpectSameList(got.HighlightRules, want.HighlightRules, "highlight");
    ExpectSameList(got.SavedRequests, want.SavedRequests, "saved requests");
    EXPECT_TRUE(got.CurrentRequest == want.CurrentRequest);
    EXPECT_EQ(got.NextHttpFilterId, want.NextHttpFilterId);
    EXPECT_EQ(got.NextAutoResponderId, want.NextAutoResponderId);
    EXPECT_EQ(got.NextHttpModifierId, want.NextHttpModifierId);
    EXPECT_EQ(got.IsAskedForChat, want.IsAskedForChat);
    EXPECT_EQ(got.EnableAnalytics, want.EnableAnalytics);
}

}  // namespace

TEST(RulesXml, DefaultStorePrintsEightSectionsInOrder) {
    const std::string xml = RulesStore().ToXmlString();
    // The eight sections always appear in this fixed order, empty lists as empty elements.
    // HttpEngine and HttpSubmitter carry their values as attributes even when these are defaults.
    EXPECT_EQ(Structure(xml),
              "Corvantis\n"
              " HttpFilter\n"
              " AutoResponder\n"
              " HostRedirector\n"
              " HttpModifier\n"
              " TcpRedirector\n"
              " HttpEngine IsAskedForChat=\"0\" EnableAnalytics=\"1\"\n"
              " Highlighting\n"
              " HttpSubmitter Method=\"GET\" Url=\"http://\" Header=\"\" Content=\"\" File=\"\"\n");
    // Neither an XML declaration nor a comment is written.
    EXPECT_EQ(xml.find("<?xml"), std::string::npos);
    EXPECT_EQ(xml.find("<!--"), std::string::npos);
}

TEST(RulesXml, RulesWriteTheirAttributesInOrder) {
    RulesStore store;
    UrlRule filter;
    filter.Id = 7;
    filter.Name = "a b";
    // A space and a percent sign show up escaped as %20 and %25.
    filter.Url = "50%";
    store.HttpFilterRules.push_back(filter);
    // The same UrlRule goes into both sections, showing that they name the last three attributes
    // differently.
    store.AutoResponderRules.push_back(filter);
    ModifierRule modifier;
    // A negative Id is written as it is.
    modifier.Id = -3;
    // Each entry becomes a child element named like its list. Value and Action appear only when
    // non-empty, as the X-A and X-C entries show.
    modifier.RequestHeaders = {{"X-A", "", ""}, {"X-B", "v", ""}, {"X-C", "", "REMOVE"}};
    store.HttpModifierRules.push_back(modifier);
    HighlightRule highlight;
    // Colours are written in decimal: 0xD0A969 is 13674857, and the default white colour 0x915F23
    // is 9527075.
    highlight.DarkThemeColor = 0xD0A969;
    store.HighlightRules.push_back(highlight);
    ComposerRequest saved;
    // A saved request becomes a Rule child of HttpSubmitter with Enabled and Name. The submitter
    // element itself, which holds the current request, carries neither.
    store.SavedRequests.push_back(saved);
    store.TcpRedirectRules.push_back(TcpRedirectRule{});
    // A default host redirect still writes its empty MatchRequest and ModifyHeaders children.
    store.HostRedirectRules.push_back(HostRedirectRule{});

    EXPECT_EQ(
        Structure(store.ToXmlString()),
        "Corvantis\n"
        " HttpFilter\n"
        "  Rule Id=\"7\" Enabled=\"1\" Name=\"a%20b\" UrlMatch=\"0\" Url=\"50%25\" App=\"\" Method=\"\" "
        "IpAddr=\"\"\n"
        " AutoResponder\n"
        "  Rule Id=\"7\" Enabled=\"1\" Name=\"a%20b\" UrlMatch=\"0\" Url=\"50%25\" ResponseHeader=\"\" "
        "ResponseContent=\"\" ResponseFile=\"\"\n"
        " HostRedirector\n"
        "  Rule Enabled=\"1\" Name=\"\" FromAddr=\"\" FromHost=\"\" ToAddr=\"\" ToHost=\"\"\n"
        "   MatchRequest\n"
        "   ModifyHeaders\n"
        " HttpModifier\n"
        "  Rule Id=\"-3\" Enabled=\"1\" Name=\"\" UrlMatch=\"0\" Url=\"\"\n"
        "   RequestHeaders\n"
        "    RequestHeaders Regex=\"X-A\"\n"
        "    RequestHeaders Regex=\"X-B\" Value=\"v\"\n"
        "    RequestHeaders Regex=\"X-C\" Action=\"REMOVE\"\n"
        "   ResponseHeaders\n"
        " TcpRedirector\n"
        "  Rule Enabled=\"1\" Name=\"\" FromAddr=\"\" ToAddr=\"\"\n"
        " HttpEngine IsAskedForChat=\"0\" EnableAnalytics=\"1\"\n"
        " Highlighting\n"
        "  Rule Enabled=\"1\" Name=\"\" UseRegex=\"0\" DarkThemeColor=\"13674857\" "
        "WhiteThemeColor=\"9527075\" Bold=\"0\" EntireRow=\"0\" Column=\"13\" Expression=\"1\" Val1=\"\" "
        "Val2=\"\"\n"
        " HttpSubmitter Method=\"GET\" Url=\"http://\" Header=\"\" Content=\"\" File=\"\"\n"
        "  Rule Enabled=\"1\" Name=\"\" Method=\"\" Url=\"\" Header=\"\" Content=\"\" File=\"\"\n");
}

TEST(RulesXml, FilledStoreReadsBackEqual) {
    const RulesStore written = FilledStore();
    RulesStore read;
    // Check 1 is satisfied because ToXmlString writes all eight sections.
    ASSERT_EQ(ReadText(read, written.ToXmlString(), 1), 1);
    ExpectSameStore(read, written);
}

namespace {

// The store each reading case starts from, so that "kept" is visible.
RulesStore StartingStore() {
    // Every list is non-empty, each counter sits at 42, one past Id 41, and the engine flags and
    // current request differ from the defaults, so any change made by a read is visible.
    RulesStore store;
    UrlRule rule;
    rule.Id = 41;
    rule.Name = "kept";
    store.HttpFilterRules = {rule};
    store.NextHttpFilterId = 42;
    store.AutoResponderRules = {rule};
    store.NextAutoResponderId = 42;
    store.HttpModifierRules = {ModifierRule{}};
    store.HttpModifierRules[0].Id = 41;
    store.NextHttpModifierId = 42;
    store.HostRedirectRules = {HostRedirectRule{}};
    store.TcpRedirectRules = {TcpRedirectRule{}};
    store.HighlightRules = {HighlightRule{}};
    store.CurrentRequest.Name = "current";
    store.CurrentRequest.Enabled = 0;
    store.CurrentRequest.Method = "PATCH";
    store.SavedRequests = {ComposerRequest{}};
    store.IsAskedForChat = 1;
    store.EnableAnalytics = 0;
    return store;
}

// result is the expected ReadXml return. verify runs on the store after the read, whether it was
// accepted or refused.
struct ReadCase {
    const char* name;
    std::string xml;
    int check;
    int result;
    std::function<void(const RulesStore&)> verify;
};

// All eight sections present and empty, which is the set check 1 requires; the loop in ReadCases
// removes one at a time.
const char* const kAllSections =
    "<HttpFilter/><AutoResponder/><HostRedirector/><HttpModifier/><TcpRedirector/>"
    "<HttpEngine/><Highlighting/><HttpSubmitter/>";

// Wraps a body in the Corvantis root element that ReadXml looks for.
std::string Doc(const std::string& body) { return "<Corvantis>" + body + "</Corvantis>"; }

// This holds because StartingStore builds the same store on every call.
void ExpectUnchanged(const RulesStore& store) { ExpectSameStore(store, StartingStore()); }

// Collects the Ids in list order, so the numbering of a whole list compares as one vector.
std::vector<int32_t> Ids(const std::vector<UrlRule>& list) {
    std::vector<int32_t> ids;
    for (const auto& rule : list) ids.push_back(rule.Id);
    return ids;
}

std::vector<ReadCase> ReadCases() {
    std::vector<ReadCase> cases;
    cases.push_back({"unnumbered rules follow the largest Id",
                     Doc("<HttpFilter><Rule Id='0'/><Rule Id='5'/><Rule/><Rule Id='3'/></HttpFilter>"), 0,
                     1, [](const RulesStore& s) {
                         // The largest explicit Id is 5, so the Id-0 rule gets 6 and the bare rule
                         // gets 7, in document order, and the counter becomes 8. The explicit 3
                         // below 5 stays as it is.
                         EXPECT_EQ(Ids(s.HttpFilterRules), (std::vector<int32_t>{6, 5, 7, 3}));
                         EXPECT_EQ(s.NextHttpFilterId, 8);
                     }});
    cases.push_back({"duplicate and negative Ids stay",
                     Doc("<AutoResponder><Rule Id='4'/><Rule Id='4'/><Rule Id='-2'/><Rule Id='0'/>"
                         "</AutoResponder><HttpModifier><Rule Id='-9'/><Rule/></HttpModifier>"),
                     0, 1, [](const RulesStore& s) {
                         // Duplicate 4s and the negative -2 are kept, and the 0 rule gets 5, one
                         // past the largest. In the modifier list only -9 is present, yet the bare
                         // rule gets 1, so numbering never starts below 1.
                         EXPECT_EQ(Ids(s.AutoResponderRules), (std::vector<int32_t>{4, 4, -2, 5}));
                         EXPECT_EQ(s.NextAutoResponderId, 6);
                         ASSERT_EQ(s.HttpModifierRules.size(), 2u);
                         EXPECT_EQ(s.HttpModifierRules[0].Id, -9);
                         EXPECT_EQ(s.HttpModifierRules[1].Id, 1);
                         EXPECT_EQ(s.NextHttpModifierId, 2);
                         EXPECT_EQ(s.HttpFilterRules.size(), 1u);  // section missing: kept
                         // The counter of the missing section also stays at 42.
                         EXPECT_EQ(s.NextHttpFilterId, 42);
                     }});
    cases.push_back({"at the largest Id there can be, unnumbered rules take the lowest free ones",
                     Doc("<HttpFilter><Rule/><Rule Id='2147483647'/><Rule Id='1'/><Rule/><Rule Id='3'/>"
                         "</HttpFilter><HttpModifier><Rule Id='2147483646'/><Rule/><Rule/></HttpModifier>"),
                     0, 1, [](const RulesStore& s) {
                         // Ids are assigned after the whole section is read, since the first bare
                         // rule comes before 2147483647. With that maximum present, counting on
                         // would overflow, so the bare rules take the lowest free Ids, 2 and then
                         // 4, and the counter ends at 5.
                         EXPECT_EQ(Ids(s.HttpFilterRules), (std::vector<int32_t>{2, 2147483647, 1, 4, 3}));
                         EXPECT_EQ(s.NextHttpFilterId, 5);
                         ASSERT_EQ(s.HttpModifierRules.size(), 3u);
                         // Here the first bare rule can still count on from 2147483646. The second
                         // cannot, so it takes the lowest free Id 1, and the counter ends at 2.
                         EXPECT_EQ(s.HttpModifierRules[1].Id, 2147483647);
                         EXPECT_EQ(s.HttpModifierRules[2].Id, 1);
                         EXPECT_EQ(s.NextHttpModifierId, 2);
                     }});
    cases.push_back({"an empty section empties the list and restarts its counter",
                     Doc("<HttpFilter/>"), 0, 1, [](const RulesStore& s) {
                         // The empty section drops the kept rule, and the counter returns to 1
                         // instead of staying at 42.
                         EXPECT_TRUE(s.HttpFilterRules.empty());
                         EXPECT_EQ(s.NextHttpFilterId, 1);
                     }});
    cases.push_back({"ShowOnly rules are skipped",
                     Doc("<HttpFilter><Rule Id='1' ShowOnly='1'/><Rule Id='2' ShowOnly='0'/>"
                         "<Rule Id='3' ShowOnly='x'/><Rule Id='9' ShowOnly=' -4'/><Rule/></HttpFilter>"),
                     0, 1, [](const RulesStore& s) {
                         // ShowOnly '1' is skipped and '0' is kept. 'x' has no digits and is kept.
                         // ' -4' reads as -4, nonzero, and is skipped. The bare rule then gets 4,
                         // one past the largest kept Id 3, so the skipped Id 9 does not count.
                         EXPECT_EQ(Ids(s.HttpFilterRules), (std::vector<int32_t>{2, 3, 4}));
                         EXPECT_EQ(s.NextHttpFilterId, 5);
                     }});
    cases.push_back({"children of any name are rules",
                     Doc("<TcpRedirector><Rule Name='a'/><Other Name='b'/><x/></TcpRedirector>"
                         "<HttpSubmitter><Saved Name='s'/></HttpSubmitter>"),
                     0, 1, [](const RulesStore& s) {
                         // Child names are not checked: Rule, Other and x each become a rule. The
                         // attribute-less x gets Enabled 1.
                         ASSERT_EQ(s.TcpRedirectRules.size(), 3u);
                         EXPECT_EQ(s.TcpRedirectRules[1].Name, "b");
                         EXPECT_EQ(s.TcpRedirectRules[2].Enabled, 1);
                         ASSERT_EQ(s.SavedRequests.size(), 1u);
                         EXPECT_EQ(s.SavedRequests[0].Name, "s");
                         EXPECT_EQ(s.SavedRequests[0].Url, "http://");
                         EXPECT_EQ(s.SavedRequests[0].Method, "");
                     }});
    cases.push_back({"highlight colours fall back to Color, then to green",
                     Doc("<Highlighting><Rule Color='255'/><Rule DarkThemeColor='7' Color='255'/>"
                         "<Rule/><Rule DarkThemeColor='x' WhiteThemeColor='' Color='y'/></Highlighting>"),
                     0, 1, [](const RulesStore& s) {
                         ASSERT_EQ(s.HighlightRules.size(), 4u);
                         // Color fills both themes where a theme attribute is missing, while an
                         // explicit DarkThemeColor wins over it. When nothing usable is given, as
                         // with 'x', '' and 'y', both themes get 0x327D00.
                         EXPECT_EQ(s.HighlightRules[0].DarkThemeColor, 255u);
                         EXPECT_EQ(s.HighlightRules[0].WhiteThemeColor, 255u);
                         EXPECT_EQ(s.HighlightRules[1].DarkThemeColor, 7u);
                         EXPECT_EQ(s.HighlightRules[1].WhiteThemeColor, 255u);
                         for (int i : {2, 3}) {
                             EXPECT_EQ(s.HighlightRules[i].DarkThemeColor, 0x327D00u);
                             EXPECT_EQ(s.HighlightRules[i].WhiteThemeColor, 0x327D00u);
                         }
                         // Read without Column, a rule gets 0; a new record has 13.
                         EXPECT_EQ(s.HighlightRules[2].Column, 0);
                         // A rule read without attributes also gets Expression 1 and Enabled 1.
                         EXPECT_EQ(s.HighlightRules[2].Expression, 1);
                         EXPECT_EQ(s.HighlightRules[2].Enabled, 1);
                     }});
    cases.push_back({"integers read like %d",
                     Doc("<TcpRedirector><Rule Enabled='  12abc'/><Rule Enabled='+5'/>"
                         "<Rule Enabled='-0x1'/><Rule Enabled='abc'/><Rule Enabled=''/>"
                         "<Rule Enabled='99999999999'/></TcpRedirector>"),
                     0, 1, [](const RulesStore& s) {
                         ASSERT_EQ(s.TcpRedirectRules.size(), 6u);
                         // Traced: "  12abc" gives 12, since leading spaces are skipped and
                         // reading stops at letters. "+5" gives 5, and "-0x1" reads "-0" and gives
                         // 0. "abc" and "" have no digits and leave the default 1. "99999999999"
                         // is clamped to INT32_MAX.
                         const int32_t want[] = {12, 5, 0, 1, 1, INT32_MAX};
                         for (size_t i = 0; i < 6; ++i) EXPECT_EQ(s.TcpRedirectRules[i].Enabled, want[i]) << i;
                     }});
    cases.push_back({"texts are unescaped, raw when they cannot be",
                     Doc("<TcpRedirector><Rule Name='a%20b%41' FromAddr='100%' ToAddr='x%00y'/>"
                         "<Rule Name='%zz'/></TcpRedirector>"),
                     0, 1, [](const RulesStore& s) {
                         ASSERT_EQ(s.TcpRedirectRules.size(), 2u);
                         // %20 and %41 decode to a space and "A". "100%", with nothing after the
                         // percent, "x%00y" and "%zz" are all kept exactly as written.
                         EXPECT_EQ(s.TcpRedirectRules[0].Name, "a bA");
                         EXPECT_EQ(s.TcpRedirectRules[0].FromAddr, "100%");
                         EXPECT_EQ(s.TcpRedirectRules[0].ToAddr, "x%00y");
                         EXPECT_EQ(s.TcpRedirectRules[1].Name, "%zz");
                     }});
    cases.push_back({"header-change lists read any item name, and none without the list",
                     Doc("<HttpModifier><Rule Id='1'><RequestHeaders><A Regex='r' Value='v'/><B/>"
                         "</RequestHeaders><Other><C Regex='ignored'/></Other></Rule></HttpModifier>"
                         "<HostRedirector><Rule><ModifyHeaders><Modify Regex='m' Action='APPEND'/>"
                         "</ModifyHeaders></Rule></HostRedirector>"),
                     0, 1, [](const RulesStore& s) {
                         ASSERT_EQ(s.HttpModifierRules.size(), 1u);
                         const ModifierRule& m = s.HttpModifierRules[0];
                         // Only children named RequestHeaders are read, their items under any
                         // name; B without attributes gives an empty HeaderEdit, and the C inside
                         // Other is ignored.
                         ASSERT_EQ(m.RequestHeaders.size(), 2u);
                         EXPECT_TRUE(m.RequestHeaders[0] == (HeaderEdit{"r", "v", ""}));
                         EXPECT_TRUE(m.RequestHeaders[1] == HeaderEdit{});
                         // A list element that is absent, here ResponseHeaders and below
                         // MatchRequest, gives an empty list.
                         EXPECT_TRUE(m.ResponseHeaders.empty());
                         ASSERT_EQ(s.HostRedirectRules.size(), 1u);
                         EXPECT_TRUE(s.HostRedirectRules[0].MatchRequest.empty());
                         ASSERT_EQ(s.HostRedirectRules[0].ModifyHeaders.size(), 1u);
                         EXPECT_TRUE(s.HostRedirectRules[0].ModifyHeaders[0] == (HeaderEdit{"m", "", "APPEND"}));
                     }});
    cases.push_back({"missing HttpEngine and HttpSubmitter keep what the store held", Doc("<Highlighting/>"),
                     0, 1, [](const RulesStore& s) {
                         // With HttpEngine and HttpSubmitter absent, the flags, the current
                         // request and the saved requests keep the StartingStore values. The
                         // present but empty Highlighting clears its list.
                         EXPECT_EQ(s.IsAskedForChat, 1);
                         EXPECT_EQ(s.EnableAnalytics, 0);
                         EXPECT_EQ(s.CurrentRequest.Method, "PATCH");
                         EXPECT_EQ(s.SavedRequests.size(), 1u);
                         EXPECT_TRUE(s.HighlightRules.empty());
                         EXPECT_EQ(s.HttpFilterRules.size(), 1u);
                         EXPECT_EQ(s.TcpRedirectRules.size(), 1u);
                     }});
    cases.push_back({"present HttpEngine and HttpSubmitter read their defaults",
                     Doc("<HttpEngine/><HttpSubmitter Header='h'/>"), 0, 1, [](const RulesStore& s) {
                         EXPECT_EQ(s.IsAskedForChat, 0);
                         EXPECT_EQ(s.EnableAnalytics, 1);
                         EXPECT_EQ(s.CurrentRequest.Method, "GET");
                         EXPECT_EQ(s.CurrentRequest.Url, "http://");
                         EXPECT_EQ(s.CurrentRequest.Headers, "h");
                         EXPECT_EQ(s.CurrentRequest.Name, "current");  // not part of the document
                         // Enabled of the current request also keeps its starting value 0.
                         EXPECT_EQ(s.CurrentRequest.Enabled, 0);
                         EXPECT_TRUE(s.SavedRequests.empty());
                     }});
    // With all eight sections present and empty, check 1 accepts the document and every list is
    // emptied.
    cases.push_back({"all sections with check 1", Doc(kAllSections), 1, 1, [](const RulesStore& s) {
                         EXPECT_TRUE(s.HttpFilterRules.empty());
                         EXPECT_TRUE(s.SavedRequests.empty());
                     }});
    const char* const sections[] = {"HttpFilter", "AutoResponder", "HostRedirector", "HttpModifier",
                                    "TcpRedirector", "HttpEngine", "Highlighting", "HttpSubmitter"};
    // For each section, removing just that one makes check 1 refuse with 0 and leave the store
    // unchanged. Check 0 accepts the same text, and its verify checks nothing.
    for (const char* section : sections) {
        std::string body = kAllSections;
        const std::string element = std::string("<") + section + "/>";
        // find locates the exact empty-element text, which occurs once in kAllSections.
        body.erase(body.find(element), element.size());
        cases.push_back({section, Doc(body), 1, 0, ExpectUnchanged});
        cases.push_back({section, Doc(body), 0, 1, [](const RulesStore& s) {}});
    }
    // Any other root element is refused even with check 0.
    cases.push_back({"no Corvantis root", "<Other>" + std::string(kAllSections) + "</Other>", 0, 0,
                     ExpectUnchanged});
    // The root must be the top element of the document; a Corvantis element one level down is not
    // found.
    cases.push_back({"root nested deeper", "<Outer>" + Doc(kAllSections) + "</Outer>", 0, 0,
                     ExpectUnchanged});
    return cases;
}

}  // namespace

TEST(RulesXml, ReadingTable) {
    for (const ReadCase& c : ReadCases()) {
        SCOPED_TRACE(std::string(c.name) + " check " + std::to_string(c.check));
        // Each case gets a fresh StartingStore, so cases cannot affect one another; the trace
        // names the case and its check value.
        RulesStore store = StartingStore();
        EXPECT_EQ(ReadText(store, c.xml, c.check), c.result);
        c.verify(store);
    }
}
