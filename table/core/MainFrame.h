// CMainFrame: the one top-level window of the table client and the owner of everything the
// table does: the child view, the Screen compositor, the widgets, the sounds, the settings,
// the lobby's answers and the table state. Its code is split by the areas of the table, one
// file each (README, "Layout"); what it knows of the table stands in plain records it holds:
// the round (RoundBook, the only door to RoundState, MoneyBook and ScoreBoard: one call for what
// each game message does to them), the players (TablePlayers), the lobby's answers, the widgets and
// the sounds (TableWidgets, TableSounds).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Flags.h"
#include "FrameWindow.h"
#include "GameMessage.h"
#include "LobbyLink.h"
#include "MessageBoard.h"
#include "RoomBackground.h"
#include "RoundBook.h"
#include "StrBuf.h"
#include "TableHost.h"
#include "TablePlayers.h"
#include "TableState.h"
#include "TableWidgets.h"
#include "TimedAction.h"
#include "WidgetTable.h"
#include "plat/display.h"
#include "plat/input.h"
#include "plat/lobbylink.h"
#include "plat/profile.h"
#include "plat/sound.h"
#include "plat/window.h"
#include "ui/dialog_base.h"
#include "ui/input_dispatch.h"
#include "ui/owned_ptr.h"

class CQNVCore;
class WadFile;

class CMainFrame final : public TableHost,
                         private TablePlayers,
                         private RoundBook,
                         private LobbyAnswers,
                         private TableSounds,
                         private TableWidgets {
public:
    using Action = TimedAction<CMainFrame>::Member;

    CMainFrame();
    ~CMainFrame();
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // ---- What the application and the window system ask ----
    // What the start command chose, set before the window is made: a joined or a matched table
    // (neither: the start-up file's), and the room's name.
    void SetStartCommand(bool join, bool match, const std::string& room);
    // Creates the frame window (hidden) and its child view; false when creation was refused.
    bool CreateFrame();
    plat::WindowId GetSafeHwnd() const { return m_hWnd; }
    bool RequiredFileMissing() const { return m_bRequiredFileFailed; }
    // Whether the member has sat at a seat of the table since the start.
    bool MemberWasSeated() const { return m_bMemberSeated; }
    // The process of the lobby found at the window's creation (0 before).
    std::uint32_t LobbyProcess() const { return plat::WindowProcess(m_LobbyWindow); }
    // The frame window's procedure (message map).
    plat::LResult WindowProc(const plat::Message& m);
    // The child view's procedure: input to the dialogs, paint, then the due timed actions.
    plat::LResult ChildViewProc(const plat::Message& m);
    void OnTimer(std::uint32_t id);
    // What the application's idle handler does: a frame tick; answers the milliseconds until
    // the next tick is due, for which the message loop may sleep.
    long IdleTick();
    // At most every 40 ms: the keyboard, the due timed actions, the screen composed and shown.
    void FrameTick();
    // For a driver that speaks for the server itself: the frame as its start-up leaves it
    // without the lobby and the zone library, its window taking timers only, a screen without
    // a background (or on a shared screen, drawn over whatever background it has) and every
    // widget of the loading steps loaded.
    void StartWithoutSession(Screen* shared = nullptr);

    // ---- What the zone binding hands on ----
    void JoinEvent(const char* text, int length);
    void CloseEvent();
    void ErrorEvent();
    void SessionEvent(const char* text, int length);

    // ---- What the widgets ask of the frame ----
    int TableMinBet() const override;
    int TableMaxBet() const override;
    PinchSetting& AutoPlaySetting() override;

    // ---- Input: a click's command, Enter in a dialog, the keyboard ----
    void OnLButtonDown(int controlId);
    void OnLButtonUp(int controlId);
    void PressEnter(int dialogId, int controlId);
    void PollKeyboard();
    void FocusChatBox();
    void OnEmotionKey(int key, bool ctrl);
    // The avatar library's description of a player's avatar: the panels that show the player
    // show it.
    void SetInfoAvatar(int freeid, const char* list);
    // A seat's jackpot hand has landed: its line bursts and counts down, the pool rolls and the
    // jackpot text runs. False when no display will roll it (then the deal must not wait for
    // it).
    bool StartSeatJackpot(int seat);

    // ---- The sounds ----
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
    // The settings dialog changed an item: the music follows its item.
    void OnSettingButton(int id);

    // ---- The settings file ----
    void ReadSettings();
    void WriteSettings();
    // The settings file; opened at step SETTING unless one was given before.
    void UseProfile(std::unique_ptr<plat::Profile> profile) { m_pProfile = std::move(profile); }
    plat::Profile* Profile() const { return m_pProfile.get(); }

    // ---- The open-dialog list: input order, the last topmost ----
    void AddDialog(DialogBase* dialog, int id);
    void DelDialog(DialogBase* dialog, Screen* screen);
    int FindDialog(DialogBase* dialog) const;
    // The listed dialog goes to the top of the list and of the screen (the auto-play dialog
    // stays above it while open).
    void BringDialogToTop(DialogBase* dialog);
    // Raised above every widget but the dialogs the member opened and still shows (the pickers,
    // the settings, the rules book, the auto-play dialog): it goes under the lowest of them.
    void RaiseUnderOpenDialogs(DialogBase* dialog);
    const std::vector<DialogRecord>& Dialogs() const { return m_DialogList; }
    InputDispatch& Input() { return m_Input; }

    // ---- What the frame knows, in its records (the tests' driver builds and checks them) ----
    // The round's records are the book's: read here, changed only by the book's calls.
    using RoundBook::Money;
    using RoundBook::Round;
    using RoundBook::Scores;
    using RoundBook::TableFlags;
    // The frame's own bits of the table's flag word, to set.
    FrameFlags& Flags() { return m_FlagCtrl; }
    RoundBook& Book() { return *this; }
    TablePlayers& Players() { return *this; }
    LobbyAnswers& Lobby() { return *this; }
    TableWidgets& Widgets() { return *this; }
    TableSounds& Sounds() { return *this; }
    // The start-up step (ParameterInitialize) and the loading sub-step under way.
    int StartupStep() const { return m_InitStep; }
    int LoadingStep() const { return m_LoadStep; }
    plat::WindowId ViewWindow() const { return m_wndView; }
    plat::Display* Display() const { return m_pDisplay.get(); }
    // The window's display, in place of the one step OPENTABLE made.
    void UseDisplay(std::unique_ptr<plat::Display> display) { m_pDisplay = std::move(display); }
    plat::Input* InputDevice() const { return m_InputDevice.get(); }
    // The keyboard, given before step INPUT or in place of the one it made.
    void UseInput(std::unique_ptr<plat::Input> input) { m_InputDevice = std::move(input); }
    // Watches the message board's texts (before wrapping); the table shows them in any case.
    void ObserveBoard(std::function<void(std::string_view, std::uint32_t)> observer) {
        m_BoardObserver = std::move(observer);
    }

    // ---- The message router and the command switch, as tables ----
    // One route: the handler of a server message id, which parses the message itself, and the
    // flags (bit n: FLAG n) under which the whole message is dropped.
    using MessageHandler = void (CMainFrame::*)(const GameMessage&);
    struct MessageRoute {
        int id;
        MessageHandler handler;
        std::uint64_t droppedWhile = 0;
    };
    static std::span<const MessageRoute> MessageRoutes();
    // Catalogue ids the table takes and leaves without effect (no route on purpose).
    static std::span<const int> MessagesLeftAlone();
    static const MessageRoute* FindRoute(int id);
    // Controls first..last go to command, which is given the control's id.
    using Command = void (CMainFrame::*)(int controlId);
    struct CommandRoute {
        int first;
        int last;
        Command command;
    };
    static std::span<const CommandRoute> CommandRoutes();
    // The route a click on the control takes, or null for a control without a command.
    static const CommandRoute* FindCommand(int controlId);
    // The router's test holds each route to the handler it names, which are private.
    friend struct RouteCases;

    // ---- Timed actions: the scheduler runs them every interval until they finish ----
    void AddTimedAction(Action member, std::uint16_t interval, std::uint16_t argument);
    void RemoveTimedAction(Action member);
    // Whether member is registered and running.
    bool HasTimedAction(Action member) const;
    void RunTimedActions(std::uint32_t now);
    // Milliseconds from now until RunTimedActions has work (0: now; -1: none is registered).
    long TimedActionWait(std::uint32_t now) const { return m_TimedActions.WaitMs(now); }
    // The members, by area (a test asks whether one runs). Start-up and loop.
    std::uint16_t AnimaLoading(std::uint32_t now, std::uint16_t argument);
    // Community.
    std::uint16_t ChatFadeTick(std::uint32_t now, std::uint16_t argument);
    std::uint16_t EmotionTick(std::uint32_t now, std::uint16_t argument);
    std::uint16_t MiracleTick(std::uint32_t now, std::uint16_t argument);
    std::uint16_t PhraseTick(std::uint32_t now, std::uint16_t argument);
    // Seats: the seat marks, and each seat's avatar, stepped while it has animated layers.
    std::uint16_t EffectTick(std::uint32_t now, std::uint16_t argument);
    std::uint16_t AvatarTick0(std::uint32_t now, std::uint16_t argument);
    std::uint16_t AvatarTick1(std::uint32_t now, std::uint16_t argument);
    std::uint16_t AvatarTick2(std::uint32_t now, std::uint16_t argument);
    std::uint16_t AvatarTick3(std::uint32_t now, std::uint16_t argument);
    // Round flow: the shuffle, whose end answers CS_SHUFFLE_DONE; the banker panel's slide.
    std::uint16_t AnimaShuffle(std::uint32_t now, std::uint16_t argument);
    std::uint16_t BankerTick(std::uint32_t now, std::uint16_t argument);
    // Betting: the bets shown chip by chip, whose end answers CS_BETTING_ANIMA; the bet
    // dialog's flying chips.
    std::uint16_t AnimaBetting(std::uint32_t now, std::uint16_t argument);
    std::uint16_t BetChipTick(std::uint32_t now, std::uint16_t argument);
    // Cards: the deal, the special hands as cards land, the split's move (its end answers
    // CS_SPLIT_REPLY), the banker's cards collected, the card rows' own steps.
    std::uint16_t UpdateDealCtrl2(std::uint32_t now, std::uint16_t argument);
    std::uint16_t SpecialHandEffect(std::uint32_t now, std::uint16_t argument);
    std::uint16_t AnimaSplit(std::uint32_t now, std::uint16_t argument);
    std::uint16_t BankerRelayoutTick(std::uint32_t now, std::uint16_t argument);
    std::uint16_t SeatCardsTick(std::uint32_t now, std::uint16_t argument);
    // Turns: the seat countdown, the seat circles, the limit panel's slides.
    std::uint16_t CountdownTick(std::uint32_t now, std::uint16_t argument);
    std::uint16_t CircleTick(std::uint32_t now, std::uint16_t argument);
    std::uint16_t LimitInTick(std::uint32_t now, std::uint16_t argument);
    std::uint16_t LimitOutTick(std::uint32_t now, std::uint16_t argument);
    // Chips (40 ms each).
    std::uint16_t AnimaInsur(std::uint32_t now, std::uint16_t argument);
    std::uint16_t AnimaInsurPay(std::uint32_t now, std::uint16_t argument);
    std::uint16_t AnimaChip_B2P(std::uint32_t now, std::uint16_t argument);
    std::uint16_t AnimaChip_P2B(std::uint32_t now, std::uint16_t argument);
    std::uint16_t AnimaChipFade(std::uint32_t now, std::uint16_t argument);
    // Scoring: the win/lose display (80 ms), by m_AnimaWinLoseStep.
    std::uint16_t AnimaWinLose(std::uint32_t now, std::uint16_t argument);
    // Jackpot: the pool, the marquee, a seat's roll (each counting step adds to the seat's money
    // on its panel).
    std::uint16_t JackpotPoolTick(std::uint32_t now, std::uint16_t argument);
    std::uint16_t JackpotMarqueeTick(std::uint32_t now, std::uint16_t argument);
    std::uint16_t AnimaJackpot2(std::uint32_t now, std::uint16_t argument);
    // Tools: the auto-play dialog's held buttons, the rules book's opening and closing.
    std::uint16_t PinchTick(std::uint32_t now, std::uint16_t argument);
    std::uint16_t ExplainWatch(std::uint32_t now, std::uint16_t argument);

private:
    // ---- Start-up (MainFrame.cpp) ----
    int OnCreate();
    bool WaitParameter();
    plat::LResult Initialize();
    // The RESOURCE step: the resource and avatar libraries bound, or the table closes.
    bool BindOutsideLibraries();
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
    // Asks up to two open boxes of the table to close.
    void CloseMsgBox(const char* reason);
    // A box of the table, titled HallTitle.
    int MessageBox(const char* text, unsigned flags);
    // The lobby: requests, answers, parameters.
    plat::LResult OnCopyData(plat::WParam sender, const plat::CopyData* data);
    bool ProcParameter();
    void ParseIdLists();
    // A request to the lobby found at the window's creation, never to another lobby.
    bool SendToLobby(std::uint32_t command, const char* text,
                     std::uint32_t waitMs = kStartUpRequestWaitMs);
    // TIMER_CHECKLOBBY: whether the lobby's process still holds its window, asked without
    // waiting; the answer closes the table when the lobby is gone.
    void CheckLobby();
    void OnLobbyCheck(plat::HeldWindowCheck::Answer answer);
    // Widget loading: one sub-step per UM_LOADGAME, then the panels on the screen.
    plat::LResult LoadGame();
    void LoadStep(int step);
    void RegisterPanels();
    bool LoadLoadingCtrl();
    void ReleaseLoadingCtrl();
    // The common loader: the widget of dialog id built into its holder from the widget table's
    // script (extra arguments go to its Create), with the frame as its host when it takes one,
    // and listed. A widget whose Create fails is dropped (ReportLoadFailure tells why).
    template <typename W, typename... Extra>
    W* BuildWidget(OwnedPtr<W>& holder, int id, Extra... extra);
    // A widget built, shown, and stepped by its timed action every gap ms.
    template <typename W>
    bool BuildShown(OwnedPtr<W>& holder, int id, Action step, std::uint16_t gap);
    // The loader's box for a widget whose files fail (none where the table names no box).
    void ReportLoadFailure(int id);
    // Off the open-dialog list and the screen, and deleted.
    template <typename W>
    void DropWidget(OwnedPtr<W>& holder);

    // ---- The loop (MainFrameLoop.cpp) ----
    void PresentFrame();
    void ClearTimedActions();
    void TakeScreenshot();
    bool SaveScreenshot(const char* path);
    void OpenPictureFolder();
    bool IsSpectator() const { return m_FlagCtrl.IsTrue(FLAG_SPECTATOR); }
    // To the bottom of the list and of the screen.
    void SendDialogToBack(DialogBase* dialog);
    // The drawing and input order of the table's widgets, the bet dialog topmost.
    void RestoreDialogOrder();

    // ---- The zone binding and the router (MainFrameSession.cpp) ----
    int InitQNVApi();
    // Sends the text of m_StrBuf (without its zero) to the game server.
    bool SendToServer();
    // The disconnection box, then the table closes.
    void LostLink(const char* reason);
    // The router: finds the id in the message catalogue, drops a round message that comes
    // before the player type (FLAG_GAMEREADY) and calls the id's handler, unless a flag of the
    // route's drops the whole message. An id without a route is dropped.
    void HandleGameMessage(const GameMessage& m);

    // ---- Connection (MainFrameConnection.cpp) ----
    void OnAlive(const GameMessage& m);
    void OnPlayerType(const GameMessage& m);
    void OnError(const GameMessage& m);
    void OnKickOut(const GameMessage& m);
    void OnCloseConnect(const GameMessage& m);
    void OnExit(const GameMessage& m);
    void OnLimitOut(const GameMessage& m);
    void OnExitButton(int id);
    bool LoadExitDlg();

    // ---- Community (MainFrameCommunity.cpp) ----
    // A text on the message board, wrapped to the board's width.
    void LogMessage(const char* text, std::uint32_t colour);
    std::string NoticePrefix() const;
    void OnAnnounce(const GameMessage& m);
    void OnChat(const GameMessage& m);
    bool LoadChatInfoDlg();
    void OnTone(const GameMessage& m);
    void OnEmotion(const GameMessage& m);
    void OnMiracle(const GameMessage& m);
    // The member's own emotion and miracle at the member's seat.
    void ActionEmotion(int seat, int emotion);
    void ActionMiracle(int seat, int item);
    void OnEmotionButton(int id);
    void OnEmotionPickerClose(int id);
    void OnMiracleButton(int id);
    void OnMiracleMenuClose(int id);
    // The short bubble of an action word at the seat (seat 2 on a one-player table).
    void ShowActionBubble(int seat, const char* text);
    bool LoadEmotionCtrl();
    void ReleaseEmotionCtrl();
    bool LoadMiracleCtrl();
    bool LoadPhraseCtrl();
    bool LoadEmoDlg();
    void PlaceClearOfOwnSeat(DialogBase& picker);
    void ReleaseEmotionDlg();
    bool LoadMiracleDlg();
    void ReleaseMiracleDlg();

    // ---- Players and seats (MainFrameSeats.cpp) ----
    int GetMySeat() const;
    void QueryBasic(int freeid);
    void OnPlayerList(const GameMessage& m);
    void OnPlayerJoin(const GameMessage& m);
    void OnPlayerLeave(const GameMessage& m);
    void OnUserBasic(const GameMessage& m);
    void OnUserRecord(const GameMessage& m);
    void OnSeatList(const GameMessage& m);
    void OnServerInfo(const GameMessage& m);
    // Panel 2 alone on a one-player table, all four otherwise.
    void ShowSeatPanels(bool onePlayer);
    void RefreshSeatInfo();
    void FillSeatInfo(int freeid);
    void JoinButtonRule();
    void OnJoinButton(int id);
    void CleanSeatInfo(int seat);
    void CleanAllInfoDlg();
    void LoadCastePictures();
    void LoadSeatInfoDlg();
    bool LoadEffectCtrl();
    plat::LResult GetPosAvatarList(plat::WParam wparam, plat::LParam lparam);
    // The seat's avatar is stepped every 40 ms while it has animated layers.
    void SetAvatarAction(int seat);
    std::uint16_t AvatarTick(int seat, std::uint32_t now);

    // ---- Round flow (MainFrameRound.cpp) ----
    void OnServerPhase(const GameMessage& m);
    void SetReserveStatus(int phase);
    void OnStartGame(const GameMessage& m);
    void OnRestart(const GameMessage& m);
    void OnWaitJoin(const GameMessage& m);
    void OnShuffleCard(const GameMessage& m);
    bool LoadShuffleCtrl();
    void ReleaseShuffleCtrl();
    // The shuffle display goes and the shoe shows.
    void EndShuffle();
    void OnReserve(const GameMessage& m);
    // SC_RESERVE about the member: reserved (kinds 1, and 2 with state 1) or not.
    void OwnReservation(const ScReserve& m, const Reservation& taken);
    // The member's reservation took the seat out of the round: its chips go.
    void LeaveForReservation(int seat);
    // Reserve a seat, or cancel the reservation.
    void OnReserveButton(int id);
    // A late arrival's picture of the round, its parts going to the widgets.
    void OnPlayInfo(const GameMessage& m);
    void PlayInfoStatus(const ScPlayInfo& p);
    void PlayInfoShoe(const ScPlayInfo& p);
    void PlayInfoCards(const ScPlayInfo& p);
    void PlayInfoMoneyChips(const ScPlayInfo& p);
    void PlayInfoChips(const ScPlayInfo& p);
    // The banker panel in a state of its own (BankerDlg::State) with the state's value (a seat,
    // or the banker's total); the bet and insurance states start their countdowns.
    void ShowBanker(int state, int value);
    void StopBankerCountdowns();
    void HideBanker();
    bool LoadBankerDlg();

    // ---- Betting (MainFrameBetting.cpp) ----
    void OnBettingStart(const GameMessage& m);
    // The betting time opens for the member: the four boxes of a one-player table, or the own
    // seat of a four-player table.
    void OpenBoxBets();
    void OpenSeatBet(int own);
    void OnBettingBet(const GameMessage& m);
    void OnBettingAnima(const GameMessage& m);
    void OnBettingFinish(const GameMessage& m);
    // A tick of the banker's countdown (its timers); the end of the betting time sends the bets.
    void BankerCountdownTick(std::uint32_t timer);
    // The bet commands act only while the member, seated, is still to bet.
    bool CanBet() const;
    // The seat the bet dialog bets on (0..3), or -1.
    int BetSeat() const;
    // What the member has laid on seat, as the book has it: the chip dialog shows it and FINISH
    // follows the bets.
    void ShowLaidBet(int seat);
    void OnBetChip(int id);
    void OnBetClear(int id);
    void ChooseBetSeat(int seat);
    void OnBetOk(int id);
    void OnBetSeat(int id);
    void OnBetSame(int id);
    void OnBetFinish(int id);
    // The member's chips on the table by seat: the four boxes of a one-player table, else the
    // own seat's; 0 elsewhere.
    std::array<int, 4> BetsOnTable() const;
    // The one way the member's bets go out (the bet dialog's commands and the end of the betting
    // time): CS_BETTING with what lies on the table, the bet dialog hidden; record: the bets
    // become the member's last bets.
    void SendBets(bool record);
    bool LoadBetDlg();

    // ---- Cards and deal (MainFrameCards.cpp) ----
    void OnDealCard(const GameMessage& m);
    // A counting jackpot win of the deal: the winner's row marked, the display set, and a
    // one-player table reports it.
    void DealJackpotWin(const ScDealCard& m);
    void OnFinishDeal(const GameMessage& m);
    void FinishDeal();
    void DealComplete(int messageId, int seat, int group);
    // A dealt message is answered when its cards have landed (DealComplete from the deal
    // animation), or at once without the deal control.
    void AwaitDeal(int messageId, int seat, int group);
    // A dealt card: queued to fly to its place, or, without the deal control, put in its row.
    // handCards: the cards of its hand in the round's record with it (its special hand is told
    // from them as it lands).
    void QueueCard(int card, int place, int group, int payout, int messageId, int handCards);
    void OnHandCard(const GameMessage& m);
    void CardLanded(DealCtrl2& deal);
    // SC_HIT and SC_HIT_STAND.
    void OnHit(const GameMessage& m);
    void OnHitSplit(const GameMessage& m);
    void OnSplit(const GameMessage& m);
    void OnDouble(const GameMessage& m);
    void CheckHandEnd(int seat, int group);
    void StartSplit(int seat, int group);
    // A group a seat's message closed: its total shows alone from now on.
    void CloseGroup(int seat, int group, int message);
    // The banker's hidden card turned over where it lies.
    void TurnBankerCard(int card);
    void CollectBankerCards();
    // The round's hand of the place (seats 0..3, the banker 4) in group, as far as it has landed:
    // its first `landed` cards.
    Hand PlaceHand(int place, int group, int landed) const;
    // The banker's voice as a card lands (AnnounceCard) and when a dealt message's last card
    // has landed (AnnounceClosing), from the round's hand up to that card.
    void AnnounceBankerPair(Hand hand);
    void AnnounceCard(int place, int group, int landed);
    void AnnounceClosing(int place, int group, int landed);
    void LoadMiddlePool(WadFile* archive);
    void LoadJackpotPool(WadFile* archive);
    void LoadSeatCardsRes();
    void LoadSeatCards();
    bool LoadDealCtrl2();

    // ---- Turns and insurance (MainFrameTurn.cpp) ----
    void OnNextAction(const GameMessage& m);
    void OnNextActionAgain(const GameMessage& m);
    void NextAction(int seat, int group, int canDoFlag);
    // A repeated turn: offered again only while the turn's countdown has time left.
    void NextAction_Again(int seat, int group, int canDoFlag);
    void NextSeat_MyTurn(int seat, int group, int canDoFlag);
    void ShowTurnCircle(int seat);
    void OnStand(const GameMessage& m);
    void OnSurrender(const GameMessage& m);
    // Ends the own turn's choice at once when an action message arrives.
    void StopTurn();
    void OnActionButton(int id);
    void PlayerAction(int action, bool hidePanel);
    bool LoadAutoSelectDlg();
    void OnNextActionInsur(const GameMessage& m);
    void NextAction_Insur(int seat, int canDoFlag);
    void OnInsuranceButton(int id);
    void AnswerInsurance(int command, int answer);
    void OnInsurFinish(const GameMessage& m);
    bool LoadInsuranceDlg();
    void ReleaseInsuranceDlg();
    void OnBankerAction(const GameMessage& m);
    // The banker's own turn begins (his hidden card turned, or his turn announced).
    void BankerTakesTurn();
    void StopTurnClock();
    // Starts the countdown of seat (-1: none) with its end code, in place of any running one.
    void PlayCountDown2(int seat, int seconds, int code);
    void OnCountdownCode(int code);
    bool LoadCurrentSeatCtrl();
    bool LoadTimeOnfoDlg();
    // The limit panel slides in (or out) under its timed action.
    void StartLimitSlide(bool in);

    // ---- Chips and payouts (MainFrameChips.cpp) ----
    void OnInsurAnima(const GameMessage& m);
    void OnInstantWin(const GameMessage& m);
    // The banker's chips of a payout (its chip message kind) start for a hand; the payout is
    // booked when they arrive.
    void SendPayoutChips(int seat, int group, int amount, int kind);
    // The banker's blackjack pays the seat's insurance: three times the stake comes back.
    void PayInsuranceChips(int seat, int stake);
    // Chips from the banker arrived at a hand: what the record's kind books and answers.
    void PayoutArrived(int seat, int group, int kind);
    // One step of a chip animation: a chip shown is heard, and a finished stack's record goes to
    // done; the action ends once nothing moves.
    template <typename Done>
    std::uint16_t StepChips(int (ChipDlg::*step)(std::uint32_t), std::uint32_t now, Done done);
    bool LoadChipDlg();
    void OnCurrentMoney(const GameMessage& m);
    // Shows the money the book's calls moved (each seat's with its jackpot) on the seated seats'
    // panels: the one place the money reaches them, once for each routed message, timed-action
    // pass and command.
    void RefreshSeat_MoneyIO();
    // Shows money (by seat) on the panels of the seated seats.
    void ShowSeatMoney(const std::array<int, 4>& money);

    // ---- Scoring (MainFrameScore.cpp) ----
    void OnPoint(const GameMessage& m);
    // A hand's score step gave code: 4 its result shows, 3 it is done, 2 its chips move.
    void OnWinLoseHand(int code, int seat, int group);
    // Books a scored hand once and starts its chips.
    void SettleWinLoseHand(int seat, int group);

    // ---- Jackpot (MainFrameJackpot.cpp) ----
    void OnAnnounceJp(const GameMessage& m);
    void OnJackpotText(const GameMessage& m);
    void OnJackpotStake(const GameMessage& m);
    // The jackpot display, loaded on first need; null when it does not load.
    JPDlg2* NeedJP2Dlg();
    bool LoadJP2Dlg();
    // The pool rolls to the new pool; the marquee runs the text.
    void ShowJackpotPool(int pool);
    void RunJackpotMarquee(const char* text);
    void StartJackpotWin(DealCtrl2& deal, int seat);

    // ---- Tools and settings (MainFrameTools.cpp) ----
    bool FunctionDlg();
    // An auto-play message about the own seat (a one-player table plays from seat 2).
    bool IsOwnAuto(int seat, int freeid) const;
    void OnAuto(const GameMessage& m);
    // SC_AUTO about the member's own seat, and about another player's.
    void OwnAutoPlay(const ScAuto& a);
    void OtherAutoPlay(const ScAuto& a);
    // The board's line that auto-play at seat went on or off.
    void AutoPlayLine(int seat, const char* onOff);
    // The member's auto-play on (the seat's mark, the tool bar with its count showing dealsLeft),
    // or off.
    void AutoPlayOn(int seat, int dealsLeft);
    void AutoPlayOff(int seat, bool buttonEnabled);
    // The reserve button once the member's auto-play went off (the message's state).
    void ReserveAfterAutoPlay(int seat, int state);
    void OnAutoNum(const GameMessage& m);
    void OnPinchOpen(int id);
    void SendAutoPlay(int mode);
    void OnPinchClose(int id);
    void OnPinchStart(int id);
    void OnPinchCancel(int id);
    bool LoadPinchDlg();
    // The rules book, the settings (IDC_SYSTEM), emotion and miracle dialogs: one open at a
    // time (opening one closes the other two and the rules book).
    void OnRulesButton(int id);
    void OnRulesClose(int id);
    void OnRulesPage(int id);
    bool LoadExplainDlg();
    void ReleaseExplainDlg();
    void OnToolButton(int id);
    bool LoadSystemDlg();
    void ReleaseSystemDlg();
    void OnSettingItem(int id);
    void OnSettingClose(int id);

    // ---- Sounds (MainFrameSound.cpp) ----
    bool StepSound();
    bool TableSoundsOn() const;
    // Makes a fresh buffer for member (cutting its sound) and plays file once on it.
    void PlayOn(OwnedPtr<plat::SoundBuffer>& member, const char* file, int pan, int volume,
                const char* failText, const char* reason);

    // ---- The frame's own state ----
    // The table's flag word, which the book keeps: the frame sets the session's, the sound's and
    // the member's own flags in it; the round's are set by the book's calls.
    FrameFlags m_FlagCtrl = OwnFlags();
    plat::WindowId m_hWnd = 0;
    plat::WindowId m_wndView = 0;
    plat::WindowProc m_OldViewProc;
    BoolFlag m_fJoin;
    BoolFlag m_fMatch;
    std::string m_RoomName;
    int m_InitStep = 0;
    int m_LoadStep = 0;
    bool m_bLoadDone = false;
    std::uint32_t m_KeyTime = 0;
    std::uint32_t m_FrameTime = 0;
    bool m_bFrameTimer = false;  // TIMER_FRAME runs (from the end of window creation)
    StrBuf m_StrBuf;
    std::vector<DialogRecord> m_DialogList;
    InputDispatch m_Input{m_DialogList};
    // Set by CloseWindow: a close the table itself decided (a fatal failure, the lobby gone,
    // the server) asks the member nothing; only the member's own close may be refused.
    bool m_bCloseWithoutAsking = false;
    bool m_bSettingsRead = false;
    bool m_bRequiredFileFailed = false;
    bool m_bMemberSeated = false;
    std::unique_ptr<plat::Profile> m_pProfile;
    std::unique_ptr<plat::Input> m_InputDevice;
    std::unique_ptr<plat::Display> m_pDisplay;
    // The lobby found at the window's creation: every request goes to it, and TIMER_CHECKLOBBY
    // asks whether its process still holds it.
    plat::WindowId m_LobbyWindow = 0;
    std::unique_ptr<plat::HeldWindowCheck> m_pLobbyCheck;
    // The zone binding (released before the outside libraries).
    std::unique_ptr<CQNVCore> m_pQNVApi;
    std::function<void(std::string_view, std::uint32_t)> m_BoardObserver;
    bool m_bNotifyClose = true;
    // Set by an SC_EXIT that keeps the table open: the server's close that follows closes
    // nothing, so that the member can read why the table ended.
    bool m_bTableEnded = false;
    // The rules book is open or opening (the frame's own record of what it asked the book).
    bool m_bExplainOpen = false;

    TimedActionList<CMainFrame> m_TimedActions;
};

// The element of control id among the dialog's direct children; null when there is none.
Element* FindControl(DialogBase* dialog, int id);
// The button of control id in the dialog enabled or disabled (Element::Disable,
// Button::Enable); nothing when the dialog has no such control.
void EnableControl(DialogBase* dialog, int id, bool enabled);

// The frame of the running program (the child view's procedure and the idle handler use it).
extern CMainFrame* g_pMainFrame;
