// The table's widgets as one list: dialog id, class, the script or archive the frame builds it
// from, and the box the frame shows when a widget's files do not load. The frame's loaders, the
// resource generator (what it draws and what it checks), the widget fuzz targets and the tests
// all read this list; a widget added here is drawn, checked and fuzzed by its class.
#pragma once
#include <span>
#include <string>

// Dialog ids of the widgets.
inline constexpr int IDD_FUNCTION = 3;
inline constexpr int IDD_SEATINFO0 = 4;  // seats 0..3: 4..7
inline constexpr int IDD_AUTOSELECT = 8;
inline constexpr int IDD_CHATINFO = 10;
inline constexpr int IDD_TIMEINFO = 12;
inline constexpr int IDD_LOADING = 22;
inline constexpr int IDD_MIRACLECTRL = 24;
inline constexpr int IDD_MIRACLEDLG = 25;
inline constexpr int IDD_SYSTEMDLG = 27;
inline constexpr int IDD_CURRENTSEAT = 29;
inline constexpr int IDD_PHRASE = 30;
inline constexpr int IDD_EFFECT = 31;
inline constexpr int IDD_EXIT = 33;
inline constexpr int IDD_EMODLG = 39;
inline constexpr int IDD_EMOTIONCTRL = 40;
inline constexpr int IDD_DEALCTRL = 52;
inline constexpr int IDD_INSURANCE = 53;
inline constexpr int IDD_PINCH = 54;
inline constexpr int IDD_BANKER = 55;
inline constexpr int IDD_BET = 56;
inline constexpr int IDD_CHIP = 57;
inline constexpr int IDD_EXPLAIN = 58;
inline constexpr int IDD_SHUFFLE = 59;
inline constexpr int IDD_JACKPOT = 60;
inline constexpr int IDD_BANKERCARDS = 995;
inline constexpr int IDD_SEATCARDS0 = 999;  // seats 0..3: 999..996

struct WidgetInfo {
    int dialogId;
    const char* className;
    // As the frame passes it to Create: "//" and "\" as written; a ".scp" path opens the
    // archive of the same name when there is one.
    const char* script;
    // The loader's box when Create fails; null for a loader that fails silently.
    const char* failText;
};

// Every widget the frame loads, in the order of its loading steps (on-demand widgets last).
std::span<const WidgetInfo> Widgets();
// The entry of a dialog id, or null.
const WidgetInfo* FindWidget(int dialogId);
// The script of a dialog id; "" for an id the list does not hold.
const char* WidgetPath(int dialogId);

// Pictures the frame loads for several widgets: the card sheets, the caste badges and the
// seat-card tables.
inline constexpr const char* kPoolArchive = "resource//pool.wad";
inline constexpr const char* kCasteArchive = "resource//caste.wad";
inline constexpr const char* kSeatCardResArchive = "resource//seatcardres.wad";

// The pool pictures, in the order SeatCards::SetResources takes them.
enum PoolPicture : int {
    POOL_MIDDLE = 0,
    POOL_MIDDLEBACK,
    POOL_MIDDLE_GREY,
    POOL_MIDDLEBACK_GREY,
    POOL_JACKPOT,
    POOL_JACKPOT_GREY,
    POOL_COUNT
};
inline constexpr int kCasteCount = 5;

// A picture's colour entry and the entry of its alpha.
struct PictureFiles {
    std::string colour;
    std::string alpha;
};
// The entries of a pool picture in kPoolArchive.
PictureFiles PoolPicture(int which);
// The entries of caste badge 0..4 in kCasteArchive.
PictureFiles CastePicture(int caste);
