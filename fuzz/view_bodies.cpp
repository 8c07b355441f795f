// Bodies as the views and exports read them: image headers of every format
// and GIF frames composited on their canvas, Exif blocks, WebP stills and
// animations, JSON and XML trees, header blocks, hex dumps and previews, and
// zip archives (the workbook export reads its own template back).
//
// Beyond surviving: a composited GIF canvas keeps the size its header
// declares, a decoded WebP still lies within the decode limits, a hex row
// has its fixed columns and a character a byte, the direct JSON tree and
// styled text are what the general reader and writer make of the same body,
// and the direct XML tree what tinyxml2 makes of it.
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "formats/zip_reading.h"
#include "fuzz_input.h"
#include "session/hex_rows.h"
#include "views/core/content_tree.h"
#include "views/core/header_rows.h"
#include "views/core/image_gif_frames.h"
#include "views/core/image_header.h"
#include "views/core/image_limits.h"
#include "views/core/image_webp.h"
#include "views/core/json_text.h"
#include "views/core/stream_text.h"
#include "views/core/summary_exif.h"
#include "views/core/tree_view_rows.h"

using namespace velmora;
using namespace velmora::ui;
using namespace velmora::fuzz;

namespace {

bool SameTree(const TreeNode& a, const TreeNode& b) {
    if (a.Name != b.Name || a.Value != b.Value || a.Type != b.Type || a.Children.size() != b.Children.size() ||
        a.Attributes.size() != b.Attributes.size())
        return false;
    for (size_t i = 0; i < a.Attributes.size(); ++i)
        if (a.Attributes[i]->Name != b.Attributes[i]->Name || a.Attributes[i]->Value != b.Attributes[i]->Value)
            return false;
    for (size_t i = 0; i < a.Children.size(); ++i)
        if (!SameTree(*a.Children[i], *b.Children[i])) return false;
    return true;
}

// GIF frames are composited only on small canvases: the point is the
// placement and disposal arithmetic, not filling megapixels.
constexpr uint64_t kCompositedPixels = 1u << 16;

void ReadImage(uint8_t formatChoice, std::span<const uint8_t> bytes) {
    static constexpr ImageFormat kFormats[] = {ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::Gif,
                                               ImageFormat::Bmp, ImageFormat::Ico,  ImageFormat::Tiff,
                                               ImageFormat::WebP};
    const ImageFormat format = kFormats[formatChoice % std::size(kFormats)];
    const ImageHeader header = ReadImageHeader(format, bytes.data(), bytes.size());
    if (!header.readable || format != ImageFormat::Gif) return;
    if (uint64_t{header.width} * header.height > kCompositedPixels) return;
    const uint32_t frames = FramesWithinLimits(header.width, header.height, header.frames);
    GifCompositor compositor(header.width, header.height);
    const std::vector<uint8_t> palette(256 * 3, 0x80);
    std::vector<uint8_t> indices;
    for (uint32_t i = 0; i < frames && i < header.gifFrames.size() && i < 16; ++i) {
        const GifFrameRecord& frame = header.gifFrames[i];
        if (uint64_t{frame.width} * frame.height > kCompositedPixels) break;
        indices.assign(size_t{frame.width} * frame.height, static_cast<uint8_t>(i));
        const PixelPlanes canvas = compositor.AddFrame(frame, indices.data(), palette.data(), 256);
        if (!canvas.IsEmpty()) FUZZ_CHECK(canvas.width == header.width && canvas.height == header.height);
    }
}

// WebP bodies are decoded only when their canvas is at most this: a canvas
// the limits allow (64 Mpx) takes seconds to decode under the sanitizers,
// and the decode paths are the same on small ones.
constexpr uint64_t kDecodedWebPPixels = 1u << 20;

void ReadWebP(std::span<const uint8_t> bytes) {
    (void)GetWebPAnimationInfo(bytes.data(), bytes.size());
    const ImageHeader header = ReadImageHeader(ImageFormat::WebP, bytes.data(), bytes.size());
    if (header.readable && uint64_t{header.width} * header.height > kDecodedWebPPixels) return;
    const PixelPlanes still = DecodeWebPPixels(bytes.data(), bytes.size());
    if (!still.IsEmpty()) FUZZ_CHECK(StillImageWithinLimits(still.width, still.height));
    int shown = 0;
    DecodeWebPFrames(bytes.data(), bytes.size(), [&shown](PixelPlanes&& canvas, int) {
        FUZZ_CHECK(!canvas.IsEmpty());
        return ++shown < 8;
    });
}

void ReadZip(std::span<const uint8_t> bytes) {
    const int fd = memfd_create("fuzz-zip", 0);
    if (fd < 0) return;
    if (write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())) {
        std::vector<formats::ZipEntry> entries;
        std::string error;
        formats::ReadZipDirectory(fd, entries, error);
        for (size_t i = 0; i < entries.size() && i < 8; ++i) {
            size_t taken = 0;
            // A member that inflates without end is cut by its reader here.
            formats::ReadZipMember(
                fd, entries[i],
                [&taken](const char*, size_t size) {
                    taken += size;
                    return taken < (4u << 20);
                },
                error);
        }
    }
    close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t choice = in.U8();
    const std::span<const uint8_t> rest = in.Rest();
    const std::string_view text = FuzzInput::Text(rest);
    switch (choice % 8) {
        case 0:
            ReadImage(choice >> 3, rest);
            break;
        case 1:
            (void)ReadExifFacts(rest.data(), rest.size());
            break;
        case 2:
            ReadWebP(rest);
            break;
        case 3: {
            TreeNode root;
            BuildTreeFromText((choice & 8) ? TreeBodyKind::Xml : TreeBodyKind::Json, text, false, root);
            if ((choice & 8) == 0) {
                TreeNode direct, general;
                std::string directError, generalError;
                const bool read = BuildJsonTree(text, direct, directError);
                FUZZ_CHECK(read == BuildJsonTreeThroughReader(text, general, generalError));
                FUZZ_CHECK(directError == generalError);
                FUZZ_CHECK(!read || SameTree(direct, general));
                const JsonFormatResult styled = TryFormatJson(text);
                const JsonFormatResult styledGenerally = TryFormatJsonThroughReader(text);
                FUZZ_CHECK(styled.ok == styledGenerally.ok && styled.text == styledGenerally.text);
            } else {
                TreeNode direct, general;
                std::string directError, generalError;
                const bool read = BuildXmlTreeFromText(text, direct, directError);
                FUZZ_CHECK(read == BuildXmlTreeFromTextThroughParser(text, general, generalError));
                FUZZ_CHECK(directError == generalError);
                FUZZ_CHECK(!read || SameTree(direct, general));
            }
            break;
        }
        case 4: {
            HeaderRows rows;
            AddHeaderBlockRows(rows, text, "Headers");
            (void)StripExtraHeaderLines(text);
            break;
        }
        case 5: {
            (void)FormatHexDump(text);
            (void)FormatHexDumpText(text);
            (void)MakePreviewText(text);
            std::string row;
            const size_t count = std::min<size_t>(rest.size(), session::kHexRowBytes);
            const bool padded = (choice & 8) != 0;
            session::AppendHexRow(row, rest.data(), count, '.', padded);
            // Sixteen "XX " columns, "| ", a character a byte (sixteen when padded), CR LF.
            const size_t characters = padded ? session::kHexRowBytes : count;
            FUZZ_CHECK(row.size() == session::kHexRowBytes * 3 + 2 + characters + 2);
            FUZZ_CHECK(row.compare(session::kHexRowBytes * 3, 2, "| ") == 0 && row.ends_with("\r\n"));
            break;
        }
        case 6:
            ReadZip(rest);
            break;
        case 7:
            (void)ImageFormatFromExtension(text);
            break;
    }
    return 0;
}
