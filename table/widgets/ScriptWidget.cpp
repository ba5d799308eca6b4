/*
 * Builds script widgets in two stages: the constructor sets up the dialog and its listing, and
 * Create opens the script, places the panel at GROUP, then runs Build.
 */
#include "ScriptWidget.h"

#include "WidgetScript.h"
#include "ui/panel.h"

ScriptWidget::ScriptWidget(Screen* screen, int dialogId, Listing listing, Start start)
    : DialogBase(screen) {
    InitWidget(dialogId, listing == Listing::kAtOnce, start == Start::kHidden);
}

bool ScriptWidget::Create(const char* path) {
    if (!panel.Get()) return false;
    WidgetScript s;
    Box group;
    if (!s.Open(path) || !s.Key("GROUP", group)) return false;
    MoveGroup(*panel, group);
    return Build(s, group);
}
