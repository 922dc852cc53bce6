// The window opens on an X display (a private Xvfb when none is set) and what it draws reads
// back as a real picture.
#include <gtest/gtest.h>
#include <signal.h>    // stopping the private X server
#include <sys/wait.h>  // reaping it
#include <unistd.h>    // fork, exec, pipe

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Window.h"
#include "support/TestEngine.h"

using namespace hewn;
using namespace hewn::test;

namespace {

// Returns the first path that exists, trying the folders in the order listed, and an empty string
// when none has the server. PATH is not searched. The tests turn the empty result into a skip, and
// PrivateX::start into false.
std::string findXvfb() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        auto p = std::filesystem::path(dir) / "Xvfb";
        if (std::filesystem::exists(p)) return p.string();
    }
    return {};
}

// Xvfb on a free display number, which it reports through a pipe once it accepts clients.
class PrivateX {
  public:
    // Forks the server and blocks until it has written its display number, so a true result means
    // clients can connect. Call it once per object, since pid_ holds a single child.
    bool start(const char* screen = "640x1000x24") {
        std::string xvfb = findXvfb();
        int fds[2];
        if (xvfb.empty() || pipe(fds) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) {
            // The child keeps only the write end. pipe() sets no close-on-exec flag, so that
            // descriptor stays open across execl and its number is still valid for -displayfd.
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen,
                  "-nolisten", "tcp", static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit skips the exit handlers and stdio buffers the
            // child inherited from the test process.
            _exit(127);
        }
        // The parent has to drop its own write end: otherwise a child that dies early would leave
        // the read below waiting forever instead of returning 0.
        close(fds[1]);
        char buf[16] = {};
        // A failed fork takes the -1 path and ends as false. If the server writes "99\n", n is 3
        // and display_ becomes ":99" after the trimming loop.
        ssize_t n = pid_ > 0 ? read(fds[0], buf, sizeof(buf) - 1) : -1;
        close(fds[0]);
        if (n <= 0) return false;
        display_ = ":" + std::string(buf, static_cast<size_t>(n));
        while (!display_.empty() && (display_.back() == '\n' || display_.back() == ' '))
            display_.pop_back();
        return true;
    }
    ~PrivateX() {
        // The guard matters because kill with -1 would signal every process the user may signal.
        // waitpid then reaps the child so that no zombie stays behind, also when start returned
        // false after forking.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// Points DISPLAY at the private server for the test's length.
struct DisplayFor {
    explicit DisplayFor(const std::string& d) { setenv("DISPLAY", d.c_str(), 1); }
    // Removes the variable instead of putting a former value back, so a later test in the same
    // process finds no DISPLAY and starts its own server.
    ~DisplayFor() { unsetenv("DISPLAY"); }
};

}  // namespace

TEST(Window, OpensAndReadsBackADrawnFrame) {
    // Declared before the display setting, the engine and the window, so it is destroyed last: the
    // server outlives its client.
    PrivateX x;
    std::unique_ptr<DisplayFor> display;
    if (!std::getenv("DISPLAY")) {
        if (findXvfb().empty()) GTEST_SKIP() << "no display and no Xvfb";
        ASSERT_TRUE(x.start()) << "Xvfb did not start";
        display = std::make_unique<DisplayFor>(x.display());
    }
    auto engine = makeEngine(nullptr, sourceAssets());
    WindowOptions opt;
    opt.width = 270;
    opt.height = 480;
    opt.vsync = false;
    opt.frameCap = 0;
    auto window = createWindow(*engine, opt);
    ASSERT_TRUE(window) << (engine->log().history().empty() ? "" : engine->log().history().back());
    // 270x480 is exactly 9:16, so the game's screen and the window's drawable area are the same
    // size here, unlike in the landscape test.
    EXPECT_EQ(engine->screenWidth(), window->drawableWidth());
    EXPECT_EQ(engine->screenHeight(), window->drawableHeight());

    GameObject& cam = engine->scene().createObject("Camera");
    // The blue channel, 0.8 * 255 = 204, is the value the corner pixel is compared with at the
    // end.
    cam.addComponent<Camera>().backgroundColor = {0.2f, 0.4f, 0.8f, 1};
    cam.transform().setPosition({0, 0, -5});
    GameObject& box = engine->scene().createObject("Box");
    auto& r = box.addComponent<MeshRenderer>();
    auto m = std::make_shared<Material>("Red");
    m->setColor({1, 0, 0, 1});
    m->setShader("Unlit");
    r.setSharedMaterial(m);

    EXPECT_TRUE(window->pumpEvents());
    stepEngine(*engine, kFrame);
    window->present();
    std::vector<uint8_t> px = window->capture();
    // Four bytes per pixel. This is an assertion because the indexing below would run past a
    // shorter buffer.
    ASSERT_EQ(px.size(),
              static_cast<size_t>(window->drawableWidth() * window->drawableHeight() * 4));
    std::set<uint32_t> colours;
    for (size_t i = 0; i < px.size(); i += 4)
        colours.insert(static_cast<uint32_t>(px[i]) << 16 | static_cast<uint32_t>(px[i + 1]) << 8 |
                       px[i + 2]);
    // A blank frame would hold one colour; box and background together give at least two.
    EXPECT_GE(colours.size(), 2u);
    // Byte offset of the middle pixel: for 270x480 it is (240 * 270 + 135) * 4 = 259740.
    size_t centre = (static_cast<size_t>(window->drawableHeight() / 2) *
                         static_cast<size_t>(window->drawableWidth()) +
                     static_cast<size_t>(window->drawableWidth() / 2)) *
                    4;
    // The box is red, while the background has only 0.2 * 255 = 51 in this channel and 204 in
    // blue, so the two checks tell them apart.
    EXPECT_GT(px[centre], 200);
    EXPECT_LT(px[centre + 2], 60);
    EXPECT_NEAR(px[2], 204, 6);  // the corner shows the clear colour
}

TEST(Window, ALandscapeWindowShowsTheGameAsAPortraitViewAndKeepsItsSize) {
    PrivateX x;
    std::unique_ptr<DisplayFor> display;
    if (!std::getenv("DISPLAY")) {
        if (findXvfb().empty()) GTEST_SKIP() << "no display and no Xvfb";
        ASSERT_TRUE(x.start()) << "Xvfb did not start";
        display = std::make_unique<DisplayFor>(x.display());
    }
    TempDir dir;
    auto engine = makeEngine(nullptr, sourceAssets());
    WindowOptions opt;
    opt.vsync = false;
    opt.frameCap = 0;
    opt.sizeFile = dir.path / "window-size";
    // The temporary stream closes at the end of the statement, so the size is on disk before
    // createWindow runs.
    std::ofstream(opt.sizeFile) << "480 270\n";  // kept from a run before: it wins
    {
        // The window lives only in this block, so the file is read back after it has closed.
        auto window = createWindow(*engine, opt);
        ASSERT_TRUE(window);
        ASSERT_EQ(window->drawableWidth(), 480);
        ASSERT_EQ(window->drawableHeight(), 270);
        // The game sees a 9:16 screen, the height of the window.
        EXPECT_EQ(engine->screenHeight(), 270);
        // 270 * 9 / 16 = 151.875, rounded to 152.
        EXPECT_EQ(engine->screenWidth(), 152);
        GameObject& cam = engine->scene().createObject("Camera");
        cam.addComponent<Camera>().backgroundColor = {0.2f, 0.4f, 0.8f, 1};
        EXPECT_TRUE(window->pumpEvents());
        stepEngine(*engine, kFrame);
        window->present();
        std::vector<uint8_t> px = window->capture();
        // The capture covers the game's view, not the whole 480x270 window: 164160 bytes instead
        // of 518400.
        EXPECT_EQ(px.size(), static_cast<size_t>(152 * 270 * 4));
    }
    std::ifstream kept(opt.sizeFile);
    int w = 0, h = 0;
    kept >> w >> h;
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 270);
}

TEST(Window, OnALaptopScreenTheFirstWindowAndAKeptOneFitTheDisplay) {
    if (findXvfb().empty()) GTEST_SKIP() << "no Xvfb";
    PrivateX x;  // always our own: the screen's size is the point
    ASSERT_TRUE(x.start("1366x768x24")) << "Xvfb did not start";
    DisplayFor display(x.display());
    TempDir dir;
    auto engine = makeEngine(nullptr, sourceAssets());
    WindowOptions opt;
    opt.vsync = false;
    opt.frameCap = 0;
    opt.sizeFile = dir.path / "window-size";
    // No panels on a bare X server: the usable area is the whole screen.
    const WindowSize fitted = fitWindow({1366, 768});
    ASSERT_EQ(fitted, (WindowSize{383, 680}));
    struct Case {
        const char* kept;
        WindowSize size;
    };
    // A kept size is scaled to 680 high and its width cut to whole pixels: 540 * 680 / 960 = 382.5
    // gives 382, and 1600 * 680 / 1200 = 906.67 gives 906. The fitted size is 383 for the same
    // 382.5, hence the separate numbers.
    const Case cases[] = {
        {"", fitted},
        {"540 960\n", {382, 680}},    // the old default, scaled down whole
        {"1600 1200\n", {906, 680}},  // still 4:3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("kept: ") + c.kept);
        // Opening the stream truncates the file, so nothing from the previous window remains. The
        // first case leaves it empty, which must count as no kept size.
        std::ofstream(opt.sizeFile) << c.kept;
        auto window = createWindow(*engine, opt);
        ASSERT_TRUE(window);
        const int w = window->drawableWidth(), h = window->drawableHeight();
        EXPECT_EQ(w, c.size.width);
        EXPECT_EQ(h, c.size.height);
        EXPECT_LE(h + kWindowTitleBar, 768);
        // The game's screen is the window's height, give or take the 9:16 rounding.
        EXPECT_NEAR(engine->screenHeight(), h, 1);
    }
}
