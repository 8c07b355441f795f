/*
 * Saves and loads session documents: a root element carrying a Version attribute, with one "Http"
 * child per SessionItem. Saving prints the document record by record, either to an
 * AtomicFileWriter in the full form or into a string in the short form. Loading first tries the
 * streaming reader (StreamSessionFile or StreamSessionText) and builds a whole tinyxml2 document
 * only when that reader answers NotHandled. Every loader clears its list first, catches every
 * exception and answers false with an out-of-memory message. The unique_ptr overloads load into
 * raw pointers and hand them over with TakeOwnership on every path.
 */
#include "formats/session_file.h"

#include <fcntl.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "formats/session_stream_reader.h"
#include "formats/streamed_print.h"
#include "formats/xml_escaping.h"
#include "platform/folders.h"
#include "platform/regular_file.h"

namespace velmora::formats {
using namespace velmora::platform;
using namespace velmora::link;
using namespace velmora::session;

namespace {

// Prints the session document of `items` record by record (streamed_print.h)
// in tinyxml2's indented form. `failedItem` receives the index of a record
// that could not be written.
PrintResult PrintSessionDocument(const std::vector<SessionItem*>& items, bool shortForm, const PrintSink& sink,
                                 size_t& failedItem) {
    StreamedXmlDocument document;
    document.rootName = kSessionRootElement;
    document.pushRootAttributes = [](tinyxml2::XMLPrinter& printer) {
        printer.PushAttribute("Version", kSessionFileVersion);
    };
    document.itemName = "Http";
    document.count = items.size();
    // A null record makes writeItem return false, just as a record whose WriteXml fails does.
    document.writeItem = [&](size_t i, tinyxml2::XMLElement* element) {
        return items[i] != nullptr && items[i]->WriteXml(element, shortForm);
    };
    return PrintStreamedXml(document, sink, failedItem);
}

// Reads the records of `document` (already loaded or parsed, `loadError` the
// result) into the empty `items`; on any failure `items` is emptied again and
// `error` (when given) says why.
bool ReadSessionDocument(std::vector<SessionItem*>& items, const tinyxml2::XMLDocument& document,
                         tinyxml2::XMLError loadError, bool shortForm, std::string* error) {
    // Clearing here means a list that was partly read never survives a failure; `error` is written
    // only when a pointer was given.
    auto fail = [&](std::string reason) {
        ClearSessionItems(items);
        if (error) *error = std::move(reason);
        return false;
    };
    // The load or parse result is checked before the root element, so a malformed file reports
    // tinyxml2's own message.
    if (loadError != tinyxml2::XML_SUCCESS) return fail(document.ErrorStr());
    const tinyxml2::XMLElement* root = document.FirstChildElement(kSessionRootElement);
    if (!root) return fail(std::string("The document has no ") + kSessionRootElement + " root element.");
    if (!IsSessionVersionSupported(root)) return fail(UnsupportedVersionError(root->Attribute("Version")));
    for (const tinyxml2::XMLElement* element = root->FirstChildElement("Http"); element;
         element = element->NextSiblingElement("Http")) {
        items.push_back(nullptr);  // the slot first, so a refused allocation leaks nothing
        items.back() = new SessionItem;
        if (!items.back()->ReadXml(element, shortForm)) {
            // The index counts from zero: the third "Http" element gives 2. The line note is
            // inserted before the message's last character, so a message ending in '.' keeps its
            // period at the end.
            std::string reason = FailedItemError(items.size() - 1);
            reason.insert(reason.size() - 1, " (line " + std::to_string(element->GetLineNum()) + ")");
            return fail(std::move(reason));
        }
    }
    return true;
}

// Moves the records of `raw` into owning pointers.
void TakeOwnership(std::vector<SessionItem*>& raw, std::vector<std::unique_ptr<SessionItem>>& owned) {
    // Records already in `owned` are destroyed here. Each raw pointer is nulled once it is
    // wrapped, so no record is owned twice, and `raw` ends up empty.
    owned.clear();
    owned.reserve(raw.size());
    for (SessionItem*& item : raw) {
        owned.emplace_back(item);
        item = nullptr;
    }
    raw.clear();
}

constexpr const char* kOutOfMemoryError = "Out of memory while loading.";

// Why the session file at `path` could not be opened.
std::string OpenFailureError(const std::string& path, const std::string& problem) {
    return "The file \"" + path + "\" cannot be opened: " + problem + ".";
}

// The file for tinyxml2 read through a stream that reports each read of at
// most kSessionProgressStepBytes to `progress`, and fails the read when it is
// cancelled.
class ProgressFile {
public:
    // `progress_` is only a reference, so the ReadProgress passed in must outlive this object; in
    // LoadSessionFile it is the local `onward`.
    ProgressFile(const std::string& path, const ReadProgress& progress) : progress_(progress) {
        fd_ = OpenRegularFileForReading(path, &problem_);
        if (fd_ < 0) return;
        // The size is taken once, as the progress total. A failed lseek (-1) or an empty file
        // gives a total of 0.
        const off_t size = lseek(fd_, 0, SEEK_END);
        size_ = size > 0 ? static_cast<uint64_t>(size) : 0;
        lseek(fd_, 0, SEEK_SET);
        // No write function is needed for a stream opened "r". Close closes `fd_` when the stream
        // is fclosed.
        const cookie_io_functions_t functions{&Read, nullptr, &Seek, &Close};
        stream_ = fopencookie(this, "r", functions);
        // Close will never run for a stream that was not made, so the descriptor is closed here
        // and errno is kept as the reason.
        if (stream_ == nullptr) {
            problem_.error = errno;
            close(fd_);
        }
    }
    // fclose calls Close, which closes `fd_`, so no separate close is needed.
    ~ProgressFile() {
        if (stream_ != nullptr) std::fclose(stream_);
    }
    ProgressFile(const ProgressFile&) = delete;
    ProgressFile& operator=(const ProgressFile&) = delete;

    FILE* Stream() const { return stream_; }
    bool Cancelled() const { return cancelled_; }
    // Why the file was not opened (when Stream() is null).
    const FileOpenProblem& Problem() const { return problem_; }

private:
    static ssize_t Read(void* cookie, char* buffer, size_t size) {
        auto& self = *static_cast<ProgressFile*>(cookie);
        // Once cancelled, every later read fails at once, so tinyxml2's load ends without reading
        // further.
        if (self.cancelled_) return -1;
        ssize_t got;
        do {
            // Capping each read at kSessionProgressStepBytes reports progress at least once per
            // step; a read interrupted by a signal is retried.
            got = read(self.fd_, buffer, std::min(size, kSessionProgressStepBytes));
        } while (got < 0 && errno == EINTR);
        // End of file (0) and errors (negative) go back to stdio without a progress report.
        if (got <= 0) return got;
        self.position_ += static_cast<uint64_t>(got);
        // `done` is clamped to the size measured at open, since the file may have grown: with a
        // size of 100 and 120 bytes read, it reports 100 of 100.
        if (!self.progress_(std::min(self.position_, self.size_), self.size_)) {
            self.cancelled_ = true;
            return -1;
        }
        return got;
    }
    // Keeping `position_` in step with the descriptor makes progress after a rewind count from the
    // new offset.
    static int Seek(void* cookie, off64_t* offset, int whence) {
        auto& self = *static_cast<ProgressFile*>(cookie);
        const off64_t at = lseek64(self.fd_, *offset, whence);
        if (at < 0) return -1;
        *offset = at;
        self.position_ = static_cast<uint64_t>(at);
        return 0;
    }
    static int Close(void* cookie) { return close(static_cast<ProgressFile*>(cookie)->fd_); }

    const ReadProgress& progress_;
    FileOpenProblem problem_;
    int fd_ = -1;
    FILE* stream_ = nullptr;
    uint64_t size_ = 0;
    uint64_t position_ = 0;
    bool cancelled_ = false;
};

}  // namespace

bool IsSessionVersionSupported(const tinyxml2::XMLElement* root) {
    const char* text = root->Attribute("Version");
    // An absent attribute is passed as nullopt, so the version test can tell it apart from an
    // empty value.
    return IsSessionVersionTextSupported(text ? std::optional<std::string_view>(text) : std::nullopt);
}

bool SaveSessionFile(const std::vector<SessionItem*>& items, const std::string& path, std::string* error) {
    auto fail = [&](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };
    try {
        velmora::platform::AtomicFileWriter file;
        // Every early return leaves the writer without a Commit. Only a successful Commit lets the
        // save succeed.
        if (!file.Open(path)) {
            return fail("Cannot open file for writing: " + velmora::platform::ErrorText(file.ErrorNumber()));
        }
        size_t failedItem = 0;
        const PrintResult result = PrintSessionDocument(
            items, /*shortForm=*/false, [&](const char* data, size_t size) { return file.Write(data, size); },
            failedItem);
        // A record failure is reported by its index rather than by an errno text, because the sink
        // did not fail.
        if (result == PrintResult::ItemFailed) {
            return fail("Failed to serialize item " + std::to_string(failedItem) + ".");
        }
        if (result == PrintResult::SinkFailed || !file.Commit()) {
            return fail("XML write failed: " + velmora::platform::ErrorText(file.ErrorNumber()));
        }
        return true;
    } catch (...) {
        // Building the message can itself throw, so the inner catch falls back to a plain false.
        try {
            return fail("Unexpected exception during save.");
        } catch (...) {
            return false;
        }
    }
}

std::string SaveSessionString(const std::vector<SessionItem*>& items) {
    try {
        std::string text;
        size_t failedItem = 0;
        const PrintResult result = PrintSessionDocument(
            items, /*shortForm=*/true,
            [&](const char* data, size_t size) {
                text.append(data, size);
                return true;
            },
            failedItem);
        // A partial or failed print gives an empty string, so emptiness is the only failure signal
        // here.
        return result == PrintResult::Done ? text : std::string();
    } catch (...) {
        return {};
    }
}

bool LoadSessionFile(std::vector<SessionItem*>& items, const std::string& path, std::string* error) {
    try {
        // Clearing first keeps records from an earlier load from mixing in. tinyxml2 is used only
        // when the streaming reader answers NotHandled.
        ClearSessionItems(items);
        const StreamedLoad streamed = StreamSessionFile(items, path, error);
        if (streamed != StreamedLoad::NotHandled) return streamed == StreamedLoad::Loaded;
        // Entities are expanded and white space is kept, so values read back as they were written.
        tinyxml2::XMLDocument document(/*processEntities=*/true, tinyxml2::PRESERVE_WHITESPACE);
        std::string openProblem;
        if (!LoadXmlFile(document, path, openProblem)) {
            if (error) *error = OpenFailureError(path, openProblem);
            return false;
        }
        // LoadXmlFile succeeding only means the file opened. A parse error still arrives through
        // ErrorID and is reported by ReadSessionDocument.
        return ReadSessionDocument(items, document, document.ErrorID(), /*shortForm=*/false, error);
    } catch (...) {
        ClearSessionItems(items);
        if (error) *error = kOutOfMemoryError;
        return false;
    }
}

bool LoadSessionFile(std::vector<std::unique_ptr<SessionItem>>& items, const std::string& path, std::string* error,
                     const ReadProgress& progress, bool& cancelled) {
    // `cancelled` is reset first. Without a progress callback the call goes to the plain overload
    // and can never be cancelled.
    cancelled = false;
    if (!progress) return LoadSessionFile(items, path, error);
    std::vector<SessionItem*> raw;
    bool loaded = false;
    try {
        uint64_t shown = 0;
        // `onward` keeps `done` from going backwards. If the streaming attempt reported 500 bytes
        // before answering NotHandled, the fallback's first report of 200 still reaches the caller
        // as 500.
        const ReadProgress onward = [&](uint64_t done, uint64_t total) {
            shown = std::max(shown, done);
            return progress(shown, total);
        };
        const StreamedLoad streamed = StreamSessionFile(raw, path, error, kSessionReadBufferBytes, onward);
        if (streamed == StreamedLoad::NotHandled) {
            ProgressFile file(path, onward);
            tinyxml2::XMLDocument document(/*processEntities=*/true, tinyxml2::PRESERVE_WHITESPACE);
            if (file.Stream() == nullptr) {
                if (error) *error = OpenFailureError(path, file.Problem().Text());
            } else if (const tinyxml2::XMLError read = document.LoadFile(file.Stream()); file.Cancelled()) {
                cancelled = true;
            } else {
                loaded = ReadSessionDocument(raw, document, read, /*shortForm=*/false, error);
            }
        } else {
            cancelled = streamed == StreamedLoad::Cancelled;
            loaded = streamed == StreamedLoad::Loaded;
        }
    } catch (...) {
        // The raw records are freed here; TakeOwnership below still runs and leaves `items` empty.
        ClearSessionItems(raw);
        loaded = false;
        if (error) *error = kOutOfMemoryError;
    }
    // This runs on every path, so `items` always ends up holding exactly what `raw` holds.
    TakeOwnership(raw, items);
    return loaded;
}

bool LoadSessionFile(std::vector<std::unique_ptr<SessionItem>>& items, const std::string& path, std::string* error) {
    std::vector<SessionItem*> raw;
    const bool loaded = LoadSessionFile(raw, path, error);
    TakeOwnership(raw, items);
    return loaded;
}

bool LoadSessionString(std::vector<SessionItem*>& items, std::string_view text, std::string* error) {
    try {
        ClearSessionItems(items);
        // The short form matches what SaveSessionString writes, so a string saved there loads back
        // here.
        const StreamedLoad streamed = StreamSessionText(items, text, /*shortForm=*/true, error);
        if (streamed != StreamedLoad::NotHandled) return streamed == StreamedLoad::Loaded;
        tinyxml2::XMLDocument document(/*processEntities=*/true, tinyxml2::PRESERVE_WHITESPACE);
        const tinyxml2::XMLError parsed = document.Parse(text.data(), text.size());
        return ReadSessionDocument(items, document, parsed, /*shortForm=*/true, error);
    } catch (...) {
        ClearSessionItems(items);
        if (error) *error = kOutOfMemoryError;
        return false;
    }
}

bool LoadSessionString(std::vector<std::unique_ptr<SessionItem>>& items, std::string_view text,
                       std::string* error) {
    std::vector<SessionItem*> raw;
    const bool loaded = LoadSessionString(raw, text, error);
    TakeOwnership(raw, items);
    return loaded;
}

}  // namespace velmora::formats
