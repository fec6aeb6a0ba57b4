/*
 * Feeds a GIF held in memory to giflib through a read callback and paints its first frame into a
 * 24-bit Surface. The size of the canvas is checked first, then the records are walked up to the
 * frame, then the frame's own size and colour map are checked before its lines are read. The
 * picture is built in a local Surface and moved to `out` as the last step, so a failure on the way
 * leaves `out` released.
 */
#include "graphics/GifDecoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/Surface.h"
#include "graphics/ImageDecoders.h"

namespace tolv {
namespace {

struct Reader {
    std::string_view bytes;
    size_t at = 0;
};

// giflib's read callback. A request past the end gets just the bytes that remain, and giflib takes
// the short count as a read error. `at` never passes the size, so the subtraction cannot wrap.
int ReadBytes(GifFileType* gif, GifByteType* into, int count) {
    auto* r = static_cast<Reader*>(gif->UserData);
    const size_t n = std::min(static_cast<size_t>(std::max(count, 0)), r->bytes.size() - r->at);
    std::memcpy(into, r->bytes.data() + r->at, n);
    r->at += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Reads up to the first frame: its transparent index (-1 none) comes from a
// graphics control extension before it.
bool FirstFrame(GifFileType* gif, int& transparent) {
    transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
        if (type == TERMINATE_RECORD_TYPE) return false;
        if (type == IMAGE_DESC_RECORD_TYPE) return DGifGetImageDesc(gif) != GIF_ERROR;
        if (type != EXTENSION_RECORD_TYPE) continue;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
        // block[0] is the length of the sub-block, so at least 4 is needed before block[4], the
        // transparent index, may be read. Bit 0 of block[1] says whether that index counts.
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 && (block[1] & 1))
            transparent = block[4];
        // The sub-blocks have to be read to the end, or the next record type would be taken from
        // the middle of the extension.
        while (block) {
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
        }
    }
}

}  // namespace

bool DecodeGif(std::string_view bytes, Surface& out, int keepWidth, int keepHeight) {
    out.Release();
    Reader reader{bytes};
    int error = 0;
    // Declared after `reader`, so it is closed before the reader it points to goes away, on every
    // return path.
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, ReadBytes, &error));
    if (!gif) return false;
    const int W = gif->SWidth, H = gif->SHeight;
    if (W <= 0 || H <= 0 || W > kMaxPictureSide || H > kMaxPictureSide ||
        !PictureAreaAllowed(W, H)) {
        return false;
    }
    int transparent = -1;
    if (!FirstFrame(gif.get(), transparent)) return false;
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colours || frame.Width <= 0 || frame.Height <= 0 || frame.Width > kMaxPictureSide ||
        frame.Height > kMaxPictureSide || !PictureAreaAllowed(frame.Width, frame.Height)) {
        return false;
    }
    // The frame's lines in the order the file gives them.
    std::vector<int> order;
    if (frame.Interlace) {
        for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
            for (int y = start; y < frame.Height; y += step)
                order.push_back(y);
        }
    } else {
        for (int y = 0; y < frame.Height; ++y)
            order.push_back(y);
    }
    // The lines are read (every one, so that a file short of data is
    // refused) before the kept part of the canvas is made.
    const int keptW = std::min(W, std::max(keepWidth, 1)),
              keptH = std::min(H, std::max(keepHeight, 1));
    Surface canvas;
    std::vector<std::pair<int, std::vector<GifPixelType>>> kept;
    std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
    for (int y : order) {
        if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) return false;
        // The frame may lie anywhere on the canvas, so its lines and columns are shifted by Top
        // and Left and those outside the kept part are dropped.
        const int cy = frame.Top + y;
        if (cy >= 0 && cy < keptH) kept.emplace_back(cy, line);
    }
    canvas.Create(keptW, keptH);
    for (const auto& [cy, pixels] : kept) {
        uint8_t* row = canvas.Row(cy);
        for (int x = 0; x < frame.Width; ++x) {
            const int cx = frame.Left + x;
            const int index = pixels[static_cast<size_t>(x)];
            if (cx < 0 || cx >= keptW || index == transparent || index >= colours->ColorCount)
                continue;
            const GifColorType& c = colours->Colors[index];
            row[cx * 3] = c.Blue;
            row[cx * 3 + 1] = c.Green;
            row[cx * 3 + 2] = c.Red;
        }
    }
    out = std::move(canvas);
    return true;
}

}  // namespace tolv
