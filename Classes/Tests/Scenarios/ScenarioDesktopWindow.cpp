// The client in one process with "-window" on an X server (run under Tools/with-xvfb.sh), driven
// from the application's frame observer as a user at the desktop would drive it, each step
// finished before the frames that look at it:
//   the window has the device profile's size (points times scale) and the application's
//   name; at frame 60 a capture of the window (xwd) matches the picture the client wrote for
//   that frame; a click (xdotool) is one touch began and ended at the converted point, a drag
//   is began, moved and ended in order; keys typed while the keyboard is up reach its text
//   (Backspace deletes, Return is done, Escape cancels); a click with Control held is two
//   touches, the second mirrored; focus lost and regained resign and re-activate the
//   application; a resize from wide to tall turns the screen to portrait at the new size,
//   and the client draws at that size; closing the window (as a window manager asks) ends
//   the client through the termination path with 0.
//   morva_shell_tests_ScenarioDesktopWindow <morva_build_data>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <png.h>

#include "Classes/ProcessEntry.h"
#include "Classes/ShellEngine/AssetBundleStreamLoader.h"
#include "Classes/ShellEngine/FrameScreenshots.h"
#include "Classes/ShellEngine/GlesContextHooks.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/HostInput.h"
#include "Platform/Host/HostNotificationCenter.h"
#include "Platform/Host/HostShell.h"
#include "Platform/Host/HostViews.h"
#include "Platform/Host/Window/HostDesktopWindow.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace
{
    int s_Failures = 0;
    Display* s_Display = nullptr;  // the test's own connection, as another program's
    std::string s_Folder;
    std::string s_Capture;
    bool s_WillTerminate = false;
    int64_t s_ClosedAt = 0;
    host::Application::State s_StateAfterFocusOut = host::Application::kNotRunning;
    host::Application::State s_StateAfterFocusIn = host::Application::kNotRunning;
    std::string s_TextTyped, s_TextAfterDelete;
    host::Size s_TallScreen = {0.0, 0.0};
    int32_t s_TallOrientation = 0;
    bool s_DoneAfterReturn = false;
    bool s_CanceledAfterEscape = false;

    enum
    {
        kScreenWidth = 640,  // points
        kScreenHeight = 400,
        kScreenScale = 2,
        kCaptureFrame = 60,
        kTallWidth = 600,    // window pixels after the resize
        kTallHeight = 900,
        kFrameLimit = 600,   // a stop for a run whose close went unheard
    };

    struct SeenTouch
    {
        int64_t frame;
        TouchRecord record;
    };
    std::vector<SeenTouch> s_Touches;

    void Check(bool condition, const std::string& what)
    {
        if (!condition)
        {
            fprintf(stderr, "FAILED: %s\n", what.c_str());
            ++s_Failures;
        }
    }

    bool Run(const std::vector<std::string>& command)
    {
        std::vector<char*> arguments;
        for (const std::string& part : command)
            arguments.push_back(const_cast<char*>(part.c_str()));
        arguments.push_back(nullptr);
        pid_t child = 0;
        if (posix_spawnp(&child, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0)
            return false;
        int status = 0;
        return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // xdotool on the window; its events are in the client's queue once it returns.
    void Xdotool(const std::vector<std::string>& steps)
    {
        std::vector<std::string> command = {"xdotool"};
        command.insert(command.end(), steps.begin(), steps.end());
        std::string joined;
        for (const std::string& part : command)
            joined += part + " ";
        Check(Run(command), "ran " + joined);
        // xdotool's requests were handled when it closed its connection; a round trip on
        // ours after that sees every event they made.
        XSync(s_Display, 0);
    }

    std::string WindowId()
    {
        return std::to_string(host::GetDesktopWindowId());
    }

    // Waits for the graphics device, so that the frame's present (and its blit) is done.
    void FinishPresents()
    {
        if (GfxDevice* device = GetUncheckedGraphicsDevice())
            device->Finish();
    }

    void RecordTouches(int64_t frame)
    {
        const int count = GetTouchCount();
        for (int i = 0; i < count; ++i)
        {
            TouchRecord record;
            if (GetTouchRecord(i, record) && record.phase != TouchRecord::kStationary)
                s_Touches.push_back(SeenTouch{frame, record});
        }
    }

    void SetFocus(unsigned long window)
    {
        XSetInputFocus(s_Display, window != 0 ? (::Window)window : None, RevertToNone, CurrentTime);
        XSync(s_Display, 0);
    }

    void AskToClose()
    {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = host::GetDesktopWindowId();
        event.xclient.message_type = XInternAtom(s_Display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long)XInternAtom(s_Display, "WM_DELETE_WINDOW", False);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(s_Display, host::GetDesktopWindowId(), False, NoEventMask, &event);
        XSync(s_Display, 0);
    }

    void CheckWindow()
    {
        XWindowAttributes attributes = {};
        Check(XGetWindowAttributes(s_Display, host::GetDesktopWindowId(), &attributes) != 0, "the window exists");
        Check(attributes.width == kScreenWidth * kScreenScale && attributes.height == kScreenHeight * kScreenScale,
              "the window has the profile's size in pixels (" + std::to_string(attributes.width) + "x" +
                  std::to_string(attributes.height) + ")");
        Check(attributes.map_state == IsViewable, "the window is shown");
        char* name = nullptr;
        Check(XFetchName(s_Display, host::GetDesktopWindowId(), &name) != 0 && name != nullptr &&
                  strcmp(name, "Orlavo") == 0,
              "the window carries the application's name");
        if (name != nullptr)
            XFree(name);
    }

    void OnFrame(void*, int64_t frame, bool terminating)
    {
        if (terminating)
            return;
        RecordTouches(frame);
        switch (frame)
        {
            case 2:
                CheckWindow();
                SetFocus(host::GetDesktopWindowId());
                break;
            case kCaptureFrame:
                FinishPresents();
                Check(Run({"xwd", "-id", WindowId(), "-silent", "-out", s_Capture}), "xwd captures the window");
                break;
            case 62: Xdotool({"mousemove", "--window", WindowId(), "300", "200", "click", "1"}); break;
            case 70: Xdotool({"mousemove", "--window", WindowId(), "100", "100", "mousedown", "1"}); break;
            case 72: Xdotool({"mousemove", "--window", WindowId(), "200", "160"}); break;
            case 74: Xdotool({"mouseup", "1"}); break;
            case 78:
                HostKeyboardCreate(0, false, false, false, false, "", "");
                HostKeyboardShow();
                break;
            case 80: Xdotool({"type", "--delay", "0", "hey"}); break;
            case 82:
                s_TextTyped = HostKeyboardGetText();
                Xdotool({"key", "BackSpace"});
                break;
            case 84:
                s_TextAfterDelete = HostKeyboardGetText();
                Xdotool({"key", "Return"});
                break;
            case 86:
                s_DoneAfterReturn = HostKeyboardIsDone();
                HostKeyboardCreate(0, false, false, false, false, "x", "");
                HostKeyboardShow();
                break;
            case 87: Xdotool({"key", "Escape"}); break;
            case 88:
                s_CanceledAfterEscape = HostKeyboardWasCanceled();
                SetFocus(0);
                break;
            case 90:
                s_StateAfterFocusOut = host::Application::Shared().GetState();
                SetFocus(host::GetDesktopWindowId());
                break;
            case 92: s_StateAfterFocusIn = host::Application::Shared().GetState(); break;
            case 93:
                // A click with Control held: a second finger mirrored through the centre.
                Xdotool({"mousemove", "--window", WindowId(), "400", "300", "keydown", "ctrl", "click", "1", "keyup", "ctrl"});
                break;
            case 100:
                // A user turns the window from wide to tall.
                XResizeWindow(s_Display, host::GetDesktopWindowId(), kTallWidth, kTallHeight);
                XSync(s_Display, 0);
                break;
            case 106:
                s_TallScreen = host::Screen::Main().GetBounds().size;
                s_TallOrientation = host::GetStatusBarOrientation();
                break;
            case 130:
                s_ClosedAt = frame;
                AskToClose();
                break;
            default: break;
        }
    }

    void OnWillTerminate(void*, const host::Notification&)
    {
        s_WillTerminate = true;
    }

    // RGBA rows top-down.
    bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& pixels)
    {
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
            return false;
        image.format = PNG_FORMAT_RGBA;
        pixels.resize(PNG_IMAGE_SIZE(image));
        width = (int)image.width;
        height = (int)image.height;
        return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    }

    uint32_t BigEndian(const uint8_t* p)
    {
        return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
    }

    // An xwd file of a 24-bit TrueColor window (32 bits a pixel) as RGBA rows top-down.
    bool ReadXwd(const std::string& path, int& width, int& height, std::vector<uint8_t>& pixels)
    {
        FILE* file = fopen(path.c_str(), "rb");
        if (file == nullptr)
            return false;
        std::vector<uint8_t> bytes;
        uint8_t buffer[65536];
        size_t read;
        while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + read);
        fclose(file);
        if (bytes.size() < 100)
            return false;
        uint32_t field[25];
        for (int i = 0; i < 25; ++i)
            field[i] = BigEndian(&bytes[(size_t)i * 4]);
        const uint32_t headerSize = field[0], byteOrder = field[7], bitsPerPixel = field[11], bytesPerLine = field[12];
        const uint32_t masks[3] = {field[14], field[15], field[16]};
        const uint32_t colors = field[19];
        width = (int)field[4];
        height = (int)field[5];
        const size_t start = headerSize + (size_t)colors * 12;
        if (bitsPerPixel != 32 || start + (size_t)bytesPerLine * height > bytes.size())
            return false;
        pixels.assign((size_t)width * height * 4, 255);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const uint8_t* p = &bytes[start + (size_t)y * bytesPerLine + (size_t)x * 4];
                const uint32_t value = byteOrder == 0 ? (uint32_t)p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24
                                                      : BigEndian(p);
                for (int c = 0; c < 3; ++c)
                {
                    const uint32_t mask = masks[c];
                    const int shift = mask != 0 ? __builtin_ctz(mask) : 0;
                    pixels[((size_t)y * width + x) * 4 + c] = (uint8_t)((value & mask) >> shift);
                }
            }
        return true;
    }

    void CheckCaptureMatchesPicture()
    {
        int pw = 0, ph = 0, xw = 0, xh = 0;
        std::vector<uint8_t> picture, capture;
        const std::string png = s_Folder + "/shots/" + FrameScreenshotName(kCaptureFrame).c_str();
        Check(ReadPng(png, pw, ph, picture), "the client wrote a picture of frame 60");
        Check(ReadXwd(s_Capture, xw, xh, capture), "the capture of the window is readable");
        if (picture.empty() || capture.empty())
            return;
        Check(pw == xw && ph == xh, "the picture and the window have one size");
        if (pw != xw || ph != xh)
            return;
        int worst = 0;
        for (size_t i = 0; i < picture.size(); ++i)
            if (i % 4 != 3)
                worst = std::max(worst, abs((int)picture[i] - (int)capture[i]));
        Check(worst <= 2, "the window shows frame 60's picture (largest channel difference " + std::to_string(worst) + ")");
    }

    // The touches seen, finger by finger, as "phase@x,y" of their raw (view point) positions.
    std::vector<std::string> Phases(int64_t from, int64_t to)
    {
        std::vector<std::string> phases;
        for (const SeenTouch& seen : s_Touches)
            if (seen.frame >= from && seen.frame < to)
                phases.push_back(std::to_string(seen.record.phase) + "@" + std::to_string((int)seen.record.rawPosition[0]) +
                                 "," + std::to_string((int)seen.record.rawPosition[1]));
        return phases;
    }

    std::string Join(const std::vector<std::string>& parts)
    {
        std::string joined;
        for (const std::string& part : parts)
            joined += part + " ";
        return joined;
    }

    void CheckTouches()
    {
        // Window pixels over the screen's scale 2: (300, 200) is the point (150, 100).
        const std::vector<std::string> click = Phases(62, 70);
        Check(click == std::vector<std::string>{"0@150,100", "3@150,100"}, "a click is one touch began and ended: " + Join(click));
        // The mirror of (200, 150) on a 640 x 400 screen.
        const std::vector<std::string> pinch = Phases(93, 100);
        Check(pinch == std::vector<std::string>{"0@200,150", "0@440,250", "3@200,150", "3@440,250"},
              "a click with Control is two touches, the second mirrored: " + Join(pinch));
        const std::vector<std::string> drag = Phases(70, 78);
        Check(drag == std::vector<std::string>{"0@50,50", "1@100,80", "3@100,80"},
              "a drag is began, moved and ended: " + Join(drag));
        for (const SeenTouch& seen : s_Touches)
            if (seen.frame >= 62 && seen.frame < 70 && seen.record.phase == TouchRecord::kBegan)
            {
                // Engine pixels from the bottom left: 150 of 640 points, 100 of 400 from the top.
                Check(seen.record.position[0] == 300.0f && seen.record.position[1] == 600.0f,
                      "the click is at engine pixel (300, 600)");
            }
    }

    // The engine's own sample scene, whose screen is the window's size (the client's content
    // sets a resolution of its own).
    bool BuildBundle(const char* builder, const std::string& bundle)
    {
        return Run({builder, "--engine-only", bundle});
    }
}

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: %s <morva_build_data>\n", argv[0]);
        return 2;
    }
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    s_Display = XOpenDisplay(nullptr);
    if (s_Display == nullptr)
    {
        fprintf(stderr, "no X server at DISPLAY (run under Tools/with-xvfb.sh)\n");
        return 1;
    }
    char pattern[] = "/tmp/morva_window_XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (folder == nullptr)
        return 2;
    s_Folder = folder;
    s_Capture = s_Folder + "/window.xwd";
    const std::string bundle = s_Folder + "/bundle";
    Check(BuildBundle(argv[1], bundle), "the data-folder builder writes the bundle");
    const std::string profile = s_Folder + "/profile.json";
    if (FILE* file = fopen(profile.c_str(), "w"))
    {
        fprintf(file, "{\"screenWidth\": %d, \"screenHeight\": %d, \"screenScale\": %d}", kScreenWidth, kScreenHeight,
                kScreenScale);
        fclose(file);
    }
    setenv("MORVA_DEVICE_PROFILE", profile.c_str(), 1);

    InstallAssetBundleStreamLoader();
    InstallGLESContextHooks();
    host::Application::Shared().AddFrameObserver(&OnFrame, nullptr);
    host::NotificationCenter::Default().AddObserver(&s_WillTerminate, &OnWillTerminate,
                                                    host::kApplicationWillTerminateNotification);

    // The life-cycle lines go to standard output: into a file, read after.
    const std::string output = s_Folder + "/stdout.txt";
    fflush(stdout);
    const int saved = dup(1);
    const int file = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(file, 1);
    close(file);
    const std::string shots = s_Folder + "/shots";
    const std::string limit = std::to_string((int)kFrameLimit);
    const char* arguments[] = {argv[0], "-window", "-frames", limit.c_str(), "-screenshots", shots.c_str(),
                               "-screenshot-every", "30", bundle.c_str(), nullptr};
    const int result = ProcessEntry(9, const_cast<char**>(arguments));
    fflush(stdout);
    dup2(saved, 1);
    close(saved);

    Check(result == 0, "the client exits with 0");
    const int64_t frames = host::Application::Shared().GetFrameCount();
    Check(s_ClosedAt > 0 && frames < kFrameLimit, "closing the window ended the run (" + std::to_string(frames) + " frames)");
    Check(s_WillTerminate, "the application went through will-terminate");
    std::string lines;
    if (FILE* in = fopen(output.c_str(), "r"))
    {
        char buffer[4096];
        size_t read;
        while ((read = fread(buffer, 1, sizeof(buffer), in)) > 0)
            lines.append(buffer, read);
        fclose(in);
    }
    Check(lines.find("-> applicationWillTerminate()\n") != std::string::npos, "the will-terminate line is printed");
    Check(!host::IsDesktopWindowOpen(), "the window is gone after the run");

    CheckCaptureMatchesPicture();
    CheckTouches();
    Check(s_TextTyped == "hey", "typed keys reach the keyboard's text (\"" + s_TextTyped + "\")");
    Check(s_TextAfterDelete == "he", "Backspace deletes the last character (\"" + s_TextAfterDelete + "\")");
    Check(s_DoneAfterReturn, "Return ends the keyboard as done");
    Check(s_CanceledAfterEscape, "Escape cancels the keyboard");
    int lw = 0, lh = 0;
    std::vector<uint8_t> last;
    Check(ReadPng(s_Folder + "/shots/" + FrameScreenshotName(frames).c_str(), lw, lh, last),
          "the last frame before the end has its picture too (frame " + std::to_string(frames) + ")");
    Check(s_StateAfterFocusOut == host::Application::kInactive, "focus lost resigns the application");
    Check(s_StateAfterFocusIn == host::Application::kActive, "focus regained activates it again");
    // Window pixels over the screen's scale 2.
    Check(s_TallScreen.width == kTallWidth / 2.0 && s_TallScreen.height == kTallHeight / 2.0,
          "a resize changes the screen's size (" + std::to_string(s_TallScreen.width) + "x" +
              std::to_string(s_TallScreen.height) + ")");
    Check(s_TallOrientation == 1, "a window turned tall is a portrait screen");
    int tw = 0, th = 0;
    std::vector<uint8_t> tall;
    const bool readTall = ReadPng(s_Folder + "/shots/" + FrameScreenshotName(120).c_str(), tw, th, tall);
    Check(readTall && tw == kTallWidth && th == kTallHeight,
          "the client draws at the new size (frame 120 is " + std::to_string(tw) + "x" + std::to_string(th) + ")");

    XCloseDisplay(s_Display);
    if (s_Failures == 0)
        (void)system(("rm -rf '" + s_Folder + "'").c_str());
    else
        fprintf(stderr, "kept %s\n", s_Folder.c_str());
    if (s_Failures == 0)
        printf("ScenarioDesktopWindow: passed\n");
    return s_Failures == 0 ? 0 : 1;
}
