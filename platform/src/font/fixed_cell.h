/*
 * Declares a font with fixed metrics, built from the wanted size and with glyphs drawn as solid
 * blocks.
 */
#pragma once
#include "plat/font.h"

namespace plat {

class FixedCellFont : public Font {
public:
    explicit FixedCellFont(const FontSpec& wanted);
    int CellHeight() const override { return cell_; }
    // For example, a 16-pixel cell gives an ascent of 16 - 4 = 12.
    int Ascent() const override { return cell_ - cell_ / 4; }
    int Advance(char32_t c) override;
    void DrawGlyph(char32_t c, int x, int y, const Surface16& s, std::uint16_t colour) override;
    std::string FamilyName() const override { return "fixed cell"; }

private:
    int cell_ = 16;
    int half_ = 8;
};

}  // namespace plat
