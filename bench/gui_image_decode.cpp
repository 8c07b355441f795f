// Image decoding figures: for PNG, JPEG, GIF and WebP of 1, 4 and 16 Mpx and
// 100-frame GIF and WebP animations, the header read, the decode, and the UI
// thread's share of the image view's ShowImage (for bodies sent to the
// worker: the copy and hand-over, and the later taking of the result) and
// the first paint of an 800x600 window. Needs
// a display (run under xvfb-run). The header read is the mean of 200 reads,
// the rest one run each. Targets: header read under 50 us; the UI
// thread's ShowImage under 16 ms for worker bodies and under 30 ms for a PNG
// and a JPEG just under their worker thresholds (a 4 Mpx PNG under 1 MiB,
// which the worker takes, keeps its row: 16 ms). Last, the summary pane's image
// facts beyond the decode (header, depth, resolution, Exif, and the rows) of a
// JPEG of about 1 MiB with an Exif block and a 4 Mpx PNG: target under 1 ms.
#include <webp/encode.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/imaggif.h>
#include <wx/anidecod.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/mstream.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "session/message_part.h"
#include "support/image_fixtures.h"
#include "views/core/image_header.h"
#include "views/core/image_limits.h"
#include "views/core/summary_facts.h"
#include "views/image_decoding.h"
#include "views/image_viewer.h"

using namespace velmora::ui;
using testsupport::Bytes;
using Clock = std::chrono::steady_clock;

namespace {

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A photo-like picture: smooth gradients with some noise.
wxImage Picture(int width, int height, int seed = 0) {
    wxImage image(width, height);
    unsigned char* p = image.GetData();
    uint32_t noise = 12345u + uint32_t(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int n = int(noise >> 28);
            *p++ = (unsigned char)((x * 255 / width + n + seed * 40) & 0xFF);
            *p++ = (unsigned char)((y * 255 / height + n) & 0xFF);
            *p++ = (unsigned char)(((x + y) * 128 / (width + height) + n) & 0xFF);
        }
    return image;
}

Bytes Encode(const wxImage& image, wxBitmapType type) {
    wxMemoryOutputStream out;
    (type == wxBITMAP_TYPE_GIF ? WithGifPalette(image) : image).SaveFile(out, type);
    Bytes bytes(size_t(out.GetSize()));
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

Bytes EncodeWebP(const wxImage& image) {
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeRGB(image.GetData(), image.GetWidth(), image.GetHeight(), image.GetWidth() * 3,
                                      80.f, &out);
    Bytes bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

Bytes EncodeGifAnimation(int width, int height, int frames) {
    wxImageArray images;
    for (int i = 0; i < frames; ++i) images.Add(WithGifPalette(Picture(width, height, i)));
    wxMemoryOutputStream out;
    wxGIFHandler().SaveAnimation(images, &out, false, 40);
    Bytes bytes(size_t(out.GetSize()));
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// Runs the event loop until `done`; the longest single pass of queued events
// (the hand-over of a worker's result) in milliseconds.
double PumpUntil(const std::function<bool()>& done) {
    double longest = 0;
    while (!done()) {
        const Clock::time_point start = Clock::now();
        wxTheApp->ProcessPendingEvents();
        longest = std::max(longest, MillisecondsSince(start));
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return longest;
}

struct Case {
    std::string name;
    std::string extension;
    std::string contentType;
    Bytes body;
};

void Measure(const Case& c, CImageViewer& view) {
    const ImageFormat format = ImageFormatFromExtension(c.extension);
    constexpr int kHeaderRuns = 200;
    ImageHeader header;
    const Clock::time_point headerStart = Clock::now();
    for (int i = 0; i < kHeaderRuns; ++i) header = ReadImageHeader(format, c.body.data(), c.body.size());
    const double headerUs = MillisecondsSince(headerStart) * 1000.0 / kHeaderRuns;

    const Clock::time_point decodeStart = Clock::now();
    const ViewImages images = DecodeForView(c.extension, c.body.data(), c.body.size());
    const double decodeMs = MillisecondsSince(decodeStart);
    const size_t frames = images.animation.frames.size() >= 2 ? images.animation.frames.size()
                                                                : size_t(images.single.GetNumFrames());

    velmora::session::MessagePart part;
    for (size_t at = 0; at < c.body.size(); at += 16384) {
        const uint32_t length = uint32_t(std::min<size_t>(16384, c.body.size() - at));
        part.AppendChunk(int32_t(at / 16384), c.body.data() + at, length, 0);
    }
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: " + c.contentType + "\r\n\r\n";
    const Clock::time_point showStart = Clock::now();
    view.ShowImage(part, head);
    const double showMs = MillisecondsSince(showStart);
    const bool onWorker = view.IsDecodePending();
    const double takeMs = onWorker ? PumpUntil([&] { return !view.IsDecodePending(); }) : 0.0;
    // The first paint of the window's content.
    wxBitmap canvas(view.GetClientSize());
    const Clock::time_point paintStart = Clock::now();
    {
        wxMemoryDC dc(canvas);
        view.DrawContent(dc);
    }
    const double paintMs = MillisecondsSince(paintStart);
    view.Clear();
    // The UI thread's budget: 16 ms for a body sent to the worker, 30 ms for
    // a body under 1 MiB decoded on the UI thread; none for the others.
    const bool underThresholds = c.name.find("under 1 MiB") != std::string::npos;
    const double showBudgetMs = onWorker ? 16.0 : underThresholds ? 30.0 : 0.0;
    const char* showVerdict = showBudgetMs == 0 ? "-" : showMs <= showBudgetMs ? "pass" : "short";
    std::printf("%-28s %9.0f KiB  header %7.2f us (budget 50: %-5s)  decode %8.1f ms  frames %4zu  ShowImage UI"
                " %7.2f ms %-7s (budget %2.0f: %-5s)  take %5.2f ms  first paint %6.1f ms\n",
                c.name.c_str(), c.body.size() / 1024.0, headerUs, headerUs <= 50.0 ? "pass" : "short", decodeMs,
                frames, showMs, onWorker ? "worker" : "inline", showBudgetMs, showVerdict, takeMs, paintMs);
}

// A JPEG with an Exif block of maker, model and date after its start.
Bytes WithExif(Bytes jpeg) {
    const Bytes block = {'I', 'I', 42, 0, 8, 0, 0, 0, 3, 0,
                         0x0F, 0x01, 2, 0, 6, 0, 0, 0, 50, 0, 0, 0,   // maker at 50
                         0x10, 0x01, 2, 0, 3, 0, 0, 0, 'X', '1', 0, 0,
                         0x32, 0x01, 2, 0, 20, 0, 0, 0, 56, 0, 0, 0,  // date at 56
                         0, 0, 0, 0,
                         'C', 'a', 'm', 'c', 'o', 0,
                         '2', '0', '2', '1', ':', '0', '2', ':', '0', '3', ' ',
                         '0', '4', ':', '0', '5', ':', '0', '6', 0};
    Bytes segment = {0xFF, 0xE1, uint8_t((block.size() + 8) >> 8), uint8_t(block.size() + 8), 'E', 'x', 'i', 'f', 0, 0};
    segment.insert(segment.end(), block.begin(), block.end());
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

void MeasureSummaryFacts(const std::string& name, const std::string& extension, const Bytes& body) {
    const ViewImages images = DecodeForView(extension, body.data(), body.size());
    const ImageFrame& frame = images.single;
    if (frame.IsEmpty()) {
        std::printf("summary facts %-24s not decoded\n", name.c_str());
        return;
    }
    constexpr int kRuns = 200;
    size_t rows = 0;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kRuns; ++i) {
        SummaryFactList facts;
        AddImageSummaryFacts(facts, {"Response"},
                             SummarizeImage(extension, uint32_t(frame.Image().GetWidth()),
                                            uint32_t(frame.Image().GetHeight()), frame.GetNumFrames(),
                                            frame.GetFrameDelay(), 0, body.data(), body.size()));
        rows = facts.Facts().size();
    }
    const double us = MillisecondsSince(start) * 1000.0 / kRuns;
    std::printf("summary facts %-24s %9.0f KiB  rows %2zu  beyond the decode %8.2f us (target under 1000 us)\n",
                name.c_str(), body.size() / 1024.0, rows, us);
}

}  // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    AddImageHandlers();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "image bench", wxDefaultPosition, wxSize(800, 600));
    auto* view = new CImageViewer(frame);
    frame->Show();

    std::vector<Case> cases;
    for (const auto& [label, side] : {std::pair{"1 Mpx", 1024}, std::pair{"4 Mpx", 2048}, std::pair{"16 Mpx", 4096}}) {
        const wxImage picture = Picture(side, side);
        cases.push_back({std::string("PNG ") + label, "png", "image/png", Encode(picture, wxBITMAP_TYPE_PNG)});
        cases.push_back({std::string("JPEG ") + label, "jpg", "image/jpeg", Encode(picture, wxBITMAP_TYPE_JPEG)});
        cases.push_back({std::string("GIF ") + label, "gif", "image/gif", Encode(picture, wxBITMAP_TYPE_GIF)});
        cases.push_back({std::string("WebP ") + label, "webp", "image/webp", EncodeWebP(picture)});
    }
    cases.push_back({"GIF 100 frames 400x300", "gif", "image/gif", EncodeGifAnimation(400, 300, 100)});
    {
        std::vector<int> endTimes;
        for (int i = 1; i <= 100; ++i) endTimes.push_back(i * 40);
        const Bytes webp = testsupport::EncodeWebPAnimation(400, 300, endTimes, [](size_t frame, Bytes& rgba) {
            const wxImage picture = Picture(400, 300, int(frame));
            for (size_t i = 0; i < size_t(400 * 300); ++i)
                for (int c = 0; c < 3; ++c) rgba[4 * i + size_t(c)] = picture.GetData()[3 * i + size_t(c)];
        });
        cases.push_back({"WebP 100 frames 400x300", "webp", "image/webp", webp});
    }
    // Just under both worker thresholds, under 1 MiB: a JPEG of 4 Mpx and a
    // PNG of 2 Mpx; and a PNG of 4 Mpx, which the worker takes.
    {
        auto smooth = [](int width, int height) {
            wxImage image(width, height);
            unsigned char* p = image.GetData();
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    *p++ = (unsigned char)(x / 8);
                    *p++ = (unsigned char)(y / 8);
                    *p++ = 0x40;
                }
            return image;
        };
        cases.push_back({"PNG 4 Mpx under 1 MiB", "png", "image/png", Encode(smooth(2048, 2048), wxBITMAP_TYPE_PNG)});
        cases.push_back({"PNG 2 Mpx under 1 MiB", "png", "image/png", Encode(smooth(2048, 1024), wxBITMAP_TYPE_PNG)});
        cases.push_back({"JPEG 4 Mpx under 1 MiB", "jpg", "image/jpeg", Encode(smooth(2048, 2048), wxBITMAP_TYPE_JPEG)});
    }
    std::printf("worker thresholds: more than %zu bytes or more than %llu pixels over all frames (a PNG %llu)\n",
                kWorkerBodyBytes, static_cast<unsigned long long>(kWorkerDecodedPixels),
                static_cast<unsigned long long>(kWorkerPngDecodedPixels));
    for (const Case& c : cases) Measure(c, *view);

    const Bytes photo = WithExif(Encode(Picture(2800, 2800), wxBITMAP_TYPE_JPEG));
    MeasureSummaryFacts("JPEG with Exif", "jpg", photo);
    MeasureSummaryFacts("PNG 4 Mpx", "png", Encode(Picture(2048, 2048), wxBITMAP_TYPE_PNG));

    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    wxEntryCleanup();
    return 0;
}
