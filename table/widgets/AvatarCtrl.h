// A player's layered avatar on the face of a seat panel. The description is a text of six-digit
// layer tokens AABBBC (kind AA, item BBB, variant C; the layer code is the token's value); each
// layer becomes one sub-picture of the face's SpriteSet, the first token at the back. Layers
// with a frame script are stepped by Tick, which the frame calls every 40 ms while the avatar
// is animated.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "FrameSequence.h"

struct PicBitmap;
struct Point;
class SpriteSet;
struct AvatarPicture;

// What the avatars ask of the outside avatar library; the frame hands over the bound library,
// a test its own. Each call fills the caller's bitmap (0x00RRGGBB, top row first; a mask's blue
// channel is the alpha) and the place of the layer on the avatar.
class AvatarLibrary {
public:
    // The layer's colour picture (part 0) or its mask (part 1); false when there is none.
    virtual bool GetAvatarOrigBmp(int code, int part, PicBitmap& bitmap, Point& position) = 0;
    // The same for a strip of frames side by side, with their count.
    virtual bool GetAvatarOrigBmpSet(int code, int part, PicBitmap& bitmap, Point& position,
                                     int& frameCount) = 0;
    // The layer's frame script into buffer (size bytes); "" for a still layer.
    virtual void GetAvatarScript(int code, char* buffer, int size) = 0;

protected:
    ~AvatarLibrary() = default;
};

// One layer of the avatar.
struct AvatarLayer {
    std::int32_t code = 0;
    std::int32_t kind = 0;
    // What the library gave for the code, shared with every other avatar that shows it.
    std::shared_ptr<const AvatarPicture> picture;
    FrameSequence frames;
    std::uint32_t delay = 0;       // ms until its next frame
    std::uint32_t lastChange = 0;  // ms
    std::uint8_t animated = 0;     // its frame script was not empty
};

class AvatarCtrl {
public:
    // The library's longest description and the size of a frame script's buffer.
    static constexpr std::size_t kMaxDescription = 1023;
    static constexpr int kScriptBytes = 1024;
    // Longer waits are replaced by a random 1 to 8 whole seconds.
    static constexpr std::uint32_t kLongestDelay = 8000;

    // False for none; else the layers go onto owner from now on. Clears the animated flag.
    bool SetOwner(SpriteSet* owner);
    void SetLibrary(AvatarLibrary* library) { m_pLibrary = library; }

    // Adds a layer for every token of the description, in text order; false without a text.
    // Only tokens of exactly six digits count, a code already shown is not added twice, and
    // the text is read up to kMaxDescription characters.
    bool LoadAvatarString(const char* description);
    // Asks the library for the layer's pictures (a still picture for variant 0, else a strip
    // with its frame script) and adds them; a layer the library cannot supply is left out.
    // While another avatar of the same library shows the code, its answer is used again: the
    // library is not asked, and the layer's picture is made once, when it is first drawn.
    void AddLayer(int code, int kind, int item, int variant);
    // Every layer of the kind (codes kind * 10000 .. kind * 10000 + 9999) is removed, or moved.
    void RemoveKind(int kind);
    void MoveKind(int kind, int dx, int dy);
    // Removes every layer and the owner's pictures; the animated flag is cleared.
    void Clear();
    int LayerSize() const { return static_cast<int>(m_Layers.size()); }
    // Steps every animated layer whose delay has passed (unsigned ms since its last change).
    void Tick(std::uint32_t now);

    bool IsAnimated() const { return m_bAnimated != 0; }
    const AvatarLayer* Layer(int code) const;
    SpriteSet* Owner() const { return m_pOwner; }

    // The random numbers of the long waits and of the frame scripts' pauses (std::rand unless
    // set).
    std::function<unsigned()> random;

private:
    unsigned Random() const;
    std::shared_ptr<const AvatarPicture> PictureOf(int code, int variant);

    SpriteSet* m_pOwner = nullptr;
    std::map<std::int32_t, std::unique_ptr<AvatarLayer>> m_Layers;
    std::uint8_t m_bAnimated = 0;
    AvatarLibrary* m_pLibrary = nullptr;
};
