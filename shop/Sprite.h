// The shop's picture elements on top of the engine's Picture:
//
// ClippedPicture draws its picture cut to a clip width and height (the shop gives every one the
// screen's size), whatever its place.
//
// Sprite, a ClippedPicture, adds a list of frames (a shared picture and a source rectangle each),
// a loader of definition files that fills that list from a picture cache, and five timed
// channels that its owner advances with Tick(now): 1 frames (play, cycle, scroll), 2 straight
// move, 3 hopping move, 4 fade, 5 show-for-a-while. A channel can post a window message when a
// delayed start comes due and when it ends: the message number given, the sprite's control id as
// wparam and the given parameter as lparam, to the window the sprite was attached to.
//
//     sprite.Attach(frame, &spriteList);
//     sprite.Move({18, 40}, {18, 149}, now, 300, UM_ARRIVED, 0);
//     ... each pass of the loop: sprite.Tick(plat::NowMs());
//
// Times are the caller's 32-bit milliseconds, compared by unsigned difference. A channel with a
// duration of 0 is finished at once; a hop period below 2 hops not at all; frame numbers outside
// the frame list are ignored.
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plat/window.h"
#include "ui/image.h"
#include "ui/picture_elements.h"

class ClippedPicture : public Picture {
public:
    void SetClipSize(int width, int height) {
        m_ClipWidth = width;
        m_ClipHeight = height;
    }
    int ClipWidth() const { return m_ClipWidth; }
    int ClipHeight() const { return m_ClipHeight; }

    bool Draw(const DrawTarget& target) override;

private:
    int m_ClipWidth = 0;
    int m_ClipHeight = 0;
};

class Sprite;
using SpriteList = std::list<Sprite*>;
// Pictures of definition files, by file name cut at its first '.'; sprites only point into it.
using SpriteCache = std::map<std::string, std::unique_ptr<Image>>;

struct SpritePoint {
    int x = 0;
    int y = 0;
};

class Sprite : public ClippedPicture {
public:
    // Frame modes of channel 1.
    enum FrameMode { kPlay = 0, kCycle = 1, kScroll = 2 };
    // Channel numbers, for the link of channel 1.
    enum ChannelId { kNoChannel = 0, kFrames = 1, kMove = 2, kHop = 3, kFade = 4, kTimer = 5 };
    // A definition file's frame count above this is refused.
    static constexpr int kMaxFrames = 4096;

    struct Frame {
        Image* picture = nullptr;  // shared: the cache's or another sprite's
        Rect source;
    };

    // One channel's run: its flags (the defaults are copied at each start), its messages, its
    // times and repeats, and the channel whose end stops it (channel 1 only looks at it).
    struct Channel {
        bool stopped = true;
        bool startPending = false;
        bool hideAtEndDefault = false;
        bool hideAtEnd = false;
        bool repeatDefault = false;
        bool repeat = false;
        bool reverseDefault = false;
        bool reverse = false;
        std::uint32_t startMessage = 0;
        plat::LParam startParam = 0;
        std::uint32_t endMessage = 0;
        plat::LParam endParam = 0;
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        std::uint32_t duration = 0;
        int repeatCount = 0;
        int repeatLimit = 0;
        int linked = kNoChannel;
    };

    Sprite() = default;
    ~Sprite() override;

    // Remembers the window that gets the channels' messages and appends the sprite to list; the
    // destructor takes it out again.
    void Attach(plat::WindowId window, SpriteList* list);

    // Reads a definition file (below); 1, or 0 when the file does not open, does not parse or a
    // picture fails to load. Pictures come from cache, loaded into it when missing.
    //   prefix alphaFlag pictureMode rectMode count [picture] [rect | rect step] frames...
    int LoadDefinition(const char* path, SpriteCache* cache, int firstFrame);
    // Shares other's frame list and shows frame; 1.
    int CopyFrames(const Sprite& other, int frame);

    // Channel 1: frames from..to over duration.
    void PlayFrames(int from, int to, std::uint32_t start, std::uint32_t duration,
                    std::uint32_t endMessage, plat::LParam endParam);
    void PlayFramesDelayed(int from, int to, std::uint32_t start, std::uint32_t duration,
                           std::uint32_t delay, std::uint32_t startMessage, plat::LParam startParam,
                           std::uint32_t endMessage, plat::LParam endParam);
    // Channel 1: one frame further every interval, round and round, until stopped.
    void CycleFrames(int frame, std::uint32_t start, std::uint32_t interval,
                     std::uint32_t endMessage, plat::LParam endParam);
    // Channel 1: the frames taken as one strip that scrolls by speed pixels every interval until
    // it reaches the target frame.
    void ScrollFrames(int target, std::uint32_t start, int speed, std::uint32_t interval,
                      std::uint32_t endMessage, plat::LParam endParam);
    void SetFramesOptions(bool hideAtEnd, bool repeat, int repeatLimit, bool reverse, int linked);
    void StopFramesAt(int frame);
    void StopFrames() { m_Frames.stopped = true; }

    // Channel 2. (The element's own Move, of its origin, stays.)
    using ClippedPicture::Move;
    void Move(SpritePoint from, SpritePoint to, std::uint32_t start, std::uint32_t duration,
              std::uint32_t endMessage, plat::LParam endParam);
    void MoveDelayed(SpritePoint from, SpritePoint to, std::uint32_t start, std::uint32_t duration,
                     std::uint32_t delay, std::uint32_t startMessage, plat::LParam startParam,
                     std::uint32_t endMessage, plat::LParam endParam);
    void SetMoveOptions(bool hideAtEnd, bool repeat, int repeatLimit, bool reverse, int linked);
    void StopMoveAt(SpritePoint at);
    void StopMove() { m_Move.stopped = true; }

    // Channel 3: a straight move with a hop of height every period.
    void Hop(SpritePoint from, SpritePoint to, SpritePoint height, std::uint32_t start,
             std::uint32_t duration, std::uint32_t period, std::uint32_t endMessage,
             plat::LParam endParam);
    void HopDelayed(SpritePoint from, SpritePoint to, SpritePoint height, std::uint32_t start,
                    std::uint32_t duration, std::uint32_t period, std::uint32_t delay,
                    std::uint32_t startMessage, plat::LParam startParam, std::uint32_t endMessage,
                    plat::LParam endParam);
    void SetHopOptions(bool hideAtEnd, bool repeat, int repeatLimit, bool reverse, int linked);
    void StopHopAt(SpritePoint at);
    void StopHop() { m_Hop.stopped = true; }

    // Channel 4: the alpha from one level to another.
    void Fade(int from, int to, std::uint32_t start, std::uint32_t duration,
              std::uint32_t endMessage, plat::LParam endParam);
    void FadeDelayed(int from, int to, std::uint32_t start, std::uint32_t duration,
                     std::uint32_t delay, std::uint32_t startMessage, plat::LParam startParam,
                     std::uint32_t endMessage, plat::LParam endParam);
    void SetFadeOptions(bool hideAtEnd, bool repeat, int repeatLimit, bool reverse, int linked);
    void StopFadeAt(int level);
    void StopFade() { m_Fade.stopped = true; }

    // Channel 5: shown from start, hidden (by default) duration later.
    void ShowFor(std::uint32_t start, std::uint32_t duration, std::uint32_t endMessage,
                 plat::LParam endParam);
    void ShowForDelayed(std::uint32_t start, std::uint32_t duration, std::uint32_t startMessage,
                        plat::LParam startParam, std::uint32_t endMessage, plat::LParam endParam);
    void SetHideAtEnd(bool hide) { m_Timer.hideAtEnd = hide; }
    void StopShowFor() { m_Timer.stopped = true; }

    // Advances every running channel, in the order 1 to 5.
    void Tick(std::uint32_t now);

    // Shows frame i of the list (visibility unchanged); false for a frame outside it.
    bool ShowFrame(int i);

    int FrameCount() const { return static_cast<int>(m_FrameList.size()); }
    int CurrentFrame() const { return m_CurrentFrame; }
    const std::vector<Frame>& Frames() const { return m_FrameList; }
    SpritePoint Position() const { return m_Position; }
    const Channel& ChannelOf(int channel) const;
    SpriteList* List() const { return m_pList; }

private:
    // The common start of the channels, and of their delayed forms.
    static void Start(Channel& c, std::uint32_t start, std::uint32_t duration,
                      std::uint32_t endMessage, plat::LParam endParam);
    static void Delay(Channel& c, std::uint32_t delay, std::uint32_t startMessage,
                      plat::LParam startParam);
    static void SetOptions(Channel& c, bool hideAtEnd, bool repeat, int repeatLimit, bool reverse,
                           int linked);
    Channel* ChannelPtr(int channel);
    // Steps 1 to 3 of a channel's tick: false when the channel does nothing this time; else
    // *finished tells whether the run is over and *progress the share of it done
    // (elapsed / duration as a numerator and denominator).
    bool Advance(Channel& c, std::uint32_t now, bool* finished, std::int64_t* elapsed,
                 std::int64_t* duration);
    // A finished run: again (repeat), or the end message, the hide and the stop.
    bool Repeat(Channel& c, std::uint32_t now);
    // The same for a move, which runs back from where it ended when it reverses.
    void RepeatMove(Channel& c, std::uint32_t now, SpritePoint* from, SpritePoint* delta,
                    SpritePoint at);
    void Finish(Channel& c);
    void Post(std::uint32_t message, plat::LParam param) const;
    void PlaceAt(int x, int y);

    void TickFrames(std::uint32_t now);
    void TickScroll(std::uint32_t now);
    void TickMove(std::uint32_t now);
    void TickHop(std::uint32_t now);
    void TickFade(std::uint32_t now);
    void TickTimer(std::uint32_t now);

    plat::WindowId m_Window = 0;
    SpriteList* m_pList = nullptr;
    SpriteList::iterator m_Node;

    Channel m_Frames;
    int m_FromFrame = 0;
    int m_FrameDelta = 0;
    int m_CurrentFrame = -1;
    int m_ScrollX = 0, m_ScrollY = 0;
    FrameMode m_FrameMode = kPlay;
    std::uint32_t m_StepInterval = 0;
    std::uint32_t m_LastStep = 0;
    int m_ScrollSpeed = 0;
    int m_ScrollTarget = 0;
    std::vector<Frame> m_FrameList;

    Channel m_Move;
    SpritePoint m_MoveFrom, m_MoveDelta;
    SpritePoint m_Position;

    Channel m_Hop;
    SpritePoint m_HopFrom, m_HopDelta, m_HopAt, m_HopHeight;
    std::uint32_t m_HopPeriod = 0;
    std::int64_t m_HopHalfSquare = 0;

    Channel m_Fade;
    int m_FadeFrom = 0, m_FadeDelta = 0, m_FadeLevel = 255;

    // Hidden at its end unless told otherwise.
    Channel m_Timer{.hideAtEndDefault = true, .hideAtEnd = true};
};
