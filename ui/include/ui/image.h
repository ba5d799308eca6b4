// Image: the holder of one picture of the picture library and its 1-bit hit mask. Elements draw
// and hit-test through it. Every loader first lets go of what the image held.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ui/geometry.h"

struct SPic16_;
class WadFile;
struct PicBitmap;

class Image {
public:
    Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image();

    // An 8-bit BMP made a run-length sprite whose transparent index is the pixel at (keyX, keyY).
    bool LoadFile(const char* path, int keyX, int keyY, int trim, int maskThreshold, int convert);
    // The same from the archive's entry; without an archive or entry, from the file path.
    bool LoadFromWad(WadFile* wad, const char* path, int keyX, int keyY, int trim,
                     int maskThreshold, int convert);
    // The same from a BMP file held in memory.
    bool LoadFromBuffer(std::span<const std::uint8_t> data, int keyX, int keyY, int trim,
                        int maskThreshold, int convert);
    // An 8-bit colour BMP and its 8-bit alpha BMP made one run-length sprite with alpha.
    bool LoadAlphaFiles(const char* colourPath, const char* alphaPath, int trim, int maskThreshold,
                        int convert);
    // The same from two archive entries; without an archive, from the files.
    bool LoadFromWadKeyed(WadFile* wad, const char* colourName, const char* alphaName, int trim,
                          int maskThreshold, int convert);
    // A plain picture (8-bit or 24-bit BMP); it gets no mask, so its whole rectangle hits.
    bool LoadPictureFile(const char* path, int convert);
    bool LoadPictureFromWad(WadFile* wad, const char* path, int convert);
    // Colours and alpha (the alpha bitmap's blue channel) of two in-memory bitmaps; both must be
    // given and of one size. The bitmaps stay the caller's.
    bool LoadFromBitmaps(const PicBitmap* colour, const PicBitmap* alpha);
    // The same picture, made only when it is first used (drawn, hit-tested or asked for): the
    // image keeps the bitmaps until then. False, keeping nothing, unless both are whole and of
    // one size that a picture may have.
    bool LoadFromBitmapsWhenUsed(PicBitmap colour, PicBitmap alpha);

    // Takes a picture made elsewhere (a text picture): converted when convert is 1, with a mask
    // built at maskThreshold when one can be. False (and the picture freed) for a null picture
    // or a size of 0.
    bool TakePicture(SPic16_* pic, int byteSize, int maskThreshold, int convert);
    // A blank 16-bit picture of w x h (black).
    bool MakeBlank(int w, int h);

    // False without a picture or outside it; true without a mask; else the mask bit.
    bool PtInPixel(int x, int y) const;

    SPic16_* Picture() const {
        if (pending_) MakePending();
        return picture_.get();
    }
    void FreePicture();
    // Names the picture's pixels: every picture taken gets a number never given before, so two
    // draws of one number drew the same pixels. 0 without a picture.
    std::uint64_t Serial() const { return serial_; }

    int Width() const { return width_; }
    int Height() const { return height_; }
    int ByteSize() const {
        Picture();
        return byteSize_;
    }
    int MaskSize() const {
        BuildMask();
        return static_cast<int>(mask_.size());
    }
    const std::uint8_t* Mask() const {
        BuildMask();
        return mask_.empty() ? nullptr : mask_.data();
    }

    // Frees a picture the image owns (a kept picture is only shared).
    struct PicFree {
        PicFree() noexcept : owns(true) {}
        void operator()(SPic16_* p) const;
        bool owns;
    };

private:
    // The mask is made on the first hit test (most pictures of a table are never hit-tested,
    // and loading them is the table's start-up); maskThreshold_ says at which alpha, -1 once
    // made or when the picture gets none.
    void BuildMask() const;
    // Makes the picture with decode (which gives the block and its size) and takes it, or, while
    // decoded pictures are kept, takes a copy of what the same key gave before.
    // Makes the picture of LoadFromBitmapsWhenUsed; the image stays without one if that fails.
    void MakePending() const;
    template <typename Decode>
    bool TakeDecoded(const std::string& key, Decode decode, int maskThreshold, int convert);

    struct Pending;

    mutable std::unique_ptr<SPic16_, PicFree> picture_;
    mutable std::unique_ptr<Pending> pending_;
    mutable std::vector<std::uint8_t> mask_;
    mutable int maskThreshold_ = -1;
    int width_ = 0;
    int height_ = 0;
    mutable int byteSize_ = 0;
    std::uint64_t serial_ = 0;
};

// While on, every picture loaded from a file, an archive's entry or bytes in memory is kept,
// decoded, with its hit mask, and every later load of the same input (a file of the same path,
// size and time; the same entry of the same archive file; bytes of the same size and 64-bit hash)
// by the same loader with the same options shares the kept picture instead of decoding it again
// (pictures are never changed once loaded). For programs that load one pack over and over (the
// fuzz targets); off by default. Turning it off lets the kept pictures go: no image loaded while
// it was on may be left then.
void KeepDecodedPictures(bool on);

// Draws (sx, sy, w, h) of pic at (dx, dy) with alpha, cut to the target and to the picture.
void DrawPictureClipped(const DrawTarget& target, const SPic16_* pic, int dx, int dy, int sx,
                        int sy, int w, int h, int alpha);
// The same with the image's picture; into a target with a log, only noted there.
void DrawImageClipped(const DrawTarget& target, const Image* img, int dx, int dy, int sx, int sy,
                      int w, int h, int alpha);

// One picture drawn into a target, and the pixels it covers there.
struct DrawOp {
    const SPic16_* pic = nullptr;
    std::uint64_t serial = 0;  // the picture's pixels (Image::Serial)
    int dx = 0, dy = 0, sx = 0, sy = 0, w = 0, h = 0, alpha = 0;
    Rect area;

    // Same pixels drawn the same way: the same result wherever it lands.
    bool operator==(const DrawOp& o) const {
        return serial == o.serial && dx == o.dx && dy == o.dy && sx == o.sx && sy == o.sy &&
               w == o.w && h == o.h && alpha == o.alpha;
    }
};

// The draws of one frame, in order. Replaying them gives the frame's pixels, wholly or within
// one rectangle at a time.
class DrawLog {
public:
    void Clear() { ops_.clear(); }
    void Add(const DrawOp& op) { ops_.push_back(op); }
    const std::vector<DrawOp>& Ops() const { return ops_; }
    // Draws every noted op that touches area, cut to area.
    void Replay(const DrawTarget& target, const Rect& area) const;

private:
    std::vector<DrawOp> ops_;
};
