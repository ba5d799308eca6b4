/*
 * Loads a sprite's frames from a text definition and animates the sprite on five separate
 * channels: frames, straight movement, hop, fade and a plain timer, all measured on a wrapping
 * 32-bit clock. A run is set going by a start call, which resets its channel through Start. It may
 * be postponed by Delay. It is then driven by Tick(now), which runs the five tickers in a fixed
 * order. Advance gates the timed runs, and a finished run either restarts through Repeat, possibly
 * reversed, or ends in Finish, which posts the end message to the attached window.
 * ClippedPicture::Draw copies a picture region into a pixel target after clipping it.
 */
#include "Sprite.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "plat/files.h"

namespace {

// a is at or after b on the wrapping clock.
bool NotBefore(std::uint32_t a, std::uint32_t b) {
    // The signed difference keeps the order right across the clock's wrap while the two times are
    // less than 2^31 apart: a=5, b=0xFFFFFFF0 gives 21, so 5 counts as after.
    return static_cast<std::int32_t>(a - b) >= 0;
}

// from + elapsed * delta / duration, multiplied first and truncated.
int Between(int from, int delta, std::int64_t elapsed, std::int64_t duration) {
    // Multiplying in 64 bits before dividing keeps the fraction exact up to truncation toward
    // zero: from 10, delta -10, elapsed 33 of 100 gives 10 - 3 = 7. The callers never pass a zero
    // duration, because Advance reports such a run as finished.
    return static_cast<int>(from + elapsed * delta / duration);
}

int Edge(const Rect& r, bool vertical) {
    // The edge a scrolling strip moves along: top when the frames stack vertically, left
    // otherwise.
    return vertical ? r.top : r.left;
}

// Where a straight run stands: on its way, or at its end.
SpritePoint Along(SpritePoint from, SpritePoint delta, bool finished, std::int64_t elapsed,
                  std::int64_t duration) {
    // At the end, the exact target is returned, so truncation in Between never leaves the sprite
    // short of it.
    if (finished) return {from.x + delta.x, from.y + delta.y};
    return {Between(from.x, delta.x, elapsed, duration),
            Between(from.y, delta.y, elapsed, duration)};
}

}  // namespace

// ---- ClippedPicture ----

bool ClippedPicture::Draw(const DrawTarget& target) {
    // False only when there is nothing to draw on or no picture. A region that is clipped away
    // entirely still returns true.
    if (!target.pixels || target.pitchBytes <= 0 || !image || !image->Picture()) return false;
    // Widened so that the offsets and sizes can be added without overflowing int.
    long long x = screenX, y = screenY, sx = srcX, sy = srcY, w = srcW, h = srcH;
    // A negative screen x shifts the source right by the part that is off the target and narrows
    // the copy: screenX -5, srcX 10, width 20 become x 0, srcX 15, width 15.
    if (x < 0) {
        sx -= x;
        w += x;
        x = 0;
    }
    if (y < 0) {
        sy -= y;
        h += y;
        y = 0;
    }
    // The right and bottom are clipped against m_ClipWidth and m_ClipHeight rather than the
    // target's own size.
    w = std::min(w, m_ClipWidth - x);
    h = std::min(h, m_ClipHeight - y);
    if (w <= 0 || h <= 0) return true;
    Blit(target, image, static_cast<int>(x), static_cast<int>(y), static_cast<int>(sx),
         static_cast<int>(sy), static_cast<int>(w), static_cast<int>(h));
    return true;
}

// ---- Sprite: set-up ----

Sprite::~Sprite() {
    // Unlinks this sprite from its list so the list is left holding no pointer to a destroyed
    // sprite.
    if (m_pList) m_pList->erase(m_Node);
}

void Sprite::Attach(plat::WindowId window, SpriteList* list) {
    // Leaves any earlier list first; a null list only detaches. The window is where Post sends
    // start and end messages.
    if (m_pList) m_pList->erase(m_Node);
    m_Window = window;
    m_pList = list;
    if (m_pList) m_Node = m_pList->insert(m_pList->end(), this);
}

// Reads the prefix, alpha, pictureMode, rectMode and count, then the pictures and rectangles.
// Returns 1 on success and 0 on any failure. The frames are replaced only at the end, so a failed
// load keeps the old ones.
int Sprite::LoadDefinition(const char* path, SpriteCache* cache, int firstFrame) {
    if (!path || !cache) return 0;
    std::optional<std::string> text = plat::ReadWholeFile(path, 1u << 20);
    if (!text) return 0;
    std::istringstream in(*text);
    std::string prefix;
    int alpha = 0, pictureMode = 0, rectMode = 0, count = 0;
    if (!(in >> prefix >> alpha >> pictureMode >> rectMode >> count)) return 0;
    // alpha 1 reads a picture and an alpha file per entry. pictureMode 1 uses one picture shared
    // by all frames, 0 one picture per frame. rectMode 0 lists every frame's rectangle, 1 gives
    // one rectangle for all, 2 gives the first one plus a per-frame step.
    if (alpha < 0 || alpha > 1 || pictureMode < 0 || pictureMode > 1 || rectMode < 0 ||
        rectMode > 2 || count < 0 || count > kMaxFrames)
        return 0;

    // One picture (or pair) by name, from the cache or loaded into it.
    auto picture = [&](Image** out) {
        std::string name, alphaName;
        if (!(in >> name)) return false;
        // The alpha name is read even when the cache already holds the picture, so the stream
        // stays aligned with the next field.
        if (alpha == 1 && !(in >> alphaName)) return false;
        // The key is the name up to its first dot, so names differing only after the dot share one
        // cached image.
        const std::string key = name.substr(0, name.find('.'));
        if (auto it = cache->find(key); it != cache->end()) {
            *out = it->second.get();
            return true;
        }
        auto image = std::make_unique<Image>();
        const std::string file = prefix + name;
        const bool loaded =
            alpha == 1 ? image->LoadAlphaFiles(file.c_str(), (prefix + alphaName).c_str(), 0, 31, 1)
                       : image->LoadPictureFile(file.c_str(), 1);
        // A failed load leaves the cache unchanged and fails the whole definition.
        if (!loaded) return false;
        *out = image.get();
        (*cache)[key] = std::move(image);
        return true;
    };
    auto rect = [&](Rect* r) {
        return static_cast<bool>(in >> r->left >> r->top >> r->right >> r->bottom);
    };

    Image* shared = nullptr;
    if (pictureMode == 1 && !picture(&shared)) return 0;
    Rect first;
    int dx = 0, dy = 0;
    if (rectMode >= 1 && !rect(&first)) return 0;
    if (rectMode == 2 && !(in >> dx >> dy)) return 0;

    std::vector<Frame> frames(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Frame& f = frames[static_cast<std::size_t>(i)];
        f.picture = shared;
        if (pictureMode == 0 && !picture(&f.picture)) return 0;
        if (rectMode == 0) {
            if (!rect(&f.source)) return 0;
        } else {
            // Frame i is offset by i steps, computed in 64 bits: first {0,0,32,32} with dx 32
            // makes frame 2 {64,0,96,32}. rectMode 1 reads no step, so every frame gets the same
            // rectangle.
            const long long ox = static_cast<long long>(dx) * i,
                            oy = static_cast<long long>(dy) * i;
            f.source = Rect{SaturateInt(first.left + ox), SaturateInt(first.top + oy),
                            SaturateInt(first.right + ox), SaturateInt(first.bottom + oy)};
        }
    }
    m_FrameList = std::move(frames);
    // Cleared first, so an out-of-range firstFrame leaves no current frame rather than a stale
    // one.
    m_CurrentFrame = -1;
    ShowFrame(firstFrame);
    return 1;
}

// Shares the other sprite's picture pointers, which remain the cache's; always reports success.
int Sprite::CopyFrames(const Sprite& other, int frame) {
    m_FrameList = other.m_FrameList;
    m_CurrentFrame = -1;
    ShowFrame(frame);
    return 1;
}

bool Sprite::ShowFrame(int i) {
    // An out-of-range index changes nothing, including m_CurrentFrame.
    if (i < 0 || i >= FrameCount()) return false;
    const Frame& f = m_FrameList[static_cast<std::size_t>(i)];
    const bool wasHidden = !visible;
    if (!SetImage(f.picture, &f.source)) return false;
    // Changing frames never changes visibility.
    if (wasHidden) Hide();
    m_CurrentFrame = i;
    return true;
}

const Sprite::Channel& Sprite::ChannelOf(int channel) const {
    switch (channel) {
        case kFrames:
            return m_Frames;
        case kMove:
            return m_Move;
        case kHop:
            return m_Hop;
        case kFade:
            return m_Fade;
        default:
            // Any id that is not a channel reads as the timer here, while ChannelPtr gives null
            // for it.
            return m_Timer;
    }
}

Sprite::Channel* Sprite::ChannelPtr(int channel) {
    switch (channel) {
        case kFrames:
            return &m_Frames;
        case kMove:
            return &m_Move;
        case kHop:
            return &m_Hop;
        case kFade:
            return &m_Fade;
        case kTimer:
            return &m_Timer;
        default:
            return nullptr;
    }
}

// ---- Sprite: starting and stopping ----

void Sprite::Start(Channel& c, std::uint32_t start, std::uint32_t duration,
                   std::uint32_t endMessage, plat::LParam endParam) {
    c.start = start;
    c.end = start + duration;
    c.duration = duration;
    c.endMessage = endMessage;
    c.endParam = endParam;
    c.startMessage = 0;
    c.startParam = 0;
    c.stopped = false;
    c.startPending = false;
    // Options go back to the channel's defaults on every start, so SetXOptions must follow the
    // start call. repeatLimit is not reset and keeps its last set value.
    c.hideAtEnd = c.hideAtEndDefault;
    c.repeat = c.repeatDefault;
    c.reverse = c.reverseDefault;
    c.repeatCount = 0;
    c.linked = kNoChannel;
}

void Sprite::Delay(Channel& c, std::uint32_t delay, std::uint32_t startMessage,
                   plat::LParam startParam) {
    // The whole window moves later. Advance then waits for the new start, posts startMessage and
    // shows the sprite before the run proceeds.
    c.start += delay;
    c.end += delay;
    c.startMessage = startMessage;
    c.startParam = startParam;
    c.startPending = true;
}

void Sprite::SetOptions(Channel& c, bool hideAtEnd, bool repeat, int repeatLimit, bool reverse,
                        int linked) {
    c.hideAtEnd = hideAtEnd;
    c.repeat = repeat;
    c.repeatLimit = repeatLimit;
    c.reverse = reverse;
    // Any value outside kFrames..kTimer unlinks. This keeps ChannelPtr non-null where TickFrames
    // reads the linked channel.
    c.linked = linked >= kFrames && linked <= kTimer ? linked : kNoChannel;
    c.repeatCount = 0;
}

void Sprite::PlayFrames(int from, int to, std::uint32_t start, std::uint32_t duration,
                        std::uint32_t endMessage, plat::LParam endParam) {
    Start(m_Frames, start, duration, endMessage, endParam);
    m_FrameMode = kPlay;
    // The run shows frames from..to linearly over the duration, and the first frame appears at
    // once.
    m_FromFrame = from;
    m_FrameDelta = to - from;
    ShowFrame(from);
}

void Sprite::PlayFramesDelayed(int from, int to, std::uint32_t start, std::uint32_t duration,
                               std::uint32_t delay, std::uint32_t startMessage,
                               plat::LParam startParam, std::uint32_t endMessage,
                               plat::LParam endParam) {
    PlayFrames(from, to, start, duration, endMessage, endParam);
    Delay(m_Frames, delay, startMessage, startParam);
}

void Sprite::CycleFrames(int frame, std::uint32_t start, std::uint32_t interval,
                         std::uint32_t endMessage, plat::LParam endParam) {
    // Cycle mode never goes through Advance, so its zero duration does not end it; it steps until
    // stopped.
    Start(m_Frames, start, 0, endMessage, endParam);
    m_FrameMode = kCycle;
    m_StepInterval = interval;
    m_LastStep = start;
    ShowFrame(frame);
}

void Sprite::ScrollFrames(int target, std::uint32_t start, int speed, std::uint32_t interval,
                          std::uint32_t endMessage, plat::LParam endParam) {
    Start(m_Frames, start, 0, endMessage, endParam);
    m_FrameMode = kScroll;
    m_ScrollTarget = target;
    m_ScrollSpeed = speed;
    m_StepInterval = interval;
    m_LastStep = start;
    // The strip starts where the shown source is; nothing is shown yet.
    m_ScrollX = srcRect.left;
    m_ScrollY = srcRect.top;
}

void Sprite::SetFramesOptions(bool hideAtEnd, bool repeat, int repeatLimit, bool reverse,
                              int linked) {
    SetOptions(m_Frames, hideAtEnd, repeat, repeatLimit, reverse, linked);
}

void Sprite::StopFramesAt(int frame) {
    ShowFrame(frame);
    // Stopping this way posts no end message and ignores hideAtEnd, unlike Finish; the other
    // StopXAt calls do the same.
    m_Frames.stopped = true;
}

void Sprite::Move(SpritePoint from, SpritePoint to, std::uint32_t start, std::uint32_t duration,
                  std::uint32_t endMessage, plat::LParam endParam) {
    Start(m_Move, start, duration, endMessage, endParam);
    m_MoveFrom = from;
    m_MoveDelta = {to.x - from.x, to.y - from.y};
    PlaceAt(from.x, from.y);
}

void Sprite::MoveDelayed(SpritePoint from, SpritePoint to, std::uint32_t start,
                         std::uint32_t duration, std::uint32_t delay, std::uint32_t startMessage,
                         plat::LParam startParam, std::uint32_t endMessage, plat::LParam endParam) {
    Move(from, to, start, duration, endMessage, endParam);
    Delay(m_Move, delay, startMessage, startParam);
}

void Sprite::SetMoveOptions(bool hideAtEnd, bool repeat, int repeatLimit, bool reverse,
                            int linked) {
    SetOptions(m_Move, hideAtEnd, repeat, repeatLimit, reverse, linked);
}

void Sprite::StopMoveAt(SpritePoint at) {
    PlaceAt(at.x, at.y);
    m_Move.stopped = true;
}

void Sprite::Hop(SpritePoint from, SpritePoint to, SpritePoint height, std::uint32_t start,
                 std::uint32_t duration, std::uint32_t period, std::uint32_t endMessage,
                 plat::LParam endParam) {
    Start(m_Hop, start, duration, endMessage, endParam);
    m_HopFrom = from;
    m_HopDelta = {to.x - from.x, to.y - from.y};
    m_HopHeight = height;
    m_HopPeriod = period;
    // Halved by integer division; TickHop divides by this square only when the period is at least
    // 2, so it is never zero there.
    const std::int64_t half = period / 2;
    m_HopHalfSquare = half * half;
    m_HopAt = from;
    PlaceAt(from.x, from.y);
}

void Sprite::HopDelayed(SpritePoint from, SpritePoint to, SpritePoint height, std::uint32_t start,
                        std::uint32_t duration, std::uint32_t period, std::uint32_t delay,
                        std::uint32_t startMessage, plat::LParam startParam,
                        std::uint32_t endMessage, plat::LParam endParam) {
    Hop(from, to, height, start, duration, period, endMessage, endParam);
    Delay(m_Hop, delay, startMessage, startParam);
}

void Sprite::SetHopOptions(bool hideAtEnd, bool repeat, int repeatLimit, bool reverse, int linked) {
    SetOptions(m_Hop, hideAtEnd, repeat, repeatLimit, reverse, linked);
}

void Sprite::StopHopAt(SpritePoint at) {
    m_HopAt = at;
    PlaceAt(at.x, at.y);
    m_Hop.stopped = true;
}

void Sprite::Fade(int from, int to, std::uint32_t start, std::uint32_t duration,
                  std::uint32_t endMessage, plat::LParam endParam) {
    Start(m_Fade, start, duration, endMessage, endParam);
    m_FadeFrom = from;
    m_FadeDelta = to - from;
    m_FadeLevel = from;
    SetAlpha(from);
}

void Sprite::FadeDelayed(int from, int to, std::uint32_t start, std::uint32_t duration,
                         std::uint32_t delay, std::uint32_t startMessage, plat::LParam startParam,
                         std::uint32_t endMessage, plat::LParam endParam) {
    Fade(from, to, start, duration, endMessage, endParam);
    Delay(m_Fade, delay, startMessage, startParam);
}

void Sprite::SetFadeOptions(bool hideAtEnd, bool repeat, int repeatLimit, bool reverse,
                            int linked) {
    SetOptions(m_Fade, hideAtEnd, repeat, repeatLimit, reverse, linked);
}

void Sprite::StopFadeAt(int level) {
    m_FadeLevel = level;
    SetAlpha(level);
    m_Fade.stopped = true;
}

void Sprite::ShowFor(std::uint32_t start, std::uint32_t duration, std::uint32_t endMessage,
                     plat::LParam endParam) {
    Start(m_Timer, start, duration, endMessage, endParam);
    Show();
}

void Sprite::ShowForDelayed(std::uint32_t start, std::uint32_t duration, std::uint32_t startMessage,
                            plat::LParam startParam, std::uint32_t endMessage,
                            plat::LParam endParam) {
    // ShowFor shows the sprite at once. A sprite hidden before stays hidden until Advance shows it
    // at the start and posts startMessage.
    const bool wasVisible = visible;
    ShowFor(start, duration, endMessage, endParam);
    // Shown only when the start comes due.
    if (!wasVisible) Hide();
    Delay(m_Timer, 0, startMessage, startParam);
}

// ---- Sprite: ticking ----

void Sprite::Post(std::uint32_t message, plat::LParam param) const {
    // Nothing is posted for message 0 or without a window. wParam carries the sprite's id.
    if (message != 0 && m_Window != 0)
        plat::PostMessage(m_Window, message, static_cast<plat::WParam>(id), param);
}

void Sprite::PlaceAt(int x, int y) {
    m_Position = {x, y};
    MoveTo(x, y);
}

bool Sprite::Advance(Channel& c, std::uint32_t now, bool* finished, std::int64_t* elapsed,
                     std::int64_t* duration) {
    // A stopped channel, or one whose delayed start is not yet due, does nothing this tick.
    if (c.stopped) return false;
    if (c.startPending) {
        if (!NotBefore(now, c.start)) return false;
        Post(c.startMessage, c.startParam);
        Show();
        c.startPending = false;
    }
    // A run of no length is over as soon as it is looked at.
    *finished = c.duration == 0 || NotBefore(now, c.end);
    *elapsed = std::max<std::int64_t>(0, static_cast<std::int32_t>(now - c.start));
    *duration = c.duration;
    return true;
}

void Sprite::RepeatMove(Channel& c, std::uint32_t now, SpritePoint* from, SpritePoint* delta,
                        SpritePoint at) {
    // A reversed repeat runs back from where this run ended: from (0,0) with delta (100,0) becomes
    // from (100,0) with delta (-100,0).
    if (Repeat(c, now) && c.reverse) {
        *from = at;
        *delta = {-delta->x, -delta->y};
    }
}

bool Sprite::Repeat(Channel& c, std::uint32_t now) {
    if (c.repeat) {
        ++c.repeatCount;
        // Each finished run counts toward the limit. With limit 3 the run plays three times; a
        // limit of 0 or below is never met, so it repeats indefinitely. A restart begins at now,
        // so a late tick lengthens the cycle.
        if (c.repeatCount != c.repeatLimit) {
            c.start = now;
            c.end = now + c.duration;
            return true;
        }
    }
    Finish(c);
    return false;
}

void Sprite::Finish(Channel& c) {
    Post(c.endMessage, c.endParam);
    if (c.hideAtEnd) Hide();
    c.stopped = true;
}

void Sprite::Tick(std::uint32_t now) {
    // Frames tick first, so a frames run linked to a later channel notices that channel stopping
    // one tick after it happens.
    TickFrames(now);
    TickMove(now);
    TickHop(now);
    TickFade(now);
    TickTimer(now);
}

void Sprite::TickFrames(std::uint32_t now) {
    Channel& c = m_Frames;
    if (c.stopped) return;
    // Only the frames channel follows its link; the other tickers never read linked.
    if (c.linked != kNoChannel && c.linked != kFrames && ChannelPtr(c.linked)->stopped) {
        c.stopped = true;
        return;
    }
    if (m_FrameMode == kScroll) return TickScroll(now);
    if (m_FrameMode == kCycle) {
        if (c.startPending || !NotBefore(now, m_LastStep)) return;
        // Steps once per interval and wraps to frame 0: current 3 of 4 becomes 0, and -1 becomes
        // 0.
        if (now - m_LastStep < m_StepInterval || FrameCount() == 0) return;
        m_LastStep = now;
        ShowFrame((m_CurrentFrame + 1) % FrameCount());
        return;
    }
    bool finished = false;
    std::int64_t elapsed = 0, duration = 0;
    if (!Advance(c, now, &finished, &elapsed, &duration)) return;
    // Worked out before Repeat changes the run, so the last frame of a run still shows when it
    // turns back.
    const int frame = finished ? m_FromFrame + m_FrameDelta
                               : Between(m_FromFrame, m_FrameDelta, elapsed, duration);
    if (finished && Repeat(c, now) && c.reverse) {
        // A reversed repeat plays backward: 0 to 5 becomes 5 to 0.
        m_FromFrame += m_FrameDelta;
        m_FrameDelta = -m_FrameDelta;
    }
    ShowFrame(frame);
}

void Sprite::TickScroll(std::uint32_t now) {
    Channel& c = m_Frames;
    const int count = FrameCount();
    // A strip needs at least two frames and a target inside them; otherwise scrolling stops
    // without a message.
    if (count < 2 || m_ScrollTarget < 0 || m_ScrollTarget >= count) {
        c.stopped = true;
        return;
    }
    if (!NotBefore(now, m_LastStep) || now - m_LastStep < m_StepInterval) return;
    m_LastStep = now;
    const Rect& first = m_FrameList.front().source;
    // Frames sharing a left edge lie in a column, so the strip scrolls vertically.
    const bool vertical = first.left == m_FrameList[1].source.left;
    const long long f0 = Edge(first, vertical), fl = Edge(m_FrameList.back().source, vertical);
    const long long period = fl - f0;
    if (period <= 0) {
        c.stopped = true;
        return;
    }
    const long long old = vertical ? m_ScrollY : m_ScrollX;
    long long moved = old + m_ScrollSpeed;
    const long long target =
        Edge(m_FrameList[static_cast<std::size_t>(m_ScrollTarget)].source, vertical);
    // The target's edge is crossed when it lies in (old, moved] going forward, or in [moved, old)
    // going back.
    bool crossed = m_ScrollSpeed > 0   ? target > old && target <= moved
                   : m_ScrollSpeed < 0 ? target >= moved && target < old
                                       : false;
    bool wrapped = false;
    // Wraps within the span from the first frame to the last: f0 0, last 300, old 290, speed 20
    // gives 310, which becomes 10.
    if (moved >= fl) {
        moved = f0 + (moved - fl) % period;
        wrapped = true;
    } else if (moved < f0) {
        moved = fl - (f0 - moved) % period;
        wrapped = true;
    }
    // A wrap counts as passing frame 0.
    if (wrapped && m_ScrollTarget == 0) crossed = true;
    (vertical ? m_ScrollY : m_ScrollX) = static_cast<int>(moved);

    const bool wasHidden = !visible;
    // The window shown is the first frame's size, cut from the first frame's picture at the scroll
    // position.
    const Rect shown = Rect::FromSize(vertical ? first.left : static_cast<int>(moved),
                                      vertical ? static_cast<int>(moved) : first.top, first.Width(),
                                      first.Height());
    SetImage(m_FrameList.front().picture, &shown);
    if (wasHidden) Hide();

    if (!crossed) return;
    // With repeat, each crossing counts toward repeatLimit. Otherwise the first crossing snaps to
    // the target frame and finishes.
    if (c.repeat && ++c.repeatCount != c.repeatLimit) return;
    ShowFrame(m_ScrollTarget);
    Finish(c);
}

void Sprite::TickMove(std::uint32_t now) {
    bool finished = false;
    std::int64_t elapsed = 0, duration = 0;
    if (!Advance(m_Move, now, &finished, &elapsed, &duration)) return;
    const SpritePoint at = Along(m_MoveFrom, m_MoveDelta, finished, elapsed, duration);
    if (finished) RepeatMove(m_Move, now, &m_MoveFrom, &m_MoveDelta, at);
    PlaceAt(at.x, at.y);
}

void Sprite::TickHop(std::uint32_t now) {
    bool finished = false;
    std::int64_t elapsed = 0, duration = 0;
    if (!Advance(m_Hop, now, &finished, &elapsed, &duration)) return;
    SpritePoint at = Along(m_HopFrom, m_HopDelta, finished, elapsed, duration);
    // A period too short to halve makes no hop.
    if (!finished && m_HopPeriod >= 2) {
        // f runs from -period/2 upward, so the offset is height·(1 − f²/half²): 0 at each period's
        // start and the full height midway. Period 100, height 30, elapsed 25 gives f -25 and
        // offset 30 - 7 = 23.
        const std::int64_t f = elapsed % m_HopPeriod - m_HopPeriod / 2;
        auto offset = [&](int height) {
            return static_cast<int>(height - f * f * height / m_HopHalfSquare);
        };
        at.x += offset(m_HopHeight.x);
        at.y += offset(m_HopHeight.y);
    }
    if (finished) RepeatMove(m_Hop, now, &m_HopFrom, &m_HopDelta, at);
    m_HopAt = at;
    PlaceAt(at.x, at.y);
}

void Sprite::TickFade(std::uint32_t now) {
    bool finished = false;
    std::int64_t elapsed = 0, duration = 0;
    if (!Advance(m_Fade, now, &finished, &elapsed, &duration)) return;
    const int level =
        finished ? m_FadeFrom + m_FadeDelta : Between(m_FadeFrom, m_FadeDelta, elapsed, duration);
    // Reversing starts the next run from the level just reached, heading back by the same amount.
    if (finished && Repeat(m_Fade, now) && m_Fade.reverse) {
        m_FadeFrom = level;
        m_FadeDelta = -m_FadeDelta;
    }
    m_FadeLevel = level;
    SetAlpha(level);
}

void Sprite::TickTimer(std::uint32_t now) {
    bool finished = false;
    std::int64_t elapsed = 0, duration = 0;
    // The timer only marks the end: it posts the end message, applies hideAtEnd and stops.
    if (Advance(m_Timer, now, &finished, &elapsed, &duration) && finished) Finish(m_Timer);
}
