// The loading overlay (dialog 22): a background, an eight-frame looping picture, a shadow and a
// word picture, shown while the table loads its widgets and joins the table.
#pragma once
#include "ScriptWidget.h"
#include "ui/image.h"
#include "ui/owned_ptr.h"
#include "ui/picture_elements.h"

class Screen;

class LoadingCtrl : public ScriptWidget {
public:
    static constexpr int kFrames = 8;

    // Hidden, and appended to the screen's drawing list at once.
    LoadingCtrl(Screen* screen, int dialogId) : ScriptWidget(screen, dialogId, Listing::kAtOnce) {}

    // Shows the next of the eight frames (after the last, or from a stray index, the first).
    // Does nothing while the loading picture or the frame is missing.
    void NextFrame();

    int FrameIndex() const { return m_Frame; }

    // Pictures before the elements that show them.
    OwnedPtr<Image> m_pFrame[kFrames];
    OwnedPtr<Image> m_BackImage;
    OwnedPtr<Image> m_ShadowImage;
    OwnedPtr<Image> m_WordImage;
    OwnedPtr<Picture> m_pLoading;
    OwnedPtr<Picture> m_pBack;
    OwnedPtr<Picture> m_pShadow;
    OwnedPtr<Picture> m_pWord;

private:
    // Builds the overlay from its script ("resource//loading.scp"); false when the script or a
    // picture does not load.
    bool Build(WidgetScript& s, const Box& group) override;

    int m_Frame = 0;
};
