// A small program (built with the tests, never shipped) that shows one dialog built from a
// script it writes itself, in a real window, and reports the dialog's control events on
// standard output, one line each: "ready", then "event <control id> <kind>".
//
// usage: ui_demo WORK_FOLDER
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "picture/bmp.h"
#include "picture/wad.h"
#include "plat/display.h"
#include "plat/loop.h"
#include "plat/window.h"
#include "ui/dialog_base.h"
#include "ui/input_dispatch.h"
#include "ui/input_elements.h"
#include "ui/picture_elements.h"
#include "ui/screen.h"
#include "ui/script_reader.h"
#include "ui/text_elements.h"

namespace {

namespace fs = std::filesystem;

// The dialog's widget id, passed to InitWidget and paired with the dialog in the record that
// InputDispatch routes to.
constexpr int kDialogId = 1;
// The button's control id, both when it is created and when it is added to the panel. OnCtrlEvent
// prints it, so the end-to-end test waits for lines such as "event 101 4".
constexpr int kOkId = 101;

// The button's four state frames, 120 x 40 each: normal, hover, pressed, disabled.
constexpr std::uint32_t kFrameColours[4] = {0x2040C0, 0x20C040, 0xC03020, 0x808080};

void Write(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before Write returns.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> Solid8(int w, int h, std::uint32_t colour) {
    // Every pixel uses palette index 1, the only entry set. For example, Solid8(800, 600, c)
    // encodes 480000 indices of 1.
    std::uint32_t palette[256] = {};
    palette[1] = colour;
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(w) * h, 1);
    return BmpEncode8(w, h, palette, indices.data());
}

// The resources of the dialog: pictures and the script that lays them out.
void WriteResources(const fs::path& dir) {
    // Sized to match the 800 x 600 screen that main creates and fills from this file.
    Write(dir / "demo_bg.bmp", Solid8(800, 600, 0x104020));
    Write(dir / "plate.bmp", Solid8(400, 300, 0x404850));
    // Index i maps to grey i * 0x010101, so the all-255 picture below is white throughout. It is
    // named as the second word of PLATE_PIC, which Create passes as the plate's alpha file.
    std::uint32_t grey[256];
    for (int i = 0; i < 256; ++i)
        grey[i] = static_cast<std::uint32_t>(i) * 0x010101;
    std::vector<std::uint8_t> opaque(400 * 300, 255);
    Write(dir / "plate_a.bmp", BmpEncode8(400, 300, grey, opaque.data()));

    // Palette index 0 at the top-left pixel is the key; the frames use 1 to 4.
    std::uint32_t palette[256] = {0xFF00FF};
    // Four frames of 40 rows stacked vertically. Row y gets index 1 + y / 40, so row 85 is index
    // 3, the pressed colour.
    std::vector<std::uint8_t> strip(120 * 160);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 120; ++x)
            strip[y * 120 + x] = static_cast<std::uint8_t>(1 + y / 40);
    for (int i = 0; i < 4; ++i)
        palette[1 + i] = kFrameColours[i];
    // Set after the loop, which would otherwise have written index 1 there.
    strip[0] = 0;
    Write(dir / "button.bmp", BmpEncode8(120, 160, palette, strip.data()));

    std::ofstream script(dir / "demo.scp", std::ios::binary);
    // GROUP places the 400 x 300 panel at (200, 150). OK_BTN names the strip and its 40-row frame
    // height, and the other rectangles are x, y, width, height.
    script << "# the demo dialog\n"
              "GROUP = 200 150 400 300\n"
              "PLATE_PIC = plate.bmp plate_a.bmp\n"
              "OK_BTN = button.bmp 40\n"
              "OK = 140 130 120 40\n"
              "TITLE_STR = 按鈕測試\n"
              "TITLE = 20 20 360 16\n"
              "STATUS = 20 250 360 16\n";
}

class DemoDlg : public DialogBase {
public:
    explicit DemoDlg(Screen* s) : DialogBase(s) { InitWidget(kDialogId, true, false); }

    using DialogBase::Create;
    bool Create(const fs::path& dir) {
        ScriptReader script;
        WadFile wad;
        // Fills both the script reader and the archive. Every later lookup reads from them.
        if (!OpenWidgetScript((dir / "demo.scp").c_str(), script, wad)) return false;
        auto path = [&](const char* name) { return (dir / name).string(); };
        // Reads four integers after the key. If the key is missing, nothing is selected and the
        // reads leave the zeros, giving an empty rectangle.
        auto rect = [&](const char* key) {
            int x = 0, y = 0, w = 0, h = 0;
            script.Find(key);
            script.ReadInt(x).ReadInt(y).ReadInt(w).ReadInt(h);
            return Rect::FromSize(x, y, w, h);
        };
        Rect group = rect("GROUP");
        // The panel's own rectangle starts at the origin and is then moved to the group's corner:
        // 400 x 300 moved to (200, 150).
        panel->rect = Rect{0, 0, group.Width(), group.Height()};
        panel->Move(group.left, group.top);

        char colour[128] = {}, alpha[128] = {};
        script.Find("PLATE_PIC");
        // Two words are read: the colour picture and its alpha picture. Both are then resolved
        // against the work folder.
        script.ReadWord(colour, sizeof colour).ReadWord(alpha, sizeof alpha);
        if (!plate_.CreateFromFile(0, nullptr, nullptr, path(colour).c_str(), path(alpha).c_str(),
                                   nullptr, true))
            return false;
        panel->AddChild(&plate_, 0);

        char strip[128] = {};
        int frameHeight = 0;
        script.Find("OK_BTN");
        script.ReadWord(strip, sizeof strip).ReadInt(frameHeight);
        Rect ok = rect("OK");
        if (!ok_.CreateFromWad(kOkId, &ok, nullptr, &wad, path(strip).c_str(), frameHeight, nullptr,
                               true))
            return false;
        panel->AddChild(&ok_, kOkId);

        std::string title;
        script.Find("TITLE_STR");
        // ReadString takes one word, so the title must contain no blanks.
        script.ReadString(title);
        Rect t = rect("TITLE"), s = rect("STATUS");
        if (!title_.Create(0, &t, nullptr, nullptr, title.c_str(), 0xFFFFFF, 0, 16, 0, true, true,
                           0) ||
            !status_.Create(0, &s, nullptr, nullptr, " ", 0x80FFFF, 0, 16, 0, true, true, 0))
            return false;
        panel->AddChild(&title_, 0);
        panel->AddChild(&status_, 0);
        return true;
    }

    // Each event is flushed at once so that the test reading the pipe sees it without delay, and
    // it is also shown in the status label.
    void OnCtrlEvent(int controlId, int event) override {
        std::printf("event %d %d\n", controlId, event);
        std::fflush(stdout);
        status_.SetText(
            ("event " + std::to_string(controlId) + " " + std::to_string(event)).c_str());
    }

private:
    Picture plate_;
    Button ok_;
    Label title_, status_;
};

}  // namespace

int main(int argc, char** argv) {
    // Returns 2 for bad usage and 1 for any setup failure.
    if (argc < 2) {
        std::fprintf(stderr, "usage: ui_demo WORK_FOLDER\n");
        return 2;
    }
    const fs::path dir = argv[1];
    // The resources must exist before the screen loads its background and before the dialog reads
    // the script.
    WriteResources(dir);

    Screen screen;
    if (!screen.Create(800, 600) || !screen.LoadBackgroundFile((dir / "demo_bg.bmp").c_str())) {
        std::fprintf(stderr, "ui_demo: no screen\n");
        return 1;
    }
    DemoDlg dialog(&screen);
    if (!dialog.Create(dir)) {
        std::fprintf(stderr, "ui_demo: the dialog did not load\n");
        return 1;
    }
    std::vector<DialogRecord> dialogs = {{&dialog, kDialogId}};
    InputDispatch dispatch(dialogs);

    plat::WindowId frame =
        plat::CreateWindow({"QnvDemoFrame", "QNV UI demo", 0}, [](const plat::Message& m) {
            if (m.id == plat::msg::kClose) plat::PostQuitMessage(0);
            return plat::LResult{0};
        });
    plat::WindowId view =
        plat::CreateWindow({"QnvDemoView", "", frame}, [&dispatch](const plat::Message& m) {
            dispatch.HandleMessage(m);
            return plat::LResult{0};
        });
    auto display = plat::CreateDisplay({view, 800, 600});
    if (!display) return 1;

    bool ready = false;
    // Every 30 ms the timer renders and presents a frame. "ready" is printed once, after the first
    // present, so the test knows a frame has been shown.
    plat::SetTimer(frame, 1, 30, [&](plat::WindowId, std::uint32_t) {
        screen.Render();
        display->Present(screen.Buffer(), screen.pitch);
        if (!ready) {
            ready = true;
            std::printf("ready\n");
            std::fflush(stdout);
        }
    });
    const int code = plat::RunMessageLoop();
    // The display is released before the frame window, and with it the view, is destroyed.
    display.reset();
    plat::DestroyWindow(frame);
    return code;
}
