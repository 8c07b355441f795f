/*
 * Builds the composer's three popup menus and applies a chosen menu command to the composer's
 * texts. Samples come from the fixed kSamples table, with bodies from SampleBody, while the
 * user-agent and content-type choices are rebuilt as vectors on every call. Menus and lookups both
 * go by command number, and every header change goes through MergeHeaderLines. A sample request is
 * finished by UpdateHostHeader and then UpdateComposerContentLength.
 */
#include "tools/core/composer_templates.h"

#include <string>

#include "tools/core/http_message_edit.h"
#include "widgets/core/string_resources.h"

namespace velmora::tools {

namespace {

// One sample: its menu command, the caption shown and the Content-Type header it sets.
struct SampleTemplate {
    int command;
    const char* caption;
    const char* contentType;
};

// Table order is menu order, and ComposerSampleRequest finds a sample here by its command.
constexpr SampleTemplate kSamples[] = {
    {kSampleRestApi, "REST API Call", "application/json"},
    {kSampleSoapApi, "SOAP API Call", "application/xml"},
    {kSampleFormUrlEncoded, "Form Url Encoded", "application/x-www-form-urlencoded"},
    {kSampleFlatText, "Flat Text", "text/plain"},
    {kSampleHtml, "HTML", "text/html"},
};

// Lines joined by CR LF, none after the last.
std::string JoinLines(std::initializer_list<std::string> lines) {
    // The separator depends on the text so far, so an empty first line adds no CR LF before the
    // next. Example: {"a", "b"} gives "a\r\nb".
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text += "\r\n";
        text += line;
    }
    return text;
}

// An unknown command gives an empty body. ComposerSampleRequest only calls this after finding the
// command in kSamples.
std::string SampleBody(int command) {
    const std::string email(kComposerExampleEmail);
    switch (command) {
        case kSampleRestApi:
            return JoinLines({"{", "     \"id\": 12345,", "     \"email\": \"" + email + "\",",
                              "     \"action\": \"myaction\"", "}"});
        case kSampleSoapApi:
            return JoinLines({"<SOAP-ENV:Envelope", "  xmlns:SOAP-ENV='http://schemas.xmlsoap.org/soap/envelope/'",
                              "  SOAP-ENV:encodingStyle='http://schemas.xmlsoap.org/soap/encoding/'>",
                              "   <SOAP-ENV:Body>", "     <m:MyAction xmlns:m='MyActionURI'>",
                              "       <id>12345</id>", "     </m:MyAction>", "   </SOAP-ENV:Body>",
                              "</SOAP-ENV:Envelope>"});
        case kSampleFormUrlEncoded:
            return "login=mylogin&password=mylockcode&email=" + email;
        case kSampleFlatText:
            return std::string(kComposerPlainTextWord);
        case kSampleHtml:
            return JoinLines({"<html>", "   <body>", "     <p>HTML</p>", "   </body>", "</html>"});
        default:
            return {};
    }
}

// One command item per choice, in vector order, with no separators.
std::vector<ui::PopupMenuItem> MenuOf(const std::vector<ComposerMenuChoice>& choices) {
    std::vector<ui::PopupMenuItem> items;
    for (const ComposerMenuChoice& choice : choices) items.push_back(ui::PopupMenuItem::Command(choice.command, choice.caption));
    return items;
}

// The first choice whose command matches is applied to a copy, and only its head changes. An
// unknown command gives nothing, so the caller keeps its texts.
std::optional<ComposerTexts> WithChoice(const ComposerTexts& texts, const std::vector<ComposerMenuChoice>& choices,
                                        int command, std::string_view header) {
    for (const ComposerMenuChoice& choice : choices) {
        if (choice.command != command) continue;
        ComposerTexts changed = texts;
        changed.head = MergeHeaderLines(texts.head, header, choice.value);
        return changed;
    }
    return std::nullopt;
}

}  // namespace

// Choice 8 uses the application title from the string resources as both caption and header value.
// The resource is loaded again on each call.
std::vector<ComposerMenuChoice> ComposerUserAgents() {
    const std::string title(ui::LoadStringResource(ui::IDS_APP_TITLE));
    return {
        {1, "Google Chrome",
         "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/56.0.2924.87 "
         "Safari/537.36"},
        {2, "Mozilla FireFox", "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:40.0) Gecko/20100101 Firefox/40.1"},
        {3, "Microsoft Edge",
         "Mozilla/5.0 (Windows NT 10.0; Win64; x64; ServiceUI 8) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/51.0.2704.79 Safari/537.36 Edge/14.14393"},
        {4, "Internet Explorer", "Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0; rv:11.0) like Gecko"},
        {5, "iPhone",
         "Mozilla/5.0 (iPhone; CPU iPhone OS 10_0 like Mac OS X) AppleWebKit/602.1.38 (KHTML, like Gecko) "
         "Version/10.0 Mobile/14A5297c Safari/602.1"},
        {6, "Android",
         "Mozilla/5.0 (Linux; Android 6.0.1; SM-G920V Build/MMB29K) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/52.0.2743.98 Mobile Safari/537.36"},
        {7, "GoogleBot", "Googlebot/2.1 (+" + std::string(kCrawlerInfoPage) + ")"},
        {8, title, title},
    };
}

std::vector<ComposerMenuChoice> ComposerContentTypes() {
    return {
        {1, "HTML", "text/html"},
        {2, std::string(kComposerPlainTextWord), "text/plain"},
        {3, "JSON", "application/json"},
        {4, "XML", "application/xml"},
        {5, "Form Url Encoded", "application/x-www-form-urlencoded"},
        {6, "Form Multipart Data", "multipart/form-data; boundary=__velmora__"},
    };
}

// A separator follows the SOAP and the form samples, so the menu reads REST, SOAP | Form | Text,
// HTML.
std::vector<ui::PopupMenuItem> ComposerSamplesMenu() {
    std::vector<ui::PopupMenuItem> items;
    for (const SampleTemplate& sample : kSamples) {
        items.push_back(ui::PopupMenuItem::Command(sample.command, sample.caption));
        if (sample.command == kSampleSoapApi || sample.command == kSampleFormUrlEncoded)
            items.push_back(ui::PopupMenuItem::Separator());
    }
    return items;
}

std::vector<ui::PopupMenuItem> ComposerUserAgentMenu() { return MenuOf(ComposerUserAgents()); }
std::vector<ui::PopupMenuItem> ComposerContentTypeMenu() { return MenuOf(ComposerContentTypes()); }

std::optional<ComposerTexts> ComposerSampleRequest(int command, std::string_view userAgent) {
    const SampleTemplate* sample = nullptr;
    // Commands in kSamples are distinct, so at most one candidate matches.
    for (const SampleTemplate& candidate : kSamples)
        if (candidate.command == command) sample = &candidate;
    if (sample == nullptr) return std::nullopt;

    const std::string host(kComposerExampleHost);
    // The fresh request starts from the program's own user agent. The User-Agent merge further
    // down replaces that header with the first choice, the Chrome string.
    ComposerTexts texts = NewComposerRequest(userAgent);
    texts.head = MergeHeaderLines(texts.head, "Content-Type", sample->contentType);
    // Only the SOAP sample gets a SOAPAction header, and it points at the example host.
    if (command == kSampleSoapApi) texts.head = MergeHeaderLines(texts.head, "SOAPAction", "http://" + host + "/soap/action");
    texts.body = SampleBody(command);
    texts.method = "POST";
    texts.url = "http://" + host + "/?action=myaction";
    texts.head = MergeHeaderLines(texts.head, "Host", host);
    texts.head = MergeHeaderLines(texts.head, "Accept", "*/*");
    texts.head = MergeHeaderLines(texts.head, "Connection", "close");
    texts.head = MergeHeaderLines(texts.head, "User-Agent", ComposerUserAgents().front().value);
    // These two run last, on the finished url, head and body, so the Content-Length matches the
    // body set above.
    return UpdateComposerContentLength(UpdateHostHeader(std::move(texts)));
}

// Looks up `command` in the user-agent choices and sets User-Agent through WithChoice.
std::optional<ComposerTexts> WithComposerUserAgent(const ComposerTexts& texts, int command) {
    return WithChoice(texts, ComposerUserAgents(), command, "User-Agent");
}

// Looks up `command` in the content-type choices and sets Content-Type through WithChoice.
std::optional<ComposerTexts> WithComposerContentType(const ComposerTexts& texts, int command) {
    return WithChoice(texts, ComposerContentTypes(), command, "Content-Type");
}

}  // namespace velmora::tools
