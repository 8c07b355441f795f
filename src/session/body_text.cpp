/*
 * Builds a part's body as one string for the content views by walking its blocks in order. BytesOf
 * turns each block into a view, so a block without a payload or with a length of 0 adds nothing.
 * GetContentText joins every block of a text part, GetContentTextLimited stops at kTextViewerLimit
 * bytes and appends the note, and GetContentHexDump asks each block for a dump sized to the room
 * left.
 */
#include "session/body_text.h"

#include <algorithm>

namespace velmora::session {
using namespace velmora::link;

namespace {

std::string_view BytesOf(const ContentBlock& block) {
    if (!block.Payload || block.Length == 0) return {};
    return {reinterpret_cast<const char*>(block.Payload.get()), block.Length};
}

}  // namespace

std::string GetContentText(const MessagePart& part) {
    std::string text;
    if (!part.IsText()) return text;
    text.reserve(part.ContentBytes);
    for (const ContentBlock& block : part.Blocks) text += BytesOf(block);
    return text;
}

std::string GetContentTextLimited(const MessagePart& part, int* truncated) {
    if (truncated) *truncated = 0;
    std::string text;
    if (part.ContentBytes == 0) return text;
    text.reserve(std::min<size_t>(part.ContentBytes, kTextViewerLimit));
    for (const ContentBlock& block : part.Blocks) {
        const std::string_view bytes = BytesOf(block);
        if (bytes.empty()) continue;
        // Room is 0 once the text has reached the limit. For example, with text at 0x1FFFF0 of
        // 0x200000 bytes and a 100-byte block, 16 bytes are kept, the note follows, and the loop
        // ends.
        const size_t room = text.size() < kTextViewerLimit ? kTextViewerLimit - text.size() : 0;
        if (room < bytes.size()) {
            text += bytes.substr(0, room);
            text += kTextViewerNote;
            if (truncated) *truncated = 1;
            break;
        }
        text += bytes;
    }
    return text;
}

std::string GetContentHexDump(const MessagePart& part, bool withHex) {
    std::string text;
    for (const ContentBlock& block : part.Blocks) {
        // Only the rows up to the first that passes the mark: a body held in
        // one large block is not dumped whole.
        text += block.HexDumpPrefix(withHex, kHexViewerLimit + 1 - text.size());
        if (text.size() > kHexViewerLimit) {
            text += kHexViewerNote;
            break;
        }
    }
    return text;
}

}  // namespace velmora::session
