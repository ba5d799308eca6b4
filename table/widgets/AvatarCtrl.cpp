#include "AvatarCtrl.h"

#include <cstdlib>
#include <string_view>

#include "picture/text.h"
#include "ui/geometry.h"
#include "ui/picture_elements.h"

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

void AvatarCtrl::AddLayer(int code, int kind, int item, int variant) {
    (void)item;
    // A code shown twice could never be removed again (only its first picture goes): the
    // first one stays and the library is not asked again.
    if (!m_pOwner || !m_pLibrary || m_Layers.count(code)) return;
    PicBitmap picture, mask;
    Point position, maskPosition;
    auto layer = std::make_unique<AvatarLayer>();
    layer->code = code;
    layer->kind = kind;
    if (variant == 0) {
        if (!m_pLibrary->GetAvatarOrigBmp(code, 0, picture, position) ||
            !m_pLibrary->GetAvatarOrigBmp(code, 1, mask, maskPosition))
            return;
        if (!m_pOwner->AddFromFile(code, &picture, &mask, &position)) return;
    } else {
        int frames = 0, maskFrames = 0;
        if (!m_pLibrary->GetAvatarOrigBmpSet(code, 0, picture, position, frames) ||
            !m_pLibrary->GetAvatarOrigBmpSet(code, 1, mask, maskPosition, maskFrames))
            return;
        if (position.x < 0 || position.y < 0 || frames <= 0) return;
        if (!m_pOwner->AddFromWad(code, &picture, &mask, &position, frames)) return;
        char script[kScriptBytes] = {};
        m_pLibrary->GetAvatarScript(code, script, kScriptBytes);
        script[kScriptBytes - 1] = '\0';
        if (script[0] != '\0') {
            layer->frames.random = [this] { return Random(); };
            layer->frames.Parse(script);
            layer->animated = 1;
            m_bAnimated = 1;
        }
    }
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
