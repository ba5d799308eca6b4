#include "LoadingCtrl.h"

#include "picture/wad.h"
#include "ui/panel.h"
#include "ui/screen.h"
#include "ui/script_reader.h"

namespace {

// The key colour the table loads its keyed pictures with.
constexpr int kKeyColour = 31;

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    Rect ToRect() const { return Rect::FromSize(x, y, w, h); }
};

void ReadBox(ScriptReader& s, Box& b) {
    s.ReadInt(b.x).ReadInt(b.y).ReadInt(b.w).ReadInt(b.h);
}

}  // namespace

LoadingCtrl::LoadingCtrl(Screen* screen, int dialogId) : DialogBase(screen) {
    InitWidget(dialogId, true);
}

bool LoadingCtrl::Create(const char* path) {
    if (!panel.Get()) return false;
    ScriptReader script;
    WadFile wad;
    if (!OpenWidgetScript(path, script, wad)) return false;
    WadFile* archive = wad.IsOpen() ? &wad : nullptr;
    char colour[128] = {}, alpha[128] = {};

    Box group;
    script.Find("GROUP");
    ReadBox(script, group);
    panel->Move(group.x, group.y);
    panel->SetRect(0, 0, group.w, group.h);

    // The background lies on the GROUP values themselves, relative to the origin.
    script.Find("BACK_IMG");
    script.ReadWord(colour, sizeof colour).ReadWord(alpha, sizeof alpha);
    Rect backRect = group.ToRect();
    m_pBack.Assign(new Picture);
    if (!m_pBack->CreateFromWad(0, &backRect, nullptr, archive, colour, alpha, nullptr, true))
        return false;

    // One line per frame; the key's own value is not read.
    script.Find("LOADING_PIC");
    for (auto& frame : m_pFrame) {
        script.NextValue();
        colour[0] = alpha[0] = '\0';
        script.ReadWord(colour, sizeof colour).ReadWord(alpha, sizeof alpha);
        frame.Assign(new Image);
        if (!frame->LoadFromWadKeyed(archive, colour, alpha, 0, kKeyColour, 1)) return false;
    }

    Box loading;
    script.Find("LOADING_IMG");
    ReadBox(script, loading);
    Rect loadingRect = loading.ToRect();
    m_pLoading.Assign(new Picture);
    if (!m_pLoading->CreateEmpty(0, &loadingRect, nullptr)) return false;  // hidden until a frame

    // A picture on a line of its own: x y w h, then its colour and alpha pictures. Like the
    // picture names, a value the line lacks stays as the previous line left it.
    Box box;
    auto placed = [&](const char* key, OwnedPtr<Picture>& out) {
        script.Find(key);
        ReadBox(script, box);
        script.ReadWord(colour, sizeof colour).ReadWord(alpha, sizeof alpha);
        Rect rect = box.ToRect();
        out.Assign(new Picture);
        return out->CreateFromWad(0, &rect, nullptr, archive, colour, alpha, nullptr, true);
    };
    if (!placed("SHADOW_IMG", m_pShadow) || !placed("WORD_IMG", m_pWord)) return false;

    panel->AddChild(m_pBack.Get(), 0);
    panel->AddChild(m_pLoading.Get(), 0);
    panel->AddChild(m_pShadow.Get(), 0);
    panel->AddChild(m_pWord.Get(), 0);
    return true;
}

void LoadingCtrl::NextFrame() {
    ++m_Frame;
    if (m_Frame > kFrames - 1 || m_Frame < 0) m_Frame = 0;
    Image* frame = m_pFrame[m_Frame].Get();
    if (!m_pLoading.Get() || !frame) return;
    m_pLoading->SetImage(frame, nullptr);
}
