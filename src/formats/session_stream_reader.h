#pragma once
// The quick reader of session documents behind LoadSessionFile and
// LoadSessionString. It reads the document record by record, from a
// buffer that holds a piece of the file at a time, straight into the
// records: no document tree, no copy of the whole file.
//
// It takes only the plain form that the session file is printed in:
// elements, attributes in quotes, CDATA sections and white space between
// them. Anything else (a declaration, a comment, text, an entity or a CR in
// an attribute, a CR in a CDATA section, a NUL byte, tinyxml2's more lenient
// spellings of tags) it leaves alone (NotHandled), having destroyed any
// records it made, and the caller reads the document with tinyxml2 instead.
// So every document loads exactly as tinyxml2 would load it; this reader only
// answers, faster, where the answer is certain.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/read_progress.h"
#include "session/session_item.h"

namespace velmora::formats {

enum class StreamedLoad {
    Loaded,      // `items` holds the records
    Failed,      // the document loads as nothing (false); `items` is empty, the
                 // reason in the caller's error text
    NotHandled,  // not in the plain form: read it with tinyxml2; `items` is empty
    Cancelled,   // the progress callback asked to stop; `items` is empty
};

// The buffer the file is read through at first; it grows to hold the
// largest element.
constexpr size_t kSessionReadBufferBytes = 256 * 1024;

// From this file size on, threads beside the reading one fill the records
// from the elements read (the answer is the same; the first record that
// fails is the one named).
constexpr uint64_t kSessionFillBesideFromBytes = 32u << 20;

// Reads the full form from the file at `path` into the empty `items`.
// `progress` (when set) hears the bytes read of the file's size when opened
// after each read, never more than kSessionProgressStepBytes apart.
StreamedLoad StreamSessionFile(std::vector<session::SessionItem*>& items, const std::string& path,
                               std::string* error = nullptr, size_t bufferBytes = kSessionReadBufferBytes,
                               const ReadProgress& progress = {},
                               uint64_t fillBesideFromBytes = kSessionFillBesideFromBytes);

// The most one read takes while progress is reported.
constexpr size_t kSessionProgressStepBytes = 4 * 1024 * 1024;

// Reads `text` into the empty `items`, in the short form when asked.
StreamedLoad StreamSessionText(std::vector<session::SessionItem*>& items, std::string_view text, bool shortForm,
                               std::string* error = nullptr);

// Why a document was refused, as LoadSessionFile tells it.
std::string UnsupportedVersionError(std::string_view version);
std::string FailedItemError(size_t index);
// A document that ends inside markup beginning on `line` (1 for the first).
std::string CutOffError(size_t line);

// The version rule of IsSessionVersionSupported for the root's "Version"
// attribute text (nothing when the root has none).
bool IsSessionVersionTextSupported(std::optional<std::string_view> version);

}  // namespace velmora::formats
