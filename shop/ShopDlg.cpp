// The shop dialog's layout: every element built from the keys of dlgshop.ini, in the file's
// order of keys, with the item table from the item file it names.
#include "ShopDlg.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "IniFile.h"
#include "ToolTip.h"
#include "plat/codec.h"
#include "plat/files.h"
#include "ui/screen.h"

namespace {

// What a layout file may ask for. Larger values are a damaged file: they would make pictures
// and texts of absurd sizes.
constexpr int kCoordLimit = 4096;
// TextGroupOf allows a font width of 0 and needs a font height of at least 1; this bound caps
// both.
constexpr int kFontLimit = 256;
// The item table: cells 101 pixels apart, rows moved down by these after rows 0, 1 and 2.
constexpr int kCellStep = 101;
// These steps are added after rows 0, 1 and 2 only. With a rectangle top of 0, rows stand at 0,
// 22, 78 and 149, and any later row would stay at 149.
constexpr int kRowSteps[3] = {22, 56, 71};
// Words of the item file are at most this many bytes.
constexpr std::size_t kItemWordMax = 19;
// The second cost text stands this far from the first, the third this far from the second.
constexpr Point kCostSecond{375, -43};
// This offset is taken from the second box, so the third lies 180 pixels right of and 1 pixel
// above the first (375 - 195, -43 + 42).
constexpr Point kCostThird{-195, 42};

// Holds the font size, rectangle, and text and background colours that TextGroupOf reads for each
// text element of the layout.
struct TextGroup {
    int fontWidth = 0, fontHeight = 0;
    Rect rect;
    std::uint32_t colour = 0, back = 0;
};

// Red goes in the low byte, green in the next and blue in the third, so (255, 128, 0) gives
// 0x0080FF. TextGroupOf bounds each part to 0..255, so the parts never overlap.
std::uint32_t ColorRef(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(b) << 16;
}

// The next word of the item file: white space skipped, at most kItemWordMax bytes kept (cut on a
// whole character), the rest of a longer word passed over. Empty at the end of the file.
std::string ItemWord(std::FILE* f) {
    // Kept as an int so that EOF stays distinct from every byte value fgetc can return.
    int c;
    do {
        c = std::fgetc(f);
    } while (c != EOF && std::isspace(c));
    std::string word;
    while (c != EOF && !std::isspace(c)) {
        word += static_cast<char>(c);
        c = std::fgetc(f);
    }
    word.resize(plat::Big5CutLength(word, kItemWordMax));
    return word;
}

}  // namespace

// The value of one key, taken field by field.
struct CShopDlg::Reader {
    IniFile ini;
    std::string key;
    std::vector<std::string> fields;
    // Index of the next unread field; Text and Int move it forward only on success.
    std::size_t next = 0;

    // Resets the fields and the key name for a new key; BuildButton and BuildSprite put that name
    // in their error messages. A key that is present but has an empty value opens with no fields,
    // so the first read from it fails.
    bool Open(const char* k) {
        key = k;
        fields.clear();
        next = 0;
        std::string value;
        if (ini.Get(k, value) != 0) return false;
        std::size_t at = 0;
        while ((at = value.find_first_not_of(" \t", at)) != std::string::npos) {
            std::size_t end = value.find_first_of(" \t", at);
            fields.push_back(value.substr(at, end - at));
            at = end;
        }
        return true;
    }
    bool Text(std::string* out) {
        if (next >= fields.size()) return false;
        *out = fields[next++];
        return true;
    }
    // The whole field must parse as a base-10 number within [lowest, highest]. "12x", an empty
    // field and a value beyond long all fail, as does "-5" with lowest 0. A field that fails is
    // not consumed.
    bool Int(int* out, int lowest, int highest) {
        if (next >= fields.size()) return false;
        const std::string& f = fields[next];
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(f.c_str(), &end, 10);
        if (f.empty() || *end != '\0' || errno != 0 || v < lowest || v > highest) return false;
        *out = static_cast<int>(v);
        ++next;
        return true;
    }
    // Reads four fields: x and y may be negative, but width and height may not.
    bool RectGroup(Rect* r) {
        int x, y, w, h;
        if (!Int(&x, -kCoordLimit, kCoordLimit) || !Int(&y, -kCoordLimit, kCoordLimit) ||
            !Int(&w, 0, kCoordLimit) || !Int(&h, 0, kCoordLimit))
            return false;
        *r = Rect::FromSize(x, y, w, h);
        return true;
    }
    // Adds a fifth field, the frame height passed to Button::Create, which must be at least 1.
    bool ButtonGroup(Rect* r, int* frameHeight) {
        return RectGroup(r) && Int(frameHeight, 1, kCoordLimit);
    }
    // Reads the font width, the font height and the rectangle, then six colour parts: red, green
    // and blue of the text, followed by those of the background.
    bool TextGroupOf(TextGroup* g) {
        int c[6];
        if (!Int(&g->fontWidth, 0, kFontLimit) || !Int(&g->fontHeight, 1, kFontLimit) ||
            !RectGroup(&g->rect))
            return false;
        for (int& part : c)
            if (!Int(&part, 0, 255)) return false;
        g->colour = ColorRef(c[0], c[1], c[2]);
        g->back = ColorRef(c[3], c[4], c[5]);
        return true;
    }
    // A picture and its alpha file; with fallback, the picture alone as a plain picture when
    // the pair does not load.
    std::unique_ptr<Image> Pair(bool fallback) {
        // Both names are consumed even when loading fails, and a failure returns null without
        // saying which file failed.
        std::string picture, alpha;
        if (!Text(&picture) || !Text(&alpha)) return nullptr;
        auto image = std::make_unique<Image>();
        if (image->LoadAlphaFiles(picture.c_str(), alpha.c_str(), 0, 31, 1)) return image;
        if (fallback && image->LoadPictureFile(picture.c_str(), 1)) return image;
        return nullptr;
    }
};

CShopDlg::CShopDlg(Screen* s, int dialogId) : DialogBase(s) {
    InitWidget(dialogId, true, false);
}

CShopDlg::~CShopDlg() = default;

// Records the reason and returns false, so each builder can end with return Fail(...), and Build
// reports the first failure through m_BuildError.
bool CShopDlg::Fail(const std::string& what) {
    m_BuildError = what;
    return false;
}

// Expects r to be already opened on the key. The caste button array calls this once per button on
// a single key, and each call consumes the next picture pair and five numbers.
bool CShopDlg::BuildButton(Reader& r, const char* key, int controlId, bool fallback, bool visible,
                           std::unique_ptr<Button>* out) {
    std::unique_ptr<Image> image = r.Pair(fallback);
    Rect rect;
    int frameHeight = 0;
    if (!image) return Fail(r.key + ": picture");
    if (!r.ButtonGroup(&rect, &frameHeight)) return Fail(r.key + ": fields");
    auto button = std::make_unique<Button>();
    if (!button->Create(controlId, &rect, nullptr, image.get(), frameHeight, visible))
        return Fail(std::string(key) + ": button");
    // The buttons that may be plain pictures are hit on their whole rectangle, as is any
    // picture without a mask.
    if (fallback || !image->Mask()) button->preciseHit = 0;
    // Hover and leave change a button's frame only while it is enabled, so that a disabled
    // button never shows an enabled frame.
    button->anyStateEvents = 0;
    // Added under its control id, which Control later looks up.
    panel->AddChild(button.get(), controlId);
    // The dialog keeps each image in m_Images; the element was given only its raw pointer.
    m_Images.push_back(std::move(image));
    *out = std::move(button);
    return true;
}

bool CShopDlg::BuildSprite(Reader& r, const char* key, int controlId, bool visible,
                           std::unique_ptr<Sprite>* out) {
    std::unique_ptr<Image> image = r.Pair(false);
    Rect rect;
    if (!image) return Fail(r.key + ": picture");
    if (!r.RectGroup(&rect)) return Fail(r.key + ": fields");
    auto sprite = std::make_unique<Sprite>();
    if (!sprite->Create(controlId, &rect, nullptr, image.get(), nullptr, visible))
        return Fail(std::string(key) + ": picture element");
    // Clipped to the screen's size, or to 800 by 600 when there is no screen, the same default
    // Build uses for its placement check.
    sprite->SetClipSize(screen ? screen->width : 800, screen ? screen->height : 600);
    // Uses the frame and sprite list that Build stores before it builds anything.
    sprite->Attach(m_hFrame, m_pSprites);
    panel->AddChild(sprite.get(), controlId);
    m_Images.push_back(std::move(image));
    *out = std::move(sprite);
    return true;
}

bool CShopDlg::BuildSprites(Reader& r, const char* key, int least, bool visible,
                            std::vector<std::unique_ptr<Sprite>>* out) {
    int count = 0;
    if (!r.Open(key)) return Fail(std::string(key) + ": missing");
    // The count is the key's first field, at least least and at most kMaxArray. That many picture
    // pairs with rectangles follow in the same value, and each becomes a sprite with id 0.
    if (!r.Int(&count, least, kMaxArray)) return Fail(std::string(key) + ": count");
    out->resize(static_cast<std::size_t>(count));
    for (auto& sprite : *out)
        if (!BuildSprite(r, key, 0, visible, &sprite)) return false;
    return true;
}

bool CShopDlg::BuildTextBox(Reader& r, const char* key, bool visible,
                            std::unique_ptr<TextBox>* out) {
    std::string text;
    TextGroup g;
    if (!r.Open(key)) return Fail(std::string(key) + ": missing");
    if (!r.Text(&text) || !r.TextGroupOf(&g)) return Fail(std::string(key) + ": fields");
    auto box = std::make_unique<TextBox>();
    if (!box->Create(0, &g.rect, nullptr, nullptr, " ", g.colour, g.back, g.fontHeight, g.fontWidth,
                     true, visible))
        return Fail(std::string(key) + ": text");
    // The box is created with a blank text and then given the key's own text.
    box->SetText(text.c_str(), g.colour, g.back, g.fontWidth, g.fontHeight, 400);
    panel->AddChild(box.get(), 0);
    *out = std::move(box);
    return true;
}

// The image goes to the caller's member rather than to m_Images, and the picture starts hidden.
bool CShopDlg::BuildPicture(Reader& r, const char* key, std::unique_ptr<Image>* image,
                            std::unique_ptr<Picture>* out) {
    Rect rect;
    if (!r.Open(key)) return Fail(std::string(key) + ": missing");
    *image = r.Pair(false);
    if (!*image) return Fail(std::string(key) + ": picture");
    if (!r.RectGroup(&rect)) return Fail(std::string(key) + ": fields");
    auto picture = std::make_unique<Picture>();
    if (!picture->Create(0, &rect, nullptr, image->get(), nullptr, false))
        return Fail(std::string(key) + ": picture element");
    panel->AddChild(picture.get(), 0);
    *out = std::move(picture);
    return true;
}

// The key holds the item file's name, the text every cell starts with, and one text group whose
// rectangle places and sizes the first cell.
bool CShopDlg::BuildItemTable(Reader& r) {
    std::string itemFile, cellText;
    TextGroup g;
    if (!r.Open("lblBuyItem")) return Fail("lblBuyItem: missing");
    if (!r.Text(&itemFile) || !r.Text(&cellText) || !r.TextGroupOf(&g))
        return Fail("lblBuyItem: fields");
    plat::FilePtr items = plat::OpenFile(itemFile, "r");
    if (!items) return Fail("lblBuyItem: item file " + itemFile);
    const int w = g.rect.Width(), h = g.rect.Height();
    int x = g.rect.left, y = g.rect.top;
    // Cells stand kCellStep apart from the rectangle's left edge, so with a left of 50 the columns
    // fall at 50, 151, 252 and so on, each cell having the group's width and height.
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const Rect place = Rect::FromSize(x, y, w, h);
            auto cell = std::make_unique<Label>();
            if (!cell->Create(0, &place, nullptr, nullptr, " ", g.colour, g.back, g.fontHeight,
                              g.fontWidth, true, true, 0))
                return Fail("lblBuyItem: cell");
            cell->SetText(cellText.c_str(), g.colour, g.back, g.fontWidth, g.fontHeight, 400);
            panel->AddChild(cell.get(), 0);
            cell->SetAlign(1);
            m_CellTexts[row][column] = cellText;
            m_Cells[row][column] = std::move(cell);
            x += kCellStep;
        }
        // After a row's cells, the next word of the item file names that row. At the end of the
        // file the word is empty, so a short file leaves names empty rather than failing.
        m_CasteNames[row] = ItemWord(items.get());
        x = g.rect.left;
        if (row < 3) y += kRowSteps[row];
    }
    // The words after the row names fill m_ItemExtra in order.
    for (std::string& extra : m_ItemExtra)
        extra = ItemWord(items.get());
    return true;
}

bool CShopDlg::BuildCost(Reader& r) {
    std::string text;
    TextGroup g;
    if (!r.Open("lblCost")) return Fail("lblCost: missing");
    if (!r.Text(&text) || !r.TextGroupOf(&g)) return Fail("lblCost: fields");
    Rect place = g.rect;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            // Each step is applied to the previous box's place, and the width and height of the
            // group's rectangle are kept.
            const Point step = i == 1 ? kCostSecond : kCostThird;
            place = Rect::FromSize(place.left + step.x, place.top + step.y, place.Width(),
                                   place.Height());
        }
        auto box = std::make_unique<TextBox>();
        if (!box->Create(0, &place, nullptr, nullptr, " ", g.colour, g.back, g.fontHeight,
                         g.fontWidth, true, true))
            return Fail("lblCost: text");
        box->SetText(text.c_str(), g.colour, g.back, g.fontWidth, g.fontHeight, 400);
        // The key's text is set and then replaced by a blank, so the cost boxes start empty and
        // m_CostTexts matches what they show.
        box->SetText(" ", g.colour, g.back, g.fontWidth, g.fontHeight, 400);
        m_CostTexts[i] = " ";
        panel->AddChild(box.get(), 0);
        m_Cost[i] = std::move(box);
    }
    return true;
}

bool CShopDlg::Build(const char* path, plat::WindowId toolTipParent, ToolTip* toolTip,
                     SpriteList* sprites) {
    // These are stored first because BuildSprite attaches every sprite to m_hFrame and m_pSprites.
    m_hFrame = toolTipParent;
    m_ToolTipParent = toolTipParent;
    m_pToolTip = toolTip;
    m_pSprites = sprites;
    m_BuildError.clear();
    if (!panel.Get()) return Fail("no panel");
    Reader r;
    // Later failures are reported by key name; a file that cannot be read stops the build here,
    // before any element is made.
    if (r.ini.Read(path) != 0) return Fail(std::string("cannot read ") + (path ? path : ""));

    // The panel: its origin and rectangle.
    int ox, oy, left, top, right, bottom;
    if (!r.Open("dlg")) return Fail("dlg: missing");
    // dlg holds six numbers: the panel's origin, then the left, top, right and bottom of its
    // rectangle measured from that origin.
    if (!r.Int(&ox, -kCoordLimit, kCoordLimit) || !r.Int(&oy, -kCoordLimit, kCoordLimit) ||
        !r.Int(&left, -kCoordLimit, kCoordLimit) || !r.Int(&top, -kCoordLimit, kCoordLimit) ||
        !r.Int(&right, -kCoordLimit, kCoordLimit) || !r.Int(&bottom, -kCoordLimit, kCoordLimit))
        return Fail("dlg: fields");
    // The dialog lies wholly on the screen, or nothing of it could be reached, not even leave.
    const int screenW = screen ? screen->width : 800, screenH = screen ? screen->height : 600;
    // With an 800 by 600 screen and an origin of (100, 0), a right of 700 passes (100 + 700 = 800)
    // and a right of 701 fails; an empty or inverted rectangle fails too.
    if (right <= left || bottom <= top || ox + left < 0 || oy + top < 0 || ox + right > screenW ||
        oy + bottom > screenH)
        return Fail("dlg: the dialog does not lie on the screen");
    panel->Move(ox, oy);
    // The rectangle is given as a position and a size, so right and bottom become width and
    // height.
    panel->SetRect(left, top, right - left, bottom - top);

    // The keys for single elements go through these helpers, which open the key and then build;
    // BuildButton and BuildSprite never open a key themselves.
    auto button = [&](const char* key, int controlId, bool fallback, bool visible,
                      std::unique_ptr<Button>* out) {
        if (!r.Open(key)) return Fail(std::string(key) + ": missing");
        return BuildButton(r, key, controlId, fallback, visible, out);
    };
    auto sprite = [&](const char* key, int controlId, bool visible, std::unique_ptr<Sprite>* out) {
        if (!r.Open(key)) return Fail(std::string(key) + ": missing");
        return BuildSprite(r, key, controlId, visible, out);
    };

    if (!button("btnleave", IDC_LEAVE, false, true, &m_pLeave)) return false;
    if (m_pToolTip) {
        const Point o = panel->GetOrigin();
        const Rect& b = m_pLeave->rect;
        // The tool rectangle is the button's rectangle moved by the panel's origin, summed in long
        // long before SaturateInt brings each value back to int.
        const Rect tool{SaturateInt(static_cast<long long>(b.left) + o.x),
                        SaturateInt(static_cast<long long>(b.top) + o.y),
                        SaturateInt(static_cast<long long>(b.right) + o.x),
                        SaturateInt(static_cast<long long>(b.bottom) + o.y)};
        // Tool id 1 ties AddTool to UpdateTipText; both calls must use the same id.
        m_pToolTip->AddTool(m_ToolTipParent, tool, 1);
        m_pToolTip->UpdateTipText(kLeaveTip, m_ToolTipParent, 1);
        m_pToolTip->Activate(true);
    }
    if (!button("btnupgrade", IDC_BUY, false, true, &m_pBuy)) return false;
    if (!button("btnCasteChocice", IDC_CASTE_CHOICE, false, true, &m_pCasteChoice)) return false;
    if (!BuildSprites(r, "SprCasteChoicePanel", kPanelPictures, false, &m_PanelPictures))
        return false;
    if (!BuildSprites(r, "ImgCasteLabelArray", kCasteLabels, false, &m_CasteLabels)) return false;

    int casteButtons = 0;
    if (!r.Open("btnCasteChoiceArray")) return Fail("btnCasteChoiceArray: missing");
    // There must be at least kCasteButtons buttons, each read from this key's fields in turn and
    // given consecutive ids from IDC_CASTE_FIRST. With fallback on, a caste button may be a plain
    // picture hit on its whole rectangle, and each button starts hidden.
    if (!r.Int(&casteButtons, kCasteButtons, kMaxArray)) return Fail("btnCasteChoiceArray: count");
    m_CasteButtons.resize(static_cast<std::size_t>(casteButtons));
    for (int i = 0; i < casteButtons; ++i)
        if (!BuildButton(r, "btnCasteChoiceArray", IDC_CASTE_FIRST + i, true, false,
                         &m_CasteButtons[static_cast<std::size_t>(i)]))
            return false;

    if (!button("btnRateChocice", IDC_PERIOD_CHOICE, false, true, &m_pPeriodChoice)) return false;
    if (!sprite("ImgRatechoicePanel", IDC_PERIOD_PANEL, false, &m_pPeriodPanel)) return false;
    if (!sprite("ImgRateMonthLabel", 0, true, &m_pMonthLabel)) return false;
    if (!sprite("ImgRateSeasonLabel", 0, false, &m_pSeasonLabel)) return false;
    if (!button("btnRateMonthChoice", IDC_MONTH, true, false, &m_pMonth)) return false;
    if (!button("btnRateSeasonChoice", IDC_SEASON, true, false, &m_pSeason)) return false;

    const char* const summaryKeys[3] = {"lblupgrade", "lblupgrade2", "lblupgrade3"};
    for (int i = 0; i < 3; ++i)
        if (!BuildTextBox(r, summaryKeys[i], true, &m_Summary[static_cast<std::size_t>(i)]))
            return false;
    if (!BuildTextBox(r, "lblbosssignupperiod", false, &m_PeriodTexts[0])) return false;
    if (!BuildTextBox(r, "lblbossusingperiod", false, &m_PeriodTexts[1])) return false;
    if (!BuildItemTable(r)) return false;
    if (!BuildSprites(r, "lblHighlight", kHighlights, false, &m_Highlights)) return false;
    if (!BuildPicture(r, "imgconfirm", &m_pConfirmImage, &m_pConfirm)) return false;
    if (!button("btnconfirmyes", IDC_CONFIRM_YES, false, false, &m_pConfirmYes)) return false;
    if (!button("btnconfirmno", IDC_CONFIRM_NO, false, false, &m_pConfirmNo)) return false;
    if (!BuildTextBox(r, "lblconfirmbuy", false, &m_pMessage)) return false;
    if (!button("btnbuyok", IDC_MESSAGE_OK, false, false, &m_pMessageOk)) return false;
    if (!BuildCost(r)) return false;
    if (!button("explain_open", IDC_EXPLAIN_OPEN, false, true, &m_pExplainOpen)) return false;
    if (!BuildPicture(r, "explain_back", &m_pExplainImage, &m_pExplain)) return false;
    // The page takes the clicks meant for what lies under it.
    m_pExplain->enabled = 1;
    if (!button("explain_close", IDC_EXPLAIN_CLOSE, false, false, &m_pExplainClose)) return false;

    // Usable once the server's caste table has come.
    DisableChoices();
    return true;
}

// Id 0 never matches, since texts, cells, pictures and many sprites are added with id 0. The first
// child found with the id is returned.
Element* CShopDlg::Control(int controlId) const {
    if (controlId == 0 || !panel.Get()) return nullptr;
    for (const auto& child : panel->Children())
        if (child.element->id == controlId) return child.element;
    return nullptr;
}
