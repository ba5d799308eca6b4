// The archives of the pack: the built widgets' (script first, then its pictures) and the
// pictures the frame shares among widgets.
#pragma once
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "WidgetTable.h"
#include "pack_files.h"

namespace mkres {

PackFiles LoadingArchive();
PackFiles BankerDlgArchive();
PackFiles BetDlgArchive();
PackFiles ChipDlgArchive();
PackFiles AutoSelectArchive();
PackFiles InsuranceDlgArchive();
PackFiles TimeInfoArchive();
PackFiles CurrentCtrlArchive();
PackFiles PoolArchive();
PackFiles CasteArchive();
PackFiles SeatCardResArchive();
PackFiles FunctionArchive();
PackFiles ChatInfoArchive();
PackFiles PhraseCtrlArchive();
PackFiles EmotionCtrlArchive();
PackFiles EmoDlgArchive();
PackFiles EffectCtrlArchive();
PackFiles MiracleCtrlArchive();
PackFiles MiracleDlgArchive();
PackFiles SeatCardArchive(int seat);
PackFiles BankerCardArchive();
PackFiles DealCtrl2Archive();
// The seat panels of seats 0..3 and the jackpot display.
PackFiles SeatInfoArchive(int seat);
PackFiles JackpotArchive();
// The exit button and shoe, the shuffle display, the settings and auto-play dialogs, the rules
// book.
PackFiles ExitDlgArchive();
PackFiles ShuffleCtrlArchive();
PackFiles SettingDlgArchive();
PackFiles PinchDlgArchive();
PackFiles ExplainArchive();
// The rules book's chapters as its contents page lists them.
std::vector<std::string> BookContents();
// The heights of the book's text: chapter titles (bold), lines, page numbers.
inline constexpr int kBookTitleHeight = 20;
inline constexpr int kBookLineHeight = 15;
inline constexpr int kBookNumberHeight = 12;
// A payout of the money book: a special hand (PayoutTable::PayHand's hand type), a scored hand
// (PayoutTable::PayResult's result), insurance, even money or a surrender.
struct PayoutBooking {
    enum Kind { Hand, Result, Insurance, EvenMoney, Surrender } kind;
    int code = 0;  // the hand type or the result
};
// The name of the row of the book's odds chapter that lists a payout ("" for none). The row
// gives what the payout returns for a player without a caste, then for each caste that the
// payout table pays more, named in the table's head.
std::string BookPayoutName(PayoutBooking booking);
// How the book writes what a stake returns (the stake included): the odds of a gain ("三比二"),
// or what comes back of the stake.
std::string BookOdds(int stake, int returned);
// The name of a caste (1 to 4; "" for none).
const char* CasteName(int caste);

// Where the table finds the script it is given as path ("resource//bankerdlg.scp",
// "resource\\betdlg.wad"): the entry name.scp of the archive dir/name.wad, or without the archive
// the loose dir/name.scp.
struct ScriptPlace {
    std::string archive;  // "resource/bankerdlg.wad"
    std::string entry;    // "bankerdlg.scp"
    std::string loose;    // "resource/bankerdlg.scp"
};
ScriptPlace PlaceOf(std::string_view path);

// The archive of a widget of the widget table, at the place of its script: the script first,
// then its pictures. Empty for a widget whose class the generator draws nothing for.
PackFiles WidgetArchive(const WidgetInfo& widget);

// Every archive the generator writes, by its path below the game folder: one for each widget of
// the widget table, and the pictures the frame shares.
struct ArchiveMaker {
    std::string path;  // "resource/bankerdlg.wad"
    std::function<PackFiles()> make;
};
std::vector<ArchiveMaker> PackArchives();
// The files of the archive at path ("resource/bankerdlg.wad" or just "bankerdlg.wad"); empty
// for an archive the generator does not write.
PackFiles ArchiveFiles(std::string_view path);

// The colours every widget picture draws with.
inline const Rgb kGold = FromHex(0xE8C25A);
inline const Rgb kPaleGold = FromHex(0xF4DE9A);
inline const Rgb kInk = FromHex(0x000000);
inline const Rgb kPlateGreen = FromHex(0x0E1A12);

// A dark plate with a gold rim, as the loading overlay and the dialogs have.
void Plate(Canvas& c, int x, int y, int w, int h, float radius, float opacity = 0.88f);
// A button of four frames stacked (normal, hover, pressed, disabled) with its label.
Canvas ButtonStrip(int w, int h, std::string_view label, int textHeight);
// A script's button key: its picture pair base.bmp and basea.bmp, drawn with the label, and
// "KEY = x y w h <pair>".
struct ButtonKey {
    const char* key;
    const char* file;
    const char* label;  // CP950
    Box box;
};
void AddButtonKeys(PackFiles& files, ScriptText& s, std::span<const ButtonKey> buttons,
                   int textHeight);
// A chip seen from above with its value, and from the side (one chip of a stack).
Canvas ChipFace(int kind, int size);
Canvas StackChip(int kind);
// The back of a card, as the pool's sheet has it.
Canvas CardBackPicture();
// Ten digit cells 0..9 side by side.
Canvas DigitStrip(Spot cell, int textHeight, Rgb colour);

}  // namespace mkres
