#include "AvatarCtrl.h"

#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "picture/text.h"
#include "ui/geometry.h"
#include "ui/image.h"
#include "ui/picture_elements.h"

// One layer as the library gave it: its picture (made when it is first drawn), its place and,
// for a strip, the frame count and the frame script.
struct AvatarPicture {
    std::shared_ptr<Image> image;
    Point position;
    int frames = 0;  // 0 for a still layer
    std::string script;
};

namespace {

constexpr int kKindBand = 10000;

// The codes of a kind's band, in 64 bits so that no kind overflows them.
struct Band {
    long long first, last;
};
Band BandOf(int kind) {
    const long long first = static_cast<long long>(kind) * kKindBand;
    return {first, first + kKindBand - 1};
}

bool IsDigits(std::string_view token) {
    for (char c : token)
        if (c < '0' || c > '9') return false;
    return true;
}

int Digits(std::string_view s) {
    int v = 0;
    for (char c : s)
        v = v * 10 + (c - '0');
    return v;
}

// The layers some avatar shows, by library, code and still or strip; a layer goes when the last
// avatar that shows it lets it go. Seats whose players wear the same part share one picture.
using PictureKey = std::tuple<const AvatarLibrary*, int, bool>;
std::map<PictureKey, std::weak_ptr<const AvatarPicture>>& ShownPictures() {
    static std::map<PictureKey, std::weak_ptr<const AvatarPicture>> shown;
    return shown;
}

}  // namespace

bool AvatarCtrl::SetOwner(SpriteSet* owner) {
    if (!owner) return false;
    m_pOwner = owner;
    m_bAnimated = 0;
    return true;
}

unsigned AvatarCtrl::Random() const {
    return random ? random() : static_cast<unsigned>(std::rand());
}

bool AvatarCtrl::LoadAvatarString(const char* description) {
    if (!description) return false;
    std::string_view text(description);
    if (text.size() > kMaxDescription) text = text.substr(0, kMaxDescription);
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(" \t\r\n", at);
        if (start == std::string_view::npos) break;
        std::size_t end = text.find_first_of(" \t\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view token = text.substr(start, end - start);
        at = end;
        // A token read by its character places must have all six of them.
        if (token.size() != 6 || !IsDigits(token)) continue;
        AddLayer(Digits(token), Digits(token.substr(0, 2)), Digits(token.substr(2, 3)),
                 Digits(token.substr(5, 1)));
    }
    return true;
}

std::shared_ptr<const AvatarPicture> AvatarCtrl::PictureOf(int code, int variant) {
    auto& shown = ShownPictures();
    const PictureKey key{m_pLibrary, code, variant == 0};
    if (auto it = shown.find(key); it != shown.end()) {
        if (auto picture = it->second.lock()) return picture;
        shown.erase(it);
    }
    PicBitmap colour, mask;
    Point maskPosition;
    auto picture = std::make_shared<AvatarPicture>();
    picture->image = std::make_shared<Image>();
    if (variant == 0) {
        if (!m_pLibrary->GetAvatarOrigBmp(code, 0, colour, picture->position) ||
            !m_pLibrary->GetAvatarOrigBmp(code, 1, mask, maskPosition))
            return nullptr;
    } else {
        int maskFrames = 0;
        if (!m_pLibrary->GetAvatarOrigBmpSet(code, 0, colour, picture->position, picture->frames) ||
            !m_pLibrary->GetAvatarOrigBmpSet(code, 1, mask, maskPosition, maskFrames))
            return nullptr;
        if (picture->position.x < 0 || picture->position.y < 0 || picture->frames <= 0)
            return nullptr;
    }
    if (!picture->image->LoadFromBitmapsWhenUsed(std::move(colour), std::move(mask)))
        return nullptr;
    if (variant != 0) {
        char script[kScriptBytes] = {};
        m_pLibrary->GetAvatarScript(code, script, kScriptBytes);
        script[kScriptBytes - 1] = '\0';
        picture->script = script;
    }
    // Layers no avatar shows any more are forgotten as new ones come.
    std::erase_if(shown, [](const auto& entry) { return entry.second.expired(); });
    shown.emplace(key, picture);
    return picture;
}

void AvatarCtrl::AddLayer(int code, int kind, int item, int variant) {
    (void)item;
    // A code shown twice could never be removed again (only its first picture goes): the
    // first one stays and the library is not asked again.
    if (!m_pOwner || !m_pLibrary || m_Layers.count(code)) return;
    std::shared_ptr<const AvatarPicture> picture = PictureOf(code, variant);
    if (!picture ||
        !m_pOwner->AddSharedItem(code, picture->image, &picture->position, picture->frames))
        return;
    auto layer = std::make_unique<AvatarLayer>();
    layer->code = code;
    layer->kind = kind;
    if (!picture->script.empty()) {
        layer->frames.random = [this] { return Random(); };
        layer->frames.Parse(picture->script.c_str());
        layer->animated = 1;
        m_bAnimated = 1;
    }
    layer->picture = std::move(picture);
    m_Layers.emplace(code, std::move(layer));
}

void AvatarCtrl::RemoveKind(int kind) {
    const Band band = BandOf(kind);
    for (auto it = m_Layers.begin(); it != m_Layers.end();) {
        if (it->first >= band.first && it->first <= band.last) {
            if (m_pOwner) m_pOwner->Remove(it->first);
            it = m_Layers.erase(it);
        } else {
            ++it;
        }
    }
}

void AvatarCtrl::MoveKind(int kind, int dx, int dy) {
    if (!m_pOwner) return;
    const Band band = BandOf(kind);
    for (const auto& [code, layer] : m_Layers)
        if (code >= band.first && code <= band.last) m_pOwner->MoveItem(code, dx, dy);
}

void AvatarCtrl::Clear() {
    if (m_pOwner) m_pOwner->Clear();
    m_Layers.clear();
    m_bAnimated = 0;
}

void AvatarCtrl::Tick(std::uint32_t now) {
    for (const auto& [code, layer] : m_Layers) {
        if (!layer->animated || static_cast<std::uint32_t>(now - layer->lastChange) <= layer->delay)
            continue;
        layer->frames.Next();
        const int frame = layer->frames.Frame();
        // A delay that reads negative is as long as any other over the limit.
        std::uint32_t delay = static_cast<std::uint32_t>(layer->frames.Delay());
        if (delay > kLongestDelay) delay = (Random() % 8 + 1) * 1000;
        if (m_pOwner) m_pOwner->SetFrame(code, frame);
        layer->delay = delay;
        layer->lastChange = now;
    }
}

const AvatarLayer* AvatarCtrl::Layer(int code) const {
    auto it = m_Layers.find(code);
    return it == m_Layers.end() ? nullptr : it->second.get();
}
