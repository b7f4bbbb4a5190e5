// The desktop backend on a real X server: the probe program runs on a private Xvfb, receives
// real pointer and keyboard input from xdotool, and what the X server shows of its window must
// match the headless rendering of the same window at a few probe points.

#include "ProbeWindow.h"
#include "backend/Headless.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

bool OnPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::stringstream ss(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(ss, dir, ':'))
        if (!dir.empty() && access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
    return false;
}

// A child process that is always ended: terminated, then killed if it lingers.
class TChild {
public:
    TChild() = default;
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;
    ~TChild() { Stop(); }

    // Starts Args with DISPLAY set (when given); the child's stdout goes to OutFd when >= 0.
    bool Start(const std::vector<std::string>& args, const std::string& display, int outFd = -1,
               int keepFd = -1) {
        FPid = fork();
        if (FPid < 0) return false;
        if (FPid == 0) {
            setpgid(0, 0);
            if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
            // Under the sanitizer build the desktop's libraries keep allocations to the end (and
            // their frames defeat the quick unwinder, so suppressions miss some): leaks are
            // reported but do not fail the program, whose exit code the test checks.
            std::string lsan = std::string(std::getenv("LSAN_OPTIONS") ? std::getenv("LSAN_OPTIONS") : "");
            lsan += std::string(lsan.empty() ? "" : ":") + "exitcode=0:suppressions=" LSAN_SUPPRESSIONS;
            setenv("LSAN_OPTIONS", lsan.c_str(), 1);
            if (outFd >= 0) dup2(outFd, 1);
            int null = open("/dev/null", O_RDWR);
            if (outFd < 0) dup2(null, 1);
            dup2(null, 0);
            for (int fd = 3; fd < 256; ++fd)
                if (fd != keepFd) close(fd);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        setpgid(FPid, FPid);
        return true;
    }

    // Waits for the exit; nullopt on timeout.
    std::optional<int> Wait(std::chrono::milliseconds timeout) {
        if (FPid <= 0) return FStatus;
        auto end = Clock::now() + timeout;
        for (;;) {
            int st = 0;
            pid_t r = waitpid(FPid, &st, WNOHANG);
            if (r == FPid) {
                FPid = 0;
                FStatus = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                return FStatus;
            }
            if (Clock::now() >= end) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    void Stop() {
        if (FPid <= 0) return;
        kill(-FPid, SIGTERM);
        if (!Wait(std::chrono::milliseconds(2000))) {
            kill(-FPid, SIGKILL);
            Wait(std::chrono::milliseconds(2000));
        }
    }

    bool Running() { return FPid > 0 && !Wait(std::chrono::milliseconds(0)); }

private:
    pid_t FPid = 0;
    std::optional<int> FStatus;
};

// Runs a tool to its end (at most a few seconds) and returns what it printed.
std::optional<std::string> RunTool(const std::vector<std::string>& args, const std::string& display) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    TChild c;
    bool started = c.Start(args, display, fds[1]);
    close(fds[1]);
    std::string out;
    auto end = Clock::now() + std::chrono::seconds(10);
    if (started)
        for (;;) {
            pollfd p{fds[0], POLLIN, 0};
            int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
            if (left <= 0 || poll(&p, 1, left) <= 0) break;
            char buf[4096];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, std::size_t(n));
        }
    close(fds[0]);
    auto code = started ? c.Wait(std::chrono::milliseconds(1000)) : std::nullopt;
    if (!code || *code != 0) return std::nullopt;
    return out;
}

// A screenshot of the whole X screen as 0x00RRGGBB pixels.
struct TShot {
    int Width = 0, Height = 0;
    std::vector<std::uint32_t> Pixels;
    std::uint32_t At(int x, int y) const {
        return x >= 0 && y >= 0 && x < Width && y < Height ? Pixels[std::size_t(y) * Width + x] : 0xFF000000u;
    }
};

// xwd's dump of the root window (quicker than converting to an image file): a big-endian
// header, a colour map, then rows of pixels in the server's byte order.
std::optional<TShot> Screenshot(const std::string& display, const std::string& file) {
    if (!RunTool({"xwd", "-display", display, "-root", "-silent", "-out", file}, display)) return std::nullopt;
    std::ifstream f(file, std::ios::binary);
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto be = [&](std::size_t i) {
        std::size_t at = i * 4;
        return at + 4 <= d.size() ? std::uint32_t(d[at]) << 24 | std::uint32_t(d[at + 1]) << 16 |
                                        std::uint32_t(d[at + 2]) << 8 | d[at + 3]
                                  : 0u;
    };
    std::uint32_t headerSize = be(0), format = be(2), w = be(4), h = be(5), byteOrder = be(7), bpp = be(11),
                  stride = be(12), ncolors = be(19);
    if (format != 2 || (bpp != 24 && bpp != 32) || w == 0 || h == 0) return std::nullopt;
    std::size_t at = headerSize + std::size_t(ncolors) * 12, step = bpp / 8;
    if (at + std::size_t(stride) * h > d.size() || std::size_t(w) * step > stride) return std::nullopt;
    TShot s{int(w), int(h), std::vector<std::uint32_t>(std::size_t(w) * h)};
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const unsigned char* p = &d[at + std::size_t(y) * stride + std::size_t(x) * step];
            std::uint32_t v = 0;
            for (std::size_t i = 0; i < step; ++i) v |= std::uint32_t(p[byteOrder == 0 ? i : step - 1 - i]) << (8 * i);
            s.Pixels[std::size_t(y) * w + x] = v & 0xFFFFFF;
        }
    return s;
}

std::string ReadFile(const std::string& name) {
    std::ifstream f(name);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

template <class F> bool WaitFor(F ready, std::chrono::milliseconds timeout) {
    auto end = Clock::now() + timeout;
    for (;;) {
        if (ready()) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Where the headless rendering of the probe window says what: window-relative points.
struct TReference {
    struct TProbe {
        const char* What;
        int X, Y; // window coordinates
        std::uint32_t Color;
    };
    std::vector<TProbe> Probes;
    TPoint ClientOrigin; // in window coordinates
    TPoint CloseButton;  // window coordinates
    TSize Client;
};

TReference RenderHeadless() {
    THeadlessBackend backend;
    TReference ref;
    HWND w = CreateProbeWindow(40, 30, nullptr);
    ShowWindow(w, SW_SHOW);
    UpdateWindow(w);
    WinProcessPending();
    RECT wr;
    GetWindowRect(w, &wr);
    POINT c{0, 0};
    ClientToScreen(w, &c);
    ref.ClientOrigin = {c.X - wr.Left, c.Y - wr.Top};
    RECT cr;
    GetClientRect(w, &cr);
    ref.Client = {cr.Right, cr.Bottom};
    for (int x = ProbeWidth - 1; x > 0; --x)
        if (SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(WORD(wr.Left + x), WORD(c.Y - 8))) == HTCLOSE) {
            ref.CloseButton = {x - 4, c.Y - 8 - wr.Top};
            break;
        }
    auto add = [&](const char* what, int x, int y) {
        ref.Probes.push_back({what, x, y, backend.Pixel(w, x - ref.ClientOrigin.X, y - ref.ClientOrigin.Y)});
    };
    add("client fill", ref.ClientOrigin.X + 5, ref.ClientOrigin.Y + 5);
    add("client fill, far corner", ProbeWidth - ref.ClientOrigin.X - 2, ProbeHeight - 10);
    add("red square", ref.ClientOrigin.X + 30, ref.ClientOrigin.Y + 30);
    add("caption", ProbeWidth / 2 + 40, ref.ClientOrigin.Y / 2);
    add("left border", 1, ProbeHeight / 2);
    add("bottom border", ProbeWidth / 2, ProbeHeight - 1);
    DestroyWindow(w);
    return ref;
}

std::string Hex(std::uint32_t c) {
    char b[16];
    std::snprintf(b, sizeof b, "#%06X", c & 0xFFFFFF);
    return b;
}
} // namespace

TEST(XvfbWindow, RealInputReachesTheWindowAndItLooksAsHeadless) {
    for (const char* tool : {"Xvfb", "xdotool", "xwd", "xwininfo"})
        if (!OnPath(tool))
            GTEST_SKIP() << tool << " is not installed (./tools/install-deps.sh installs it); the real-display test "
                         << "cannot run here";
    TReference ref = RenderHeadless();
    ASSERT_EQ(ref.Probes[0].Color, 0x309060u) << "the headless rendering itself is off";
    ASSERT_NE(ref.CloseButton.X, 0) << "no close button found on the caption";

    const char* outEnv = std::getenv("QOZ_TEST_OUTPUT");
    std::string out = outEnv && *outEnv ? outEnv : std::filesystem::temp_directory_path().string();
    std::string dir = out + "/xvfb-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    std::string log = dir + "/probe.log";

    // Xvfb picks a free display number itself and writes it to the pipe once it listens.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    TChild xvfb;
    ASSERT_TRUE(xvfb.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "800x600x24", "-nolisten",
                            "tcp", "-noreset"},
                           "", -1, fds[1]));
    close(fds[1]);
    std::string number;
    for (auto end = Clock::now() + std::chrono::seconds(10); Clock::now() < end;) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        char ch;
        if (read(fds[0], &ch, 1) != 1 || ch == '\n') break;
        number += ch;
    }
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    std::string display = ":" + number;

    TChild probe;
    ASSERT_TRUE(probe.Start({SDL_PROBE_EXE, log}, display));
    std::string id;
    ASSERT_TRUE(WaitFor(
        [&] {
            auto found = RunTool({"xdotool", "search", "--onlyvisible", "--name", "^Probe$"}, display);
            if (found && !found->empty()) id = found->substr(0, found->find('\n'));
            return !id.empty() || !probe.Running();
        },
        std::chrono::seconds(20)));
    ASSERT_FALSE(id.empty()) << "the probe window never appeared";
    auto geo = RunTool({"xdotool", "getwindowgeometry", "--shell", id}, display);
    ASSERT_TRUE(geo);
    int wx = -1, wy = -1;
    std::sscanf(geo->c_str() + geo->find("X="), "X=%d", &wx);
    std::sscanf(geo->c_str() + geo->find("Y="), "Y=%d", &wy);
    EXPECT_EQ(wx, 40);
    EXPECT_EQ(wy, 30);

    // Painted once the client fill shows.
    std::string ppm = dir + "/screen.xwd";
    std::optional<TShot> shot;
    auto screen = [&](int x, int y) { return shot->At(wx + x, wy + y) & 0xFFFFFF; };
    ASSERT_TRUE(WaitFor(
        [&] {
            shot = Screenshot(display, ppm);
            return shot && screen(ref.Probes[0].X, ref.Probes[0].Y) == ref.Probes[0].Color;
        },
        std::chrono::seconds(10)))
        << "the window never showed its client colour";

    // A click in the client area arrives at its client coordinates.
    TPoint click{ref.ClientOrigin.X + 100, ref.ClientOrigin.Y + 80};
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", std::to_string(wx + click.X), std::to_string(wy + click.Y), "click", "1"},
                    display));
    ASSERT_TRUE(WaitFor([&] { return ReadFile(log).find("click 100 80") != std::string::npos; },
                        std::chrono::seconds(10)))
        << ReadFile(log);
    EXPECT_TRUE(RunTool({"xdotool", "search", "--name", "^Probe clicked$"}, display)) << "the title did not follow";

    // Typed text arrives as characters (each once), a Return as its control character.
    RunTool({"xdotool", "windowfocus", "--sync", id}, display);
    ASSERT_TRUE(RunTool({"xdotool", "type", "--delay", "30", "hI"}, display));
    ASSERT_TRUE(RunTool({"xdotool", "key", "Return"}, display));
    ASSERT_TRUE(WaitFor([&] { return ReadFile(log).find("char 13") != std::string::npos; }, std::chrono::seconds(10)))
        << ReadFile(log);
    EXPECT_NE(ReadFile(log).find("char 104\nchar 73\nchar 13\n"), std::string::npos) << ReadFile(log);
    EXPECT_TRUE(WaitFor([&] { return RunTool({"xdotool", "search", "--name", "^Probe typed hI"}, display).has_value(); },
                        std::chrono::seconds(3)));

    // What the X server shows is what the headless backend rendered.
    shot = Screenshot(display, ppm);
    ASSERT_TRUE(shot);
    for (auto& p : ref.Probes)
        EXPECT_EQ(Hex(screen(p.X, p.Y)), Hex(p.Color)) << p.What << " at " << p.X << "," << p.Y;
    // For a person to look at (ImageMagick is optional).
    if (OnPath("import")) RunTool({"import", "-display", display, "-window", "root", dir + "/screen.png"}, display);

    // A popup opens where the platform placed it, on top, without the desktop's focus moving
    // to it (it is override-redirect: no window manager ever focuses it).
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", std::to_string(wx + ref.ClientOrigin.X + 150),
                         std::to_string(wy + ref.ClientOrigin.Y + 60), "click", "3"},
                        display));
    int popX = wx + ref.ClientOrigin.X + 155, popY = wy + ref.ClientOrigin.Y + 65;
    std::string opened = "popup " + std::to_string(popX) + " " + std::to_string(popY);
    ASSERT_TRUE(WaitFor([&] { return ReadFile(log).find(opened) != std::string::npos; }, std::chrono::seconds(10)))
        << ReadFile(log);
    EXPECT_TRUE(WaitFor(
        [&] {
            shot = Screenshot(display, ppm);
            return shot && (shot->At(popX + 30, popY + 20) & 0xFFFFFF) == 0xF0C010u;
        },
        std::chrono::seconds(10)))
        << "the popup is not on the screen where it was placed";
    auto popup = RunTool({"xdotool", "search", "--onlyvisible", "--name", "^Probe popup$"}, display);
    ASSERT_TRUE(popup);
    auto info = RunTool({"xwininfo", "-id", popup->substr(0, popup->find('\n'))}, display);
    ASSERT_TRUE(info);
    EXPECT_NE(info->find("Override Redirect State: yes"), std::string::npos) << *info;
    std::string focus;
    EXPECT_TRUE(WaitFor(
        [&] {
            auto f = RunTool({"xdotool", "getwindowfocus"}, display);
            focus = f ? f->substr(0, f->find('\n')) : "";
            return focus == id;
        },
        std::chrono::seconds(5)))
        << "the keyboard focus went to " << focus;

    // The keyboard going to another X client deactivates the application (its caption turns
    // inactive); coming back activates it again.
    auto root = RunTool({"xwininfo", "-root"}, display);
    ASSERT_TRUE(root);
    std::size_t hexAt = root->find("0x");
    ASSERT_NE(hexAt, std::string::npos);
    std::string rootId = std::to_string(std::stoul(root->substr(hexAt), nullptr, 16));
    const auto& caption = ref.Probes[3];
    ASSERT_TRUE(RunTool({"xdotool", "windowfocus", rootId}, display));
    ASSERT_TRUE(WaitFor([&] { return ReadFile(log).find("activateapp 0") != std::string::npos; },
                        std::chrono::seconds(10)))
        << ReadFile(log);
    EXPECT_TRUE(WaitFor(
        [&] {
            shot = Screenshot(display, ppm);
            return shot && screen(caption.X, caption.Y) != caption.Color;
        },
        std::chrono::seconds(5)))
        << "the caption still looks active";
    ASSERT_TRUE(RunTool({"xdotool", "windowfocus", id}, display));
    ASSERT_TRUE(WaitFor([&] { return ReadFile(log).find("activateapp 1") != std::string::npos; },
                        std::chrono::seconds(10)))
        << ReadFile(log);
    EXPECT_TRUE(WaitFor(
        [&] {
            shot = Screenshot(display, ppm);
            return shot && screen(caption.X, caption.Y) == caption.Color;
        },
        std::chrono::seconds(5)))
        << "the caption did not turn active again";

    // Moved and sized by the desktop: the window follows, its client area grows and is painted.
    int grow = 80;
    ASSERT_TRUE(RunTool({"xdotool", "windowmove", id, "120", "90"}, display));
    ASSERT_TRUE(RunTool({"xdotool", "windowsize", id, std::to_string(ProbeWidth + grow), std::to_string(ProbeHeight + grow)},
                        display));
    std::string sized = "size " + std::to_string(ref.Client.cx + grow) + " " + std::to_string(ref.Client.cy + grow);
    ASSERT_TRUE(WaitFor([&] { return ReadFile(log).find(sized) != std::string::npos; }, std::chrono::seconds(10)))
        << ReadFile(log);
    wx = 120, wy = 90;
    const auto& border = ref.Probes.back(); // the bottom border, moved down by the growth
    EXPECT_TRUE(WaitFor(
        [&] {
            shot = Screenshot(display, ppm);
            return shot && screen(ref.ClientOrigin.X + ref.Client.cx + grow - 3, ref.ClientOrigin.Y + ref.Client.cy + grow - 3) ==
                               ref.Probes[0].Color &&
                   screen(border.X + grow / 2, border.Y + grow) == border.Color;
        },
        std::chrono::seconds(10)))
        << "the grown window was not repainted in place";

    // A double click on the caption maximizes (the desktop's side sees those presses), another
    // one restores (the platform's side sees them while maximized).
    auto doubleClickCaption = [&](int x, int y) {
        return RunTool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "--repeat", "2",
                        "--delay", "80", "1"},
                       display);
    };
    auto sizes = [&] {
        std::string l = ReadFile(log);
        std::size_t n = 0;
        for (std::size_t at = l.find("size "); at != std::string::npos; at = l.find("size ", at + 1)) ++n;
        return n;
    };
    std::size_t sizesBefore = sizes();
    ASSERT_TRUE(doubleClickCaption(wx + (ProbeWidth + grow) / 2, wy + ref.ClientOrigin.Y / 2));
    ASSERT_TRUE(WaitFor([&] { return sizes() > sizesBefore; }, std::chrono::seconds(10))) << ReadFile(log);
    auto lastWidth = [&] {
        std::string l = ReadFile(log);
        std::size_t at = l.rfind("size ");
        return at == std::string::npos ? 0 : std::atoi(l.c_str() + at + 5);
    };
    EXPECT_GE(lastWidth(), 780) << "not maximized on the 800 pixel screen: " << ReadFile(log);
    geo = RunTool({"xdotool", "getwindowgeometry", "--shell", id}, display);
    ASSERT_TRUE(geo);
    int mx = 0, my = 0, mw = 0;
    std::sscanf(geo->c_str() + geo->find("X="), "X=%d", &mx);
    std::sscanf(geo->c_str() + geo->find("Y="), "Y=%d", &my);
    std::sscanf(geo->c_str() + geo->find("WIDTH="), "WIDTH=%d", &mw);
    EXPECT_GT(mw, 790);
    sizesBefore = sizes();
    ASSERT_TRUE(doubleClickCaption(mx + mw / 2, my + ref.ClientOrigin.Y / 2 + 2));
    ASSERT_TRUE(WaitFor([&] { return sizes() > sizesBefore; }, std::chrono::seconds(10))) << ReadFile(log);
    EXPECT_EQ(lastWidth(), ref.Client.cx + grow) << "not restored: " << ReadFile(log);

    // The caption's close button closes the window and so ends the program.
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", std::to_string(wx + grow + ref.CloseButton.X),
                     std::to_string(wy + ref.CloseButton.Y), "click", "1"},
                    display));
    auto code = probe.Wait(std::chrono::seconds(10));
    ASSERT_TRUE(code) << "the close button did not close the window";
    EXPECT_EQ(*code, 0);
    EXPECT_NE(ReadFile(log).find("destroy"), std::string::npos);
}

#ifdef GALLERY_EXE
// The gallery program itself on the real display: its main window appears at the top-left
// corner with its caption and a client area of the streamed size.
TEST(XvfbWindow, GalleryShowsItsMainWindow) {
    for (const char* tool : {"Xvfb", "xdotool"})
        if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed; the real-display test cannot run here";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    TChild xvfb;
    ASSERT_TRUE(xvfb.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24", "-nolisten",
                            "tcp", "-noreset"},
                           "", -1, fds[1]));
    close(fds[1]);
    std::string number;
    for (auto end = Clock::now() + std::chrono::seconds(10); Clock::now() < end;) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        char ch;
        if (read(fds[0], &ch, 1) != 1 || ch == '\n') break;
        number += ch;
    }
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    std::string display = ":" + number;

    TChild gallery;
    ASSERT_TRUE(gallery.Start({GALLERY_EXE}, display));
    std::string id;
    ASSERT_TRUE(WaitFor(
        [&] {
            auto found = RunTool({"xdotool", "search", "--onlyvisible", "--name", "^Parvel VCL Styles$"}, display);
            if (found && !found->empty()) id = found->substr(0, found->find('\n'));
            return !id.empty() || !gallery.Running();
        },
        std::chrono::seconds(30)));
    ASSERT_FALSE(id.empty()) << "the gallery's window never appeared";
    auto geo = RunTool({"xdotool", "getwindowgeometry", "--shell", id}, display);
    ASSERT_TRUE(geo);
    int x = -1, y = -1, w = 0, h = 0;
    std::sscanf(geo->c_str() + geo->find("X="), "X=%d", &x);
    std::sscanf(geo->c_str() + geo->find("Y="), "Y=%d", &y);
    std::sscanf(geo->c_str() + geo->find("WIDTH="), "WIDTH=%d", &w);
    std::sscanf(geo->c_str() + geo->find("HEIGHT="), "HEIGHT=%d", &h);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // The frame and caption come on top of the 782 x 575 client area.
    EXPECT_GE(w, 782);
    EXPECT_LE(w, 782 + 40);
    EXPECT_GE(h, 575 + 10);
    EXPECT_LE(h, 575 + 80);
    EXPECT_TRUE(gallery.Running()) << "the gallery ended while showing its window";
}
#endif
