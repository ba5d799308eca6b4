// Message boxes as machine windows of their own: the text and the buttons drawn with the
// platform fonts into a small 16-bit frame. Buttons answer to a click, Enter or Space (the
// focused button, at first the default one), Left, Right and Tab move the focus, Escape and the
// window's close button answer as a box closed without a button.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plat/codec.h"
#include "plat/font.h"
#include "plat/msgbox.h"
#include "plat/trace.h"
#include "sdl/sdl_devices.h"
#include "sdl/sdl_present.h"

namespace plat {
namespace {

constexpr int kMargin = 20;
constexpr int kGap = 12;
constexpr int kTextWidth = 420;
constexpr std::uint16_t kFace = 0x6318;    // light grey
constexpr std::uint16_t kButton = 0x739C;  // lighter grey
constexpr std::uint16_t kEdge = 0x4210;
constexpr std::uint16_t kFocusEdge = 0x0000;
constexpr std::uint16_t kText = 0x0000;

const char* LabelOf(int result) {
    switch (result) {
        case box::kIdCancel:
            return "取消";
        case box::kIdAbort:
            return "中止";
        case box::kIdRetry:
            return "重試";
        case box::kIdIgnore:
            return "略過";
        case box::kIdYes:
            return "是";
        case box::kIdNo:
            return "否";
        default:
            return "確定";
    }
}

struct ButtonPlace {
    int result;
    int x, y, w, h;
};

class BoxWindow : public BoxWindowClient {
public:
    explicit BoxWindow(const BoxRequest& request) : request_(request) {}

    // Teardown runs in the reverse order of Open, and each step is guarded, so a window whose Open
    // stopped partway is still undone fully. Unregistering first stops events from being routed to
    // this object while its SDL parts are destroyed.
    ~BoxWindow() override {
        if (id_) UnregisterBoxWindow(id_);
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (video_) ReleaseVideo();
    }

    // Returns false at the first failed step, leaving whatever was created in the members for the
    // destructor to free. Layout must come first because it fixes width_ and height_ for the
    // window and texture. Registration waits until the texture exists, so events only reach a
    // complete window, and the closing Draw uploads the first frame.
    bool Open() {
        if (!AcquireVideo()) return false;
        video_ = true;
        Layout();
        window_ = SDL_CreateWindow(Cp950ToUtf8(request_.caption).c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, width_, height_, SDL_WINDOW_SHOWN);
        if (!window_) return false;
        renderer_ = OpenWindowRenderer(window_);
        if (!renderer_) return false;
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB555, SDL_TEXTUREACCESS_STATIC,
                                     width_, height_);
        if (!texture_) return false;
        id_ = SDL_GetWindowID(window_);
        RegisterBoxWindow(id_, this);
        WatchVideoEvents(window_);
        SDL_RaiseWindow(window_);
        Draw();
        return true;
    }

    void OnEvent(const SDL_Event& e) override {
        switch (e.type) {
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                    AnswerBox(request_.box, ClosedBoxResult(request_.flags));
                else if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
                    Present();
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button != SDL_BUTTON_LEFT) break;
                // Hit testing uses half-open rectangles in frame pixels. Buttons sit in one row
                // with kGap between them, so at most one button contains the point.
                for (const ButtonPlace& b : buttons_)
                    if (e.button.x >= b.x && e.button.x < b.x + b.w && e.button.y >= b.y &&
                        e.button.y < b.y + b.h)
                        AnswerBox(request_.box, b.result);
                break;
            case SDL_KEYDOWN:
                OnKey(e.key.keysym.sym);
                break;
            default:
                break;
        }
    }

private:
    // Focus wraps at both ends. With three buttons, Left from index 0 gives (0 + 3 - 1) % 3 = 2,
    // and Right or Tab from 2 gives (2 + 1) % 3 = 0. Each focus move redraws the frame so the
    // thicker edge follows.
    void OnKey(SDL_Keycode k) {
        const int n = static_cast<int>(buttons_.size());
        switch (k) {
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
            case SDLK_SPACE:
                AnswerBox(request_.box, buttons_[focus_].result);
                break;
            case SDLK_ESCAPE:
                AnswerBox(request_.box, ClosedBoxResult(request_.flags));
                break;
            case SDLK_LEFT:
                focus_ = (focus_ + n - 1) % n;
                Draw();
                break;
            case SDLK_RIGHT:
            case SDLK_TAB:
                focus_ = (focus_ + 1) % n;
                Draw();
                break;
            default:
                break;
        }
    }

    // Sizes everything from the text and the button set before any window exists. The text is
    // wrapped at kTextWidth, and textW is the widest wrapped line. Every button shares one width:
    // at least 80, or the widest label plus 24. For example, two 80-wide buttons give rowW = 2*80
    // + 12 = 172. With textW = 300 this gives width_ = max(300, 172, 200) + 40 = 340, and the row
    // starts at x = (340 - 172) / 2 = 84.
    void Layout() {
        font_ = CreateFont(FontSpec{"新細明體", 16, 0, 400});
        lines_ = WrapText(*font_, request_.text, kTextWidth, 0);
        const int cell = font_->CellHeight();
        int textW = 0;
        for (const TextLine& l : lines_)
            textW = std::max(
                textW,
                MeasureText(*font_, std::string_view(request_.text).substr(l.offset, l.length), 0)
                    .cx);
        const std::vector<int> results = BoxButtons(request_.flags);
        const int buttonH = cell + 12;
        int buttonW = 80;
        for (int r : results)
            buttonW = std::max(buttonW, MeasureText(*font_, LabelOf(r), 0).cx + 24);
        const int n = static_cast<int>(results.size());
        const int rowW = n * buttonW + (n - 1) * kGap;
        width_ = std::max({textW, rowW, 200}) + 2 * kMargin;
        const int textH = static_cast<int>(lines_.size()) * cell;
        // Stacks a margin, the text lines, a margin, the button row and a closing margin.
        height_ = kMargin + textH + kMargin + buttonH + kMargin;
        int x = (width_ - rowW) / 2;
        for (int r : results) {
            buttons_.push_back(ButtonPlace{r, x, kMargin + textH + kMargin, buttonW, buttonH});
            x += buttonW + kGap;
        }
        // Focus goes to the last button whose result equals the default. If no button matches,
        // focus stays at 0.
        const int def = DefaultBoxResult(request_.flags);
        for (int i = 0; i < n; ++i)
            if (results[i] == def) focus_ = i;
        pixels_.assign(static_cast<std::size_t>(width_) * height_, kFace);
    }

    // Clips the rectangle to the frame, so a negative origin or an oversize width or height writes
    // nothing outside pixels_.
    void Fill(int x, int y, int w, int h, std::uint16_t colour) {
        for (int yy = std::max(y, 0); yy < std::min(y + h, height_); ++yy)
            for (int xx = std::max(x, 0); xx < std::min(x + w, width_); ++xx)
                pixels_[static_cast<std::size_t>(yy) * width_ + xx] = colour;
    }

    // Rebuilds the whole frame on every call. Text lines are drawn at one cell pitch below the top
    // margin. Each button is filled in its edge colour, then refilled inset by the edge width (2
    // when focused, 1 otherwise) in the button colour, and its label is centred inside.
    void Draw() {
        std::fill(pixels_.begin(), pixels_.end(), kFace);
        const Surface16 surface{pixels_.data(), width_, height_, width_};
        const int cell = font_->CellHeight();
        for (std::size_t i = 0; i < lines_.size(); ++i)
            DrawTextLine(*font_,
                         std::string_view(request_.text).substr(lines_[i].offset, lines_[i].length),
                         kMargin, kMargin + static_cast<int>(i) * cell, 0, surface, kText);
        for (std::size_t i = 0; i < buttons_.size(); ++i) {
            const ButtonPlace& b = buttons_[i];
            const int edge = static_cast<int>(i) == focus_ ? 2 : 1;
            Fill(b.x, b.y, b.w, b.h, static_cast<int>(i) == focus_ ? kFocusEdge : kEdge);
            Fill(b.x + edge, b.y + edge, b.w - 2 * edge, b.h - 2 * edge, kButton);
            const char* label = LabelOf(b.result);
            const int lw = MeasureText(*font_, label, 0).cx;
            DrawTextLine(*font_, label, b.x + (b.w - lw) / 2, b.y + (b.h - cell) / 2, 0, surface,
                         kText);
        }
        // Row pitch is width_ * 2 bytes because each pixel is one 16-bit value.
        SDL_UpdateTexture(texture_, nullptr, pixels_.data(), width_ * 2);
        Present();
    }

    // Copies the whole texture over the whole render target. No partial update is done.
    void Present() {
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    // Kept by value because the offsets in lines_ index into request_.text at draw time.
    BoxRequest request_;
    bool video_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    // Nonzero only once the window has been registered. The destructor uses this to decide whether
    // to unregister.
    Uint32 id_ = 0;
    std::unique_ptr<Font> font_;
    std::vector<TextLine> lines_;
    std::vector<ButtonPlace> buttons_;
    // Index into buttons_ of the button that Enter and Space answer with.
    int focus_ = 0;
    int width_ = 0, height_ = 0;
    std::vector<std::uint16_t> pixels_;
};

class SdlBoxPresenter : public BoxPresenter {
public:
    // The open window lives in windows_ under its box id until Finished. If Open fails, the partly
    // built window is destroyed when the unique_ptr leaves this scope.
    void Show(const BoxRequest& request) override {
        auto window = std::make_unique<BoxWindow>(request);
        if (!window->Open()) {
            // No machine window for it: say it on stderr and take the default button.
            std::fprintf(stderr, "[%s] %s\n", Cp950ToUtf8(request.caption).c_str(),
                         Cp950ToUtf8(request.text).c_str());
            AnswerBox(request.box, DefaultBoxResult(request.flags));
            return;
        }
        windows_[request.box] = std::move(window);
    }
    // Erasing the entry runs the BoxWindow destructor, which releases its SDL resources and video
    // hold.
    void Finished(const BoxRequest& request, int) override { windows_.erase(request.box); }

private:
    std::map<WindowId, std::unique_ptr<BoxWindow>> windows_;
};

}  // namespace

// Installs at most once per process. Later calls return at once, even when the first call left the
// presenter unchanged.
void InstallSdlBoxPresenter() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // If either variable is set, the current presenter is kept as it is.
    if (std::getenv("QNV_BOX_LOG") || std::getenv("QNV_BOX_ANSWERS")) return;
    // SetBoxPresenter hands back the presenter it replaced, so that presenter can be put back.
    auto previous = SetBoxPresenter(std::make_unique<SdlBoxPresenter>());
    // Boxes a test scripts stay scripted.
    if (dynamic_cast<ScriptedBoxPresenter*>(previous.get())) SetBoxPresenter(std::move(previous));
}

}  // namespace plat
