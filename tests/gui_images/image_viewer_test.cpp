/*
 * Drives a CImageViewer inside a shown frame, feeding it bodies from image_test_support through
 * ShowImage. The tests check the current image, the scroll size, the themed background, the
 * animation timer's intervals, the rotate, mirror, flip, copy and save commands, and the worker
 * path for large bodies. Small bodies decode at once. Bodies over 4 Mpx or over 1 MiB go to a
 * worker whose results come back through the application's event queue, so those tests pump events
 * or watch that queue. Timer ticks are delivered by hand, and modal boxes are answered by a
 * scripted presenter.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "image_test_support.h"
#include "platform/profile.h"
#include "support/gui/gui_test.h"
#include "support/test_env.h"
#include "views/image_viewer.h"
#include "widgets/core/modal_seam.h"
#include "widgets/core/theme.h"

using namespace velmora::ui;
using namespace imagetest;

namespace {

class ImageViewerTest : public ::testing::Test {
protected:
    // The order matters: handlers and the theme cache must be in place before the viewer is built,
    // and the frame must be on screen before any test draws or scrolls it.
    void SetUp() override {
        AddImageHandlers();
        ASSERT_TRUE(profile_.Open(velmora::platform::Profile::UserProfilePath()));
        SetCurrentThemeCache(&cache_);
        frame_ = new wxFrame(nullptr, wxID_ANY, "image view test", wxDefaultPosition, wxSize(400, 300));
        view_ = new CImageViewer(frame_);
        frame_->Show();
        ASSERT_TRUE(testsupport::PumpEventsUntil([this] { return frame_->IsShownOnScreen(); }));
    }
    // Destroying the frame destroys the viewer it owns, so view_ dangles afterwards; the theme
    // cache is unhooked only once no window can still use it.
    void TearDown() override {
        testsupport::DestroyTopLevel(frame_);
        SetCurrentThemeCache(nullptr);
    }

    // The part lives only for this call, so the viewer must take what it needs from it during
    // ShowImage.
    void Show(const std::string& contentType, const Bytes& body) {
        const velmora::session::MessagePart part = Part(body);
        view_->ShowImage(part, Head(contentType));
    }
    // Delivers a timer tick as the toolkit would.
    void Tick() {
        // AnimationTimer is only readable as const, but the event needs a timer to carry its id;
        // ProcessWindowEvent then handles the tick synchronously, as the timer's own firing would.
        wxTimerEvent event(const_cast<wxTimer&>(view_->AnimationTimer()));
        view_->ProcessWindowEvent(event);
    }
    // Twenty seconds allows for a multi-megapixel PNG decode on a slow machine; false means it
    // never finished.
    bool WaitForDecode() {
        return testsupport::PumpEventsUntil([this] { return !view_->IsDecodePending(); }, std::chrono::seconds(20));
    }
    // Shows a body the worker decodes and waits, without running the event
    // loop, until the worker's result is queued: the application's queue
    // (through which the results come back) is emptied first, and nothing else
    // adds to it while the loop does not run.
    bool ShowAndWaitForTheQueuedResult(const Bytes& png) {
        // Empties the queue first, so the first pending event seen below can only be the worker's
        // result.
        if (!HandleQueuedEvents()) return false;
        Show("image/png", png);
        // A body that decoded at once never reaches the worker, and the wait below would then time
        // out; returning false makes that case fail straight away.
        if (!view_->IsDecodePending()) return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Polls every millisecond without running the event loop, so the result stays queued and
        // unhandled until the caller chooses.
        while (!wxTheApp->HasPendingEvents()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    static bool HandleQueuedEvents() {
        // Returns false if events keep arriving for twenty seconds.
        return testsupport::PumpEventsUntil([] { return !wxTheApp->HasPendingEvents(); }, std::chrono::seconds(20));
    }

    testsupport::TestEnvironment env_;
    velmora::platform::Profile profile_;
    // Built from profile_, which is declared before it and so is constructed first.
    ThemeCache cache_{profile_};
    wxFrame* frame_ = nullptr;
    CImageViewer* view_ = nullptr;
};

// A body that declares more than 4 Mpx but is small: it goes to the worker.
Bytes LargePng(int side) { return Encode(Pattern(side, side), wxBITMAP_TYPE_PNG); }
// A body over 1 MiB goes there too, whatever its pixels: 8 x 8 and quick to decode.
Bytes PaddedBmp() {
    // 1 << 20 is 1,048,576, so the padded body is 1,048,676 bytes, of which only the leading 8 x 8
    // bitmap is image data.
    Bytes big = Encode(Pattern(8, 8), wxBITMAP_TYPE_BMP);
    big.resize((1u << 20) + 100, 0);
    return big;
}

// The 40 x 30 image is drawn into a 100 x 80 bitmap prefilled with 0x123456, so a pixel at (70,
// 60) outside the image must show the theme's background instead of the fill colour.
TEST_F(ImageViewerTest, VirtualSizeAndBackgroundPerTheme) {
    Show("image/png", Encode(Pattern(40, 30), wxBITMAP_TYPE_PNG));
    ASSERT_NE(view_->CurrentImage(), nullptr);
    EXPECT_FALSE(view_->IsDecodePending());
    EXPECT_EQ(view_->GetScrollSize(), wxSize(40, 30));
    EXPECT_FALSE(view_->AnimationTimer().IsRunning());
    for (const auto& [theme, background] : {std::pair{ThemeId::Dark, COLORREF(0x252525)},
                                            std::pair{ThemeId::Light, COLORREF(0xFFFFFF)}}) {
        // Storing the theme in the cache is enough: the next DrawContent picks the new background
        // up without a theme event.
        cache_.StoreTheme(theme);
        const wxImage drawn =
            testsupport::RenderToImage(wxSize(100, 80), 0x123456, [&](wxDC& dc) { view_->DrawContent(dc); });
        EXPECT_EQ(testsupport::PixelAt(drawn, 70, 60), background) << int(theme);
        // COLORREF keeps red in its low byte, so 0x0000FF is the red of the pattern's left half.
        EXPECT_EQ(testsupport::PixelAt(drawn, 1, 1), COLORREF(0x0000FF));  // the image's red corner
    }
    view_->Clear();
    EXPECT_EQ(view_->CurrentImage(), nullptr);
    EXPECT_EQ(view_->GetScrollSize(), wxSize(0, 0));
}

// Each case replaces the previous body in the same viewer, so every case also checks that a still
// image stops a timer left running by an animation.
TEST_F(ImageViewerTest, TimerIntervals) {
    const struct {
        const char* name;
        std::string contentType;
        Bytes body;
        std::vector<int> intervals;  // the interval before each tick; empty: no timer
    } cases[] = {
        {"still png", "image/png", Encode(Pattern(4, 4), wxBITMAP_TYPE_PNG), {}},
        {"gif of 70 ms keeps its first interval", "image/gif", EncodeGifAnimation(4, 4, 3, 70), {70, 70, 70}},
        {"gif of no delay", "image/gif", EncodeGifAnimation(4, 4, 2, 0), {10, 10}},
        {"webp below the floor", "image/webp", testsupport::EncodeWebPAnimation(4, 4, {40, 45, 145}),
         {40, 10, 100, 40}},
        {"still webp", "image/webp", testsupport::EncodeWebPStill(4, 4), {}},
    };
    for (const auto& c : cases) {
        Show(c.contentType, c.body);
        ASSERT_NE(view_->CurrentImage(), nullptr) << c.name;
        if (c.intervals.empty()) {
            EXPECT_FALSE(view_->AnimationTimer().IsRunning()) << c.name;
            continue;
        }
        // The interval is read before each tick, because a tick may set the next frame's interval.
        for (size_t i = 0; i < c.intervals.size(); ++i) {
            EXPECT_TRUE(view_->AnimationTimer().IsRunning()) << c.name << " tick " << i;
            EXPECT_EQ(view_->AnimationTimer().GetInterval(), c.intervals[i]) << c.name << " tick " << i;
            Tick();
        }
    }
}

// The first half uses a two-frame GIF to show that a rotation applies to the shown frame only. The
// second half applies the PNG commands in sequence, each case starting from the previous case's
// result.
TEST_F(ImageViewerTest, TransformationsChangeTheCurrentFrameOnly) {
    Show("image/gif", EncodeGifAnimation(6, 4, 2, 50));
    ASSERT_EQ(view_->SingleImage().GetNumFrames(), 2);
    view_->RunCommand(CImageViewer::kRotateRight);
    EXPECT_EQ(view_->CurrentImage()->GetSize(), wxSize(4, 6));
    // The scroll size stays 6 x 4 although the rotated frame is 4 x 6.
    EXPECT_EQ(view_->GetScrollSize(), wxSize(6, 4));
    Tick();  // the next frame is untouched
    EXPECT_EQ(view_->CurrentImage()->GetSize(), wxSize(6, 4));

    Show("image/png", Encode(Pattern(6, 4), wxBITMAP_TYPE_PNG));
    const struct {
        int command;
        int x, y;
        unsigned char red, green, blue;  // the pixel at (x, y) afterwards
    } cases[] = {
        {CImageViewer::kMirror, 0, 0, 0, 255, 0},      // green comes left
        {CImageViewer::kMirror, 0, 0, 255, 0, 0},      // and back
        {CImageViewer::kFlip, 0, 0, 0, 0, 255},        // the blue row comes up
        {CImageViewer::kFlip, 0, 0, 255, 0, 0},
        {CImageViewer::kRotateLeft, 3, 0, 0, 0, 255},  // now 4 wide: the blue column at the right
        {CImageViewer::kRotateRight, 0, 0, 255, 0, 0},
    };
    for (const auto& c : cases) {
        view_->RunCommand(c.command);
        const wxImage& now = *view_->CurrentImage();
        EXPECT_EQ(now.GetRed(c.x, c.y), c.red) << c.command;
        EXPECT_EQ(now.GetGreen(c.x, c.y), c.green) << c.command;
        EXPECT_EQ(now.GetBlue(c.x, c.y), c.blue) << c.command;
        // Across every transformation the scroll size stays at the first image's 6 x 4.
        EXPECT_EQ(view_->GetScrollSize(), wxSize(6, 4));
    }
}

TEST_F(ImageViewerTest, CopyPutsABitmapOnTheClipboard) {
    Show("image/png", Encode(Pattern(7, 5), wxBITMAP_TYPE_PNG));
    ScriptedModalPresenter script;
    ScopedModalOverride answers(script);
    view_->RunCommand(CImageViewer::kCopyImage);
    // Copying needs no dialog, so no modal request is recorded.
    EXPECT_TRUE(script.Requests().empty());
    wxClipboardLocker lock;
    // The double negation reads the locker's success as a bool; without the lock the clipboard
    // cannot be read.
    ASSERT_TRUE(!!lock);
    ASSERT_TRUE(wxTheClipboard->IsSupported(wxDF_BITMAP));
    wxBitmapDataObject data;
    ASSERT_TRUE(wxTheClipboard->GetData(data));
    EXPECT_EQ(data.GetBitmap().GetSize(), wxSize(7, 5));
}

TEST_F(ImageViewerTest, UndecodableBodyLeavesAnEmptyViewWhereNoCommandActs) {
    Bytes damaged = Encode(Pattern(4, 4), wxBITMAP_TYPE_PNG);
    // Forty bytes keep the PNG signature and the 25-byte header chunk (33 bytes), but cut
    // everything after them.
    damaged.resize(40);
    Show("image/png", damaged);
    EXPECT_EQ(view_->CurrentImage(), nullptr);
    EXPECT_EQ(view_->GetScrollSize(), wxSize(0, 0));
    ScriptedModalPresenter script;
    ScopedModalOverride answers(script);
    // Runs every command id from kCopyImage to kSaveImage, so the loop depends on those ids being
    // contiguous; none may act on the empty view, and none may ask for a box.
    for (int command = CImageViewer::kCopyImage; command <= CImageViewer::kSaveImage; ++command)
        view_->RunCommand(command);
    EXPECT_TRUE(script.Requests().empty());
    EXPECT_EQ(view_->CurrentImage(), nullptr);
}

// Each case shows a body, optionally rotates it, then saves it through a scripted save dialog. The
// test checks the dialog's filter and default name and the saved file's opening bytes.
TEST_F(ImageViewerTest, SaveThroughTheModalSeam) {
    const Bytes webp = testsupport::EncodeWebPStill(5, 3);
    const struct {
        const char* name;
        std::string contentType;
        Bytes body;
        int rotateFirst;
        const char* wildcard;
        const char* fileName;
        std::string signature;  // the saved file's first bytes
    } cases[] = {
        {"jpeg offers jpeg", "image/jpeg", Encode(Pattern(6, 4), wxBITMAP_TYPE_JPEG), 0,
         "JPEG files (*.jpeg)|*.jpeg", "image.jpeg", "\xFF\xD8"},
        {"png saves as png", "image/png", Encode(Pattern(6, 4), wxBITMAP_TYPE_PNG), CImageViewer::kRotateLeft,
         "PNG files (*.png)|*.png", "image.png", "\x89PNG"},
        {"gif saves as gif", "image/gif", Encode(Pattern(6, 4), wxBITMAP_TYPE_GIF), 0, "GIF files (*.gif)|*.gif",
         "image.gif", "GIF8"},
        {"tiff gets its own filter", "image/tiff", Encode(Pattern(6, 4), wxBITMAP_TYPE_TIFF), 0,
         "TIFF files (*.tiff)|*.tiff", "image.tiff", ""},
        {"webp writes the received bytes after a rotation", "image/webp", webp, CImageViewer::kRotateRight,
         "WEBP files (*.webp)|*.webp", "image.webp", std::string(webp.begin(), webp.end())},
    };
    for (const auto& c : cases) {
        Show(c.contentType, c.body);
        ASSERT_NE(view_->CurrentImage(), nullptr) << c.name;
        // A rotateFirst of 0 means no rotation, so this relies on command ids being nonzero.
        if (c.rotateFirst) view_->RunCommand(c.rotateFirst);
        const std::string path = env_.Path(std::string("saved-") + c.fileName);
        ScriptedModalPresenter script;
        script.Answer(IDOK, path);
        ScopedModalOverride answers(script);
        view_->RunCommand(CImageViewer::kSaveImage);
        ASSERT_EQ(script.Requests().size(), 1u) << c.name;
        EXPECT_EQ(script.Requests()[0].kind, ModalKind::SaveFile);
        EXPECT_EQ(script.Requests()[0].wildcard, c.wildcard) << c.name;
        EXPECT_EQ(script.Requests()[0].fileName, c.fileName) << c.name;
        const std::string saved = testsupport::ReadFileText(path);
        ASSERT_FALSE(saved.empty()) << c.name;
        // An empty signature, as for TIFF, makes this comparison always pass; TIFF is checked just
        // below instead.
        EXPECT_EQ(saved.substr(0, c.signature.size()), c.signature) << c.name;
        // A TIFF file starts with a byte-order mark, II for little-endian and MM for big-endian.
        if (c.contentType == "image/tiff") EXPECT_TRUE(saved.rfind("II*", 0) == 0 || saved.rfind("MM", 0) == 0);
        if (c.contentType == "image/png") {  // the rotated image: 4 wide now
            wxImage reread;
            // Rereading shows the rotation was written: the 6 x 4 pattern rotated left is 4 x 6.
            ASSERT_TRUE(reread.LoadFile(wxString(path), wxBITMAP_TYPE_PNG));
            EXPECT_EQ(reread.GetSize(), wxSize(4, 6));
        }
    }
    // A file that cannot be written: nothing changes and no box appears.
    Show("image/png", Encode(Pattern(6, 4), wxBITMAP_TYPE_PNG));
    const std::string unwritable = env_.Path("no-such-folder/image.png");
    ScriptedModalPresenter script;
    script.Answer(IDOK, unwritable);
    ScopedModalOverride answers(script);
    view_->RunCommand(CImageViewer::kSaveImage);
    // The only request is the save dialog itself; no error box follows the failed write.
    EXPECT_EQ(script.Requests().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(unwritable));
    EXPECT_NE(view_->CurrentImage(), nullptr);
}

TEST_F(ImageViewerTest, LargeBodyDecodesOnTheWorker) {
    // 2100 x 2100 is 4,410,000 pixels, above the 4 Mpx threshold, so the decode cannot finish
    // before ShowImage returns.
    Show("image/png", LargePng(2100));  // 4.4 Mpx
    EXPECT_TRUE(view_->IsDecodePending());
    EXPECT_EQ(view_->CurrentImage(), nullptr);
    ASSERT_TRUE(WaitForDecode());
    ASSERT_NE(view_->CurrentImage(), nullptr);
    EXPECT_EQ(view_->GetScrollSize(), wxSize(2100, 2100));
    // Drawn from the part in the window, wherever it is scrolled to.
    for (const auto& [scrollX, color] : {std::pair{0, COLORREF(0x0000FF)}, std::pair{1500, COLORREF(0x00FF00)}}) {
        view_->Scroll(scrollX, 0);
        const wxImage drawn = testsupport::RenderToImage(view_->GetClientSize(), 0x123456, [&](wxDC& dc) {
            // DoPrepareDC applies the scroll origin, so each pass shows the part of the image in
            // the window at that position; at the second position the expected colour is the green
            // right half.
            view_->DoPrepareDC(dc);
            view_->DrawContent(dc);
        });
        EXPECT_EQ(testsupport::PixelAt(drawn, 2, 2), color) << scrollX;
    }

    // The 8 x 8 bitmap decodes quickly, but its body is over 1 MiB, which is enough to send it to
    // the worker.
    Show("image/bmp", PaddedBmp());
    EXPECT_TRUE(view_->IsDecodePending());
    ASSERT_TRUE(WaitForDecode());
    EXPECT_EQ(view_->GetScrollSize(), wxSize(8, 8));
}

// Each part holds a finished result in the queue while the view's state changes, then checks that
// a result for a body no longer shown is discarded.
TEST_F(ImageViewerTest, StaleResultsAreDropped) {
    // The worker finishes while the event loop does not run; Clear comes first.
    ASSERT_TRUE(ShowAndWaitForTheQueuedResult(LargePng(2100)));
    // The 2100 result is already queued, so the Clear must make the viewer ignore it once the
    // queue is emptied.
    view_->Clear();
    ASSERT_TRUE(HandleQueuedEvents());
    EXPECT_EQ(view_->CurrentImage(), nullptr);

    // Another ShowImage in between: only the later body appears.
    ASSERT_TRUE(ShowAndWaitForTheQueuedResult(LargePng(2100)));
    // The 2100 result is still queued when the 2200 body is shown, so the 2200 size proves the
    // earlier result was dropped.
    Show("image/png", LargePng(2200));
    ASSERT_TRUE(WaitForDecode());
    ASSERT_TRUE(HandleQueuedEvents());
    ASSERT_NE(view_->CurrentImage(), nullptr);
    EXPECT_EQ(view_->GetScrollSize(), wxSize(2200, 2200));

    Show("image/png", LargePng(2100));
    // Replaces a pending large decode with a small body that decodes at once; the large one must
    // not overwrite it later.
    Show("image/png", Encode(Pattern(3, 3), wxBITMAP_TYPE_PNG));  // a small one shows at once
    EXPECT_EQ(view_->GetScrollSize(), wxSize(3, 3));
    // The worker takes its jobs in order: once a job posted after the large
    // one has come back, the large one was skipped or its result handled.
    auto* behind = new CImageViewer(frame_);
    behind->ShowImage(Part(PaddedBmp()), Head("image/bmp"));
    ASSERT_TRUE(behind->IsDecodePending());
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !behind->IsDecodePending(); }, std::chrono::seconds(20)));
    ASSERT_TRUE(HandleQueuedEvents());
    EXPECT_EQ(view_->GetScrollSize(), wxSize(3, 3));
    behind->Destroy();
}

TEST_F(ImageViewerTest, DestroyingTheViewWithADecodeInFlight) {
    // 2300 x 2300 is 5,290,000 pixels, so the decode is still in flight when the view goes away.
    Show("image/png", LargePng(2300));
    EXPECT_TRUE(view_->IsDecodePending());
    // Destroy defers the deletion; clearing view_ keeps the test from touching the destroyed view
    // again.
    view_->Destroy();
    view_ = nullptr;
    // The last view lets the worker go, which finishes the decode it is in
    // first; its result, queued behind, must find no view.
    ASSERT_TRUE(HandleQueuedEvents());
}

}  // namespace
