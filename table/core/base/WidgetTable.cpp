/*
 * Holds the table's widget list and pool picture names as constant arrays and answers lookups on
 * them. Widgets hands out the whole list, FindWidget and WidgetPath search it by dialog id, and
 * PoolPicture and CastePicture turn a picture number into its colour and alpha entry names.
 * Nothing here changes at run time, so the pointers returned stay valid for the whole run.
 */
#include "WidgetTable.h"

#include <cstdio>

namespace {

// Widgets returns the entries in this order, and the frame's loading steps follow it. The
// seat-card ids count down from IDD_SEATCARDS0, so seat 2 is 999 - 2 = 997.
constexpr WidgetInfo kWidgets[] = {
    {IDD_LOADING, "LoadingCtrl", "resource//loading.scp", "loading ctrl load fail!!", true},
    {IDD_SEATCARDS0, "SeatCards", "resource//seatcard0.scp", "seat0 card load fail!!", true},
    {IDD_SEATCARDS0 - 1, "SeatCards", "resource//seatcard1.scp", "seat0 card load fail!!", true},
    {IDD_SEATCARDS0 - 2, "SeatCards", "resource//seatcard2.scp", "seat0 card load fail!!", true},
    {IDD_SEATCARDS0 - 3, "SeatCards", "resource//seatcard3.scp", "seat0 card load fail!!", true},
    {IDD_BANKERCARDS, "SeatCards", "resource//bankercard.scp", "banker card load fail!!", true},
    {IDD_DEALCTRL, "DealCtrl2", "resource//dealctrl2.scp", "load  deal ctrl 2 fail!!", true},
    {IDD_FUNCTION, "Function", "resource//function.scp", "load funtiondlg fail!!", true},
    {IDD_SEATINFO0, "InfoDialog", "resource//seatinfo0.scp", "load other info 0 fail!!", true},
    {IDD_SEATINFO0 + 1, "InfoDialog", "resource//seatinfo1.scp", "load other info 1 fail!!", true},
    {IDD_SEATINFO0 + 2, "InfoDialog", "resource//seatinfo2.scp", "load other info 2 fail!!", true},
    {IDD_SEATINFO0 + 3, "InfoDialog", "resource//seatinfo3.scp", "load seotherlf info 2 fail!!",
     true},
    {IDD_BET, "BetDlg", "resource\\betdlg.wad", "load bet dialog fail!!", true},
    {IDD_CHIP, "ChipDlg", "resource\\chipdlg.wad", "load chip dialog fail!!", true},
    {IDD_CHATINFO, "ChatInfoDlg", "resource//chatinfo.scp", "load chatinfo fail!!", true},
    {IDD_AUTOSELECT, "AutoSelect", "resource//autoselect.scp", "load autoselect fail!!", true},
    {IDD_EXIT, "ExitDlg", "resource//exitdlg.scp", "load exitdlg fail!!", true},
    {IDD_TIMEINFO, "TimeInfoDlg", "resource//timeinfo.scp", "timeinfo load fail!!", true},
    {IDD_BANKER, "BankerDlg", "resource//bankerdlg.wad", "load banker dialog fail!!", true},
    {IDD_CURRENTSEAT, "CurrentSeatCtrl", "resource//currentctrl.scp", "current ctrl load fail!!",
     true},
    {IDD_MIRACLECTRL, "MiracleCtrl", "resource//miraclectrl.scp", "miracle ctrl load fail!!", true},
    {IDD_EFFECT, "EffectCtrl", "resource//effectctrl.scp", "effect ctrl load fail!!", true},
    {IDD_PHRASE, "PhraseCtrl", "resource//phrasectrl.scp", nullptr, true},
    {IDD_EMOTIONCTRL, "EmotionCtrl", "resource//emoctrl.scp", "emotion ctrl load fail!!", true},
    // Loaded on demand.
    {IDD_JACKPOT, "JPDlg2", "resource//jackpotdlg2.wad", "load JPDlg2 fail!!", true},
    {IDD_INSURANCE, "InsuranceDlg", "resource\\insurancedlg.scp", "load insur dialog fail!!", true},
    {IDD_PINCH, "PinchDlg", "resource\\pinchdlg.scp", "load pinch dialog fail!!", true},
    {IDD_EXPLAIN, "ExplainDlg", "resource//explain.wad", "load explain dialog fail!!", true},
    {IDD_SHUFFLE, "ShuffleCtrl", "resource\\shufflectrl.wad", "load shuffle dialog fail!!", true},
    {IDD_MIRACLEDLG, "MiracleDlg", "resource//miracledlg.scp", "load  miracledlg fail!!", true},
    {IDD_EMODLG, "EmoDlg", "resource//emodlg.scp", "emotion dlg load fail!!", true},
    {IDD_SYSTEMDLG, "SystemDlg", "resource//settingdlg.scp", nullptr, true},
};

struct PoolNames {
    const char* colour;
    const char* alpha;
};
// Indexed by the PoolPicture enum, so each row must sit at its enum value. Several pictures share
// one alpha entry.
constexpr PoolNames kPool[POOL_COUNT] = {
    {"resource//middlepool.bmp", "resource//middlepoola.bmp"},
    {"resource//middlebackpool.bmp", "resource//middlebackpoola.bmp"},
    {"resource//middlepool_g.bmp", "resource//middlepoola.bmp"},
    {"resource//middleback_g.bmp", "resource//middleback_ga.bmp"},
    {"resource//jackpotpool.bmp", "resource//middlepoola.bmp"},
    {"resource//jackpotpool_g.bmp", "resource//middlepoola.bmp"},
};

}  // namespace

std::span<const WidgetInfo> Widgets() {
    return kWidgets;
}

const WidgetInfo* FindWidget(int dialogId) {
    // This is a linear scan, and with a duplicated id the first entry wins. The pointer returned
    // points into the constant array.
    for (const WidgetInfo& w : kWidgets)
        if (w.dialogId == dialogId) return &w;
    return nullptr;
}

const char* WidgetPath(int dialogId) {
    const WidgetInfo* w = FindWidget(dialogId);
    // An unknown id yields an empty string rather than null, so callers can pass the result on
    // without a check.
    return w ? w->script : "";
}

PictureFiles PoolPicture(int which) {
    // An index outside 0..POOL_COUNT - 1 gives two empty names instead of reading past the array.
    if (which < 0 || which >= POOL_COUNT) return {};
    return {kPool[which].colour, kPool[which].alpha};
}

PictureFiles CastePicture(int caste) {
    if (caste < 0 || caste >= kCasteCount) return {};
    char colour[48], alpha[48];
    // The caste is written with two digits. Caste 3 gives resource//seatinfo_caste03.bmp, and its
    // alpha is resource//seatinfo_caste03a.bmp.
    std::snprintf(colour, sizeof colour, "resource//seatinfo_caste%02d.bmp", caste);
    std::snprintf(alpha, sizeof alpha, "resource//seatinfo_caste%02da.bmp", caste);
    // The strings are built from the local buffers before the function returns, so the result owns
    // its text.
    return {colour, alpha};
}
