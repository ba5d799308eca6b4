/*
 * Shows message boxes by running a nested loop until a presenter or the user answers. MessageBox
 * creates the box window, records it in a per-thread table of open boxes, asks the current
 * presenter to show it, and loops until the box is answered, dropped from the table or destroyed.
 * It then takes the answer and removes the entry. Presenters answer only through AnswerBox, and
 * only the first answer counts. The default presenter prints to stderr and answers at once. A
 * scripted presenter plays queued answers and can log each finished box.
 */
#include "plat/msgbox.h"

#include <errno.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "plat/codec.h"
#include "plat/files.h"
#include "plat/loop.h"
#include "plat/trace.h"

namespace plat {
namespace {

struct OpenBox {
    BoxRequest request;
    std::optional<int> result;
};

std::map<WindowId, OpenBox>& OpenBoxes() {
    // Each thread has its own table, so AnswerBox finds a box only on the thread that is running
    // its MessageBox.
    thread_local std::map<WindowId, OpenBox> boxes;
    return boxes;
}

// Without a display: say it on stderr and take the default button.
class StderrBoxPresenter : public BoxPresenter {
public:
    void Show(const BoxRequest& r) override {
        std::fprintf(stderr, "[%s] %s\n", Cp950ToUtf8(r.caption).c_str(),
                     Cp950ToUtf8(r.text).c_str());
        // This answers inside Show, before the nested loop starts; that works because MessageBox
        // registers the box before calling Show.
        AnswerBox(r.box, DefaultBoxResult(r.flags));
    }
};

std::unique_ptr<BoxPresenter>& Presenter() {
    static std::unique_ptr<BoxPresenter> presenter = std::make_unique<StderrBoxPresenter>();
    return presenter;
}

std::string OneLine(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r' || c == '\t')
            out += ' ';
        else
            out += c;
    }
    return out;
}

}  // namespace

std::vector<int> BoxButtons(unsigned flags) {
    // The low four bits choose the button set, and any value not listed gives a lone OK.
    switch (flags & 0xF) {
        case box::kOkCancel:
            return {box::kIdOk, box::kIdCancel};
        case box::kAbortRetryIgnore:
            return {box::kIdAbort, box::kIdRetry, box::kIdIgnore};
        case box::kYesNoCancel:
            return {box::kIdYes, box::kIdNo, box::kIdCancel};
        case box::kYesNo:
            return {box::kIdYes, box::kIdNo};
        case box::kRetryCancel:
            return {box::kIdRetry, box::kIdCancel};
        default:
            return {box::kIdOk};
    }
}

int DefaultBoxResult(unsigned flags) {
    auto buttons = BoxButtons(flags);
    // With kYesNo and kDefButton2 the index is 1, giving kIdNo. With kYesNo and kDefButton3 the
    // index is 2, which is past the two buttons, so it falls back to index 0 and gives kIdYes.
    std::size_t index = (flags & box::kDefButton3) ? 2 : (flags & box::kDefButton2) ? 1 : 0;
    return buttons[index < buttons.size() ? index : 0];
}

// This is the answer for a box closed without a choice: Cancel when the set has it, No for Yes/No,
// otherwise the first button (Abort for Abort/Retry/Ignore, OK for OK).
int ClosedBoxResult(unsigned flags) {
    auto buttons = BoxButtons(flags);
    for (int b : buttons)
        if (b == box::kIdCancel) return b;
    if ((flags & 0xF) == box::kYesNo) return box::kIdNo;
    return buttons[0];
}

bool AnswerBox(WindowId box, int result) {
    auto& boxes = OpenBoxes();
    auto it = boxes.find(box);
    // Returns false for a box that is not open on this thread or is already answered, so a late
    // timer answer after a close is dropped.
    if (it == boxes.end() || it->second.result) return false;
    it->second.result = result;
    return true;
}

int MessageBox(WindowId owner, std::string_view text, std::string_view caption, unsigned flags) {
    const unsigned saved_flags = flags;
    WindowId id = CreateWindow(WindowDesc{box::kClassName, std::string(caption), 0},
                               [saved_flags](const Message& m) {
                                   // Closing the window answers like a cancel; the flags are
                                   // captured by value because this procedure is kept by the
                                   // window, not by this frame.
                                   if (m.id == msg::kClose)
                                       AnswerBox(m.window, ClosedBoxResult(saved_flags));
                                   return LResult{0};
                               });
    // The window could not be created: return 0 without showing anything.
    if (id == 0) return 0;
    auto& boxes = OpenBoxes();
    BoxRequest request{id, owner, std::string(text), std::string(caption), flags};
    boxes[id] = OpenBox{request, std::nullopt};

    // Without a presenter nothing answers the box, so it waits for a close or for its window to go
    // away.
    if (Presenter()) Presenter()->Show(request);
    RunNestedLoop([&] {
        auto it = boxes.find(id);
        return it == boxes.end() || it->second.result.has_value() || !IsWindow(id);
    });
    // A box whose window vanished without an answer gets the close result.
    int result = ClosedBoxResult(flags);
    if (auto it = boxes.find(id); it != boxes.end()) {
        if (it->second.result) result = *it->second.result;
        boxes.erase(it);
    }
    DestroyWindow(id);
    // Finished runs after the window is gone and gets the final result, whoever gave it.
    if (Presenter()) Presenter()->Finished(request, result);
    return result;
}

std::unique_ptr<BoxPresenter> SetBoxPresenter(std::unique_ptr<BoxPresenter> presenter) {
    // Returns the previous presenter. Passing null leaves boxes to be answered by closing them.
    std::swap(Presenter(), presenter);
    return presenter;
}

ScriptedBoxPresenter::ScriptedBoxPresenter(std::string log_path) : log_path_(std::move(log_path)) {}

void ScriptedBoxPresenter::Queue(int result, int delay_ms) {
    answers_.push_back(Answer{result, delay_ms});
}

// The text is a comma-separated list. For example, "1,7@500,open" answers the first box with 1 at
// once, the second with 7 after 500 ms, and leaves the third open. Empty items are skipped,
// non-numbers read as 0, and a negative delay becomes 0.
void ScriptedBoxPresenter::QueueFromText(std::string_view text) {
    while (!text.empty()) {
        auto comma = text.find(',');
        std::string item(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        if (item.empty()) continue;
        if (item == "open") {
            Queue(0, -1);
            continue;
        }
        int delay = 0;
        if (auto at = item.find('@'); at != std::string::npos) {
            delay = std::atoi(item.c_str() + at + 1);
            item.resize(at);
        }
        Queue(std::atoi(item.c_str()), delay < 0 ? 0 : delay);
    }
}

void ScriptedBoxPresenter::Show(const BoxRequest& request) {
    // Boxes beyond the queued answers take their default button.
    if (next_ >= answers_.size()) {
        AnswerBox(request.box, DefaultBoxResult(request.flags));
        return;
    }
    Answer a = answers_[next_++];
    if (a.delay_ms < 0) return;  // stays open until closed
    if (a.delay_ms == 0) {
        AnswerBox(request.box, a.result);
        return;
    }
    // The answer comes from a timer on the box window while the nested loop runs.
    SetTimer(request.box, 1, static_cast<std::uint32_t>(a.delay_ms),
             [result = a.result](WindowId box, std::uint32_t) { AnswerBox(box, result); });
}

void ScriptedBoxPresenter::Finished(const BoxRequest& request, int result) {
    if (log_path_.empty()) return;
    // Only a regular file takes the line: a named pipe without a reader would hold the box's
    // caller, and the program with it, in the open for good.
    FilePtr f = OpenFile(log_path_, "ab");
    if (!f) {
        Trace("box log: cannot append to %s: %s", log_path_.c_str(),
              errno == EINVAL ? "not a regular file" : std::strerror(errno));
        return;
    }
    // Writes caption, text and result separated by tabs. OneLine escapes newlines and turns CR and
    // tab into spaces, so each box stays one line with three fields.
    std::fprintf(f.get(), "%s\t%s\t%d\n", OneLine(Cp950ToUtf8(request.caption)).c_str(),
                 OneLine(Cp950ToUtf8(request.text)).c_str(), result);
}

void InstallBoxPresenterFromEnvironment() {
    const char* log = std::getenv("QNV_BOX_LOG");
    const char* answers = std::getenv("QNV_BOX_ANSWERS");
    // Either variable alone installs the scripted presenter; without a log path nothing is logged,
    // and without answers every box takes its default.
    if (!log && !answers) return;
    auto presenter = std::make_unique<ScriptedBoxPresenter>(log ? log : "");
    if (answers) presenter->QueueFromText(answers);
    SetBoxPresenter(std::move(presenter));
}

}  // namespace plat
