/*
 * Builds the lists of captioned facts the summary pane shows. These cover one session's general,
 * connection, request and response facts; an image's type, size, resolution, animation and Exif
 * facts; and totals over many sessions. Category paths are vectors of names made by Path, so a
 * subcategory is its parent's path plus one name. SummarizeImage gathers image data, including
 * Exif from ReadExifFacts, into an ImageSummary that AddImageSummaryFacts then lists, and
 * SumUpSessions likewise feeds TotalsSummaryFacts. Sizes are listed in KB as doubles.
 */
#include "views/core/summary_facts.h"

#include <algorithm>
#include <string>

#include "session/head_text.h"
#include "session/http_transaction.h"

namespace velmora::ui {

using namespace velmora::session;

namespace {

// This is a double, so sizes divide with fractions: 1536 bytes give 1.5 KB rather than 1.
constexpr double kKilobyte = 1024;

SummaryCategory Path(std::string_view top) { return {std::string(top)}; }
SummaryCategory Path(const SummaryCategory& parent, std::string_view sub) {
    SummaryCategory path = parent;
    path.emplace_back(sub);
    return path;
}

std::string Dimensions(uint32_t width, uint32_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

void AddCompression(SummaryFactList& facts, const SummaryCategory& side, const MessagePart& part) {
    // Example: raw 1000 with decoded 4000 lists compression facts; decoded 1000 or decoded 0 lists
    // none.
    if (!ShowsCompression(part)) return;
    const SummaryCategory compression = Path(side, kSummaryCompression);
    facts.AddTextItem(compression, "Content encoding", GetHeaderValue(part.Header, "content-encoding:"), true);
    facts.AddOptionalKbItem(part.ContentSizeUnzip / kKilobyte, compression, "Decompressed size (KB)");
    facts.AddItem(compression, "Compression ratio",
                  SummaryRatioValue(CompressionPercent(part.ContentSizeRaw, part.ContentSizeUnzip)));
}

void AddSide(SummaryFactList& facts, std::string_view name, std::string_view lineCaption, std::string_view line,
             const MessagePart& part, const HttpTransaction* request) {
    const SummaryCategory side = Path(name);
    // Given a transaction, this side names its method and URL. Without one, as for the response,
    // it shows lineCaption with line, which there is the status code.
    if (request) {
        facts.AddTextItem(side, "Method", request->Method, true);
        facts.AddTextItem(side, "URL", request->Url, true);
    } else {
        facts.AddTextItem(side, lineCaption, line, true);
    }
    facts.AddKbItem(side, "Head size (KB)", part.Header.size() / kKilobyte);
    facts.AddKbItem(side, "Content size (KB)", part.ContentSizeRaw / kKilobyte);
    // An empty body gets no content type fact.
    if (part.ContentSizeRaw != 0)
        facts.AddTextItem(side, "Content type", GetHeaderValue(part.Header, "content-type:"), true);
    AddCompression(facts, side, part);
}

}  // namespace

bool ShowsCompression(const MessagePart& part) {
    return part.ContentSizeUnzip != part.ContentSizeRaw && part.ContentSizeUnzip > 0;
}

SummaryFactList SessionSummaryFacts(const HttpTransaction& transaction) {
    SummaryFactList facts;
    const SummaryCategory general = Path(kSummaryGeneral);
    facts.AddIntItem(general, "Process ID", transaction.ProcessId, false);
    facts.AddTextItem(general, "Application", transaction.App, true);
    facts.AddTextItem(general, "IP address", transaction.IpAddr, false);
    facts.AddKbItem(general, "Total size (KB)", double(transaction.GetTotalSize()) / kKilobyte);

    // A non-zero stream ID also brings in the connection facts, and any version other than
    // kProtocolHttp3 is labelled HTTP/2 there.
    if (transaction.ProtocolVersion == kProtocolHttp2 || transaction.StreamId != 0) {
        const SummaryCategory connection = Path(kSummaryConnection);
        facts.AddItem(connection, "Protocol", transaction.ProtocolVersion == kProtocolHttp3 ? "HTTP/3" : "HTTP/2");
        facts.AddTextItem(connection, "ALPN", transaction.NegotiatedAlpn, false);
        facts.AddIntItem(connection, "Connection ID", transaction.ConnectionId, false);
        facts.AddIntItem(connection, "Stream ID", transaction.StreamId, false);
    }

    AddSide(facts, kSummaryRequest, {}, {}, transaction.Request, &transaction);
    AddSide(facts, kSummaryResponse, "Status", transaction.StatusCode, transaction.Response, nullptr);
    return facts;
}

ImageSummary SummarizeImage(std::string_view type, uint32_t width, uint32_t height, int decodedFrames,
                            int firstDelayMs, uint64_t webpAnimationInfo, const uint8_t* body, size_t size) {
    ImageSummary image;
    image.type = std::string(type);
    image.width = width;
    image.height = height;
    const ImageFormat format = ImageFormatFromExtension(type);
    const ImageHeader header = ReadImageHeader(format, body, size);
    if (header.readable) image.bitsPerPixel = header.bitsPerPixel;
    // Whether the resolution facts appear depends only on the format, not on whether the header
    // was readable. The DPI values are set only when both are non-zero.
    image.hasResolution = format == ImageFormat::Bmp || format == ImageFormat::Jpeg || format == ImageFormat::Png;
    if (header.readable && header.dpiX != 0 && header.dpiY != 0) {
        image.dpiX = header.dpiX;
        image.dpiY = header.dpiY;
    }
    image.frames = decodedFrames;
    // Integer division truncates, so 75 ms becomes 7 hundredths.
    image.delayHundredths = firstDelayMs / 10;
    // webpAnimationInfo packs the frame count in its low 32 bits and the delay in milliseconds in
    // its high 32 bits. For example, 5 frames at 100 ms give frames 5 and a delay of 10. It is
    // used only when decoding found at most one frame.
    const int webpFrames = int(uint32_t(webpAnimationInfo));
    if (image.frames <= 1 && webpFrames > 1) {
        image.frames = webpFrames;
        image.delayHundredths = int(uint32_t(webpAnimationInfo >> 32) / 10);
    }
    // The Exif block is read from the header's offset into the body. An unreadable block leaves
    // exif empty, and then no Exif facts are listed.
    if (header.readable && header.exifSize != 0) image.exif = ReadExifFacts(body + header.exifOffset, header.exifSize);
    return image;
}

void AddImageSummaryFacts(SummaryFactList& facts, const SummaryCategory& side, const ImageSummary& image) {
    const SummaryCategory own = Path(side, kSummaryImage);
    facts.AddItem(own, "Type", image.type);
    facts.AddItem(own, "Size", Dimensions(image.width, image.height));
    facts.AddIntItem(own, "Bits per pixel", image.bitsPerPixel, true);
    // The colour count is two to the power of the bits per pixel, so 8 bits give 256; deeper
    // images get no colour count.
    if (image.bitsPerPixel <= 8) facts.AddIntItem(own, "Colours", int64_t(1) << image.bitsPerPixel, true);

    if (image.hasResolution) {
        const SummaryCategory resolution = Path(side, kSummaryResolution);
        facts.AddIntItem(resolution, "Horizontal (DPI)", image.dpiX, true);
        facts.AddIntItem(resolution, "Vertical (DPI)", image.dpiY, true);
    }
    // Only an animation of two or more frames gets its own category.
    if (image.frames >= 2) {
        const SummaryCategory animation = Path(side, kSummaryAnimation);
        facts.AddIntItem(animation, "Frames", image.frames, true);
        facts.AddIntItem(animation, "Delay (1/100 s)", image.delayHundredths, true);
    }
    if (image.exif) {
        const SummaryCategory exif = Path(side, kSummaryExif);
        facts.AddTextItem(exif, "Camera maker", image.exif->maker, false);
        facts.AddTextItem(exif, "Camera model", image.exif->model, false);
        facts.AddItem(exif, "Image size", Dimensions(image.exif->width, image.exif->height));
        facts.AddTextItem(exif, "Date and time", image.exif->dateTime, false);
        facts.AddIntItem(exif, "Orientation", image.exif->orientation, false);
    }
}

SummaryTotals SumUpSessions(const std::vector<const HttpTransaction*>& rows) {
    SummaryTotals totals;
    // rows counts every entry, null ones included, while the sums skip nulls.
    totals.rows = int(rows.size());
    for (const HttpTransaction* transaction : rows) {
        if (!transaction) continue;
        const int64_t start = transaction->Timings.sendStart;
        // A zero earliestStart counts as unset, so the first transaction sets it; after that, any
        // start at or below it replaces it.
        if (totals.earliestStart == 0 || start <= totals.earliestStart) totals.earliestStart = start;
        totals.latestEnd = std::max(totals.latestEnd, transaction->Timings.recvEnd);
        const MessagePart& request = transaction->Request;
        const MessagePart& response = transaction->Response;
        // Heads count on both sides. Example: a 200-byte response head with 1000 raw and 4000
        // decoded body bytes adds 1200 to received and 4200 to receivedUnzipped.
        totals.sent += double(request.Header.size()) + request.ContentSizeRaw;
        totals.received += double(response.Header.size()) + response.ContentSizeRaw;
        totals.receivedUnzipped += double(response.Header.size()) + response.ContentSizeUnzip;
    }
    return totals;
}

SummaryFactList TotalsSummaryFacts(const SummaryTotals& totals) {
    SummaryFactList facts;
    const SummaryCategory main = Path(kSummaryMain);
    facts.AddIntItem(main, "Requests", totals.rows, true);
    facts.AddOptionalKbItem(totals.DurationSeconds(), main, "Total seconds");

    const SummaryCategory sizes = Path(kSummarySizes);
    facts.AddOptionalKbItem(totals.sent / kKilobyte, sizes, "Sent (KB)");
    facts.AddOptionalKbItem(totals.received / kKilobyte, sizes, "Received (KB)");
    facts.AddOptionalKbItem((totals.sent + totals.received) / kKilobyte, sizes, "Total (KB)");
    // This is the same test as ShowsCompression, applied to the received totals.
    if (totals.receivedUnzipped != totals.received && totals.receivedUnzipped > 0) {
        const SummaryCategory compression = Path(sizes, kSummaryCompression);
        facts.AddOptionalKbItem(totals.receivedUnzipped / kKilobyte, compression, "Decompressed (KB)");
        facts.AddItem(compression, "Compression ratio",
                      SummaryRatioValue(CompressionPercent(totals.received, totals.receivedUnzipped)));
    }
    return facts;
}

}  // namespace velmora::ui
