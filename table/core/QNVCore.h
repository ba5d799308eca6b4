// CQNVCore: the table client's binding of the zone API library. It loads the library by name,
// binds its exports, hooks the game window's procedure so that the library's posted events
// reach it, joins or opens the table's session with a time-out, and turns every event into a
// call of one of its virtual event operations. SessionEventSink forwards them to the frame.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "plat/dynlib.h"
#include "plat/window.h"
#include "qnvapi/qnvapi.h"

// LoginServer's results: the mode the lobby chose for this table.
inline constexpr int ACTION_CREATE_SESSION = 0;
inline constexpr int ACTION_JOIN_SESSION = 1;
inline constexpr int ACTION_SERVER_SESSION = 2;

// The zone library the table loads from its own folder.
inline constexpr const char* kQnvLibrary = "QNVAPI.DLL";

// The binding's boxes carry their own caption (not the table's), so the table's own closing of
// its boxes leaves them alone.
inline constexpr const char* kQnvCaption = "OstrelBJ館";

class CQNVCore {
public:
    // Binds the library; on failure shows its box and stays not ready. library is the name the
    // program loads (from its own folder).
    explicit CQNVCore(std::string_view library = kQnvLibrary);
    virtual ~CQNVCore();
    CQNVCore(const CQNVCore&) = delete;
    CQNVCore& operator=(const CQNVCore&) = delete;

    virtual void CreatedEvent() {}
    virtual void JoinEvent(const char* data, int length) { (void)data, (void)length; }
    virtual void CloseEvent() {}
    virtual void ErrorEvent() {}
    virtual void SessionEvent(const char* data, int length) { (void)data, (void)length; }

    bool IsReady() const { return m_Ready != 0; }
    // 0 "CreateSession", 1 "JoinSession", 2 "ServerSession", -1 failure (with its box).
    int LoginServer(plat::WindowId game, const char* code, const char* lobbyClass,
                    const char* lobbyTitle);
    // 1 started (the wait timer runs), 0 refused (with its box).
    int JoinSession(std::uint32_t timerId, int seconds);
    int OpenServerSession(std::uint32_t timerId, int seconds, const char* note);
    // The library's result of Send_Data_To_Server; -1 when nothing is bound or no session.
    int SendToServer(const char* data, int length);
    // Leaves the session now (the library's ExitSession); later sends fail.
    void LeaveSession();
    bool GetNickname(std::string* out) const;
    bool GetFreeID(std::uint32_t* out) const;

    bool IsJoined() const { return m_Joined != 0; }
    bool IsCreated() const { return m_Created != 0; }
    const std::string& ModeText() const { return m_Mode; }

    // The hooked procedure of the game window and one tick of the wait timer (public so that
    // tests can drive them).
    plat::LResult HookedProc(const plat::Message& m);
    void WaitTick();

    // The instance the hooked procedure and the timer work for (the last one bound).
    static CQNVCore* Current();

private:
    struct Api;
    bool BindLibrary(std::string_view library);
    void UnbindLibrary();
    void KillWaitTimer();
    int StartWait(int session, std::uint32_t timerId, int seconds, const char* refusal);
    void Box(const char* text, unsigned icon) const;

    std::unique_ptr<plat::DynLib> m_Lib;
    std::unique_ptr<Api> m_Api;
    int m_Ready = 0;
    int m_Created = 0;
    int m_Joined = 0;
    int m_LoggedIn = 0;
    int m_AdPresent = 0;
    int m_AdNotFetched = 1;
    std::unique_ptr<std::uint8_t[]> m_AdResult;  // kQnvAdResultSize bytes

    std::uint32_t m_WaitTimer = 0;
    bool m_WaitRunning = false;
    int m_WaitLimit = 0;
    int m_WaitCount = 0;

    // The received message: the library delivers up to kQnvReceiveBufferSize bytes.
    std::unique_ptr<char[]> m_Receive;
    int m_ReceiveLength = 0;

    std::string m_GameCode;
    int m_Session = -1;  // -1 until a join or an open was accepted
    plat::WindowId m_GameWindow = 0;
    plat::WindowProc m_OldProc;
    bool m_Hooked = false;

    std::uint32_t m_FreeId = 0;
    std::string m_Nickname;
    std::string m_Mode;
};

class CMainFrame;

// Forwards the binding's events to the frame.
class SessionEventSink : public CQNVCore {
public:
    explicit SessionEventSink(CMainFrame* frame, std::string_view library = kQnvLibrary)
        : CQNVCore(library), m_Frame(frame) {}
    void CreatedEvent() override {}
    void JoinEvent(const char* data, int length) override;
    void CloseEvent() override;
    void ErrorEvent() override;
    void SessionEvent(const char* data, int length) override;

private:
    CMainFrame* m_Frame;
};
