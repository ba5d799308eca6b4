// Windows, queues, timers and the message loop.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "core/loop_internal.h"
#include "plat/clock.h"
#include "plat/loop.h"
#include "plat/window.h"

namespace plat {
namespace {

struct Timer {
    WindowId window;
    std::uint32_t id;
    std::uint32_t interval;
    std::uint32_t last;  // start of the current period
    std::shared_ptr<TimerProc> proc;
};

struct PollSource {
    int fd;
    short events;
    std::shared_ptr<PollCallback> callback;
};

struct PumpHook {
    std::shared_ptr<std::function<void()>> hook;
    std::uint32_t max_wait;
};

// The queue and timers of one thread. Other threads only append to `posted` (under `mu`) and
// wake the owner through the event descriptor.
struct ThreadLoop {
    ThreadLoop() : wake_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~ThreadLoop();

    void Wake() {
        std::uint64_t one = 1;
        ssize_t r = write(wake_fd, &one, sizeof one);
        (void)r;
    }

    void Post(const Message& m) {
        {
            std::lock_guard<std::mutex> lock(mu);
            posted.push_back(m);
        }
        Wake();
    }

    void PushSent(std::function<void()> work) {
        {
            std::lock_guard<std::mutex> lock(mu);
            sent.push_back(std::move(work));
        }
        Wake();
    }

    bool TakeSent(std::function<void()>* out) {
        std::lock_guard<std::mutex> lock(mu);
        if (sent.empty()) return false;
        *out = std::move(sent.front());
        sent.pop_front();
        return true;
    }

    bool TakePosted(Message* out) {
        std::lock_guard<std::mutex> lock(mu);
        if (posted.empty()) return false;
        *out = posted.front();
        posted.pop_front();
        return true;
    }

    // Posted messages or sent work waiting: the loop must not sleep.
    bool HasPosted() {
        std::lock_guard<std::mutex> lock(mu);
        return !posted.empty() || !sent.empty();
    }

    // The most overdue timer whose period has run out; its next period starts now.
    bool TakeDueTimer(Message* out, std::uint32_t now) {
        Timer* best = nullptr;
        std::uint32_t best_over = 0;
        for (auto& t : timers) {
            std::uint32_t elapsed = now - t.last;
            if (elapsed < t.interval) continue;
            std::uint32_t over = elapsed - t.interval;
            if (!best || over > best_over) best = &t, best_over = over;
        }
        if (!best) return false;
        best->last = now;
        *out = Message{best->window, msg::kTimer, best->id, 0};
        return true;
    }

    // Milliseconds until the next timer is due (0 when one is due); -1 without timers.
    long NextTimerWait(std::uint32_t now) const {
        long wait = -1;
        for (const auto& t : timers) {
            std::uint32_t elapsed = now - t.last;
            long left = elapsed >= t.interval ? 0 : static_cast<long>(t.interval - elapsed);
            if (wait < 0 || left < wait) wait = left;
        }
        return wait;
    }

    Timer* FindTimer(WindowId w, std::uint32_t id) {
        for (auto& t : timers)
            if (t.window == w && t.id == id) return &t;
        return nullptr;
    }

    void DropWindow(WindowId w) {
        {
            std::lock_guard<std::mutex> lock(mu);
            std::erase_if(posted, [w](const Message& m) { return m.window == w; });
        }
        std::erase_if(timers, [w](const Timer& t) { return t.window == w; });
    }

    std::mutex mu;
    std::deque<Message> posted;
    // Messages sent to this thread's windows from elsewhere (other processes), run before any
    // posted message and also while the thread waits in a send of its own.
    std::deque<std::function<void()>> sent;
    int wake_fd;
    std::vector<Timer> timers;
    std::map<int, PollSource> sources;
    int next_source = 1;
    std::map<int, PumpHook> pumps;
    int next_pump = 1;
    IdleWaitHandler idle;
    long idle_count = 0;
    // The last wait ended with nothing ready: the turn it ends needs no pump of its own.
    bool waited_quiet = false;
};

// The longest single wait: poll takes an int of milliseconds.
constexpr long kMaxWaitMs = 24L * 3600 * 1000;

thread_local std::unique_ptr<ThreadLoop> t_loop;

ThreadLoop& Here() {
    if (!t_loop) t_loop = std::make_unique<ThreadLoop>();
    return *t_loop;
}

struct WindowRec {
    WindowId id;
    WindowId parent;
    std::string class_name;
    std::string title;
    std::shared_ptr<const WindowProc> proc;
    ThreadLoop* loop;  // null once the owning thread has ended (read under g_windows_mu)
};

std::mutex g_windows_mu;
std::map<WindowId, std::shared_ptr<WindowRec>> g_windows;
std::vector<WindowId> g_order;  // creation order, for FindLocalWindow
std::uint32_t g_counter = 0;
std::atomic<WindowId> g_focus{0};
std::atomic<bool> g_focus_set{false};

// A thread that ends leaves its windows without a queue: other threads must not post to it.
ThreadLoop::~ThreadLoop() {
    {
        std::lock_guard<std::mutex> lock(g_windows_mu);
        for (auto& [id, rec] : g_windows)
            if (rec->loop == this) rec->loop = nullptr;
    }
    if (wake_fd >= 0) close(wake_fd);
}

std::shared_ptr<WindowRec> Lookup(WindowId w) {
    if (w == 0) return nullptr;
    std::lock_guard<std::mutex> lock(g_windows_mu);
    auto it = g_windows.find(w);
    return it == g_windows.end() ? nullptr : it->second;
}

// Ids carry the process id in their upper 22 bits so that handles of different processes never
// meet; the lower 10 bits count the windows of this process. Called under g_windows_mu.
WindowId AllocateId() {
    const std::uint32_t pid = static_cast<std::uint32_t>(getpid()) & 0x3FFFFF;
    for (int tries = 0; tries < 1024; ++tries) {
        g_counter = (g_counter + 1) & 0x3FF;
        WindowId id = (pid << 10) | g_counter;
        if (id != 0 && !g_windows.count(id)) return id;
    }
    return 0;
}

void RunSent(ThreadLoop& loop) {
    std::function<void()> work;
    while (loop.TakeSent(&work)) {
        work();
        work = nullptr;
    }
}

// Clears the wake descriptor, then runs the sent work that woke it.
void ClearWakeAndRunSent(ThreadLoop& loop) {
    std::uint64_t v;
    ssize_t r = read(loop.wake_fd, &v, sizeof v);
    (void)r;
    RunSent(loop);
}

// Runs sent work and every pump hook, then dispatches the poll sources that are ready within
// timeout_ms, then sent work again. Answers whether nothing was ready.
bool PumpSources(ThreadLoop& loop, int timeout_ms) {
    RunSent(loop);
    std::vector<std::shared_ptr<std::function<void()>>> hooks;
    for (auto& [id, p] : loop.pumps)
        hooks.push_back(p.hook);
    for (auto& h : hooks)
        (*h)();
    if (!hooks.empty() && timeout_ms != 0) {
        std::uint32_t cap = ~0u;
        for (auto& [id, p] : loop.pumps)
            cap = std::min(cap, p.max_wait);
        if (timeout_ms < 0 || static_cast<std::uint32_t>(timeout_ms) > cap)
            timeout_ms = static_cast<int>(cap);
    }

    std::vector<pollfd> fds;
    std::vector<int> ids;
    fds.push_back(pollfd{loop.wake_fd, POLLIN, 0});
    for (auto& [id, s] : loop.sources) {
        fds.push_back(pollfd{s.fd, s.events, 0});
        ids.push_back(id);
    }
    if (timeout_ms != 0) timeout_ms = GetClock().BeforeWait(timeout_ms);
    int n = poll(fds.data(), fds.size(), timeout_ms);
    if (n <= 0) return n == 0;
    if (fds[0].revents & POLLIN) ClearWakeAndRunSent(loop);
    for (std::size_t i = 1; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        auto it = loop.sources.find(ids[i - 1]);
        if (it == loop.sources.end()) continue;  // removed by an earlier callback
        auto callback = it->second.callback;
        (*callback)(fds[i].revents);
    }
    return false;
}

// Takes the next message: posted messages first, then a due timer.
bool Take(ThreadLoop& loop, Message* out) {
    if (loop.TakePosted(out)) return true;
    return loop.TakeDueTimer(out, NowMs());
}

// One turn of a loop: pump, then one message, or else idle and wait. Returns false when a quit
// message was taken (its code in *quit_code).
bool Turn(ThreadLoop& loop, int* quit_code) {
    // After a wait that ran out with nothing ready (the usual wake-up for a tick or a timer), a
    // second look at the sources would find them as they were a moment ago.
    if (!loop.waited_quiet) PumpSources(loop, 0);
    loop.waited_quiet = false;
    Message m;
    if (Take(loop, &m)) {
        loop.idle_count = 0;
        if (m.window == 0 && m.id == msg::kQuit) {
            *quit_code = static_cast<int>(m.wparam);
            return false;
        }
        DispatchMessage(m);
        return true;
    }
    long idle_wait = kIdleUntilMessage;
    if (loop.idle) {
        IdleWaitHandler idle = loop.idle;  // the handler may replace itself
        idle_wait = idle(loop.idle_count++);
    }
    if (loop.HasPosted()) return true;
    long wait = loop.NextTimerWait(NowMs());
    if (idle_wait >= 0 && (wait < 0 || wait > idle_wait)) wait = idle_wait;
    loop.waited_quiet = PumpSources(loop, static_cast<int>(std::min(wait, long{kMaxWaitMs})));
    return true;
}

}  // namespace

WindowId CreateWindow(const WindowDesc& desc, WindowProc proc) {
    auto rec = std::make_shared<WindowRec>();
    rec->parent = desc.parent;
    rec->class_name = desc.class_name;
    rec->title = desc.title;
    rec->proc = std::make_shared<const WindowProc>(std::move(proc));
    rec->loop = &Here();
    {
        std::lock_guard<std::mutex> lock(g_windows_mu);
        rec->id = AllocateId();
        if (rec->id == 0) return 0;
        g_windows[rec->id] = rec;
        g_order.push_back(rec->id);
    }
    if (SendMessage(rec->id, msg::kCreate) == -1) {
        DestroyWindow(rec->id);
        return 0;
    }
    return IsWindow(rec->id) ? rec->id : 0;
}

bool DestroyWindow(WindowId window) {
    auto rec = Lookup(window);
    if (!rec) return false;
    std::vector<WindowId> children;
    {
        std::lock_guard<std::mutex> lock(g_windows_mu);
        for (auto& [id, r] : g_windows)
            if (r->parent == window) children.push_back(id);
    }
    for (WindowId c : children)
        DestroyWindow(c);
    SendMessage(window, msg::kDestroy);
    {
        std::lock_guard<std::mutex> lock(g_windows_mu);
        if (!g_windows.erase(window)) return true;  // destroyed while handling kDestroy
        std::erase(g_order, window);
    }
    if (rec->loop) rec->loop->DropWindow(window);
    if (g_focus == window) g_focus = 0;
    return true;
}

bool IsWindow(WindowId window) {
    return Lookup(window) != nullptr;
}

WindowId GetParent(WindowId window) {
    auto rec = Lookup(window);
    return rec ? rec->parent : 0;
}

WindowProc SetWindowProc(WindowId window, WindowProc proc) {
    std::lock_guard<std::mutex> lock(g_windows_mu);
    auto it = g_windows.find(window);
    if (it == g_windows.end()) return {};
    WindowProc previous = *it->second->proc;
    it->second->proc = std::make_shared<const WindowProc>(std::move(proc));
    return previous;
}

LResult SendMessage(WindowId window, std::uint32_t id, WParam wparam, LParam lparam) {
    std::shared_ptr<const WindowProc> proc;
    {
        std::lock_guard<std::mutex> lock(g_windows_mu);
        auto it = g_windows.find(window);
        if (it == g_windows.end()) return 0;
        proc = it->second->proc;
    }
    if (!proc || !*proc) return 0;
    return (*proc)(Message{window, id, wparam, lparam});
}

bool PostMessage(WindowId window, std::uint32_t id, WParam wparam, LParam lparam) {
    if (window == 0) {
        Here().Post(Message{0, id, wparam, lparam});
        return true;
    }
    std::lock_guard<std::mutex> lock(g_windows_mu);
    auto it = g_windows.find(window);
    if (it == g_windows.end() || !it->second->loop) return false;
    it->second->loop->Post(Message{window, id, wparam, lparam});
    return true;
}

void PostQuitMessage(int code) {
    Here().Post(Message{0, msg::kQuit, static_cast<WParam>(code), 0});
}

bool SetTimer(WindowId window, std::uint32_t id, std::uint32_t interval_ms, TimerProc proc) {
    auto rec = Lookup(window);
    if (!rec || !rec->loop) return false;
    ThreadLoop& loop = *rec->loop;
    auto shared = proc ? std::make_shared<TimerProc>(std::move(proc)) : nullptr;
    if (Timer* t = loop.FindTimer(window, id)) {
        t->interval = interval_ms;
        t->last = NowMs();
        t->proc = shared;
        return true;
    }
    loop.timers.push_back(Timer{window, id, interval_ms, NowMs(), shared});
    return true;
}

bool KillTimer(WindowId window, std::uint32_t id) {
    auto rec = Lookup(window);
    if (!rec || !rec->loop) return false;
    return std::erase_if(rec->loop->timers,
                         [&](const Timer& t) { return t.window == window && t.id == id; }) > 0;
}

bool SetWindowTitle(WindowId window, std::string_view title) {
    std::lock_guard<std::mutex> lock(g_windows_mu);
    auto it = g_windows.find(window);
    if (it == g_windows.end()) return false;
    it->second->title = std::string(title);
    return true;
}

std::string GetWindowTitle(WindowId window) {
    auto rec = Lookup(window);
    if (!rec) return {};
    std::lock_guard<std::mutex> lock(g_windows_mu);
    return rec->title;
}

std::string GetWindowClass(WindowId window) {
    auto rec = Lookup(window);
    return rec ? rec->class_name : std::string();
}

WindowId FindLocalWindow(std::string_view class_name, std::string_view title) {
    std::lock_guard<std::mutex> lock(g_windows_mu);
    for (WindowId id : g_order) {
        const auto& r = *g_windows.at(id);
        if (r.parent != 0) continue;
        if (!class_name.empty() && r.class_name != class_name) continue;
        if (!title.empty() && r.title != title) continue;
        return id;
    }
    return 0;
}

void SetFocusWindow(WindowId window) {
    const WindowId old = g_focus.exchange(window);
    g_focus_set = true;
    if (old == window) return;
    // As the window system tells them: first the loser, then the winner. Either may move the
    // focus again (a frame hands it on to its view).
    if (old) SendMessage(old, msg::kKillFocus, window);
    if (window && g_focus == window) SendMessage(window, msg::kSetFocus, old);
}

WindowId GetFocusWindow() {
    return g_focus;
}

bool WindowHasFocus(WindowId window) {
    if (!g_focus_set) return true;
    for (WindowId w = g_focus; w != 0; w = GetParent(w))
        if (w == window) return true;
    return false;
}

void SetIdleHandler(IdleHandler handler) {
    if (!handler) return SetIdleWaitHandler({});
    // The fixed sleep of a handler that only says "more".
    SetIdleWaitHandler([handler = std::move(handler)](long count) {
        return handler(count) ? 5L : kIdleUntilMessage;
    });
}

void SetIdleWaitHandler(IdleWaitHandler handler) {
    Here().idle = std::move(handler);
}

int RunMessageLoop() {
    ThreadLoop& loop = Here();
    int code = 0;
    while (Turn(loop, &code)) {
    }
    return code;
}

bool RunNestedLoop(const std::function<bool()>& done) {
    ThreadLoop& loop = Here();
    int code = 0;
    while (!done()) {
        if (!Turn(loop, &code)) {
            PostQuitMessage(code);
            return false;
        }
    }
    return true;
}

bool PeekMessage(Message* out) {
    ThreadLoop& loop = Here();
    PumpSources(loop, 0);
    return Take(loop, out);
}

void DispatchMessage(const Message& m) {
    if (m.id == msg::kTimer && m.window != 0) {
        auto rec = Lookup(m.window);
        if (!rec || !rec->loop) return;
        if (Timer* t = rec->loop->FindTimer(m.window, static_cast<std::uint32_t>(m.wparam));
            t && t->proc) {
            auto proc = t->proc;
            (*proc)(m.window, static_cast<std::uint32_t>(m.wparam));
            return;
        }
    }
    if (m.window != 0) SendMessage(m.window, m.id, m.wparam, m.lparam);
}

int AddPollSource(int fd, short events, PollCallback callback) {
    ThreadLoop& loop = Here();
    int id = loop.next_source++;
    loop.sources[id] = PollSource{fd, events, std::make_shared<PollCallback>(std::move(callback))};
    return id;
}

void ModifyPollSource(int id, short events) {
    auto& sources = Here().sources;
    if (auto it = sources.find(id); it != sources.end()) it->second.events = events;
}

void RemovePollSource(int id) {
    Here().sources.erase(id);
}

int AddPumpHook(std::function<void()> hook, std::uint32_t max_wait_ms) {
    ThreadLoop& loop = Here();
    int id = loop.next_pump++;
    loop.pumps[id] =
        PumpHook{std::make_shared<std::function<void()>>(std::move(hook)), max_wait_ms};
    return id;
}

void RemovePumpHook(int id) {
    Here().pumps.erase(id);
}

std::size_t PendingMessageCount() {
    ThreadLoop& loop = Here();
    std::lock_guard<std::mutex> lock(loop.mu);
    return loop.posted.size();
}

long NextTimerWait() {
    return Here().NextTimerWait(NowMs());
}

bool QueueSentWork(WindowId window, std::function<void()> work) {
    std::lock_guard<std::mutex> lock(g_windows_mu);
    auto it = g_windows.find(window);
    if (it == g_windows.end() || !it->second->loop) return false;
    it->second->loop->PushSent(std::move(work));
    return true;
}

int CurrentWakeFd() {
    return Here().wake_fd;
}

void RunSentWork() {
    ClearWakeAndRunSent(Here());
}

}  // namespace plat
