#include "formats/session_stream_reader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "formats/session_file.h"
#include "formats/xml_element_tree.h"
#include "platform/number_scan.h"
#include "platform/process_info.h"
#include "platform/regular_file.h"

namespace velmora::formats {
using namespace velmora::platform;
using namespace velmora::link;
using namespace velmora::session;

namespace {

constexpr int32_t kOldestSessionFileVersion = 1;

// Deeper elements are left to tinyxml2 (the session file nests six deep).
constexpr size_t kMostDepth = 64;

constexpr std::string_view kCDataStart = "<![CDATA[";

// ---------------------------------------------------------------------------
// The bytes of the document at hand: the whole text, or a window on the file
// that moves on and grows on request.

class DocumentWindow {
public:
    explicit DocumentWindow(std::string_view text) : bytes_(text) {}
    DocumentWindow(int fd, size_t capacity, const ReadProgress& progress)
        : fd_(fd), capacity_(capacity < 16 ? 16 : capacity), progress_(progress) {
        struct stat info {};
        if (fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) {
            unread_ = static_cast<uint64_t>(info.st_size);
            fileSize_ = *unread_;
        }
    }
    ~DocumentWindow() {
        if (buffer_ != nullptr) munmap(buffer_, mapped_);
        if (fd_ >= 0) close(fd_);
    }
    DocumentWindow(const DocumentWindow&) = delete;
    DocumentWindow& operator=(const DocumentWindow&) = delete;

    std::string_view Bytes() const { return bytes_; }
    // Whether the bytes ended with the document (not with a read error or a
    // cancel).
    bool EndedCleanly() const { return fd_ < 0 || (ended_ && !readFailed_ && !cancelled_); }
    // Whether the progress callback asked to stop.
    bool Cancelled() const { return cancelled_; }
    // The line breaks in the bytes dropped so far.
    size_t DroppedLines() const { return droppedLines_; }
    // The file's size when opened (0 for a text, or a file of unknown size).
    uint64_t FileSize() const { return fileSize_; }

    // Drops the bytes before `keepFrom` and reads more behind the rest
    // (growing the buffer when the rest fills it); false when no more bytes
    // came: the end of the text or file, or a read error. The buffer grows in
    // place and never far beyond what the file still holds, so a document
    // whose one element runs to its end costs about its size in memory, not
    // twice or three times that.
    bool MoveOn(size_t keepFrom) {
        if (fd_ < 0 || ended_) return false;
        const size_t kept = bytes_.size() - keepFrom;
        droppedLines_ += static_cast<size_t>(std::count(bytes_.data(), bytes_.data() + keepFrom, '\n'));
        if (kept != 0 && keepFrom != 0) std::memmove(buffer_, bytes_.data() + keepFrom, kept);
        if (buffer_ == nullptr || kept == capacity_) {
            size_t capacity = buffer_ != nullptr ? capacity_ * 2 : capacity_;
            // The file's size when opened, with a page to spare to see its end.
            if (unread_ && *unread_ + kept + kPageBytes < capacity)
                capacity = std::max(kept + kPageBytes, static_cast<size_t>(*unread_ + kept + kPageBytes));
            if (!Resize(capacity)) {
                ended_ = readFailed_ = true;
                return false;
            }
        }
        size_t size = kept;
        while (size < capacity_) {
            const size_t wanted = progress_ ? std::min(capacity_ - size, kSessionProgressStepBytes) : capacity_ - size;
            const ssize_t got = read(fd_, buffer_ + size, wanted);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                ended_ = true;
                readFailed_ = got < 0;
                break;
            }
            size += static_cast<size_t>(got);
            if (unread_) *unread_ -= std::min<uint64_t>(*unread_, static_cast<uint64_t>(got));
            read_ += static_cast<uint64_t>(got);
            // A file that grew while read is reported as read in full.
            if (progress_ && !progress_(std::min(read_, fileSize_), fileSize_)) {
                ended_ = cancelled_ = true;
                return false;
            }
        }
        bytes_ = std::string_view(buffer_, size);
        return size > kept;
    }

private:
    static constexpr size_t kPageBytes = 4096;

    bool Resize(size_t capacity) {
        const size_t bytes = (capacity + kPageBytes - 1) / kPageBytes * kPageBytes;
        void* grown = buffer_ == nullptr
                          ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                          : mremap(buffer_, mapped_, bytes, MREMAP_MAYMOVE);
        if (grown == MAP_FAILED) return false;
        buffer_ = static_cast<char*>(grown);
        mapped_ = bytes;
        capacity_ = capacity;
        return true;
    }

    std::string_view bytes_;
    int fd_ = -1;
    size_t capacity_ = 0;
    char* buffer_ = nullptr;
    size_t mapped_ = 0;
    std::optional<uint64_t> unread_;  // what the file still holds beyond the buffer, as far as known
    size_t droppedLines_ = 0;
    bool ended_ = false;
    bool readFailed_ = false;
    const ReadProgress& progress_ = kNoProgress;
    uint64_t fileSize_ = 0;
    uint64_t read_ = 0;
    bool cancelled_ = false;

    static inline const ReadProgress kNoProgress;
};

// ---------------------------------------------------------------------------
// The plain form. Each step reads from `p` up to `end`: Done moves `p` past
// what it read, More asks for bytes beyond `end`, Refused means the bytes are
// not in the plain form.

enum class Step { Done, More, Refused };

// tinyxml2's white space (isspace of the "C" locale).
bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; }

bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; }

// Bytes from 0x80 on may belong to a name for tinyxml2; they are not read
// here.
bool IsHighByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

const char* SkipSpace(const char* p, const char* end) {
    while (p < end && IsSpace(*p)) ++p;
    return p;
}

// An element or attribute name at `p`, which holds a name start.
Step ReadName(const char*& p, const char* end, std::string_view& name) {
    const char* start = p;
    const char* q = p + 1;
    while (q < end && IsNameChar(*q)) ++q;
    if (q == end) return Step::More;
    if (IsHighByte(*q)) return Step::Refused;
    name = std::string_view(start, static_cast<size_t>(q - start));
    p = q;
    return Step::Done;
}

// An attribute value taken as it stands: tinyxml2 would change one holding
// an entity or a CR, and ends its text at a NUL.
bool IsPlainAttributeValue(std::string_view value) {
    for (const char c : value) {
        if (c == '&' || c == '\r' || c == '\0') return false;
    }
    return true;
}

// A CDATA section's text taken as it stands: tinyxml2 turns CRs into line
// feeds and ends its text at a NUL.
bool IsPlainCDataText(std::string_view text) {
    return std::memchr(text.data(), '\r', text.size()) == nullptr &&
           std::memchr(text.data(), '\0', text.size()) == nullptr;
}

// A start tag at `p` ('<' and a name start): the element with its attributes
// becomes the last child of `parent`.
Step ReadStartTag(const char*& p, const char* end, XmlElementTree& tree, XmlElementTree::Index parent,
                  XmlElementTree::Index& index, bool& selfClosed) {
    const char* q = p + 1;
    std::string_view name;
    if (const Step step = ReadName(q, end, name); step != Step::Done) return step;
    index = tree.AddElement(parent, name);
    for (;;) {
        q = SkipSpace(q, end);
        if (q == end) return Step::More;
        if (*q == '>') {
            selfClosed = false;
            p = q + 1;
            return Step::Done;
        }
        if (*q == '/') {
            if (q + 1 == end) return Step::More;
            if (q[1] != '>') return Step::Refused;
            selfClosed = true;
            p = q + 2;
            return Step::Done;
        }
        if (!IsNameStart(*q)) return Step::Refused;
        std::string_view attribute;
        if (const Step step = ReadName(q, end, attribute); step != Step::Done) return step;
        if (*q != '=') return Step::Refused;
        if (++q == end) return Step::More;
        const char quote = *q;
        if (quote != '"' && quote != '\'') return Step::Refused;
        ++q;
        const auto* close = static_cast<const char*>(std::memchr(q, quote, static_cast<size_t>(end - q)));
        if (close == nullptr) return Step::More;
        const std::string_view value(q, static_cast<size_t>(close - q));
        if (!IsPlainAttributeValue(value) || tree.LastElementHasAttribute(attribute)) return Step::Refused;
        tree.AddAttribute(attribute, value);
        q = close + 1;
    }
}

// A CDATA section at `p`; its text in `text`.
Step ReadCData(const char*& p, const char* end, std::string_view& text) {
    if (static_cast<size_t>(end - p) < kCDataStart.size()) return Step::More;
    if (std::string_view(p, kCDataStart.size()) != kCDataStart) return Step::Refused;
    const char* start = p + kCDataStart.size();
    for (const char* q = start;;) {
        const auto* bracket = static_cast<const char*>(std::memchr(q, ']', static_cast<size_t>(end - q)));
        if (bracket == nullptr || end - bracket < 3) return Step::More;
        if (bracket[1] == ']' && bracket[2] == '>') {
            text = std::string_view(start, static_cast<size_t>(bracket - start));
            if (!IsPlainCDataText(text)) return Step::Refused;
            p = bracket + 3;
            return Step::Done;
        }
        q = bracket + 1;
    }
}

// One child of the root at `p` ('<'): an element with everything below it
// (then the tree holds it) or a CDATA section (then the tree is empty).
Step ReadRootChild(const char*& p, const char* end, XmlElementTree& tree) {
    tree.Clear();
    if (end - p < 2) return Step::More;
    if (*p != '<') return Step::Refused;  // text
    if (p[1] == '!') {
        std::string_view ignored;
        return ReadCData(p, end, ignored);
    }
    if (!IsNameStart(p[1])) return Step::Refused;

    XmlElementTree::Index open[kMostDepth];
    size_t depth = 0;
    const char* q = p;
    XmlElementTree::Index index = 0;
    bool selfClosed = false;
    if (const Step step = ReadStartTag(q, end, tree, XmlElementTree::kNone, index, selfClosed); step != Step::Done) {
        return step;
    }
    if (!selfClosed) open[depth++] = index;
    while (depth > 0) {
        q = SkipSpace(q, end);
        if (end - q < 2) return Step::More;
        if (*q != '<') return Step::Refused;  // text
        const XmlElementTree::Index parent = open[depth - 1];
        if (q[1] == '/') {
            // Only the plain end tag of the open element: "</Name>".
            const std::string_view name = tree.NameOf(parent);
            if (static_cast<size_t>(end - q) < name.size() + 3) return Step::More;
            if (std::string_view(q + 2, name.size()) != name || q[2 + name.size()] != '>') return Step::Refused;
            q += name.size() + 3;
            --depth;
        } else if (q[1] == '!') {
            std::string_view text;
            if (const Step step = ReadCData(q, end, text); step != Step::Done) return step;
            tree.AddCData(parent, text);
        } else if (IsNameStart(q[1])) {
            if (const Step step = ReadStartTag(q, end, tree, parent, index, selfClosed); step != Step::Done) {
                return step;
            }
            if (!selfClosed) {
                if (depth == kMostDepth) return Step::Refused;
                open[depth++] = index;
            }
        } else {
            return Step::Refused;  // a declaration, a processing instruction, ...
        }
    }
    p = q;
    return Step::Done;
}

// ---------------------------------------------------------------------------
// Records filled beside the reading thread. The reader parses each record's
// element into a tree as it always does; the element's bytes and its tree go
// into a job of their own (the window moves on under the reader), and the
// pool's threads fill the records from the jobs, each exactly as the reader
// would. Which record failed first is all the order the jobs keep.

// An element this large is read on the reading thread, where its bytes are
// not copied.
constexpr size_t kDecodeHereFromBytes = 4u << 20;

size_t DecoderThreads() {
    const int cores = velmora::platform::UsableProcessorCount();
    return cores > 4 ? 3 : cores > 1 ? static_cast<size_t>(cores - 1) : 1;
}

class RecordDecoders {
public:
    RecordDecoders(size_t threads, bool shortForm) : shortForm_(shortForm), jobs_(kJobsPerThread * threads) {
        for (Job& job : jobs_) free_.push_back(&job);
        try {
            for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // Fewer threads, or none: Running tells.
        }
    }
    ~RecordDecoders() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        workWaiting_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }
    RecordDecoders(const RecordDecoders&) = delete;
    RecordDecoders& operator=(const RecordDecoders&) = delete;

    bool Running() const { return !threads_.empty(); }

    // Queues `item`, entry `index` of the list, to be filled from `tree`,
    // whose views lie in `bytes`. Waits while every job is taken.
    void Add(size_t index, SessionItem* item, const XmlElementTree& tree, std::string_view bytes) {
        Job* job = nullptr;
        {
            std::unique_lock lock(mutex_);
            jobFreed_.wait(lock, [this] { return !free_.empty(); });
            job = free_.back();
            free_.pop_back();
        }
        try {
            job->bytes.assign(bytes);
            job->tree = tree;
        } catch (...) {
            std::lock_guard lock(mutex_);
            free_.push_back(job);
            throw;
        }
        job->tree.MoveViews(bytes.data(), bytes.size(), job->bytes.data());
        job->item = item;
        job->index = index;
        {
            std::lock_guard lock(mutex_);
            queued_.push_back(job);
        }
        workWaiting_.notify_one();
    }

    // Whether a record filled so far failed.
    bool AnyFailed() {
        std::lock_guard lock(mutex_);
        return failed_.has_value();
    }

    // Waits until every queued record is filled; the lowest index of the
    // records that failed.
    std::optional<size_t> Finish() {
        std::unique_lock lock(mutex_);
        allDone_.wait(lock, [this] { return queued_.empty() && busy_ == 0; });
        return failed_;
    }

private:
    static constexpr size_t kJobsPerThread = 16;

    struct Job {
        std::string bytes;
        XmlElementTree tree;
        SessionItem* item = nullptr;
        size_t index = 0;
    };

    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            workWaiting_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
            if (stopping_) return;
            Job* job = queued_.front();
            queued_.pop_front();
            ++busy_;
            lock.unlock();
            const bool read = job->item->ReadXml(job->tree.Root(), shortForm_);
            lock.lock();
            --busy_;
            if (!read && (!failed_ || job->index < *failed_)) failed_ = job->index;
            free_.push_back(job);
            jobFreed_.notify_one();
            if (queued_.empty() && busy_ == 0) allDone_.notify_all();
        }
    }

    const bool shortForm_;
    std::vector<Job> jobs_;
    std::mutex mutex_;
    std::vector<Job*> free_;
    std::deque<Job*> queued_;
    size_t busy_ = 0;
    bool stopping_ = false;
    std::optional<size_t> failed_;
    std::condition_variable workWaiting_;
    std::condition_variable jobFreed_;
    std::condition_variable allDone_;
    std::vector<std::thread> threads_;
};

// ---------------------------------------------------------------------------
// The document

class SessionStreamReader {
public:
    // From `fillBesideFromBytes` of file size on, threads beside this one
    // fill the records (never for a text).
    SessionStreamReader(DocumentWindow& window, std::vector<SessionItem*>& items, bool shortForm, std::string* error,
                        uint64_t fillBesideFromBytes = UINT64_MAX)
        : window_(window),
          items_(items),
          shortForm_(shortForm),
          error_(error),
          fillBesideFromBytes_(fillBesideFromBytes) {}

    StreamedLoad Read() {
        StreamedLoad result = ReadDocument();
        if (window_.Cancelled()) result = StreamedLoad::Cancelled;
        if (result != StreamedLoad::Loaded) ClearSessionItems(items_);
        return result;
    }

private:
    // Runs `step` at the reading position, moving the window on as often as
    // it asks for more; false when refused or the document ends first.
    template <typename StepFunction>
    bool Run(StepFunction step) {
        for (;;) {
            const std::string_view bytes = window_.Bytes();
            const char* p = bytes.data() + pos_;
            const Step result = step(p, bytes.data() + bytes.size());
            if (result == Step::Done) {
                pos_ = static_cast<size_t>(p - bytes.data());
                return true;
            }
            if (result == Step::Refused) return false;
            if (!window_.MoveOn(pos_)) {
                // More was wanted and the document ended: no reader can make
                // a document of it, so it is refused here, in this one read.
                if (window_.EndedCleanly() && !cutOffLine_) {
                    const std::string_view held = window_.Bytes();
                    cutOffLine_ = window_.DroppedLines() + 1 +
                                  static_cast<size_t>(std::count(held.data(), held.data() + pos_, '\n'));
                }
                return false;
            }
            pos_ = 0;
        }
    }

    // Skips white space up to the next byte; false when the document ends.
    bool SkipToContent() {
        return Run([](const char*& p, const char* end) {
            p = SkipSpace(p, end);
            return p == end ? Step::More : Step::Done;
        });
    }

    bool NextBytesAre(std::string_view expected) {
        return Run([&](const char*& p, const char* end) {
            if (static_cast<size_t>(end - p) < expected.size()) return Step::More;
            if (std::string_view(p, expected.size()) != expected) return Step::Refused;
            p += expected.size();
            return Step::Done;
        });
    }

    // Nothing but white space up to the end of the document.
    bool OnlySpaceFollows() {
        for (;;) {
            const std::string_view bytes = window_.Bytes();
            const char* p = SkipSpace(bytes.data() + pos_, bytes.data() + bytes.size());
            if (p != bytes.data() + bytes.size()) return false;
            pos_ = bytes.size();
            if (!window_.MoveOn(pos_)) return true;
            pos_ = 0;
        }
    }

    StreamedLoad ReadDocument() {
        if (!SkipToContent()) return StreamedLoad::NotHandled;  // empty: tinyxml2 names that
        const StreamedLoad read = ReadContent();
        if (read == StreamedLoad::NotHandled && cutOffLine_) return Fail(CutOffError(*cutOffLine_));
        return read;
    }

    StreamedLoad ReadContent() {
        // The root must be the first thing in the document.
        bool selfClosed = false;
        const bool rootRead = Run([&](const char*& p, const char* end) {
            tree_.Clear();
            if (end - p < 2) return Step::More;
            if (*p != '<' || !IsNameStart(p[1])) return Step::Refused;
            XmlElementTree::Index index = 0;
            return ReadStartTag(p, end, tree_, XmlElementTree::kNone, index, selfClosed);
        });
        if (!rootRead || tree_.Root().Name() != kSessionRootElement) return StreamedLoad::NotHandled;
        if (const auto version = tree_.Root().Attribute("Version"); !IsSessionVersionTextSupported(version)) {
            return Fail(UnsupportedVersionError(*version));
        }
        if (!selfClosed) {
            // A large file's records are filled beside the reading.
            std::optional<RecordDecoders> decoders;
            if (window_.FileSize() >= fillBesideFromBytes_ && window_.FileSize() != 0) {
                decoders.emplace(DecoderThreads(), shortForm_);
                if (!decoders->Running()) decoders.reset();
            }
            // The records the decoders hold are done before anything is
            // decided, and the first record that failed decides.
            std::optional<size_t> failed;
            auto finish = [&](StreamedLoad result) {
                if (decoders) {
                    const std::optional<size_t> failedBeside = decoders->Finish();
                    if (failedBeside && (!failed || *failedBeside < *failed)) failed = failedBeside;
                }
                if (failed && !window_.Cancelled()) return Fail(FailedItemError(*failed));
                return result;
            };
            for (;;) {
                bool endTag = false;
                const bool looked = Run([&](const char*& p, const char* end) {
                    p = SkipSpace(p, end);
                    if (end - p < 2) return Step::More;
                    endTag = p[0] == '<' && p[1] == '/';
                    return Step::Done;
                });
                if (!looked) return finish(StreamedLoad::NotHandled);
                if (endTag) break;
                const char* start = nullptr;
                if (!Run([&](const char*& p, const char* end) {
                        start = p;
                        return ReadRootChild(p, end, tree_);
                    })) {
                    return finish(StreamedLoad::NotHandled);
                }
                const XmlElementRef element = tree_.Root();
                if (!element || element.Name() != "Http") continue;
                items_.push_back(nullptr);  // the slot first, so a refused allocation leaks nothing
                items_.back() = new SessionItem;
                const size_t index = items_.size() - 1;
                const std::string_view bytes(start, static_cast<size_t>(window_.Bytes().data() + pos_ - start));
                if (decoders && bytes.size() < kDecodeHereFromBytes) {
                    decoders->Add(index, items_.back(), tree_, bytes);
                    if (decoders->AnyFailed()) return finish(StreamedLoad::Failed);
                } else if (!items_.back()->ReadXml(element, shortForm_)) {
                    failed = index;
                    return finish(StreamedLoad::Failed);
                }
            }
            if (!NextBytesAre("</") || !NextBytesAre(kSessionRootElement) || !NextBytesAre(">")) {
                return finish(StreamedLoad::NotHandled);
            }
            if (const StreamedLoad decided = finish(StreamedLoad::Loaded); decided != StreamedLoad::Loaded) {
                return decided;
            }
        }
        return OnlySpaceFollows() ? StreamedLoad::Loaded : StreamedLoad::NotHandled;
    }

    StreamedLoad Fail(std::string reason) {
        if (error_) *error_ = std::move(reason);
        return StreamedLoad::Failed;
    }

    DocumentWindow& window_;
    std::vector<SessionItem*>& items_;
    const bool shortForm_;
    std::string* const error_;
    const uint64_t fillBesideFromBytes_;
    size_t pos_ = 0;
    XmlElementTree tree_;
    std::optional<size_t> cutOffLine_;  // where the markup began that the document's end cut off
};

}  // namespace

bool IsSessionVersionTextSupported(std::optional<std::string_view> version) {
    if (!version) return true;
    const auto number = velmora::platform::ScanInt32(*version);
    return !number || (*number >= kOldestSessionFileVersion && *number <= kSessionFileVersion);
}

std::string UnsupportedVersionError(std::string_view version) {
    return "Unsupported session file version: " + std::string(version) + ".";
}

std::string CutOffError(size_t line) {
    return "The document ends inside the markup that begins on line " + std::to_string(line) + ".";
}

std::string FailedItemError(size_t index) { return "Failed to read item " + std::to_string(index) + "."; }

StreamedLoad StreamSessionFile(std::vector<SessionItem*>& items, const std::string& path, std::string* error,
                               size_t bufferBytes, const ReadProgress& progress, uint64_t fillBesideFromBytes) {
    // Not opened (missing, or no regular file): the caller's open names why.
    const int fd = velmora::platform::OpenRegularFileForReading(path);
    if (fd < 0) return StreamedLoad::NotHandled;
    DocumentWindow window(fd, bufferBytes, progress);
    return SessionStreamReader(window, items, /*shortForm=*/false, error, fillBesideFromBytes).Read();
}

StreamedLoad StreamSessionText(std::vector<SessionItem*>& items, std::string_view text, bool shortForm,
                               std::string* error) {
    DocumentWindow window(text);
    return SessionStreamReader(window, items, shortForm, error).Read();
}

}  // namespace velmora::formats
