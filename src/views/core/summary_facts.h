#pragma once
// The summary pane's facts: one session's process, connection, request,
// response and compression, an image body's facts, and the totals of
// several sessions. Toolkit-free; the pane shows the lists.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "views/core/image_header.h"
#include "views/core/summary_exif.h"
#include "views/core/summary_items.h"

namespace velmora::session {
struct HttpTransaction;
struct MessagePart;
}  // namespace velmora::session

namespace velmora::ui {

// The top categories.
inline constexpr std::string_view kSummaryGeneral = "General";
inline constexpr std::string_view kSummaryConnection = "Connection";
inline constexpr std::string_view kSummaryRequest = "Request";
inline constexpr std::string_view kSummaryResponse = "Response";
inline constexpr std::string_view kSummaryMain = "Main";
inline constexpr std::string_view kSummarySizes = "Sizes";
// Sub-categories.
inline constexpr std::string_view kSummaryCompression = "Compression";
inline constexpr std::string_view kSummaryImage = "Image";
inline constexpr std::string_view kSummaryResolution = "Resolution";
inline constexpr std::string_view kSummaryAnimation = "Animation";
inline constexpr std::string_view kSummaryExif = "Exif";

// The resolution shown when the file gives none.
inline constexpr uint32_t kDefaultImageDpi = 96;

// The facts of one session without its image facts: general, connection
// (HTTP/2 and HTTP/3 only), request and response with their compression.
SummaryFactList SessionSummaryFacts(const session::HttpTransaction& transaction);

// Whether a side shows its compression: its unzipped size differs from the
// raw size and is above 0.
bool ShowsCompression(const session::MessagePart& part);

// What the summary tells of a decoded image body.
struct ImageSummary {
    std::string type;                 // the extension it was decoded as
    uint32_t width = 0, height = 0;   // the decoded image
    int bitsPerPixel = 24;
    bool hasResolution = false;       // BMP, JPEG and PNG
    uint32_t dpiX = kDefaultImageDpi, dpiY = kDefaultImageDpi;
    int frames = 1;
    int delayHundredths = 0;          // of the first frame
    std::optional<ExifFacts> exif;
};

// The summary of a body decoded as `type` to a width x height image of
// `decodedFrames` frames whose first lasts `firstDelayMs`; the rest comes
// from the body's header. `webpAnimationInfo` is GetWebPAnimationInfo's
// value (frame count low, first duration high), 0 for other bodies.
ImageSummary SummarizeImage(std::string_view type, uint32_t width, uint32_t height, int decodedFrames,
                            int firstDelayMs, uint64_t webpAnimationInfo, const uint8_t* body, size_t size);

// The image's rows: its own sub-category under `side`, then resolution,
// animation and Exif sub-categories beside it.
void AddImageSummaryFacts(SummaryFactList& facts, const SummaryCategory& side, const ImageSummary& image);

// The totals of several sessions.
struct SummaryTotals {
    int rows = 0;                   // every row passed, with a transaction or not
    int64_t earliestStart = 0;      // milliseconds
    int64_t latestEnd = 0;
    double sent = 0;                // request heads and raw bodies
    double received = 0;            // response heads and raw bodies
    double receivedUnzipped = 0;    // response heads and unzipped bodies

    double DurationSeconds() const { return double(latestEnd - earliestStart) / 1000; }
};

// Null entries are rows without a transaction: counted, not summed. The
// earliest start is a running value that a start of 0 resets, the next
// row's start then taken again.
SummaryTotals SumUpSessions(const std::vector<const session::HttpTransaction*>& rows);
SummaryFactList TotalsSummaryFacts(const SummaryTotals& totals);

}  // namespace velmora::ui
