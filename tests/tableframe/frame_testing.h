// What the frame tests share: a game folder with the build's resource pack, a lobby window of
// the test's own, a recording sound device and box presenter.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LobbyLink.h"
#include "MainFrame.h"
#include "plat/clock.h"
#include "plat/files.h"
#include "plat/loop.h"
#include "plat/msgbox.h"
#include "plat/sound.h"
#include "plat/window.h"

namespace frame_testing {

namespace fs = std::filesystem;

// Every call on the recording sound device, in order: "load <buffer> <file>", "play <buffer>
// loop=<0|1> pan=<p> vol=<v>", "stop <buffer>", "delete <buffer>", "file <path>" (plain player),
// "stopfile", "device deleted".
struct SoundLog {
    std::vector<std::string> calls;
    bool audible = true;
    bool plainPlayerWorks = true;
    int nextBuffer = 0;
};

class RecordingBuffer : public plat::SoundBuffer {
public:
    RecordingBuffer(SoundLog& log, int id) : log_(log), id_(id) {}
    ~RecordingBuffer() override { Say("delete"); }
    bool Load(std::string_view path) override {
        loaded_ = plat::FileExists(path);
        Say("load", std::string(path));
        return loaded_;
    }
    bool Play(bool loop, int pan, int volume) override {
        if (!loaded_) return false;
        Say("play", "loop=" + std::to_string(loop) + " pan=" + std::to_string(pan) +
                        " vol=" + std::to_string(volume));
        playing_ = true;
        return true;
    }
    void Stop() override {
        Say("stop");
        playing_ = false;
    }
    bool IsPlaying() const override { return playing_; }

private:
    void Say(const std::string& what, const std::string& more = "") {
        log_.calls.push_back(what + " " + std::to_string(id_) + (more.empty() ? "" : " " + more));
    }
    SoundLog& log_;
    int id_;
    bool loaded_ = false;
    bool playing_ = false;
};

class RecordingDevice : public plat::SoundDevice {
public:
    explicit RecordingDevice(SoundLog& log) : log_(log) {}
    ~RecordingDevice() override { log_.calls.push_back("device deleted"); }
    bool IsAudible() const override { return log_.audible; }
    std::unique_ptr<plat::SoundBuffer> CreateBuffer() override {
        return std::make_unique<RecordingBuffer>(log_, ++log_.nextBuffer);
    }
    bool PlayFile(std::string_view path) override {
        log_.calls.push_back("file " + std::string(path));
        return log_.plainPlayerWorks && plat::FileExists(path);
    }
    void StopFile() override { log_.calls.push_back("stopfile"); }

private:
    SoundLog& log_;
};

// Boxes are answered from a queue (the default button when it is empty) and recorded.
struct BoxLog {
    std::vector<std::string> boxes;  // "caption|text"
    std::vector<int> answers;
};

class RecordingBoxes : public plat::BoxPresenter {
public:
    explicit RecordingBoxes(BoxLog& log) : log_(log) {}
    void Show(const plat::BoxRequest& r) override {
        log_.boxes.push_back(r.caption + "|" + r.text);
        int answer = plat::DefaultBoxResult(r.flags);
        if (!log_.answers.empty()) {
            answer = log_.answers.front();
            log_.answers.erase(log_.answers.begin());
        }
        plat::AnswerBox(r.box, answer);
    }

private:
    BoxLog& log_;
};

// The lobby: a window of this process with the lobby's class and title, answering as the
// stand-in lobby does, inside the request.
struct FakeLobby {
    std::vector<std::string> requests;  // "<command> <text>"
    std::map<std::uint32_t, std::string> answers;
    plat::WindowId window = 0;

    FakeLobby() {
        answers[REQUEST_ROOMPOS] = "4";
        answers[REQUEST_ENCODEIDNICK] = "10001 玩家一";
        answers[REQUEST_BUDDYLIST] = "";
        answers[REQUEST_ROGUELIST] = "1001 1002";
        window = plat::CreateWindow({kLobbyClass, kLobbyTitle, 0},
                                    [this](const plat::Message& m) { return Proc(m); });
    }
    ~FakeLobby() {
        if (plat::IsWindow(window)) plat::DestroyWindow(window);
    }
    void Close() { plat::DestroyWindow(window); }

    plat::LResult Proc(const plat::Message& m) {
        if (m.id != plat::msg::kCopyData) return 0;
        const auto* cd = reinterpret_cast<const plat::CopyData*>(m.lparam);
        std::string text =
            cd->bytes ? std::string(static_cast<const char*>(cd->bytes), cd->size) : std::string();
        if (!text.empty() && text.back() == '\0') text.pop_back();
        requests.push_back(std::to_string(cd->data) + " " + text);
        auto it = answers.find(static_cast<std::uint32_t>(cd->data));
        if (it != answers.end()) Answer(m.wparam, cd->data, it->second);
        return 1;
    }
    void Answer(plat::WParam to, std::uintptr_t command, const std::string& text) {
        plat::CopyData reply{command, text.c_str(), static_cast<std::uint32_t>(text.size() + 1)};
        plat::SendMessage(static_cast<plat::WindowId>(to), plat::msg::kCopyData, window,
                          reinterpret_cast<plat::LParam>(&reply));
    }
};

// A game folder in a temporary place with the build's pack, the working folder while it lives.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        root_ = fs::temp_directory_path() /
                ("qnv_frame_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "game");
        fs::create_directories(root_ / "link");
        fs::permissions(root_ / "link", fs::perms::owner_all);
        fs::create_directory_symlink(fs::path(QNV_GAME_PACK) / "resource",
                                     root_ / "game" / "resource");
        fs::create_directory_symlink(fs::path(QNV_GAME_PACK) / "sound", root_ / "game" / "sound");
        fs::current_path(root_ / "game");
        setenv("QNV_LINK_DIR", (root_ / "link").c_str(), 1);
        setenv("QNV_DISPLAY", "null", 1);
        plat::SetSoundDeviceFactory([this] { return std::make_unique<RecordingDevice>(sounds_); });
        oldBoxes_ = plat::SetBoxPresenter(std::make_unique<RecordingBoxes>(boxes_));
    }
    void TearDown() override {
        plat::SetSoundDeviceFactory({});
        plat::SetBoxPresenter(std::move(oldBoxes_));
        // Whatever is still queued belongs to windows that are gone.
        plat::Message m;
        while (plat::PeekMessage(&m)) {
        }
        fs::current_path(old_);
        fs::remove_all(root_);
    }

    // Dispatches queued messages until pred is true or the queue is empty; the ids seen.
    std::vector<std::uint32_t> Pump(const std::function<bool()>& pred = {}) {
        std::vector<std::uint32_t> seen;
        plat::Message m;
        while ((!pred || !pred()) && plat::PeekMessage(&m)) {
            seen.push_back(m.id);
            plat::DispatchMessage(m);
        }
        return seen;
    }

    fs::path old_, root_;
    std::unique_ptr<plat::BoxPresenter> oldBoxes_;
    SoundLog sounds_;
    BoxLog boxes_;
};

}  // namespace frame_testing
