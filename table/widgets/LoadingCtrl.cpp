#include "LoadingCtrl.h"

#include "WidgetScript.h"
#include "ui/panel.h"

bool LoadingCtrl::Build(WidgetScript& s, const Box& group) {
    Box loading, box;
    PicturePair names;
    // The background lies on the GROUP values themselves, relative to the origin.
    if (!s.Key("BACK_IMG", names) || !s.Load(m_BackImage, names) ||
        !AddPicture(*panel, m_pBack, group, m_BackImage.Get()))
        return false;

    // One line per frame.
    if (!s.LoadList("LOADING_PIC", m_pFrame)) return false;

    // Hidden until the first frame is shown.
    if (!s.Key("LOADING_IMG", loading) || !AddPicture(*panel, m_pLoading, loading, nullptr))
        return false;

    // A picture on a line of its own: x y w h, then its colour and alpha pictures.
    auto placed = [&](const char* key, OwnedPtr<Image>& image, OwnedPtr<Picture>& out) {
        return s.Key(key, box, names) && s.Load(image, names) &&
               AddPicture(*panel, out, box, image.Get());
    };
    return placed("SHADOW_IMG", m_ShadowImage, m_pShadow) &&
           placed("WORD_IMG", m_WordImage, m_pWord);
}

void LoadingCtrl::NextFrame() {
    ++m_Frame;
    if (m_Frame > kFrames - 1 || m_Frame < 0) m_Frame = 0;
    Image* frame = m_pFrame[m_Frame].Get();
    if (!m_pLoading.Get() || !frame) return;
    m_pLoading->SetImage(frame, nullptr);
}
