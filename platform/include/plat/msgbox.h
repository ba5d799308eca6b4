// Modal message boxes. A box is a window of its own (class "#32770", title = caption), so that
// a program can find it by its caption and close it with msg::kClose. While it is open a nested
// loop keeps timers, posted messages and poll sources running.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plat/window.h"

namespace plat {

namespace box {
// Buttons (low four bits).
inline constexpr unsigned kOk = 0x0;
inline constexpr unsigned kOkCancel = 0x1;
inline constexpr unsigned kAbortRetryIgnore = 0x2;
inline constexpr unsigned kYesNoCancel = 0x3;
inline constexpr unsigned kYesNo = 0x4;
inline constexpr unsigned kRetryCancel = 0x5;
// Icons.
inline constexpr unsigned kIconError = 0x10;
inline constexpr unsigned kIconQuestion = 0x20;
inline constexpr unsigned kIconWarning = 0x30;
inline constexpr unsigned kIconInfo = 0x40;
// Default button.
inline constexpr unsigned kDefButton2 = 0x100;
inline constexpr unsigned kDefButton3 = 0x200;
// Results.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdAbort = 3;
inline constexpr int kIdRetry = 4;
inline constexpr int kIdIgnore = 5;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;
inline constexpr const char* kClassName = "#32770";
}  // namespace box

// Shows a box and returns the button chosen. text and caption are CP950. A box closed with
// msg::kClose answers its cancelling choice: Cancel where there is one, else No for Yes/No,
// else OK.
int MessageBox(WindowId owner, std::string_view text, std::string_view caption, unsigned flags);

// The results of the buttons of flags, left to right.
std::vector<int> BoxButtons(unsigned flags);
// The result of the default button of flags.
int DefaultBoxResult(unsigned flags);
// The result a box of flags gives when it is closed without a button.
int ClosedBoxResult(unsigned flags);

struct BoxRequest {
    WindowId box = 0;  // the box's own window
    WindowId owner = 0;
    std::string text;     // CP950
    std::string caption;  // CP950
    unsigned flags = 0;
};

// Shows boxes to somebody. Show is called when the box opens; the box stays open (the nested
// loop runs) until AnswerBox is called for it or it is closed. Finished is called once at the end.
class BoxPresenter {
public:
    virtual ~BoxPresenter() = default;
    virtual void Show(const BoxRequest& request) = 0;
    virtual void Finished(const BoxRequest& request, int result) { (void)request, (void)result; }
};

// Ends an open box with result. False when box is not an open box.
bool AnswerBox(WindowId box, int result);

// Replaces the presenter; returns the previous one.
std::unique_ptr<BoxPresenter> SetBoxPresenter(std::unique_ptr<BoxPresenter> presenter);

// The presenter for tests: answers from a queue. Each answer is a result and a delay; a delay of
// -1 leaves the box open until it is closed. An empty queue answers the default button at once.
// When log_path is not empty every box is appended to it as one UTF-8 line:
// caption<TAB>text<TAB>result.
class ScriptedBoxPresenter : public BoxPresenter {
public:
    explicit ScriptedBoxPresenter(std::string log_path = {});
    void Queue(int result, int delay_ms = 0);
    // "6,7@500,open": results, optionally with a delay; "open" stays open until closed.
    void QueueFromText(std::string_view answers);
    void Show(const BoxRequest& request) override;
    void Finished(const BoxRequest& request, int result) override;

private:
    struct Answer {
        int result;
        int delay_ms;
    };
    std::string log_path_;
    std::vector<Answer> answers_;
    std::size_t next_ = 0;
};

// Chooses the presenter at start-up: when QNV_BOX_LOG or QNV_BOX_ANSWERS is set, a scripted
// presenter with that log and those answers; otherwise the presenter the display installs, or,
// without a display, one that prints the box to stderr and answers its default button.
void InstallBoxPresenterFromEnvironment();

}  // namespace plat
