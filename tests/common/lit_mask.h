// What a test reads of drawn text: its lit pixels cut to their bounding box, to be compared with
// the same text drawn by the font it was drawn with.
#pragma once
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace testing_support {

// One string of '#' (lit) and '.' a row.
using Mask = std::vector<std::string>;

// The lit pixels of columns x0 to x1 (not included) of lit, cut to their bounding box; empty when
// none is lit.
inline Mask CutLit(const std::vector<std::vector<bool>>& lit, int x0 = 0, int x1 = INT_MAX) {
    int y0 = INT_MAX, y1 = -1, left = INT_MAX, right = -1;
    for (int y = 0; y < static_cast<int>(lit.size()); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, static_cast<int>(lit[y].size())); ++x)
            if (lit[y][x]) {
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    Mask m;
    for (int y = y0; y <= y1; ++y) {
        std::string row;
        for (int x = left; x <= right; ++x)
            row += lit[y][x] ? '#' : '.';
        m.push_back(row);
    }
    return m;
}

}  // namespace testing_support
