// The input walk: which element gets the mouse and the keys, and which events reach
// OnCtrlEvent with which control id.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "plat/input.h"
#include "ui/input_dispatch.h"
#include "ui/input_elements.h"
#include "ui/screen.h"
#include "ui_testing.h"

namespace {

using Events = std::vector<std::pair<int, int>>;  // (control id, event kind)

// A dialog with two buttons side by side, recording its control events.
struct TwoButtons : DialogBase {
    TwoButtons(Screen* s, int dialogId, int x) : DialogBase(s) {
        InitWidget(dialogId, true, false);
        strip = uitest::Solid(20, 40, uitest::kRed);  // four frames of 10 rows
        Rect left = Rect::FromSize(0, 0, 20, 10), right = Rect::FromSize(30, 0, 20, 10);
        one.Create(dialogId * 100 + 1, &left, nullptr, strip.get(), 10, true);
        two.Create(dialogId * 100 + 2, &right, nullptr, strip.get(), 10, true);
        panel->rect = Rect::FromSize(0, 0, 50, 10);
        panel->AddChild(&one, one.id);
        panel->AddChild(&two, two.id);
        panel->Move(x, 0);
    }
    void OnCtrlEvent(int controlId, int event) override { events.push_back({controlId, event}); }
    std::unique_ptr<Image> strip;
    Button one, two;
    Events events;
};

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen.Create(200, 100));
        dispatch.onPress = [this](int id) { pressed.push_back(id); };
        dispatch.onClick = [this](int id) { clicked.push_back(id); };
        dispatch.onEnter = [this](int d, int c) { entered.push_back({d, c}); };
    }
    Screen screen;
    std::vector<DialogRecord> list;
    InputDispatch dispatch{list};
    std::vector<int> pressed, clicked;
    Events entered;
};

TEST_F(DispatchTest, MoveOverPressAndRelease) {
    TwoButtons d(&screen, 1, 0);
    list.push_back({&d, 1});
    dispatch.MouseMove(5, 5);
    dispatch.MouseMove(6, 5);  // over on every move
    EXPECT_EQ(d.one.GetState(), Button::kHover);
    dispatch.LButtonDown(6, 5);
    EXPECT_EQ(d.one.GetState(), Button::kPressed);
    EXPECT_EQ(dispatch.focus, &d.one);
    dispatch.LButtonUp(6, 5);
    EXPECT_EQ(d.one.GetState(), Button::kNormal);
    dispatch.MouseMove(100, 50);  // off every element
    EXPECT_EQ(d.events, (Events{{101, 4}, {101, 4}, {101, 0}, {101, 1}, {101, 5}}));
    EXPECT_EQ(pressed, std::vector<int>{101});
    EXPECT_EQ(clicked, std::vector<int>{101});
    EXPECT_EQ(dispatch.hover, nullptr);
}

// The pressed button lets go at once, whether the mouse moved over the other one first or the
// release is the first the dispatch hears of it.
TEST_F(DispatchTest, ReleaseOverAnotherButtonClicksThatOne) {
    for (bool moved : {true, false}) {
        SCOPED_TRACE(moved ? "moved there" : "released there");
        TwoButtons d(&screen, 1, 0);
        list = {{&d, 1}};
        clicked.clear();
        dispatch.MouseMove(5, 5);
        dispatch.LButtonDown(5, 5);
        ASSERT_EQ(d.one.GetState(), Button::kPressed);
        if (moved) dispatch.MouseMove(35, 5);
        dispatch.LButtonUp(35, 5);
        EXPECT_EQ(d.one.GetState(), Button::kNormal);
        EXPECT_EQ(clicked, std::vector<int>{102});
        EXPECT_EQ(dispatch.focus, nullptr);
        EXPECT_EQ(d.events.back(), (std::pair<int, int>{102, kCtrlClick}));
        dispatch.Forget(&d);
    }
}

TEST_F(DispatchTest, DisabledHiddenAndPassiveTakeNothing) {
    TwoButtons d(&screen, 1, 0);
    list.push_back({&d, 1});
    d.one.Disable();
    dispatch.MouseMove(5, 5);
    dispatch.LButtonDown(5, 5);
    dispatch.LButtonUp(5, 5);
    EXPECT_EQ(d.one.GetState(), Button::kDisabled);
    EXPECT_TRUE(d.events.empty());
    d.one.Enable();
    EXPECT_EQ(d.one.GetState(), Button::kNormal);
    d.hidden = 1;
    dispatch.LButtonUp(5, 5);
    d.hidden = 0;
    d.passive = 1;
    dispatch.LButtonUp(5, 5);
    EXPECT_TRUE(d.events.empty());
    EXPECT_TRUE(clicked.empty());
}

TEST_F(DispatchTest, TopDialogWinsAndAModalOneBlocksTheRest) {
    TwoButtons below(&screen, 1, 0), above(&screen, 2, 10);
    list = {{&below, 1}, {&above, 2}};
    dispatch.LButtonUp(12, 5);  // both dialogs cover it; the topmost answers
    EXPECT_EQ(clicked, std::vector<int>{201});
    dispatch.LButtonUp(5, 5);  // only the lower one is there
    EXPECT_EQ(clicked.back(), 101);

    above.BringToTop(&list);
    clicked.clear();
    dispatch.LButtonUp(5, 5);
    dispatch.LButtonUp(150, 50);
    EXPECT_TRUE(clicked.empty());
}

TEST_F(DispatchTest, EnterAndSpaceReachTheFocusDialog) {
    TwoButtons d(&screen, 7, 0);
    list.push_back({&d, 7});
    dispatch.Char(13, 0);  // no focus yet: nothing
    EXPECT_TRUE(d.events.empty());
    dispatch.MouseMove(35, 5);
    dispatch.LButtonDown(35, 5);
    d.events.clear();
    dispatch.Char(13, 0);
    dispatch.Char(32, 0);
    dispatch.Char('a', 0);
    EXPECT_EQ(d.events, (Events{{702, kCtrlEnter}, {702, kCtrlSpace}}));
    EXPECT_EQ(entered, (Events{{7, 702}}));
}

TEST_F(DispatchTest, WindowMessagesCarryThePointInLparam) {
    TwoButtons d(&screen, 1, 0);
    list.push_back({&d, 1});
    plat::Message m{1, plat::msg::kLButtonUp, 0, plat::MakePointParam(35, 5)};
    EXPECT_TRUE(dispatch.HandleMessage(m));
    EXPECT_EQ(clicked, std::vector<int>{102});
    m.id = plat::msg::kTimer;
    EXPECT_FALSE(dispatch.HandleMessage(m));
}

// The window's focus messages reach the focus element, while it is enabled.
TEST_F(DispatchTest, WindowFocusReachesTheFocusElement) {
    TwoButtons d(&screen, 1, 0);
    list.push_back({&d, 1});
    dispatch.FocusElement(&d, &d.one);
    ASSERT_EQ(d.one.GetState(), Button::kHover);
    EXPECT_TRUE(dispatch.HandleMessage({1, plat::msg::kKillFocus, 0, 0}));
    EXPECT_EQ(d.one.GetState(), Button::kNormal);
    EXPECT_TRUE(dispatch.HandleMessage({1, plat::msg::kSetFocus, 0, 0}));
    EXPECT_EQ(d.one.GetState(), Button::kHover);
    d.one.Disable();
    EXPECT_TRUE(dispatch.HandleMessage({1, plat::msg::kKillFocus, 0, 0}));
    EXPECT_EQ(d.one.GetState(), Button::kDisabled);
}

TEST_F(DispatchTest, ForgetDropsALeavingDialogsElements) {
    TwoButtons d(&screen, 1, 0);
    list.push_back({&d, 1});
    dispatch.MouseMove(5, 5);
    dispatch.LButtonDown(5, 5);
    dispatch.Forget(&d);
    EXPECT_EQ(dispatch.focus, nullptr);
    EXPECT_EQ(dispatch.hover, nullptr);
    EXPECT_EQ(dispatch.pressed, nullptr);
}

// A press that ends where no element takes the release (outside the window, the mouse being
// captured) or that the window's focus leaving cuts short: the element pressed is let go
// without a click and hears one leave, however the mouse left it.
TEST_F(DispatchTest, APressEndedAwayFromTheElementsLetsGoWithoutAClick) {
    struct Case {
        const char* name;
        std::function<void(InputDispatch&)> end;
    };
    const Case cases[] = {
        {"released outside at once", [](InputDispatch& in) { in.LButtonUp(-30, 5); }},
        {"moved out, then released",
         [](InputDispatch& in) {
             in.MouseMove(-30, 5);
             in.LButtonUp(-30, 5);
         }},
        {"released beyond the far edge", [](InputDispatch& in) { in.LButtonUp(900, 700); }},
        {"focus lost while held",
         [](InputDispatch& in) {
             in.HandleMessage({1, plat::msg::kKillFocus, 0, 0});
         }},
        {"moved out, then focus lost",
         [](InputDispatch& in) {
             in.MouseMove(-30, 5);
             in.KillFocus();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoButtons d(&screen, 1, 0);
        std::vector<DialogRecord> dialogs{{&d, 1}};
        InputDispatch in{dialogs};
        std::vector<int> clicks;
        in.onClick = [&](int id) { clicks.push_back(id); };
        in.MouseMove(5, 5);
        in.LButtonDown(5, 5);
        EXPECT_EQ(in.pressed, &d.one);
        c.end(in);
        EXPECT_EQ(d.events, (Events{{101, kCtrlOver}, {101, kCtrlPress}, {101, kCtrlLeave}}));
        EXPECT_TRUE(clicks.empty());
        EXPECT_EQ(d.one.GetState(), Button::kNormal);
        EXPECT_EQ(in.hover, nullptr);
        EXPECT_EQ(in.pressed, nullptr);
        // Nothing is left to let go of.
        in.EndPress();
        EXPECT_EQ(d.events.size(), 3u);
    }
}

}  // namespace
