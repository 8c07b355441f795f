// The composer's samples, user-agent and content-type menus over the composer
// model: the whole request a sample makes, and the one header a menu item sets.
#include "tools/core/composer_templates.h"

#include <gtest/gtest.h>

#include <string>

#include "session/content_type_mappings.h"
#include "widgets/core/string_resources.h"

using namespace velmora::tools;
using velmora::session::LexerKind;
using velmora::ui::PopupMenuItem;

namespace {

// The samples use the Chrome agent string rather than the agent passed in, so this value never
// shows up in a sample head.
constexpr char kOwnAgent[] = "Velmora/9.8.7.6";
constexpr char kChrome[] =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/56.0.2924.87 Safari/537.36";

// Joins the lines with CRLF and adds no final line end.
std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) text += std::string(text.empty() ? "" : "\r\n") + line;
    return text;
}

// Every sample is a POST to the same URL. Its head runs in this order: Chrome User-Agent, Accept,
// Content-Type, any extra line, Host, Connection: close, then Content-Length equal to the body's
// byte count. Form and flat-text bodies get no lexer.
TEST(ComposerTemplatesTest, EachSampleIsAWholePostToTheExampleHost) {
    const struct {
        int command;
        const char* contentType;
        std::string extraLine;  // after Content-Type; empty: none
        std::string body;
        LexerKind lexer;
    } cases[] = {
        {kSampleRestApi, "application/json", "",
         Lines({"{", "     \"id\": 12345,", "     \"email\": \"someone@example.com\",", "     \"action\": \"myaction\"",
                "}"}),
         LexerKind::Json},
        {kSampleSoapApi, "application/xml", "SOAPAction: http://example.com/soap/action\r\n",
         Lines({"<SOAP-ENV:Envelope", "  xmlns:SOAP-ENV='http://schemas.xmlsoap.org/soap/envelope/'",
                "  SOAP-ENV:encodingStyle='http://schemas.xmlsoap.org/soap/encoding/'>", "   <SOAP-ENV:Body>",
                "     <m:MyAction xmlns:m='MyActionURI'>", "       <id>12345</id>", "     </m:MyAction>",
                "   </SOAP-ENV:Body>", "</SOAP-ENV:Envelope>"}),
         LexerKind::Xml},
        {kSampleFormUrlEncoded, "application/x-www-form-urlencoded", "",
         "login=mylogin&password=mylockcode&email=someone@example.com", LexerKind::None},
        {kSampleFlatText, "text/plain", "", "Text", LexerKind::None},
        {kSampleHtml, "text/html", "", Lines({"<html>", "   <body>", "     <p>HTML</p>", "   </body>", "</html>"}),
         LexerKind::Html},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const std::optional<ComposerTexts> texts = ComposerSampleRequest(c.command, kOwnAgent);
        ASSERT_TRUE(texts);
        EXPECT_EQ(texts->method, "POST");
        EXPECT_EQ(texts->url, "http://example.com/?action=myaction");
        EXPECT_EQ(texts->body, c.body);
        const std::string head = std::string("User-Agent: ") + kChrome + "\r\nAccept: */*\r\nContent-Type: " +
                                 c.contentType + "\r\n" + c.extraLine +
                                 "Host: example.com\r\nConnection: close\r\nContent-Length: " +
                                 std::to_string(c.body.size()) + "\r\n";
        EXPECT_EQ(texts->head, head);
        EXPECT_EQ(GetBodyLexerKind(*texts), c.lexer);
        // A second run starts afresh and gives the same request.
        EXPECT_EQ(ComposerSampleRequest(c.command, kOwnAgent), texts);
    }
    const std::optional<ComposerTexts> html = ComposerSampleRequest(kSampleHtml, kOwnAgent);
    ASSERT_TRUE(html);
    // The HTML body is 6 + 9 + 16 + 10 + 7 = 48 characters plus four CRLF pairs, which makes 56.
    EXPECT_TRUE(html->head.ends_with("\r\nContent-Length: 56\r\n"));
    // Only commands 1 to 5 give a sample, so 0, 6 and -1 give nullopt.
    for (int command : {0, 6, -1}) EXPECT_FALSE(ComposerSampleRequest(command, kOwnAgent)) << command;
}

// Sample ids run from 1 to 5, with separators after 2 and after 3. The agent and content-type
// menus number their items from 1 in caption order.
TEST(ComposerTemplatesTest, MenusOfferTheirCommandsInOrder) {
    const std::vector<PopupMenuItem> samples = ComposerSamplesMenu();
    const std::vector<PopupMenuItem> expectedSamples = {
        PopupMenuItem::Command(1, "REST API Call"),    PopupMenuItem::Command(2, "SOAP API Call"),
        PopupMenuItem::Separator(),                    PopupMenuItem::Command(3, "Form Url Encoded"),
        PopupMenuItem::Separator(),                    PopupMenuItem::Command(4, "Flat Text"),
        PopupMenuItem::Command(5, "HTML"),
    };
    EXPECT_EQ(samples, expectedSamples);

    const std::vector<PopupMenuItem> agents = ComposerUserAgentMenu();
    ASSERT_EQ(agents.size(), 8u);
    const char* agentCaptions[] = {"Google Chrome", "Mozilla FireFox", "Microsoft Edge", "Internet Explorer",
                                   "iPhone",        "Android",         "GoogleBot",      "Velmora"};
    for (size_t i = 0; i < agents.size(); ++i) {
        EXPECT_EQ(agents[i], PopupMenuItem::Command(static_cast<int>(i) + 1, agentCaptions[i])) << i;
    }
    const std::vector<PopupMenuItem> types = ComposerContentTypeMenu();
    const char* typeCaptions[] = {"HTML", "Text", "JSON", "XML", "Form Url Encoded", "Form Multipart Data"};
    ASSERT_EQ(types.size(), 6u);
    for (size_t i = 0; i < types.size(); ++i)
        EXPECT_EQ(types[i], PopupMenuItem::Command(static_cast<int>(i) + 1, typeCaptions[i])) << i;
}

// A user-agent item rewrites only the User-Agent line. A content-type item rewrites every
// Content-Type line in place, whatever its case. Either way the head gains a trailing CRLF,
// Content-Length stays at 99 for a 3-byte body, and method, URL and body are unchanged.
TEST(ComposerTemplatesTest, AMenuItemSetsItsOneHeaderAndNothingElse) {
    ComposerTexts texts;
    texts.method = "PUT";
    texts.url = "http://h.example:8080/x";
    texts.head = "User-Agent: old\r\nContent-Type: a/b\r\nX-Keep: 1\r\ncontent-type: c/d\r\nContent-Length: 99";
    texts.body = "abc";
    const std::string title(velmora::ui::LoadStringResource(velmora::ui::IDS_APP_TITLE));
    const struct {
        bool userAgent;
        int command;
        std::string head;
    } cases[] = {
        {true, 1,
         std::string("User-Agent: ") + kChrome +
             "\r\nContent-Type: a/b\r\nX-Keep: 1\r\ncontent-type: c/d\r\nContent-Length: 99\r\n"},
        {true, 7,
         "User-Agent: Googlebot/2.1 (+http://www.google.com/bot.html)\r\nContent-Type: a/b\r\nX-Keep: 1\r\n"
         "content-type: c/d\r\nContent-Length: 99\r\n"},
        {true, 8,
         "User-Agent: " + title + "\r\nContent-Type: a/b\r\nX-Keep: 1\r\ncontent-type: c/d\r\nContent-Length: 99\r\n"},
        // Two Content-Type lines become two identical lines.
        {false, 3,
         "User-Agent: old\r\nContent-Type: application/json\r\nX-Keep: 1\r\nContent-Type: application/json\r\n"
         "Content-Length: 99\r\n"},
        {false, 6,
         "User-Agent: old\r\nContent-Type: multipart/form-data; boundary=__velmora__\r\nX-Keep: 1\r\n"
         "Content-Type: multipart/form-data; boundary=__velmora__\r\nContent-Length: 99\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const std::optional<ComposerTexts> changed =
            c.userAgent ? WithComposerUserAgent(texts, c.command) : WithComposerContentType(texts, c.command);
        ASSERT_TRUE(changed);
        ComposerTexts expected = texts;
        expected.head = c.head;
        EXPECT_EQ(*changed, expected);
    }
    EXPECT_EQ(title, "Velmora");
    // Agent command 9 and content-type command 0 fall outside their menus and give nullopt.
    EXPECT_FALSE(WithComposerUserAgent(texts, 9));
    EXPECT_FALSE(WithComposerContentType(texts, 0));
    // A head without the header gets it at the end.
    ComposerTexts bare = texts;
    // With no Content-Type line present, the header is appended at the end after the head is given
    // a CRLF.
    bare.head = "Accept: */*";
    EXPECT_EQ(WithComposerContentType(bare, 1)->head, "Accept: */*\r\nContent-Type: text/html\r\n");
}

}  // namespace
