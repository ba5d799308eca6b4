/*
 * Loads the seat cards' shared pictures from one script into owned holders and hands out plain
 * pointer tables. Load reads the four keys in a fixed chain that stops at the first failure, and
 * copies the script's error text whether or not loading succeeded. Tables copies each holder's
 * pointer, null where nothing loaded, while the pictures stay owned by the set.
 */
#include "SeatCards.h"
#include "WidgetScript.h"

bool SeatCardPictureSet::Load(const char* path, std::string& error) {
    WidgetScript s;
    // "KEY = rows c0 c1 ..." then one line of two name templates (one integer each) a row;
    // picture j of a row (1..c) is loaded into place j - 1. Counts beyond the tables fail.
    auto frames = [&](const char* key, auto& table, int rowCount) {
        int rows = 0;
        int counts[SeatCardPictures::kEffectRows] = {};
        // All rowCount counts are read even when fewer rows follow, so EFFECTPIC always lists four
        // counts and SCOREPIC three, each 0..9.
        if (!s.Key(key) || !s.ReadCount(rows, 0, rowCount)) return false;
        for (int r = 0; r < rowCount; ++r)
            if (!s.ReadCount(counts[r], 0, SeatCardPictures::kFrames)) return false;
        for (int r = 0; r < rows; ++r) {
            std::string colourTemplate, alphaTemplate;
            if (!s.Next(colourTemplate, alphaTemplate)) return false;
            // A count of 3 fills places 0, 1 and 2 from names built with 1, 2 and 3.
            for (int j = 1; j <= counts[r]; ++j) {
                std::string colour, alpha;
                const int n[] = {j};
                if (!FormatName(colourTemplate, n, colour) || !FormatName(alphaTemplate, n, alpha))
                    return s.Fail("a name template does not fit");
                if (!s.Load(table[r][j - 1], colour, alpha)) return false;
            }
        }
        return true;
    };
    auto pictures = [&](const char* key, auto& list) {
        if (!s.Key(key)) return false;
        // One picture pair per holder: four after TEXT_PIC and six after TELL_PIC.
        for (auto& holder : list) {
            PicturePair names;
            if (!s.Next(names) || !s.Load(holder, names)) return false;
        }
        return true;
    };
    const bool loaded = s.Open(path) &&
                        frames("EFFECTPIC", effect, SeatCardPictures::kEffectRows) &&
                        frames("SCOREPIC", score, SeatCardPictures::kScoreRows) &&
                        pictures("TEXT_PIC", text) && pictures("TELL_PIC", tell);
    error = s.Error();
    return loaded;
}

SeatCardPictures SeatCardPictureSet::Tables() const {
    SeatCardPictures t;
    for (int r = 0; r < SeatCardPictures::kEffectRows; ++r)
        for (int f = 0; f < SeatCardPictures::kFrames; ++f)
            t.effect[r][f] = effect[r][f].Get();
    for (int r = 0; r < SeatCardPictures::kScoreRows; ++r)
        for (int f = 0; f < SeatCardPictures::kFrames; ++f)
            t.score[r][f] = score[r][f].Get();
    for (int k = 0; k < SeatCardPictures::kTexts; ++k)
        t.text[k] = text[k].Get();
    for (int k = 0; k < SeatCardPictures::kTells; ++k)
        t.tell[k] = tell[k].Get();
    return t;
}
