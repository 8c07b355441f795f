#include "formats/body_files.h"

namespace velmora::formats {
using namespace velmora::link;
using namespace velmora::session;

namespace {

bool WriteBytes(std::FILE* file, std::string_view bytes) {
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool WriteBlocks(std::FILE* file, const MessagePart& part) {
    for (const ContentBlock& block : part.Blocks) {
        if (!block.Payload || block.Length == 0) continue;
        if (!WriteBytes(file, {reinterpret_cast<const char*>(block.Payload.get()), block.Length})) {
            return false;
        }
    }
    return true;
}

std::string_view UpToFirstNul(std::string_view text) { return text.substr(0, text.find('\0')); }

bool WriteSide(std::FILE* file, const MessagePart& side, bool writeHeads, bool writeBodies) {
    return WriteMessagePart(file, side.Header, writeBodies ? &side : nullptr, writeHeads);
}

}  // namespace

bool WriteMessagePart(std::FILE* file, std::string_view head, const MessagePart* part, bool writeHead) {
    if (!file) return false;
    bool written = !writeHead || WriteBytes(file, UpToFirstNul(head));
    if (written && part && part->ContentBytes != 0) written = WriteBlocks(file, *part);
    return std::fflush(file) == 0 && written;
}

bool WriteTransactionText(std::FILE* file, const SessionItem* transaction, bool writeHeads,
                          bool writeBodies) {
    if (!file || !transaction) return false;
    const bool written = WriteSide(file, transaction->Request, writeHeads, writeBodies) &&
                         WriteBytes(file, "\r\n") &&
                         WriteSide(file, transaction->Response, writeHeads, writeBodies);
    return std::fflush(file) == 0 && written;
}

bool SaveContentToFile(const SessionItem* transaction, const std::string& path, int side) {
    if (!transaction || (side != kRequestSide && side != kResponseSide)) return false;
    const MessagePart& part = side == kRequestSide ? transaction->Request : transaction->Response;
    if (part.ContentBytes == 0) return false;

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = WriteBlocks(file, part);
    return std::fclose(file) == 0 && written;
}

}  // namespace velmora::formats
