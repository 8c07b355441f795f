#include "tools/core/composer_model.h"

#include "tools/core/http_message_edit.h"

namespace velmora::tools {

ComposerTexts NewComposerRequest(std::string_view userAgent) {
    ComposerTexts texts;
    texts.method = "GET";
    texts.url = "http://";
    texts.head = "User-Agent: ";
    texts.head += userAgent;
    texts.head += "\r\nAccept: */*";
    return texts;
}

ComposerTexts LoadComposerRequest(const rules::ComposerRequest& request) {
    ComposerTexts texts;
    texts.method = request.Method;
    texts.url = request.Url;
    texts.body = request.Content;
    texts.head = UpdateContentLength(request.Headers, texts.body, nullptr).head;
    return texts;
}

rules::ComposerRequest BuildComposerRequest(const ComposerTexts& texts, std::string_view name) {
    rules::ComposerRequest request;
    request.Name = std::string(name);
    request.Method = texts.method;
    request.Url = texts.url;
    request.Headers = texts.head;
    request.Content = texts.body;
    return request;
}

session::LexerKind GetBodyLexerKind(const ComposerTexts& texts) {
    return session::LexerKindFromHeaders(texts.head);
}

}  // namespace velmora::tools
