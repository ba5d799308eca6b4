// CMainFrame: the one top-level window of the table client and the owner of everything the
// table does: the child view, the Screen compositor, the widgets, the sounds, the settings,
// the lobby's answers and the table state.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Flags.h"
#include "GameMessage.h"
#include "LobbyLink.h"
#include "RoomBackground.h"
#include "SeatCards.h"
#include "StrBuf.h"
#include "TableHost.h"
#include "TableState.h"
#include "TimedAction.h"
#include "WidgetTable.h"
#include "plat/display.h"
#include "plat/input.h"
#include "plat/profile.h"
#include "plat/sound.h"
#include "plat/window.h"
#include "ui/dialog_base.h"
#include "ui/input_dispatch.h"
#include "ui/owned_ptr.h"

class Screen;
class WadFile;
class AutoSelect;
class BankerDlg;
class BetDlg;
class ChatInfoDlg;
class ChipDlg;
class CurrentSeatCtrl;
class DealCtrl2;
class EffectCtrl;
class EmoDlg;
class EmotionCtrl;
class ExitDlg;
class ExplainDlg;
class Function;
class Image;
class InfoDialog;
class InsuranceDlg;
class JPDlg2;
class Label;
class LoadingCtrl;
class MiracleCtrl;
class MiracleDlg;
class PhraseCtrl;
class Picture;
class PinchDlg;
class SeatCards;
class ShuffleCtrl;
class SystemDlg;
class SystemSetting;
class TimeInfoDlg;

// The table's own message boxes are titled so, and closed by that exact title.
inline constexpr const char* HallTitle = "OstrelＢＪ館";
// Boxes of the loading steps.
inline constexpr const char* kErrorTitle = "ERROR";
inline constexpr const char* kParameterErrorTitle = "錯誤";

// Frame messages.
inline constexpr std::uint32_t UM_INITIALIZE = 0x3624;
inline constexpr std::uint32_t UM_LOADGAME = 0x3625;
inline constexpr std::uint32_t UM_GETAVATARLIST = 0x3627;

// Timers of the frame window.
inline constexpr std::uint32_t TIMER_TIMEINFO = 0x6F;
inline constexpr std::uint32_t TIMER_KEEPALIVE = 0x72;
inline constexpr std::uint32_t TIMER_CHECKLOBBY = 0x73;
inline constexpr std::uint32_t TIMER_CHECK_GS = 0x75;
inline constexpr std::uint32_t TIMER_FRAME = 0x76;
inline constexpr std::uint32_t TIMER_BANKER_COUNTDOWN_BET = 0x83;
inline constexpr std::uint32_t TIMER_BANKER_COUNTDOWN_INSUR = 0x84;
inline constexpr std::uint32_t TIMER_QNVWAIT = 101;

// The start-up steps, one per UM_INITIALIZE.
enum ParameterInitialize : int {
    LOBBY = 0,
    SYSTEM = 1,
    RESOURCE = 2,
    SETTING = 3,
    SOUND = 4,
    INPUT = 5,
    OPENTABLE = 6,
    LOAD = 7,
    QNVAPI = 8,
    USERLIST = 9,
};

// The settings file: key and section.
inline constexpr const char* kProfileKey = "RivovEzod";
inline constexpr const char* kSettingSection = "Setting";

// The room the frame was started for.
struct ParaServer {
    std::string RoomName;  // CP950, at most 1023 bytes
};
extern ParaServer g_ParaServer;

// Where a window of window_w x window_h whose client area is 800x600 goes on a desktop: the
// client area centred horizontally, centred vertically and raised by 20 pixels, then moved so
// that the whole window stays on the desktop (its caption stays reachable).
struct WindowPlace {
    int left = 0;
    int top = 0;
};
WindowPlace PlaceFrameWindow(int desktop_w, int desktop_h, int window_w, int window_h);

class CQNVCore;

// Message board colours.
inline constexpr std::uint32_t kBoardNotice = 0xffff;
inline constexpr std::uint32_t kBoardChat = 0xe1e1e1;
inline constexpr std::uint32_t kBoardEnd = 0xff;

// Cuts a board text into lines of at most width pixels, measured by measure: a character starts
// a new line when the line so far and 8 pixels (16 for a two-byte character) would pass the
// width, or when the line with it would. A two-byte character is never split; continuation
// lines start with two blanks.
using TextMeasure = std::function<int(std::string_view)>;
std::vector<std::string> WrapBoardText(std::string_view text, int width,
                                       const TextMeasure& measure);
// The same with every byte below 128 8 pixels wide and every two-byte character 16.
std::vector<std::string> WrapBoardText(std::string_view text, int width);

class CMainFrame final : public TableHost {
public:
    using Action = TimedAction<CMainFrame>::Member;

    CMainFrame();
    ~CMainFrame();
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // Creates the frame window (hidden) and its child view; false when creation was refused.
    bool CreateFrame();
    plat::WindowId GetSafeHwnd() const { return m_hWnd; }

    // The frame window's procedure (message map).
    plat::LResult WindowProc(const plat::Message& m);
    // The child view's procedure: input to the dialogs, paint, then the due timed actions.
    plat::LResult ChildViewProc(const plat::Message& m);

    // ---- What the widgets ask of the frame ----
    int TableMinBet() const override;
    int TableMaxBet() const override;
    PinchSetting& AutoPlaySetting() override;

    // ---- Creation and start-up steps ----
    int OnCreate();
    bool WaitParameter();
    plat::LResult Initialize();
    plat::LResult LoadGame();
    plat::LResult GetPosAvatarList(plat::WParam wparam, plat::LParam lparam);
    void OnTimer(std::uint32_t id);
    void OnClose();
    void OnDestroy();
    void OnSetFocus();
    // The first copy is asked to come forward by a second start.
    void OnActivate();
    // Closes the table without asking (a fatal failure); the reason is for the trace.
    // memberClose: the member's own close (the exit button), which may ask first.
    void CloseWindow(const char* reason, bool memberClose = false);
    // A file the table cannot start without is missing or damaged: one line on standard error
    // (the first such file only), and the program ends with a failure status.
    void RequiredFileFailed(const std::string& file);
    bool RequiredFileMissing() const { return m_bRequiredFileFailed; }
    // Asks up to two open boxes of the table to close.
    void CloseMsgBox(const char* reason);
    // A box of the table, titled HallTitle.
    int MessageBox(const char* text, unsigned flags);

    // ---- Lobby (requests, answers, parameters) ----
    plat::LResult OnCopyData(plat::WParam sender, const plat::CopyData* data);
    bool ProcParameter();
    void ParseIdLists();
    bool SendToLobby(std::uint32_t command, const char* text);

    // ---- Settings ----
    void ReadSettings();
    void WriteSettings();

    // ---- Frame loop, timed actions and screenshots ----
    void FrameTick();
    // What the application's idle handler does: a frame tick; answers the milliseconds until
    // the next tick is due, for which the message loop may sleep.
    long IdleTick();
    void PresentFrame();
    void AddTimedAction(Action member, std::uint16_t interval, std::uint16_t argument);
    void RemoveTimedAction(Action member);
    // Whether member is registered and running.
    bool HasTimedAction(Action member) const;
    void ClearTimedActions();
    void RunTimedActions(std::uint32_t now);
    void TakeScreenshot();
    bool SaveScreenshot(const char* path);
    void OpenPictureFolder();

    // ---- Keyboard ----
    void PollKeyboard();
    void FocusChatBox();
    bool IsSpectator() const { return m_FlagCtrl.IsTrue(FLAG_SPECTATOR); }
    void OnEmotionKey(int key, bool ctrl);

    // ---- Open-dialog list ----
    void AddDialog(DialogBase* dialog, int id);
    void DelDialog(DialogBase* dialog, Screen* screen);
    int FindDialog(DialogBase* dialog) const;
    // The listed dialog goes to the top of the list and of the screen (the auto-play dialog
    // stays above it while open), or to the bottom of both.
    void BringDialogToTop(DialogBase* dialog);
    void SendDialogToBack(DialogBase* dialog);
    // The drawing and input order of the table's widgets, the bet dialog topmost.
    void RestoreDialogOrder();

    // ---- Widget loading: one sub-step per UM_LOADGAME, the loader and the releaser of each
    // widget, the pictures the frame shares among widgets ----
    void LoadStep(int step);
    void RegisterPanels();
    bool LoadLoadingCtrl();
    void ReleaseLoadingCtrl();
    void LoadMiddlePool(WadFile* archive);
    void LoadJackpotPool(WadFile* archive);
    void LoadCastePictures();
    void LoadSeatCardsRes();
    void LoadSeatCards();
    bool LoadDealCtrl2();
    bool FunctionDlg();
    void LoadSeatInfoDlg();
    bool LoadBetDlg();
    bool LoadChipDlg();
    bool LoadChatInfoDlg();
    bool LoadAutoSelectDlg();
    bool LoadExitDlg();
    bool LoadTimeOnfoDlg();
    bool LoadBankerDlg();
    bool LoadCurrentSeatCtrl();
    bool LoadMiracleCtrl();
    bool LoadEffectCtrl();
    bool LoadPhraseCtrl();
    bool LoadEmotionCtrl();
    // On demand.
    bool LoadJP2Dlg();
    bool LoadInsuranceDlg();
    bool LoadPinchDlg();
    bool LoadExplainDlg();
    bool LoadShuffleCtrl();
    bool LoadMiracleDlg();
    bool LoadEmoDlg();
    bool LoadSystemDlg();
    void ReleaseMiracleDlg();
    void ReleaseEmotionDlg();
    void ReleaseEmotionCtrl();
    void ReleaseInsuranceDlg();
    void ReleaseExplainDlg();
    void ReleaseShuffleCtrl();
    void ReleaseSystemDlg();

    // ---- Widget ticks and the animations of the widgets (timed actions) ----
    std::uint16_t AnimaLoading(std::uint32_t now, std::uint16_t argument);
    std::uint16_t BankerTick(std::uint32_t now, std::uint16_t argument);
    std::uint16_t BetChipTick(std::uint32_t now, std::uint16_t argument);
    std::uint16_t ChatFadeTick(std::uint32_t now, std::uint16_t argument);
    std::uint16_t CircleTick(std::uint32_t now, std::uint16_t argument);
    std::uint16_t EffectTick(std::uint32_t now, std::uint16_t argument);
    std::uint16_t MiracleTick(std::uint32_t now, std::uint16_t argument);
    std::uint16_t PhraseTick(std::uint32_t now, std::uint16_t argument);
    std::uint16_t EmotionTick(std::uint32_t now, std::uint16_t argument);
    std::uint16_t PinchTick(std::uint32_t now, std::uint16_t argument);
    std::uint16_t SeatCardsTick(std::uint32_t now, std::uint16_t argument);
    std::uint16_t UpdateDealCtrl2(std::uint32_t now, std::uint16_t argument);
    std::uint16_t SpecialHandEffect(std::uint32_t now, std::uint16_t argument);
    // ---- Cards (MainFrameCards.cpp) ----
    // The split's move; its end answers CS_SPLIT_REPLY.
    std::uint16_t AnimaSplit(std::uint32_t now, std::uint16_t argument);
    // The banker's cards collected at the end of a round.
    std::uint16_t BankerRelayoutTick(std::uint32_t now, std::uint16_t argument);
    // A dealt message is answered when its cards have landed (DealComplete from the deal
    // animation), or at once without the deal control.
    void AwaitDeal(int messageId, int seat, int group);
    // A dealt card: queued to fly to its place, or, without the deal control, put in its row.
    void QueueCard(int card, int place, int group, int payout, int messageId);
    // The cards the place (seats 0..3, the banker 4) shows in group.
    Hand PlaceHand(int place, int group) const;
    // The banker's voice as a card lands (AnnounceCard) and when a dealt message's last card
    // has landed (AnnounceClosing).
    void AnnounceCard(int place, int group);
    void AnnounceClosing(int place, int group);
    void AnnounceBankerPair(Hand hand);
    void CardLanded(DealCtrl2& deal);
    void StartJackpotWin(DealCtrl2& deal, int seat);
    // A jackpot win that no roll carried is the seat's at once.
    void BookUnrolledJackpot();
    void StartSplit(int seat, int group);
    void CollectBankerCards();
    // The banker's hidden card turned over where it lies.
    void TurnBankerCard(int card);
    void CloseGroup(int seat, int group, int message);
    std::uint16_t AnimaShuffle(std::uint32_t now, std::uint16_t argument);
    // The bets shown chip by chip; its end answers CS_BETTING_ANIMA.
    std::uint16_t AnimaBetting(std::uint32_t now, std::uint16_t argument);

    // ---- Sounds ----
    void PlaySound(const char* file);
    void PlaySound_JP(const char* file, int index);
    void PlayBankerSound(int n);
    void PlayBankerNumSound(int n);
    void PlayMiracleSound(int seat, const char* file);
    void PlayEffectSound(int seat, const char* file);
    void PlayEmotionSound(int seat, const char* file);
    void PlayBGM(int index);
    void StopBGM();
    void StopSound();
    void StopBankerSound();
    void StopSound_JP();
    void StopEffectSound(int seat);
    void ReleaseSounds();
    void OnSettingButton(int id);

    // ---- Provided by the message board, the seats, the command switch, the animations and
    // the zone binding ----
    void LogMessage(const char* text, std::uint32_t colour);
    int GetMySeat() const;
    void ActionEmotion(int seat, int emotion);
    void ActionMiracle(int seat, int item);
    void OnLButtonDown(int controlId);
    void OnLButtonUp(int controlId);
    void PressEnter(int dialogId, int controlId);
    int InitQNVApi();
    // Sends the text of m_StrBuf (without its zero) to the game server.
    bool SendToServer();

    // ---- Session events (called by the zone binding) ----
    void JoinEvent(const char* text, int length);
    void CloseEvent();
    // The disconnection box, then the table closes.
    void LostLink(const char* reason);
    void ErrorEvent();
    void SessionEvent(const char* text, int length);
    // Dispatches one cut message by id (the round messages wait for FLAG_GAMEREADY).
    void HandleGameMessage(const GameMessage& m);
    int OwnType() const;
    // The flags a player's entry carries; false for a freeid the table does not know.
    bool IsIgnored(int freeid) const;
    bool IsRestricted(int freeid) const;

    // ---- Connection and community messages ----
    void OnPlayerType(const GameMessage& m);
    void OnLimitOut(const GameMessage& m);
    void OnExit(const GameMessage& m);
    void OnChat(const GameMessage& m);
    // An auto-play message about the own seat (a one-player table plays from seat 2).
    bool IsOwnAuto(int seat, int freeid) const;
    void OnAuto(const GameMessage& m);
    void OnEmotion(const ScEmotion& e);
    void OnMiracle(const ScMiracle& mi);
    // The seat whose panel shows freeid, or -1.
    int SeatShowing(int freeid) const;
    bool IsSeatedPlayer(int freeid) const;
    std::string NoticePrefix() const;

    // ---- Turns: the action offer, the insurance question, the seat countdown, the turn clock
    // and the limit panel ----
    // Whether a turn of seat is the member's (a one-player table plays every turn).
    bool IsOwnTurn(int seat) const;
    void NextAction(int seat, int group, int canDoFlag);
    // A repeated turn: offered again only while the turn's countdown has time left.
    void NextAction_Again(int seat, int group, int canDoFlag);
    void NextSeat_MyTurn(int seat, int group, int canDoFlag);
    void ShowTurnCircle(int seat);
    void NextAction_Insur(int seat, int canDoFlag);
    // Ends the own turn's choice at once when an action message arrives.
    void StopTurn();
    void StopTurnClock();
    // Starts the countdown of seat (-1: none) with its end code, in place of any running one.
    void PlayCountDown2(int seat, int seconds, int code);
    void OnCountdownCode(int code);
    std::uint16_t CountdownTick(std::uint32_t now, std::uint16_t argument);
    // The limit panel slides in (or out) under its timed action.
    void StartLimitSlide(bool in);
    std::uint16_t LimitInTick(std::uint32_t now, std::uint16_t argument);
    std::uint16_t LimitOutTick(std::uint32_t now, std::uint16_t argument);

    // ---- Players, seats and records ----
    void PlayerList(const ScPlayerList& m);
    void PlayerJoin(int freeid, const std::string& name, int type, bool restricted);
    void PlayerLeave(int freeid, bool bot);
    void UserBasic(const ScUserBasic& m);
    void UserRecord(const ScUserRecord& m);
    void QueryBasic(int freeid);
    void SetInfoAvatar(int freeid, const char* list);
    // The player's avatar list buffer (kAvatarListBytes, zero-filled when new).
    std::vector<char>& AvatarBuffer(int freeid);
    void ServerInfo();
    void SeatList(const ScSeatList& m);
    // Panel 2 alone on a one-player table, all four otherwise.
    void ShowSeatPanels(bool onePlayer);
    void RefreshSeatInfo();
    void CleanSeatInfo(int seat);
    void CleanAllInfoDlg();
    void FillSeatInfo(int freeid);
    void JoinButtonRule();
    std::string NameOf(int freeid) const;

    // ---- Seat avatars and the jackpot display ----
    // The seat's avatar is stepped every 40 ms while it has animated layers.
    void SetAvatarAction(int seat);
    std::uint16_t AvatarTick0(std::uint32_t now, std::uint16_t argument);
    std::uint16_t AvatarTick1(std::uint32_t now, std::uint16_t argument);
    std::uint16_t AvatarTick2(std::uint32_t now, std::uint16_t argument);
    std::uint16_t AvatarTick3(std::uint32_t now, std::uint16_t argument);
    std::uint16_t AvatarTick(int seat, std::uint32_t now);
    // The jackpot display, loaded on first need; null when it does not load.
    JPDlg2* NeedJP2Dlg();
    // The pool rolls to the new pool; the marquee runs the text.
    void ShowJackpotPool(int pool);
    void RunJackpotMarquee(const char* text);
    // A seat's jackpot hand has landed: its line bursts and counts down, the pool rolls and the
    // jackpot text runs. False when no display will roll it (then the deal must not wait for
    // it).
    bool StartSeatJackpot(int seat);
    std::uint16_t JackpotPoolTick(std::uint32_t now, std::uint16_t argument);
    std::uint16_t JackpotMarqueeTick(std::uint32_t now, std::uint16_t argument);
    // A seat's jackpot roll; each counting step adds to the seat's money on its panel.
    std::uint16_t AnimaJackpot2(std::uint32_t now, std::uint16_t argument);

    // ---- Round flow ----
    void SetServerPhase(int phase);
    void SetReserveStatus(int phase);
    void StartGame();
    void RestartGame();
    void ShowBanker(int mode, int seat);
    void HideBanker();
    void StopBankerCountdowns();
    void BettingStart();
    void BettingBet(const ScBettingBet& m);
    void BettingFinish(const ScBettingFinish& m);
    void DealCard(const ScDealCard& m);
    void FinishDeal();
    void DealComplete(int messageId, int seat, int group);
    void WaitJoin();
    void Reserve(const ScReserve& m);
    // Parts of a late arrival's round picture that go to the widgets.
    void PlayInfoShoe(const ScPlayInfo& p);
    void PlayInfoCards(const ScPlayInfo& p);
    void PlayInfoMoneyChips(const ScPlayInfo& p);
    void PlayInfoChips(const ScPlayInfo& p);
    // The short bubble of an action word at the seat (seat 2 on a one-player table).
    void ShowActionBubble(int seat, const char* text);
    void Point(const ScPoint& m);
    // The win/lose display (80 ms), by m_AnimaWinLoseStep: the hands' scores one after the
    // other (steps 0..7), the scores hidden (8), the rows cleaned (9), the answer (10).
    std::uint16_t AnimaWinLose(std::uint32_t now, std::uint16_t argument);
    // A hand's score step gave code: 4 its result shows, 3 it is done, 2 its chips move.
    void OnWinLoseHand(int code, int seat, int group);
    // Books a scored hand once and starts its chips.
    void SettleWinLoseHand(int seat, int group);
    // Books what a scored hand wins; the amount its chips carry.
    int BookWinLoseHand(int seat, int group);
    // The round ends before the display reached every hand: the rest are booked without chips.
    void BookPendingHands();
    void CheckHandEnd(int seat, int group);
    void InstantWin(int messageId, const ScInstantWin& w);
    // An insurance or even-money answer taken by the server: its chips move, and their end
    // books and answers.
    void InsurAnima(const ScInsurAnima& a);
    // The banker's blackjack pays the seat's insurance: three times the stake comes back.
    void PayInsuranceChips(int seat, int stake);
    // Chips from the banker arrived at a hand: what the record's kind books and answers.
    void PayoutArrived(int seat, int group, int kind);
    // The banker's chips of a payout (its chip message kind) start for a hand; the payout is
    // booked when they arrive.
    void SendPayoutChips(int seat, int group, int amount, int kind);
    // Books the payout of a chip message kind; false for a kind that books nothing.
    bool BookPayout(int seat, int group, int kind);
    // Payouts whose chips started but never arrived (the round ended first) are booked.
    void BookPayoutsOnTheWay();
    bool IsPayoutOnTheWay(int seat, int kind) const;
    // The chip animations (40 ms each).
    std::uint16_t AnimaInsur(std::uint32_t now, std::uint16_t argument);
    std::uint16_t AnimaInsurPay(std::uint32_t now, std::uint16_t argument);
    std::uint16_t AnimaChip_B2P(std::uint32_t now, std::uint16_t argument);
    std::uint16_t AnimaChip_P2B(std::uint32_t now, std::uint16_t argument);
    std::uint16_t AnimaChipFade(std::uint32_t now, std::uint16_t argument);
    // The record of the player seated at seat; null for an empty seat or a player without one.
    PlayerRecord* SeatedRecord(int seat);
    void Calculate_MoneyIO();
    // Shows each seated seat's money and jackpot on its panel.
    void RefreshSeat_MoneyIO();
    // The money refresh: the book recomputed and shown.
    void RefreshMoney();
    // The round's end: the seats' money and jackpots become their records' money.
    void WriteBackMoney();

    // ---- The command switch's commands ----
    // The acting hand is the member's to play (HIT..SURRENDER may go out).
    bool CanPlayTurn() const;
    void PlayerAction(int action, bool hidePanel);
    void AnswerInsurance(int command, int answer);
    // The bet commands act only while the member, seated, is still to bet.
    bool CanBet() const;
    // The seat the bet dialog bets on (0..3), or -1.
    int BetSeat() const;
    void AddChip(int chip);
    void ClearBet();
    void ConfirmBet();
    void ChooseBetSeat(int seat);
    void RepeatBets();
    // CS_BETTING with what lies on the table, the bet dialog hidden; record: the bets become
    // the recorded last bets.
    void SendBets(bool record);
    // A changed amount goes into the book, the money is shown and FINISH follows the bets.
    void BookBets();
    void OpenAutoPlay();
    void SendAutoPlay(int mode);
    void CancelAutoPlay();
    void SendReserve(bool reserve);
    void ToggleRulesBook();
    void CloseRulesBook();
    // The settings (0), emotion (1) or miracle (2) dialog opened or closed; opening one
    // closes the other two and the rules book.
    void ToggleToolDialog(int tool);
    void TurnRulesPage(bool next);
    std::uint16_t ExplainWatch(std::uint32_t now, std::uint16_t argument);

    // ---- State ----
    plat::WindowId m_hWnd = 0;
    plat::WindowId m_wndView = 0;
    plat::WindowProc m_OldViewProc;
    FlagSet64 m_FlagCtrl;
    BoolFlag m_fJoin;
    BoolFlag m_fMatch;
    std::string m_RoomName;
    LobbyText m_szEncodeIDNick;
    LobbyText m_szBuddyList;
    LobbyText m_szRogueList;
    LobbyText m_szCommandLine;
    LobbyText m_szParamerter;
    std::set<int> m_RogueSet;
    // Own player type and the player-type map by freeid.
    int m_MyFreeID = 0;
    std::map<int, int> m_PlayerType;
    int m_InitStep = 0;
    int m_LoadStep = 0;
    bool m_bLoadDone = false;
    int m_Tone = 0;
    std::uint32_t m_KeyTime = 0;
    std::uint32_t m_FrameTime = 0;
    bool m_bFrameTimer = false;  // TIMER_FRAME runs (from the end of window creation)
    int m_SoundPan[4] = {0, 0, 0, 0};
    int m_SoundVolume[4] = {0, 0, 0, 0};
    int m_CurrentBGM = 0;
    StrBuf m_StrBuf;
    std::vector<DialogRecord> m_DialogList;
    InputDispatch m_Input{m_DialogList};
    // Set by CloseWindow: a close the table itself decided (a fatal failure, the lobby gone,
    // the server) asks the member nothing; only the member's own close may be refused.
    bool m_bCloseWithoutAsking = false;
    bool m_bSettingsRead = false;
    bool m_bRequiredFileFailed = false;
    // The settings file; opened at step SETTING unless one was given before.
    std::unique_ptr<plat::Profile> m_pProfile;
    std::unique_ptr<plat::Input> m_InputDevice;
    std::unique_ptr<plat::Display> m_pDisplay;
    // Keeps the start-up warning sound playing when the table is silent.
    std::unique_ptr<plat::SoundDevice> m_pPlainPlayer;

    // Owned objects, in the order they are made; freed in reverse.
    // The zone binding (released before the outside libraries).
    std::unique_ptr<CQNVCore> m_pQNVApi;
    // Tests watch the requests here; the binding sends them in any case.
    std::function<void(std::string_view)> m_SendObserver;
    // Tests watch the message board's texts (before wrapping) here; the board shows them in any
    // case.
    std::function<void(std::string_view, std::uint32_t)> m_BoardObserver;
    std::string m_MyNickname;
    bool m_bNotifyClose = true;
    // Set by an SC_EXIT that keeps the table open: the server's close that follows closes
    // nothing, so that the member can read why the table ended.
    bool m_bTableEnded = false;
    int m_JackpotPool = 0;
    std::string m_JackpotText;
    std::map<int, std::string> m_FreeIDToName;
    std::map<int, bool> m_FreeIDToIgnore;
    std::map<int, bool> m_FreeIDToRestricted;
    std::map<int, int> m_FreeIDToTone;
    std::map<int, PlayerRecord> m_FreeIDToDB;
    static constexpr int kAvatarListBytes = 1024;
    std::map<int, std::vector<char>> m_FreeIDToAvatarList;
    std::map<int, bool> m_FreeIDToAvatarReady;
    PlayerCount m_PlayerCount;
    std::array<int, 4> m_SeatToFreeID{};
    std::array<bool, 4> m_SeatFilled{};
    std::array<int, 4> m_SeatShown{};
    int m_ServerPhase = PHASE_WAITJOIN;
    int m_UnUsedSize = 0;
    bool m_DealBusy = false;
    std::array<int, 4> m_SeatToMoneyChange{};
    std::array<int, 4> m_CurrentMoneyValue{};
    std::array<std::int64_t, 4> m_SeatToMoneyIO{};  // the money each seat has at the table
    std::array<int, 4> m_SeatToJP{};                // the jackpot each seat won this round
    // A jackpot win the display is to roll into its seat's money: its box (seat) and amount;
    // 0 once rolled or booked.
    int m_JackpotBox = 0, m_JackpotUnrolled = 0;
    PayoutTable m_Payout;
    std::array<HandRecord, 5> m_Hands;
    int m_CurrSeat = -1;
    int m_CurrGroup = 0;
    bool m_IsMyTurn = false;
    std::array<std::array<int, 2>, 4> m_SeatPoint{};
    int m_BankerPoint = 0;
    std::array<std::array<int, 2>, 4> m_SeatWinKind{};
    std::array<std::array<int, 2>, 4> m_SeatWinAmount{};
    std::array<std::array<int, 2>, 4> m_ScoreMark{};
    std::uint16_t m_AnimaWinLoseStep = 0;
    // Scored hands the win/lose display has not booked yet.
    std::array<std::array<bool, 2>, 4> m_WinLosePending{};
    // The member's own insurance question is open (its answer not yet given), and the seat (box)
    // it was asked for.
    bool m_InsurOpen = false;
    int m_InsurSeat = -1;
    // Payouts whose chips are on their way to a hand, by seat and group: the chip message kind
    // that books them (kNoPayout when none). Booked when the chips arrive, or at the round's
    // end when something cut them short.
    static constexpr int kNoPayout = -1;
    std::array<std::array<int, 2>, 4> m_PayoutOnTheWay{{{kNoPayout, kNoPayout},
                                                        {kNoPayout, kNoPayout},
                                                        {kNoPayout, kNoPayout},
                                                        {kNoPayout, kNoPayout}}};
    // The rules book is open or opening (the frame's own record of what it asked the book).
    bool m_bExplainOpen = false;

    OwnedPtr<Screen> m_pScreen;
    OwnedPtr<ExitDlg> m_pExitDlg;
    OwnedPtr<InsuranceDlg> m_pInsuranceDlg;
    OwnedPtr<PinchDlg> m_pPinchDlg;
    OwnedPtr<BankerDlg> m_pBankerDlg;
    OwnedPtr<BetDlg> m_pBetDlg;
    OwnedPtr<ChipDlg> m_pChipDlg;
    OwnedPtr<ExplainDlg> m_pExplainDlg;
    OwnedPtr<ShuffleCtrl> m_pShuffleCtrl;
    OwnedPtr<JPDlg2> m_pJPDlg;
    OwnedPtr<SeatCards> m_pSeatCards[4];
    OwnedPtr<SeatCards> m_pBankerCards;
    OwnedPtr<Function> m_pFunction;
    OwnedPtr<AutoSelect> m_pAutoSelect;
    OwnedPtr<InfoDialog> m_pInfoDialog[4];
    OwnedPtr<ChatInfoDlg> m_pChatInfoDlg;
    OwnedPtr<TimeInfoDlg> m_pTimeInfoDlg;
    OwnedPtr<LoadingCtrl> m_pLoadingCtrl;
    OwnedPtr<DealCtrl2> m_pDealCtrl;
    OwnedPtr<CurrentSeatCtrl> m_pCurrentSeatCtrl;
    OwnedPtr<EffectCtrl> m_pEffectCtrl;
    OwnedPtr<MiracleCtrl> m_pMiracleCtrl;
    OwnedPtr<MiracleDlg> m_pMiracleDlg;
    OwnedPtr<PhraseCtrl> m_pPhraseCtrl;
    OwnedPtr<EmotionCtrl> m_pEmotionCtrl;
    OwnedPtr<EmoDlg> m_pEmoDlg;
    OwnedPtr<SystemSetting> m_pSystemSetting;
    OwnedPtr<SystemDlg> m_pSystemDlg;
    // The pictures the frame shares among widgets.
    OwnedPtr<Image> m_pPoolPic[POOL_COUNT];
    OwnedPtr<Image> m_pCastePic[kCasteCount];
    SeatCardPictureSet m_SeatCardPics;
    OwnedPtr<plat::SoundDevice> m_pSound;
    OwnedPtr<plat::SoundBuffer> m_pSoundBuffer;
    OwnedPtr<plat::SoundBuffer> m_pJPBuffer[2];
    OwnedPtr<plat::SoundBuffer> m_pBGMBuffer[4];
    OwnedPtr<plat::SoundBuffer> m_pBankerBuffer;
    OwnedPtr<plat::SoundBuffer> m_pPhraseBuffer[4];
    OwnedPtr<plat::SoundBuffer> m_pEffectBuffer[4];
    OwnedPtr<plat::SoundBuffer> m_pEmotionBuffer[4];

private:
    // The common loader: the widget of dialog id built into its holder from the widget table's
    // script (extra arguments go to its Create), with the frame as its host when it takes one,
    // and listed. A widget that is not built is dropped (ReportLoadFailure tells why).
    template <typename W, typename... Extra>
    W* BuildWidget(OwnedPtr<W>& holder, int id, Extra... extra);
    // The loader's box for a built widget whose files fail; none for a shell.
    void ReportLoadFailure(int id);
    // Off the open-dialog list and the screen, and deleted.
    template <typename W>
    void DropWidget(OwnedPtr<W>& holder);

    bool TableSoundsOn() const;
    // Makes a fresh buffer for member (cutting its sound) and plays file once on it.
    void PlayOn(OwnedPtr<plat::SoundBuffer>& member, const char* file, int pan, int volume,
                const char* failText, const char* reason);
    bool StepSound();

    TimedActionList<CMainFrame> m_TimedActions;
};

// The element of control id among the dialog's direct children; null when there is none.
Element* FindControl(DialogBase* dialog, int id);
// The button of control id in the dialog enabled or disabled (Element::Disable,
// Button::Enable); nothing when the dialog has no such control.
void EnableControl(DialogBase* dialog, int id, bool enabled);

// The frame of the running program (the child view's procedure and the idle handler use it).
extern CMainFrame* g_pMainFrame;
