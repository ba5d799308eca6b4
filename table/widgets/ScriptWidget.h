// The base of every table widget built from a script: what all of them share, once. The
// constructor makes the panel; Create opens the widget's script, moves the panel to the script's
// GROUP and hands the open script to the widget's own Build; Hide and Show keep the panel's
// place in the screen's drawing order.
#pragma once
#include "ui/dialog_base.h"

class Screen;
class WidgetScript;
struct Box;

class ScriptWidget : public DialogBase {
public:
    using DialogBase::Create;
    // Opens the script at path, moves the panel to its GROUP box and reads the widget's own keys
    // (Build). False when the widget has no panel, the script does not load, GROUP is missing or
    // Build fails; what was built so far stays in the widget's holders until it is deleted.
    bool Create(const char* path);

    void Hide() override { HideKeepOrder(); }
    void Show() override { ShowKeepOrder(); }

protected:
    // When the panel joins the screen's drawing list: at once, or when the frame lists it at the
    // end of loading.
    enum class Listing { kAtOnce, kByFrame };
    enum class Start { kHidden, kShown };

    // With a screen: makes the panel, gives it and the widget dialogId, lists it as asked and
    // starts hidden or shown. Without a screen the widget has no panel (Create fails).
    ScriptWidget(Screen* screen, int dialogId, Listing listing, Start start = Start::kHidden);

private:
    // The widget's own keys, read from its open script after GROUP; the panel already stands at
    // group.
    virtual bool Build(WidgetScript& s, const Box& group) = 0;
};
