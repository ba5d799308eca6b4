// The archives of the pack, by the path the generator writes them at.
#include <cmath>
#include <numbers>
#include <string>

#include "archives.h"
#include "plat/files.h"

namespace mkres {
namespace {

// Each use here draws it at partial opacity (0.35, 0.12 per ring, 0.8), so it only darkens what
// lies below.
const Rgb kShadow = FromHex(0x000000);

// One frame of the spinning chip: seven white edge marks and a gold one, turned by 45 degrees
// a frame, so the gold mark goes round once in eight frames.
Canvas ChipFrame(int frame) {
    const Box& b = kLoadingChip;
    Canvas c(b.w, b.h);
    // For a 64-wide box this gives cx = 32 and r = 30; the 2-pixel margin keeps the edge marks,
    // which reach out to exactly r, inside the canvas.
    const float cx = b.w / 2.0f, cy = b.h / 2.0f, r = b.w / 2.0f - 2;
    c.FillEllipse(cx, cy, r, r, FromHex(0xB81E2A));
    for (int k = 0; k < 8; ++k) {
        // Mark k sits at (k + frame) × 45 degrees. The gold mark is k = 0, so it is at 0° in frame
        // 0 and 135° in frame 3; frame 8 would repeat frame 0.
        float a = static_cast<float>((k * 45 + frame * 45) * std::numbers::pi / 180.0);
        Rgb mark = k == 0 ? kGold : FromHex(0xF4F4F4);
        float mx = cx + std::cos(a) * (r - 5), my = cy + std::sin(a) * (r - 5);
        c.FillEllipse(mx, my, 5, 5, mark);
    }
    // The ring and the dark inner disc are drawn after the marks and cover the middle. The marks
    // stay visible only in the band from r - 10 to r.
    c.FillRing(cx, cy, r - 13, r - 13, 2, FromHex(0xF4F4F4), 0.9f);
    c.FillEllipse(cx, cy, r - 17, r - 17, FromHex(0x8A121C));
    // Drawn last so the letters lie over the inner disc.
    c.TextCentred("BJ", static_cast<int>(cx), static_cast<int>(cy) - 9, 18, kPaleGold);
    return c;
}

PackFiles LoadingPictures() {
    PackFiles out;
    Canvas back(kLoadingGroup.w, kLoadingGroup.h);
    const Box& p = kLoadingPlate;
    // The shadow is offset by (4, 6) and then mostly covered by the plate, so only its lower-right
    // edge shows.
    back.FillRoundRect(p.x + 4, p.y + 6, p.w, p.h, 16, kShadow, 0.35f);
    back.FillRoundRect(p.x, p.y, p.w, p.h, 16, FromHex(0x0E1A12), 0.86f);
    back.StrokeRoundRect(p.x, p.y, p.w, p.h, 16, 3, kGold, 0.95f);
    back.StrokeRoundRect(p.x + 6, p.y + 6, p.w - 12, p.h - 12, 11, 1, kGold, 0.45f);
    AddPair(out, "loading_back", back);

    for (int f = 0; f < 8; ++f) {
        Canvas chip = ChipFrame(f);
        out.push_back({"loading_chip" + std::to_string(f) + ".bmp", chip.ColourBmp()});
        // Every frame has the same filled disc as its outline, and the marks stay inside it. One
        // alpha picture therefore serves all eight colour pictures.
        if (f == 0) out.push_back({"loading_chipa.bmp", chip.AlphaBmp()});  // one shape for all
    }

    Canvas shadow(kLoadingShadow.w, kLoadingShadow.h);
    // Six ellipses, each 5 narrower and 1.5 shorter than the last, overlap most at the centre. The
    // shadow is darkest there and fades to one 0.12 layer at the rim.
    for (int i = 0; i < 6; ++i)
        shadow.FillEllipse(shadow.Width() / 2.0f, shadow.Height() / 2.0f,
                           shadow.Width() / 2.0f - i * 5, shadow.Height() / 2.0f - i * 1.5f,
                           kShadow, 0.12f);
    AddPair(out, "loading_shadow", shadow);

    Canvas word(kLoadingWord.w, kLoadingWord.h);
    // The shadow copy sits one pixel right and down, and the gold text is drawn over it.
    word.TextCentred("載入中，請稍候…", word.Width() / 2 + 1, 9, 24, kShadow, 0.8f);
    word.TextCentred("載入中，請稍候…", word.Width() / 2, 8, 24, kPaleGold);
    AddPair(out, "loading_word", word);
    return out;
}

ScriptText LoadingScript() {
    ScriptText s;
    s.Comment("The loading overlay: background, eight chip frames, shadow and word.");
    s.Key("GROUP", kLoadingGroup);
    s.Key("BACK_IMG", PairNames("loading_back"));
    s.Key("LOADING_PIC", 0);
    // Frames are listed 0..7, the same numbering LoadingPictures writes. Each frame is paired with
    // the single shared alpha file.
    for (int f = 0; f < 8; ++f)
        s.Plus("resource/loading_chip" + std::to_string(f) + ".bmp", "resource/loading_chipa.bmp");
    s.Key("LOADING_IMG", kLoadingChip);
    s.Key("SHADOW_IMG", kLoadingShadow, PairNames("loading_shadow"));
    s.Key("WORD_IMG", kLoadingWord, PairNames("loading_word"));
    return s;
}

// A widget class whose archive is the same for every widget of it.
template <PackFiles (*Make)()>
PackFiles Same(const WidgetInfo&) {
    // Fits an argument-less maker to the ClassArt signature; the widget is ignored.
    return Make();
}

PackFiles SeatRow(const WidgetInfo& w) {
    if (w.dialogId == IDD_BANKERCARDS) return BankerCardArchive();
    // Seats count down from IDD_SEATCARDS0: that id is seat 0 and the id one below is seat 1.
    // Anything outside 0..3 yields an empty archive.
    const int seat = IDD_SEATCARDS0 - w.dialogId;
    return seat >= 0 && seat < 4 ? SeatCardArchive(seat) : PackFiles{};
}

PackFiles SeatPanel(const WidgetInfo& w) {
    // Seats count up here: IDD_SEATINFO0 + 2 is seat 2.
    const int seat = w.dialogId - IDD_SEATINFO0;
    return seat >= 0 && seat < 4 ? SeatInfoArchive(seat) : PackFiles{};
}

// What the generator draws for each class of the widget table; the table says which widgets
// there are.
struct ClassArt {
    const char* className;
    PackFiles (*make)(const WidgetInfo&);
};
// WidgetArchive matches className exactly and the first entry wins. A class not listed gets no
// files.
constexpr ClassArt kClassArt[] = {
    {"LoadingCtrl", Same<LoadingArchive>},
    {"SeatCards", SeatRow},
    {"DealCtrl2", Same<DealCtrl2Archive>},
    {"Function", Same<FunctionArchive>},
    {"InfoDialog", SeatPanel},
    {"BetDlg", Same<BetDlgArchive>},
    {"ChipDlg", Same<ChipDlgArchive>},
    {"ChatInfoDlg", Same<ChatInfoArchive>},
    {"AutoSelect", Same<AutoSelectArchive>},
    {"ExitDlg", Same<ExitDlgArchive>},
    {"TimeInfoDlg", Same<TimeInfoArchive>},
    {"BankerDlg", Same<BankerDlgArchive>},
    {"CurrentSeatCtrl", Same<CurrentCtrlArchive>},
    {"MiracleCtrl", Same<MiracleCtrlArchive>},
    {"EffectCtrl", Same<EffectCtrlArchive>},
    {"PhraseCtrl", Same<PhraseCtrlArchive>},
    {"EmotionCtrl", Same<EmotionCtrlArchive>},
    {"JPDlg2", Same<JackpotArchive>},
    {"InsuranceDlg", Same<InsuranceDlgArchive>},
    {"PinchDlg", Same<PinchDlgArchive>},
    {"ExplainDlg", Same<ExplainArchive>},
    {"ShuffleCtrl", Same<ShuffleCtrlArchive>},
    {"MiracleDlg", Same<MiracleDlgArchive>},
    {"EmoDlg", Same<EmoDlgArchive>},
    {"SystemDlg", Same<SettingDlgArchive>},
};

// The pictures the frame loads by name for several widgets, each set in an archive of its own.
struct SharedArchive {
    const char* path;
    PackFiles (*make)();
};
constexpr SharedArchive kShared[] = {
    {kPoolArchive, PoolArchive},
    {kCasteArchive, CasteArchive},
    {kSeatCardResArchive, SeatCardResArchive},
};

}  // namespace

PackFiles LoadingArchive() {
    PackFiles files = LoadingPictures();
    PutScript(files, "loading.scp", LoadingScript());
    return files;
}

ScriptPlace PlaceOf(std::string_view path) {
    const std::string norm = plat::NormalizePath(path);
    // Example: "a/b/x.scp" gives dir "a/b/" and name "x". The result is archive "a/b/x.wad", entry
    // "x.scp" and loose "a/b/x.scp". A name with no dot keeps its whole text, because rfind
    // returns npos.
    const std::size_t slash = norm.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : norm.substr(0, slash + 1);
    std::string name = norm.substr(dir.size());
    name = name.substr(0, name.rfind('.'));
    return {dir + name + ".wad", name + ".scp", dir + name + ".scp"};
}

PackFiles WidgetArchive(const WidgetInfo& widget) {
    for (const ClassArt& art : kClassArt)
        if (std::string_view(art.className) == widget.className) return art.make(widget);
    return {};
}

std::vector<ArchiveMaker> PackArchives() {
    std::vector<ArchiveMaker> archives;
    for (const WidgetInfo& w : Widgets())
        archives.push_back({PlaceOf(w.script).archive, [&w] { return WidgetArchive(w); }});
    // Shared archives are appended after all widget archives.
    for (const SharedArchive& shared : kShared)
        archives.push_back({PlaceOf(shared.path).archive, shared.make});
    return archives;
}

PackFiles ArchiveFiles(std::string_view path) {
    for (const ArchiveMaker& a : PackArchives()) {
        const std::string_view full = a.path;
        // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is compared.
        // "bankerdlg.wad" thus matches "resource/bankerdlg.wad". The list is rebuilt on each call,
        // and the first match is returned.
        if (full == path || full.substr(full.rfind('/') + 1) == path) return a.make();
    }
    return {};
}

}  // namespace mkres
