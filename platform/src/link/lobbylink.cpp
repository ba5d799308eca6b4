// The lobby link: windows of the user's other processes, found and sent to through Unix
// sockets in a per-user runtime folder.
//
// Wire between two processes (all integers little-endian): a frame is a u32 body length and
// the body; the body starts with a kind byte.
//   find   1, u16 class length, class, u16 title length, title  -> found 2, u32 window (0 none)
//   send   3, u32 window, u32 message, u64 wparam, u64 data, u32 size, bytes -> result
//   post   4, u32 window, u32 message, u64 wparam                         -> result
//   result 5, u8 status (0 done, 1 no such window / refused), i64 procedure result
// A client opens one connection per request; the server keeps it until the client closes it.
#include "plat/lobbylink.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/loop_internal.h"
#include "link/link_internal.h"
#include "plat/loop.h"
#include "plat/process.h"
#include "plat/trace.h"

namespace plat {
namespace link {
namespace {

enum Kind : std::uint8_t { kFind = 1, kFound = 2, kSend = 3, kPost = 4, kResult = 5 };
enum Status : std::uint8_t { kDone = 0, kNoWindow = 1 };

constexpr std::size_t kMaxName = 1024;
constexpr std::uint32_t kMaxBody = kLinkMaxBytes + 64;
constexpr std::size_t kMaxConnections = 256;

// ---- bytes -------------------------------------------------------------------------------

struct Writer {
    std::string out = std::string(4, '\0');  // room for the length

    void U8(std::uint8_t v) { out.push_back(static_cast<char>(v)); }
    void U16(std::uint16_t v) { Le(v, 2); }
    void U32(std::uint32_t v) { Le(v, 4); }
    void U64(std::uint64_t v) { Le(v, 8); }
    void Bytes(const void* p, std::size_t n) {
        if (n) out.append(static_cast<const char*>(p), n);
    }
    void Le(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
    }
    // The whole frame, with the body length in front.
    std::string Finish() {
        std::uint32_t body = static_cast<std::uint32_t>(out.size() - 4);
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<char>(body >> (8 * i) & 0xFF);
        return std::move(out);
    }
};

// Bounded reads: a read past the end yields zeros and clears ok.
struct Reader {
    const unsigned char* p;
    std::size_t left;
    bool ok = true;

    explicit Reader(std::string_view s)
        : p(reinterpret_cast<const unsigned char*>(s.data())), left(s.size()) {}

    std::uint64_t Le(int n) {
        if (!ok || left < static_cast<std::size_t>(n)) {
            ok = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
        p += n;
        left -= n;
        return v;
    }
    std::uint8_t U8() { return static_cast<std::uint8_t>(Le(1)); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Le(2)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Le(4)); }
    std::uint64_t U64() { return Le(8); }
    std::string_view Bytes(std::size_t n) {
        if (!ok || left < n) {
            ok = false;
            return {};
        }
        std::string_view v(reinterpret_cast<const char*>(p), n);
        p += n;
        left -= n;
        return v;
    }
};

std::uint32_t FrameLength(std::string_view in) {
    return static_cast<std::uint32_t>(Reader(in).U32());
}

std::string ResultFrame(Status status, LResult result) {
    Writer w;
    w.U8(kResult);
    w.U8(status);
    w.U64(static_cast<std::uint64_t>(result));
    return w.Finish();
}

// ---- descriptors and credentials -----------------------------------------------------------

struct UniqueFd {
    int fd = -1;
    UniqueFd() = default;
    explicit UniqueFd(int f) : fd(f) {}
    ~UniqueFd() {
        if (fd >= 0) close(fd);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
};

std::optional<ucred> PeerCred(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return std::nullopt;
    return cred;
}

std::optional<std::uint32_t> RealPeerUid(int fd) {
    auto cred = PeerCred(fd);
    if (!cred) return std::nullopt;
    return static_cast<std::uint32_t>(cred->uid);
}

std::atomic<PeerUidProbe> g_probe{nullptr};

std::string SocketPath(const std::string& folder, std::uint32_t pid) {
    return folder + "/" + std::to_string(pid) + ".sock";
}

bool FillAddress(const std::string& path, sockaddr_un* sa) {
    std::memset(sa, 0, sizeof *sa);
    sa->sun_family = AF_UNIX;
    if (path.size() >= sizeof sa->sun_path) return false;
    std::memcpy(sa->sun_path, path.data(), path.size());
    return true;
}

bool WriteAll(int fd, std::string_view bytes, Deadline deadline) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            int left = deadline.Left();
            if (left > 0 && poll(&p, 1, left) > 0) continue;
        }
        return false;
    }
    return true;
}

// ---- the sender's side of a handled copy-data ---------------------------------------------

thread_local std::uint32_t t_sender = 0;

struct SenderScope {
    std::uint32_t saved;
    explicit SenderScope(std::uint32_t pid) : saved(t_sender) { t_sender = pid; }
    ~SenderScope() { t_sender = saved; }
};

// ---- the serving side ------------------------------------------------------------------------

// One accepted connection. Replies are written by whichever thread handled the request, so
// writes are serialised; the descriptor closes when the last holder lets go.
struct Conn {
    explicit Conn(int f) : fd(f) {}
    ~Conn() { close(fd); }
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;

    void Reply(const std::string& frame) {
        std::lock_guard<std::mutex> lock(write_mu);
        // The requester may have given up; a reply it no longer reads is simply lost.
        WriteAll(fd, frame, Deadline::In(1000));
    }

    int fd;
    std::uint32_t pid = 0;
    std::string in;  // read by the serving thread only
    std::mutex write_mu;
};

class Server {
public:
    static std::unique_ptr<Server> Start(const std::string& folder);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    Server() = default;
    const std::string& folder() const { return folder_; }
    pid_t owner() const { return owner_; }

private:
    void Run();
    void AcceptAll();
    bool ReadFrom(const std::shared_ptr<Conn>& conn);
    bool Handle(const std::shared_ptr<Conn>& conn, std::string_view body);

    std::string folder_;
    std::string path_;
    pid_t owner_ = 0;
    int listen_fd_ = -1;
    int stop_fd_ = -1;
    std::thread thread_;
    std::vector<std::shared_ptr<Conn>> conns_;
};

std::unique_ptr<Server> Server::Start(const std::string& folder) {
    auto s = std::make_unique<Server>();
    s->folder_ = folder;
    s->owner_ = getpid();
    s->path_ = SocketPath(folder, static_cast<std::uint32_t>(s->owner_));
    sockaddr_un sa;
    if (!FillAddress(s->path_, &sa)) {
        Trace("[link] runtime folder path too long: %s", folder.c_str());
        return nullptr;
    }
    s->listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s->listen_fd_ < 0) return nullptr;
    unlink(s->path_.c_str());  // left by an earlier process with our pid
    if (bind(s->listen_fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        listen(s->listen_fd_, 64) != 0) {
        Trace("[link] cannot listen on %s: %s", s->path_.c_str(), std::strerror(errno));
        close(s->listen_fd_);
        s->listen_fd_ = -1;
        return nullptr;
    }
    s->stop_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (s->stop_fd_ < 0) return nullptr;
    s->thread_ = std::thread([raw = s.get()] { raw->Run(); });
    return s;
}

Server::~Server() {
    if (thread_.joinable()) {
        std::uint64_t one = 1;
        ssize_t r = write(stop_fd_, &one, sizeof one);
        (void)r;
        thread_.join();
    }
    conns_.clear();
    if (listen_fd_ >= 0) {
        close(listen_fd_);
        unlink(path_.c_str());
    }
    if (stop_fd_ >= 0) close(stop_fd_);
}

void Server::Run() {
    std::vector<pollfd> fds;
    for (;;) {
        fds.clear();
        fds.push_back(pollfd{stop_fd_, POLLIN, 0});
        fds.push_back(pollfd{listen_fd_, POLLIN, 0});
        for (auto& c : conns_)
            fds.push_back(pollfd{c->fd, POLLIN, 0});
        int n = poll(fds.data(), fds.size(), -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            Trace("[link] poll failed: %s", std::strerror(errno));
            return;
        }
        if (fds[0].revents) return;
        std::vector<std::shared_ptr<Conn>> keep;
        keep.reserve(conns_.size());
        for (std::size_t i = 0; i < conns_.size(); ++i) {
            if (fds[i + 2].revents == 0 || ReadFrom(conns_[i])) keep.push_back(conns_[i]);
        }
        conns_.swap(keep);
        if (fds[1].revents & POLLIN) AcceptAll();
    }
}

void Server::AcceptAll() {
    for (;;) {
        int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        if (!PeerIsSameUser(fd)) {
            Trace("[link] refused a connection from another user");
            close(fd);
            continue;
        }
        if (conns_.size() >= kMaxConnections) {
            Trace("[link] too many connections; one refused");
            close(fd);
            continue;
        }
        auto conn = std::make_shared<Conn>(fd);
        if (auto cred = PeerCred(fd)) conn->pid = static_cast<std::uint32_t>(cred->pid);
        conns_.push_back(std::move(conn));
    }
}

// Reads what is there and handles every whole frame. False drops the connection.
bool Server::ReadFrom(const std::shared_ptr<Conn>& conn) {
    char buf[16384];
    ssize_t n = recv(conn->fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n == 0) return false;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    conn->in.append(buf, static_cast<std::size_t>(n));
    for (;;) {
        std::string_view body;
        std::size_t used = 0;
        switch (CutFrame(conn->in, &body, &used)) {
            case FrameCut::kNeedMore:
                return true;
            case FrameCut::kBad:
                Trace("[link] bad frame length; connection dropped");
                return false;
            case FrameCut::kFrame:
                break;
        }
        // Handle copies what it keeps, so the request is read in place before it is let go.
        if (!Handle(conn, body)) {
            Trace("[link] malformed request; connection dropped");
            return false;
        }
        conn->in.erase(0, used);
    }
}

bool Server::Handle(const std::shared_ptr<Conn>& conn, std::string_view body) {
    auto req = ParseRequest(body);
    if (!req) return false;
    switch (req->kind) {
        case kFind: {
            Writer w;
            w.U8(kFound);
            w.U32(FindLocalWindow(req->window_class, req->title));
            conn->Reply(w.Finish());
            return true;
        }
        case kSend: {
            if (req->message != msg::kCopyData) {
                conn->Reply(ResultFrame(kNoWindow, 0));
                return true;
            }
            auto bytes = std::make_shared<std::string>(req->bytes);
            std::uint32_t sender = conn->pid;
            WindowId target = req->target;
            WParam wparam = static_cast<WParam>(req->wparam);
            std::uintptr_t data = static_cast<std::uintptr_t>(req->data);
            bool queued = QueueSentWork(target, [conn, bytes, target, wparam, data, sender] {
                if (!IsWindow(target)) {
                    conn->Reply(ResultFrame(kNoWindow, 0));
                    return;
                }
                CopyData cd{data, bytes->data(), static_cast<std::uint32_t>(bytes->size())};
                LResult result;
                {
                    SenderScope scope(sender);
                    result =
                        SendMessage(target, msg::kCopyData, wparam, reinterpret_cast<LParam>(&cd));
                }
                conn->Reply(ResultFrame(kDone, result));
            });
            if (!queued) conn->Reply(ResultFrame(kNoWindow, 0));
            return true;
        }
        case kPost: {
            // Only messages that carry no pointer may come from outside.
            bool done = req->message == msg::kActivate &&
                        PostMessage(req->target, req->message, static_cast<WParam>(req->wparam), 0);
            conn->Reply(ResultFrame(done ? kDone : kNoWindow, 0));
            return true;
        }
        default:
            return false;
    }
}

// ---- the process's one server --------------------------------------------------------------

struct Registry {
    std::mutex mu;
    std::unique_ptr<Server> server;
    ~Registry() { ForgetInherited(); }
    // A process made by fork keeps its parent's server object but not the serving thread nor
    // the right to remove the parent's socket: the object is let go without being stopped.
    void ForgetInherited() {
        if (server && server->owner() != getpid()) (void)server.release();
    }
};

Registry& Reg() {
    static Registry registry;
    return registry;
}

// The folder of the running server, starting it when needed; empty when the link is unusable.
std::string ServingFolder() {
    if (!StartLobbyLink()) return {};
    Registry& reg = Reg();
    std::lock_guard<std::mutex> lock(reg.mu);
    return reg.server ? reg.server->folder() : std::string();
}

// ---- the requesting side -------------------------------------------------------------------

bool ProcessGone(std::uint32_t pid) {
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// A checked connection to the server of process pid; -1 when there is none. A socket whose
// process has died is removed.
int Dial(const std::string& folder, std::uint32_t pid, Deadline deadline) {
    std::string path = SocketPath(folder, pid);
    sockaddr_un sa;
    if (!FillAddress(path, &sa)) return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int left = std::max(deadline.Left(), 1);
    timeval tv{left / 1000, (left % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        int e = errno;
        close(fd);
        if (e == ECONNREFUSED && ProcessGone(pid)) {
            Trace("[link] removing the entry of ended process %u", pid);
            unlink(path.c_str());
        }
        return -1;
    }
    if (!PeerIsSameUser(fd)) {
        Trace("[link] %s belongs to another user; not used", path.c_str());
        close(fd);
        return -1;
    }
    int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    return fd;
}

// A connection to the server of process pid opened without waiting.
enum class QuickDial { kConnected, kRefused, kBusy };
QuickDial DialNow(const std::string& folder, std::uint32_t pid, int* out) {
    *out = -1;
    std::string path = SocketPath(folder, pid);
    sockaddr_un sa;
    if (!FillAddress(path, &sa)) return QuickDial::kRefused;
    if (ProcessGone(pid)) {
        unlink(path.c_str());
        return QuickDial::kRefused;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return QuickDial::kBusy;  // out of descriptors: nothing known of the peer
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        int e = errno;
        close(fd);
        // A Unix socket whose queue of connections is full refuses with EAGAIN: the server is
        // there but takes nothing now (stopped, starved).
        if (e == EAGAIN || e == EINTR) return QuickDial::kBusy;
        if (e == ECONNREFUSED && ProcessGone(pid)) unlink(path.c_str());
        return QuickDial::kRefused;
    }
    if (!PeerIsSameUser(fd)) {
        Trace("[link] %s belongs to another user; not used", path.c_str());
        close(fd);
        return QuickDial::kRefused;
    }
    *out = fd;
    return QuickDial::kConnected;
}

std::string FindFrame(std::string_view cls, std::string_view title) {
    Writer w;
    w.U8(kFind);
    w.U16(static_cast<std::uint16_t>(cls.size()));
    w.Bytes(cls.data(), cls.size());
    w.U16(static_cast<std::uint16_t>(title.size()));
    w.Bytes(title.data(), title.size());
    return w.Finish();
}

// The window a found reply names when it is one of process pid; 0 for none, a malformed reply
// or another process's window (a peer can only answer for its own windows).
WindowId FoundWindow(std::string_view body, std::uint32_t pid) {
    Reader r(body);
    std::uint8_t kind = r.U8();
    WindowId found = r.U32();
    if (!r.ok || r.left != 0 || kind != kFound) return 0;
    return WindowProcess(found) == pid ? found : 0;
}

// Waits for the reply frame on fd. With serve, copy-data sent to this thread's windows meanwhile
// is handled. nullopt on time-out, a closed connection or a bad frame.
std::optional<std::string> AwaitReply(int fd, Deadline deadline, bool serve) {
    std::string in;
    const int wake = serve ? CurrentWakeFd() : -1;
    for (;;) {
        if (in.size() >= 4) {
            std::uint32_t len = FrameLength(in);
            if (len == 0 || len > 64) return std::nullopt;  // replies are small
            if (in.size() - 4 >= len) return in.substr(4, len);
        }
        int left = deadline.Left();
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
        int n = poll(fds, wake >= 0 ? 2 : 1, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) {
            if (left > 0) continue;
            return std::nullopt;
        }
        // The reply first: whatever is sent to us once the peer has answered belongs after
        // this send, to the loop.
        if (fds[0].revents) {
            char buf[256];
            ssize_t got = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (got == 0) return std::nullopt;
            if (got < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
                return std::nullopt;
            }
            in.append(buf, static_cast<std::size_t>(got));
            continue;
        }
        if (wake >= 0 && fds[1].revents) RunSentWork();
    }
}

// One request to process pid and its reply body.
std::optional<std::string> Exchange(const std::string& folder, std::uint32_t pid,
                                    const std::string& frame, std::uint32_t timeout_ms,
                                    bool serve) {
    Deadline deadline = Deadline::In(timeout_ms);
    UniqueFd fd(Dial(folder, pid, deadline));
    if (fd.fd < 0) return std::nullopt;
    if (!WriteAll(fd.fd, frame, deadline)) return std::nullopt;
    return AwaitReply(fd.fd, deadline, serve);
}

// The status and result of a result frame.
std::optional<LResult> ParseResult(const std::optional<std::string>& body) {
    if (!body) return std::nullopt;
    Reader r(*body);
    std::uint8_t kind = r.U8();
    std::uint8_t status = r.U8();
    LResult result = static_cast<LResult>(r.U64());
    if (!r.ok || r.left != 0 || kind != kResult || status != kDone) return std::nullopt;
    return result;
}

// The window of this class and title that process pid holds; 0 for none, also when the process
// has ended or did not answer in time.
WindowId AskFind(const std::string& folder, std::uint32_t pid, std::string_view cls,
                 std::string_view title, std::uint32_t timeout_ms = kFindTimeoutMs) {
    const auto body = Exchange(folder, pid, FindFrame(cls, title), timeout_ms, false);
    return body ? FoundWindow(*body, pid) : 0;
}

// The processes with an entry in the folder, other than this one, in ascending order.
std::vector<std::uint32_t> ListPeers(const std::string& folder) {
    std::vector<std::uint32_t> pids;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return pids;
    const auto self = ProcessId();
    while (dirent* e = readdir(dir)) {
        std::string_view name(e->d_name);
        if (name.size() < 6 || name.size() > 12 || !name.ends_with(".sock")) continue;
        std::string_view digits = name.substr(0, name.size() - 5);
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        auto pid =
            static_cast<std::uint32_t>(std::strtoul(std::string(digits).c_str(), nullptr, 10));
        if (pid != 0 && pid != self) pids.push_back(pid);
    }
    closedir(dir);
    std::sort(pids.begin(), pids.end());
    return pids;
}

// The processes a search asks, in its order: the one that started this process first (when it
// has an entry), so that a program finds the lobby that started it although another lobby of
// the member with a lower pid owns a window of the same name; then the others, ascending.
std::vector<std::uint32_t> SearchOrder(const std::string& folder) {
    std::vector<std::uint32_t> pids = ListPeers(folder);
    const auto parent = static_cast<std::uint32_t>(getppid());
    if (auto it = std::find(pids.begin(), pids.end(), parent); it != pids.end())
        std::rotate(pids.begin(), it, it + 1);
    return pids;
}

bool NameFits(std::string_view cls, std::string_view title) {
    return cls.size() <= kMaxName && title.size() <= kMaxName;
}

}  // namespace

FrameCut CutFrame(std::string_view in, std::string_view* body, std::size_t* used) {
    if (in.size() < 4) return FrameCut::kNeedMore;
    std::uint32_t len = FrameLength(in);
    if (len == 0 || len > kMaxBody) return FrameCut::kBad;
    if (in.size() - 4 < len) return FrameCut::kNeedMore;
    *body = in.substr(4, len);
    *used = 4 + static_cast<std::size_t>(len);
    return FrameCut::kFrame;
}

std::optional<Request> ParseRequest(std::string_view body) {
    Reader r(body);
    Request req;
    req.kind = r.U8();
    switch (req.kind) {
        case kFind:
            req.window_class = r.Bytes(r.U16());
            req.title = r.Bytes(r.U16());
            break;
        case kSend: {
            req.target = r.U32();
            req.message = r.U32();
            req.wparam = r.U64();
            req.data = r.U64();
            std::uint32_t size = r.U32();
            if (!r.ok || size > kLinkMaxBytes || r.left != size) return std::nullopt;
            req.bytes = r.Bytes(size);
            break;
        }
        case kPost:
            req.target = r.U32();
            req.message = r.U32();
            req.wparam = r.U64();
            break;
        default:
            return std::nullopt;
    }
    if (!r.ok || r.left != 0) return std::nullopt;
    return req;
}

std::string RuntimeFolder() {
    if (const char* dir = std::getenv("QNV_LINK_DIR"); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
        return std::string(xdg) + "/qnv";
    return "/tmp/qnv-" + std::to_string(geteuid());
}

bool PrepareRuntimeFolder(const std::string& folder) {
    if (folder.empty()) return false;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        Trace("[link] cannot make %s: %s", folder.c_str(), std::strerror(errno));
        return false;
    }
    struct stat st;
    // lstat: a symbolic link planted in /tmp by somebody else must not be followed.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        Trace("[link] %s is not a folder of ours; link not used", folder.c_str());
        return false;
    }
    if ((st.st_mode & 0777) != 0700 && chmod(folder.c_str(), 0700) != 0) {
        Trace("[link] cannot make %s private", folder.c_str());
        return false;
    }
    return true;
}

bool ProcessEnded(const std::string& folder, std::uint32_t pid) {
    int fd = -1;
    const QuickDial dial = DialNow(folder, pid, &fd);
    if (fd >= 0) close(fd);
    return dial == QuickDial::kRefused;
}

void SetPeerUidProbe(PeerUidProbe probe) {
    g_probe = probe;
}

bool PeerIsSameUser(int fd) {
    PeerUidProbe probe = g_probe.load();
    auto uid = probe ? probe(fd) : RealPeerUid(fd);
    return uid && *uid == static_cast<std::uint32_t>(geteuid());
}

bool PostAcross(WindowId window, std::uint32_t message, WParam wparam) {
    if (window == 0) return false;
    std::uint32_t pid = WindowProcess(window);
    if (pid == ProcessId()) return PostMessage(window, message, wparam, 0);
    std::string folder = ServingFolder();
    if (folder.empty()) return false;
    Writer w;
    w.U8(kPost);
    w.U32(window);
    w.U32(message);
    w.U64(wparam);
    return ParseResult(Exchange(folder, pid, w.Finish(), kFindTimeoutMs, false)).has_value();
}

}  // namespace link

bool StartLobbyLink() {
    link::Registry& reg = link::Reg();
    std::lock_guard<std::mutex> lock(reg.mu);
    reg.ForgetInherited();
    if (reg.server) return true;
    std::string folder = link::RuntimeFolder();
    if (!link::PrepareRuntimeFolder(folder)) return false;
    reg.server = link::Server::Start(folder);
    return reg.server != nullptr;
}

void StopLobbyLink() {
    link::Registry& reg = link::Reg();
    std::lock_guard<std::mutex> lock(reg.mu);
    reg.ForgetInherited();
    reg.server.reset();
}

std::uint32_t WindowProcess(WindowId window) {
    return window >> 10;
}

WindowId FindWindow(std::string_view class_name, std::string_view title) {
    if (WindowId own = FindLocalWindow(class_name, title)) return own;
    if (!link::NameFits(class_name, title)) return 0;
    std::string folder = link::ServingFolder();
    if (folder.empty()) return 0;
    // The process that started this one is the one a program is looking for (its lobby): on a
    // busy machine it is given as long to answer as a send, where any other has 2 s.
    const auto parent = static_cast<std::uint32_t>(getppid());
    for (std::uint32_t pid : link::SearchOrder(folder)) {
        const std::uint32_t wait = pid == parent ? kLinkTimeoutMs : link::kFindTimeoutMs;
        if (WindowId w = link::AskFind(folder, pid, class_name, title, wait)) return w;
    }
    return 0;
}

WindowId FindWindowOfProcess(std::uint32_t process, std::string_view class_name,
                             std::string_view title) {
    if (process == ProcessId()) return FindLocalWindow(class_name, title);
    if (process == 0 || !link::NameFits(class_name, title)) return 0;
    std::string folder = link::ServingFolder();
    if (folder.empty()) return 0;
    return link::AskFind(folder, process, class_name, title);
}

std::optional<LResult> SendCopyData(WindowId target, WParam wparam, const CopyData& data,
                                    std::uint32_t timeout_ms) {
    if (target == 0 || data.size > kLinkMaxBytes || (data.size && !data.bytes)) return std::nullopt;
    std::uint32_t pid = WindowProcess(target);
    if (pid == ProcessId()) {
        if (!IsWindow(target)) return std::nullopt;
        link::SenderScope scope(pid);
        return SendMessage(target, msg::kCopyData, wparam, reinterpret_cast<LParam>(&data));
    }
    // The peer answers by sending to our windows: they must be reachable first.
    std::string folder = link::ServingFolder();
    if (folder.empty()) return std::nullopt;
    link::Writer w;
    w.U8(link::kSend);
    w.U32(target);
    w.U32(msg::kCopyData);
    w.U64(wparam);
    w.U64(data.data);
    w.U32(data.size);
    w.Bytes(data.bytes, data.size);
    return link::ParseResult(link::Exchange(folder, pid, w.Finish(), timeout_ms, true));
}

std::uint32_t CopyDataSenderProcess() {
    return link::t_sender;
}

// ---- whether one process still holds a window ------------------------------------------------

HeldWindowCheck::HeldWindowCheck(std::uint32_t process, std::string_view class_name,
                                 std::string_view title, AnswerCallback on_answer)
    : process_(process), class_name_(class_name), title_(title), on_answer_(std::move(on_answer)) {}

HeldWindowCheck::~HeldWindowCheck() {
    Drop();
}

void HeldWindowCheck::Ask() {
    if (Unanswered()) return;
    if (process_ == ProcessId()) {
        Conclude(FindLocalWindow(class_name_, title_) ? Answer::kThere : Answer::kGone);
        return;
    }
    const std::string folder =
        process_ != 0 && link::NameFits(class_name_, title_) ? link::ServingFolder() : "";
    if (folder.empty()) {
        Conclude(Answer::kGone);
        return;
    }
    int fd = -1;
    switch (link::DialNow(folder, process_, &fd)) {
        case link::QuickDial::kRefused:
            Conclude(Answer::kGone);
            return;
        case link::QuickDial::kBusy:
            Conclude(Answer::kThere);
            return;
        case link::QuickDial::kConnected:
            break;
    }
    fd_ = fd;
    out_ = link::FindFrame(class_name_, title_);
    in_.clear();
    source_ = AddPollSource(fd_, POLLIN, [this](short revents) { OnReady(revents); });
    // A stopped peer's socket takes the question without reading it; what does not fit now is
    // written from the loop, never waited for here.
    if (!WriteQuestion()) OnClosed();
}

bool HeldWindowCheck::WriteQuestion() {
    ssize_t n = send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) out_.erase(0, static_cast<std::size_t>(n));
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    ModifyPollSource(source_, out_.empty() ? POLLIN : POLLIN | POLLOUT);
    return true;
}

void HeldWindowCheck::OnReady(short revents) {
    if ((revents & POLLOUT) && !out_.empty() && !WriteQuestion()) {
        OnClosed();
        return;
    }
    if (!(revents & (POLLIN | POLLHUP | POLLERR))) return;
    char buf[64];
    ssize_t got = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (got <= 0) {
        OnClosed();
        return;
    }
    in_.append(buf, static_cast<std::size_t>(got));
    if (in_.size() < 4) return;
    const std::uint32_t len = link::FrameLength(in_);
    if (len == 0 || len > 64) {
        Conclude(Answer::kGone);  // not an answer of the link: no window named
        return;
    }
    if (in_.size() - 4 < len) return;
    const WindowId found = link::FoundWindow(std::string_view(in_).substr(4, len), process_);
    Conclude(found ? Answer::kThere : Answer::kGone);
}

void HeldWindowCheck::OnClosed() {
    // A process that has ended closes the connection it never answered (a stopped one killed
    // with the question waiting in its queue). One that still takes connections dropped only
    // this one.
    int fd = -1;
    const std::string folder = link::ServingFolder();
    const link::QuickDial dial =
        folder.empty() ? link::QuickDial::kRefused : link::DialNow(folder, process_, &fd);
    if (fd >= 0) close(fd);
    Conclude(dial == link::QuickDial::kRefused ? Answer::kGone : Answer::kThere);
}

void HeldWindowCheck::Conclude(Answer answer) {
    Drop();
    // A copy, called last: the callback may end this check's owner, and the check with it.
    const AnswerCallback on_answer = on_answer_;
    if (on_answer) on_answer(answer);
}

void HeldWindowCheck::Drop() {
    if (source_) RemovePollSource(source_);
    source_ = 0;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    out_.clear();
    in_.clear();
}

}  // namespace plat
