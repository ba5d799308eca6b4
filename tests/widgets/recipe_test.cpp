// The recipe every widget reads its script by.
#include <array>
#include <fstream>

#include "WidgetScript.h"
#include "picture/bmp.h"
#include "ui/input_elements.h"
#include "ui/panel.h"
#include "ui/picture_elements.h"
#include "widget_testing.h"

namespace {

using namespace widget_testing;

// Writes an 8-bit BMP of w by h pixels, all set to one palette index, with a grey palette in which
// entry i has red, green and blue all equal to i.
void WritePicture(const std::string& path, int w, int h, std::uint8_t index) {
    std::uint32_t grey[256];
    for (std::uint32_t i = 0; i < 256; ++i)
        grey[i] = i * 0x010101u;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h, index);
    auto bytes = BmpEncode8(w, h, grey, pixels.data());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

class Recipe : public WidgetTest {
protected:
    // A loose script resource/t.scp.
    void Script(const std::string& text) { std::ofstream("resource/t.scp") << text; }
};

// Each case opens t.scp afresh, finds its key and reads it. ok must match, and Error must hold
// exactly the given message, empty when the read succeeds.
TEST_F(Recipe, ReadsAndRefusesValuesByKind) {
    const std::string word127(127, 'w'), word128(128, 'w');
    Script("BOX = 1 -2 30 40\nSHORT = 1 2 3\nPAIR = a.bmp aa.bmp\nONE = one\nLONG = " + word127 +
           "\nLONGER = " + word128 +
           "\nCOUNT = 4\nWORDY = x 5\nFAR = 0 40000 0 0\nX_OFFSET = -32768\n"
           "OFFSET = 32767 9\nFAR_COUNT = 40000\n");
    struct Case {
        const char* key;
        std::function<bool(WidgetScript&)> read;
        bool ok;
        const char* error;
    };
    // All cases share these targets, so the checks after the loop see what the last successful
    // reads left in them.
    Box box;
    PicturePair pair;
    std::string word;
    int n = -1;
    Unused unused;
    // ReadCount accepts 4 with bounds 0 to 4 and refuses it with 0 to 3, so the upper bound is
    // inclusive. WORDY's first word is not a number, so reading one int fails, while reading into
    // Unused first skips that word. X_OFFSET's -32768 is refused as a position, OFFSET's 32767
    // passes, and FAR_COUNT's 40000 is read as an ordinary number.
    const Case cases[] = {
        {"BOX", [&](WidgetScript& s) { return s.Read(box); }, true, ""},
        {"SHORT", [&](WidgetScript& s) { return s.Read(box); }, false,
         "SHORT: a number is missing"},
        {"PAIR", [&](WidgetScript& s) { return s.Read(pair); }, true, ""},
        {"ONE", [&](WidgetScript& s) { return s.Read(pair); }, false, "ONE: a name is missing"},
        {"LONG", [&](WidgetScript& s) { return s.Read(word); }, true, ""},
        {"LONGER", [&](WidgetScript& s) { return s.Read(word); }, false,
         "LONGER: a name is too long"},
        {"COUNT", [&](WidgetScript& s) { return s.ReadCount(n, 0, 4); }, true, ""},
        {"COUNT", [&](WidgetScript& s) { return s.ReadCount(n, 0, 3); }, false,
         "COUNT: a count is out of range"},
        {"WORDY", [&](WidgetScript& s) { return s.Read(n); }, false, "WORDY: a number is missing"},
        {"WORDY", [&](WidgetScript& s) { return s.Read(unused, n); }, true, ""},
        {"NOKEY", [&](WidgetScript& s) { return s.Read(n); }, false, "NOKEY: missing"},
        // Places and pixel shifts lie within the engine's 16-bit places; other numbers do not.
        {"FAR", [&](WidgetScript& s) { return s.Read(box); }, false,
         "FAR: a position is out of range"},
        {"FAR",
         [&](WidgetScript& s) {
             Point p;
             return s.Read(p);
         },
         false, "FAR: a position is out of range"},
        {"X_OFFSET", [&](WidgetScript& s) { return s.Read(n); }, false,
         "X_OFFSET: a position is out of range"},
        {"OFFSET", [&](WidgetScript& s) { return s.Read(n, n); }, true, ""},
        {"FAR_COUNT", [&](WidgetScript& s) { return s.Read(n); }, true, ""},
    };
    // Each case gets a new reader because a failure stops every later reading on the same reader.
    for (const Case& c : cases) {
        WidgetScript s;
        ASSERT_TRUE(s.Open("resource//t.scp"));
        // The read runs only when the key is found; NOKEY fails at Key, which sets the error
        // itself.
        const bool ok = s.Key(c.key) && c.read(s);
        EXPECT_EQ(ok, c.ok) << c.key;
        EXPECT_EQ(s.Error(), c.error) << c.key;
        EXPECT_EQ(s.Failed(), !c.ok) << c.key;
    }
    // BOX's values are read as written, including the negative y.
    EXPECT_EQ(box.y, -2);
    EXPECT_EQ(box.h, 40);
    EXPECT_EQ(pair.alpha, "aa.bmp");
    EXPECT_EQ(word, word127);  // the longer word left it as it was
    // 40000 is the last value written, by FAR_COUNT.
    EXPECT_EQ(n, 40000);
}

TEST_F(Recipe, AFailureStopsTheReadingsAfterIt) {
    Script("A = 1\nB = 2\nLIST = 0\n+ = 10\n+ = 20\n");
    WidgetScript s;
    ASSERT_TRUE(s.Open("resource\\t.wad"));  // no archive: the loose script of that name
    int a = 0, b = 0;
    // Once MISSING fails, the later key B fails too and b keeps 0; Error keeps the first message.
    EXPECT_FALSE(s.Key("MISSING", a));
    EXPECT_FALSE(s.Key("B", b));
    EXPECT_EQ(b, 0);
    EXPECT_EQ(s.Error(), "MISSING: missing");

    // Lists: one value a line; past the last line the last is read again.
    WidgetScript list;
    ASSERT_TRUE(list.Open("resource/t.scp"));
    int v[3] = {};
    // LIST's own value 0 is not one of the items; Next reads the '+' lines that follow it.
    ASSERT_TRUE(list.Key("LIST"));
    for (int& x : v)
        EXPECT_TRUE(list.Next(x));
    EXPECT_EQ(v[0], 10);
    EXPECT_EQ(v[1], 20);
    EXPECT_EQ(v[2], 20);

    WidgetScript none;
    // A script that does not exist fails to open, and a reader that did not open finds no key.
    EXPECT_FALSE(none.Open("resource/none.scp"));
    EXPECT_FALSE(none.Key("A"));
}

TEST_F(Recipe, LoadsPicturePairsFromArchiveOrFiles) {
    WritePicture("resource/p.bmp", 6, 4, 200);
    WritePicture("resource/pa.bmp", 6, 4, 255);
    Script("PIC = resource/p.bmp resource/pa.bmp\nNOALPHA = resource/p.bmp resource/gone.bmp\n");
    WidgetScript s;
    ASSERT_TRUE(s.Open("resource/t.scp"));
    // A loose script has no archive, so pictures come from the files it names.
    EXPECT_EQ(s.Archive(), nullptr);
    PicturePair names;
    OwnedPtr<Image> image;
    ASSERT_TRUE(s.Key("PIC", names) && s.Load(image, names));
    EXPECT_EQ(image->Width(), 6);
    EXPECT_FALSE(s.Key("NOALPHA", names) && s.Load(image, names));
    // The error names the colour file, although the file that is missing is the alpha one.
    EXPECT_EQ(s.Error(), "NOALPHA: picture resource/p.bmp does not load");

    // From the archive: its entries by file name, whatever directory the script writes.
    WriteArchive("chipdlg.wad");
    WidgetScript w;
    ASSERT_TRUE(w.Open("resource//chipdlg.scp"));
    ASSERT_NE(w.Archive(), nullptr);
    ASSERT_TRUE(w.Key("NUM_PIC", names));
    EXPECT_TRUE(w.Load(image, "x/y\\" + names.colour, names.alpha));
}

// Only %d and %i conversions, with flags and a width, and %% are accepted. The conversions must
// match the values one to one, and a refused pattern leaves out as it was. For example, %03i with
// -7 pads to three places and gives -07.
TEST(FormatName, TakesExactlyTheConversionsItIsGiven) {
    const struct {
        const char* pattern;
        std::vector<int> values;
        const char* name;  // null: refused
    } cases[] = {
        {"banker%d_%d.bmp", {2, 3}, "banker2_3.bmp"},
        {"banker%da.bmp", {1}, "banker1a.bmp"},
        {"f%02d.bmp", {7}, "f07.bmp"},
        {"f%03i.bmp", {-7}, "f-07.bmp"},
        {"f%3d.bmp", {7}, "f  7.bmp"},
        {"100%%_%d", {5}, "100%_5"},
        {"plain.bmp", {}, "plain.bmp"},
        {"plain.bmp", {1}, nullptr},  // fewer conversions than values
        {"%d_%d.bmp", {1}, nullptr},  // more
        {"%s.bmp", {1}, nullptr},
        {"%n.bmp", {1}, nullptr},
        {"%x.bmp", {1}, nullptr},
        {"%ld.bmp", {1}, nullptr},
        {"%*d.bmp", {1}, nullptr},
        {"%.3d.bmp", {1}, nullptr},
        {"trailing%", {}, nullptr},
        {"%d", {2147483647}, "2147483647"},
        {"%d", {-2147483647 - 1}, "-2147483648"},
    };
    for (const auto& c : cases) {
        std::string out = "kept";
        const bool ok = FormatName(c.pattern, c.values, out);
        EXPECT_EQ(ok, c.name != nullptr) << c.pattern;
        EXPECT_EQ(out, c.name ? c.name : "kept") << c.pattern;
    }
    std::string out;
    // 120 letters plus a nine-digit number make 129 characters, which FormatName refuses.
    EXPECT_FALSE(FormatName(std::string(120, 'n') + "%09d", std::vector<int>{1}, out));
}

TEST_F(Recipe, ElementsJoinThePanelWhereTheScriptPutsThem) {
    WritePicture("resource/p.bmp", 10, 40, 200);
    WritePicture("resource/pa.bmp", 10, 40, 255);
    Panel panel;
    panel.Init(nullptr, nullptr, nullptr);
    // MoveGroup puts the panel's origin at the box's corner and sizes its rectangle from the box.
    MoveGroup(panel, Box{100, 50, 300, 200});
    EXPECT_EQ(panel.origin.x, 100);
    EXPECT_EQ(panel.rect.Width(), 300);
    OwnedPtr<Image> image;
    image.Assign(new Image);
    ASSERT_TRUE(image->LoadAlphaFiles("resource/p.bmp", "resource/pa.bmp", 0, 31, 1));

    OwnedPtr<Picture> picture, empty;
    ASSERT_TRUE(AddPicture(panel, picture, Box{5, 6, 10, 40}, image.Get()));
    // Element boxes are relative to the panel, so 100 + 5 gives a screen x of 105.
    EXPECT_EQ(picture->screenX, 105);
    EXPECT_TRUE(picture->IsVisible());
    // A picture with no image joins the panel hidden.
    ASSERT_TRUE(AddPicture(panel, empty, Box{0, 0, 8, 8}, nullptr));
    EXPECT_FALSE(empty->IsVisible());

    OwnedPtr<Button> button;
    ASSERT_TRUE(AddButton(panel, button, 77, Box{0, 0, 10, 10}, image.Get()));
    EXPECT_EQ(button->id, 77);
    // The button's frame height is the box's height, and a height of 0 is refused.
    EXPECT_EQ(button->frameHeight, 10);
    EXPECT_FALSE(AddButton(panel, button, 77, Box{0, 0, 10, 0}, image.Get()));

    OwnedPtr<AnimaSprite> strip;
    ASSERT_TRUE(AddFrameStrip(panel, strip, Box{0, 0, 10, 8}, image.Get()));
    // The strip's frame count is the image height divided by the box height: 40 / 8 = 5. A height
    // of 41 leaves no whole frame, and 0 gives none at all.
    EXPECT_EQ(strip->frameCount, 5);
    EXPECT_FALSE(AddFrameStrip(panel, strip, Box{0, 0, 10, 41}, image.Get()));  // no whole frame
    EXPECT_FALSE(AddFrameStrip(panel, strip, Box{0, 0, 10, 0}, image.Get()));

    OwnedPtr<NumberBox> number;
    ASSERT_TRUE(AddNumberBox(panel, number, Box{0, 0, 30, 40}, image.Get(), -6, 1));
    EXPECT_EQ(number->spacing, -6);
    EXPECT_EQ(number->align, 1);
    // A number box is refused without an image.
    EXPECT_FALSE(AddNumberBox(panel, number, Box{0, 0, 30, 40}, nullptr, 0, 0));
    // Only the five successful adds joined the panel; each refused call added nothing.
    EXPECT_EQ(panel.Children().size(), 5u);
}

}  // namespace
