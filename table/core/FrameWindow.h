// The frame window's fixed parts: its boxes' titles, its messages, timers and start-up steps,
// its settings file, the room it was started for and where it goes on the desktop.
#pragma once
#include <cstdint>
#include <string>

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
