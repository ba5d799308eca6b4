// The PCX reader: version 5, 8 bits per plane, 1 plane with a 256-colour palette at the end
// or 3 planes of red, green and blue.
#include <algorithm>
#include <cstring>

#include "pic_internal.h"
#include "picture/bmp.h"

using namespace picdetail;

namespace {
std::uint16_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
}  // namespace

int PcxReader::Open(const char* path) {
    Close();
    std::vector<std::uint8_t> file;
    if (!PicReadWholeFile_(path, file)) return 0;
    return OpenMemory(file);
}

int PcxReader::OpenMemory(std::span<const std::uint8_t> file) {
    Close();
    if (file.size() < 128) return 0;
    const std::uint8_t* h = file.data();
    if (h[0] != 10 || h[1] != 5 || h[3] != 8) return 0;
    int planes = h[65];
    if (planes != 1 && planes != 3) return 0;
    int xmin = Get16(h + 4), ymin = Get16(h + 6), xmax = Get16(h + 8), ymax = Get16(h + 10);
    int bpl = Get16(h + 66);
    if (xmax < xmin || ymax < ymin) return 0;
    int w = xmax - xmin + 1, hh = ymax - ymin + 1;
    // A line must hold the width it is cut to.
    if (bpl < w || !SizeOk(w, hh) || !SizeOk(bpl * planes, hh)) return 0;
    std::size_t end = file.size();
    if (planes == 1) {
        if (file.size() < 128 + 769 || file[file.size() - 769] != 12) return 0;
        std::memcpy(palette_, &file[file.size() - 768], 768);
        end = file.size() - 769;
    }
    data_.assign(file.begin() + 128, file.begin() + static_cast<std::ptrdiff_t>(end));
    width_ = w;
    height_ = hh;
    bytes_per_line_ = bpl;
    planes_ = planes;
    return 1;
}

void PcxReader::Close() {
    data_.clear();
    width_ = height_ = bytes_per_line_ = planes_ = 0;
    std::memset(palette_, 0, sizeof palette_);
}

int PcxReader::Decode(std::vector<std::uint8_t>& out) const {
    if (!planes_) return 0;
    const std::size_t line = static_cast<std::size_t>(bytes_per_line_) * planes_;
    const std::size_t total = line * static_cast<std::size_t>(height_);
    // Two bytes of data code at most 63 bytes of image: a header whose size the data cannot
    // fill is refused before anything is allocated for it.
    if (total > (data_.size() / 2 + 1) * 63) return 0;
    // Decoded scan lines as stored (planes one after another per row); repeats may run on
    // into the next line but never past the image.
    std::vector<std::uint8_t> raw(total);
    std::size_t at = 0, pos = 0;
    while (pos < total) {
        if (at >= data_.size()) return 0;
        std::uint8_t b = data_[at++];
        std::size_t count = 1;
        if (b >= 192) {
            count = b & 0x3F;
            if (at >= data_.size()) return 0;
            b = data_[at++];
        }
        count = std::min(count, total - pos);
        std::fill_n(raw.begin() + static_cast<std::ptrdiff_t>(pos), count, b);
        pos += count;
    }
    out.assign(Area(width_, height_) * planes_, 0);
    for (int y = 0; y < height_; ++y)
        for (int p = 0; p < planes_; ++p) {
            const std::uint8_t* src =
                &raw[y * line + static_cast<std::size_t>(p) * bytes_per_line_];
            for (int x = 0; x < width_; ++x)
                out[(static_cast<std::size_t>(y) * width_ + x) * planes_ + p] = src[x];
        }
    return 1;
}

int PcxReader::ReadBgra(std::vector<std::uint32_t>& out) const {
    std::vector<std::uint8_t> planes;
    if (!Decode(planes)) return 0;
    std::size_t n = Area(width_, height_);
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* rgb = planes_ == 1 ? palette_ + 3 * planes[i] : &planes[3 * i];
        out[i] = 0xFF000000u | static_cast<std::uint32_t>(rgb[0]) << 16 |
                 static_cast<std::uint32_t>(rgb[1]) << 8 | rgb[2];
    }
    return 1;
}
