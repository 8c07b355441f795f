#pragma once
// The session file: captured transactions kept on disk as one XML document,
// root "VelmoraSession" with one "Http" element per record (written and read
// by SessionItem::WriteXml and SessionItem::ReadXml). The full form holds the
// body blocks, WebSocket frames, gRPC messages and events; the short form,
// used as text for log sharing, leaves them out.
//
// Printed in tinyxml2's indented form without an XML declaration or byte-order
// signature; read as tinyxml2 parses it with entity processing on and white
// space preserved (the plain printed form record by record by a quicker
// reader, formats/session_stream_reader.h).
// Nothing throws out of these functions: running out of memory ends as false.
// UI thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/read_progress.h"
#include "session/session_item.h"

namespace tinyxml2 {
class XMLElement;
}

namespace velmora::formats {

constexpr const char* kSessionRootElement = "VelmoraSession";
constexpr int32_t kSessionFileVersion = 3;

// Writes the full form of `items` (in order) to `path`. The document is
// printed record by record into a temporary file in the target's folder,
// which replaces the target only when every write, the flush and the close
// succeeded; on failure the previous file stays as it was. `error` (when
// given) is set only on failure:
//   "Failed to serialize item N." (N the zero-based index; a null entry too),
//   "Cannot open file for writing: " + the C library's message,
//   "XML write failed: " + the C library's message,
//   "Unexpected exception during save."
bool SaveSessionFile(const std::vector<session::SessionItem*>& items, const std::string& path,
                     std::string* error = nullptr);

// The short form of `items` as text; empty on any failure.
std::string SaveSessionString(const std::vector<session::SessionItem*>& items);

// Replaces the contents of `items` (destroying what it held) with the records
// of a full-form file. One record that cannot be read fails the whole load
// and leaves the list empty, as does a missing root, an unsupported version or
// a parse error. A root without records loads as an empty list (true).
// `error` (when given) is set only on failure, to why the file was refused:
//   tinyxml2's error text, which names the line, for a damaged document,
//   "The document has no VelmoraSession root element.",
//   "Unsupported session file version: V.",
//   "Failed to read item N." (N the zero-based index of the record; the
//   tinyxml2 path adds " (line L)"),
//   "Out of memory while loading."
bool LoadSessionFile(std::vector<session::SessionItem*>& items, const std::string& path,
                     std::string* error = nullptr);
// The same into records the caller owns.
bool LoadSessionFile(std::vector<std::unique_ptr<session::SessionItem>>& items, const std::string& path,
                     std::string* error = nullptr);

// The same, telling `progress` the bytes read of the file's size as the load
// goes on (never more than 4 MiB apart; `done` never goes down, and a
// document that the quick reader leaves to tinyxml2 is read again from its
// start). When `progress` returns false the load stops: false, `items` empty,
// `cancelled` true and `error` untouched; a load that was not cancelled sets
// `cancelled` false.
bool LoadSessionFile(std::vector<std::unique_ptr<session::SessionItem>>& items, const std::string& path,
                     std::string* error, const ReadProgress& progress, bool& cancelled);

// The same for short-form text.
bool LoadSessionString(std::vector<session::SessionItem*>& items, std::string_view text,
                       std::string* error = nullptr);
bool LoadSessionString(std::vector<std::unique_ptr<session::SessionItem>>& items, std::string_view text,
                       std::string* error = nullptr);

// False when the root's "Version" reads as an integer outside 1 to 3; an
// absent or unreadable version is accepted.
bool IsSessionVersionSupported(const tinyxml2::XMLElement* root);

}  // namespace velmora::formats
