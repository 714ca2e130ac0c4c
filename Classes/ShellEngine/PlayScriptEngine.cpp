// [SECTION] Play scripts on the running client: objects by hierarchy path and their
// rectangles on the screen (an overlay canvas's world is the screen's pixels; a camera's
// canvas goes through its camera), touches through the host as a person's finger, text and
// keys through the host keyboard, pictures of the presented frames.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "Classes/ShellEngine/FrameScreenshots.h"
#include "Classes/ShellEngine/PlayScript.h"
#include "Platform/Graphics/EAGLLayer.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/HostRunLoop.h"
#include "Platform/Host/HostShell.h"
#include "Platform/Host/HostTextInput.h"
#include "Platform/Host/HostTouch.h"
#include "Platform/Host/HostViews.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ObjectQueries.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/UI/Canvas/Canvas.h"

namespace
{
    // The finger every tap of a play uses; far from the window's own.
    constexpr uint64_t kPlayTouchIdentity = 0x706c6179;

    // Transforms a point by the full 4x4 matrix and divides by the resulting w, so a projective
    // matrix works as well as an affine one. With a bottom row of 0, 0, 0, 1 w is 1 and the
    // division changes nothing. A w of exactly 0 is replaced by 1, which keeps infinities out of
    // the rectangle built from these points.
    Vector3f WorldPoint(const Matrix4x4f& m, const Vector3f& p)
    {
        const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
        const float d = w != 0.0f ? w : 1.0f;
        return Vector3f((m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3)) / d,
                        (m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3)) / d,
                        (m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3)) / d);
    }

    // The PlayDriver over the live engine and host. It keeps two pieces of state between calls:
    // the copy of the last presented frame, which the main screen feeds, and the view that took
    // the finger's down, which the matching up goes to. It also switches the engine's global flag
    // for skipped drawing, so its lifetime bounds the time that flag may be set.
    class EnginePlayDriver : public play::PlayDriver
    {
    public:
        EnginePlayDriver(const std::string& folder, bool drawPicturedOnly) : m_Folder(folder), m_DrawPicturedOnly(drawPicturedOnly)
        {
            // The screen holds the address of m_Pictures from here on, so the driver must stay
            // where it was built until its destructor unregisters it.
            host::AddScreenOutput(&host::Screen::Main(), &m_Pictures);
            SetFrameDrawingSkipped(m_DrawPicturedOnly);
        }
        ~EnginePlayDriver() override
        {
            // Drawing is switched back on because the flag belongs to the engine and outlives the
            // driver; left set, the client would go on running without drawing. The output is
            // unregistered here, before the member it points to is destroyed.
            SetFrameDrawingSkipped(false);
            host::RemoveScreenOutput(&m_Pictures);
        }

        void ScreenSize(double* width, double* height) override
        {
            // The host gives bounds in points, while scripts and pictures count pixels: bounds of
            // 375 by 667 at scale 2 give 750 by 1334.
            const host::Screen& screen = host::Screen::Main();
            const host::Rect bounds = screen.GetBounds();
            *width = bounds.size.width * screen.GetScale();
            *height = bounds.size.height * screen.GetScale();
        }

        bool FindActive(const std::string& path, play::PlayRect* rect) override
        {
            // Scripts write paths without a leading slash, so "Start/Panel/btnSignIn" is looked up
            // as "/Start/Panel/btnSignIn".
            Transform* transform = Transform::FindFromRoots(("/" + path).c_str());
            GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
            // An object that is inactive itself or under an inactive parent counts as not found,
            // which is what lets a "wait gone" end on hiding as well as on destruction.
            if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
                return false;
            *rect = play::PlayRect();
            UI::RectTransform* rectTransform = dynamic_cast<UI::RectTransform*>(transform);
            if (rectTransform == nullptr)
                return true;  // active, but with no rectangle to tap
            const Rectf r = rectTransform->GetRect();
            const Matrix4x4f toWorld = rectTransform->GetLocalToWorldMatrix();
            // All four corners are carried through, not just two opposite ones, because a rotated
            // or mirrored object may have its extremes at any of them. The result is the upright
            // box around the transformed shape.
            const Vector3f local[4] = {Vector3f(r.x, r.y, 0.0f), Vector3f(r.x, r.y + r.height, 0.0f), Vector3f(r.x + r.width, r.y + r.height, 0.0f),
                                       Vector3f(r.x + r.width, r.y, 0.0f)};
            UI::Canvas* canvas = static_cast<UI::Canvas*>(GetComponentInParent(*gameObject, ::TypeOf<UI::Canvas>()));
            // The camera stays null for an overlay canvas, for an object under no canvas and for a
            // canvas without a world camera; the world position is then taken directly as engine
            // pixels.
            const Camera* camera = canvas != nullptr && canvas->GetRenderMode() != UI::kRenderModeScreenOverlay ? canvas->GetWorldCamera() : nullptr;
            double width = 0, height = 0;
            ScreenSize(&width, &height);
            // The limits start inside out, so the first corner replaces all four of them.
            double left = 1e30, right = -1e30, bottom = 1e30, top = -1e30;
            for (const Vector3f& corner : local)
            {
                Vector3f screen = WorldPoint(toWorld, corner);
                if (camera != nullptr)
                    screen = camera->WorldToScreenPoint(screen);
                left = std::min(left, (double)screen.x), right = std::max(right, (double)screen.x);
                bottom = std::min(bottom, (double)screen.y), top = std::max(top, (double)screen.y);
            }
            // The engine's screen may be smaller than the one shown (a game lowers its
            // resolution; the frame is stretched over the screen, and touches are read back
            // in the engine's pixels): its pixels are scaled to the pictures'.
            const ScreenManager* engineScreen = GetScreenManagerPtr();
            // Without a screen manager, or before it has a size, the factors stay 1, which also
            // avoids a division by zero.
            const bool sized = engineScreen != nullptr && engineScreen->GetWidth() > 0 && engineScreen->GetHeight() > 0;
            const double toX = sized ? width / engineScreen->GetWidth() : 1.0;
            const double toY = sized ? height / engineScreen->GetHeight() : 1.0;
            // The engine counts from the bottom left, the pictures from the top left.
            rect->x = left * toX;
            // The top edge becomes y after the flip. With a picture 1334 high over an engine
            // screen 667 high, toY is 2; an object from 500 to 600 in engine pixels gets y = 1334
            // - 1200 = 134 and height 200.
            rect->y = height - top * toY;
            rect->width = (right - left) * toX;
            rect->height = (top - bottom) * toY;
            return true;
        }

        bool Touch(bool down, double x, double y) override
        {
            host::Window* window = host::Window::GetKeyWindow();
            if (window == nullptr)
                return false;
            const double scale = host::Screen::Main().GetScale();
            // Script pixels become host points: at scale 2 the pixel 200,134 is the point 100,67.
            const host::Point point = {x / scale, y / scale};
            // Only the down looks for a view. The up goes to the same view even if another has
            // come to cover the point meanwhile, as a finger's touch stays with the view it began
            // in. An up with no down before it finds m_TouchView null and returns false.
            if (down)
                m_TouchView = host::HitTestView(window, point);
            if (m_TouchView == nullptr)
                return false;
            host::Touch touch;
            touch.identity = kPlayTouchIdentity;
            touch.phase = down ? host::kTouchPhaseBegan : host::kTouchPhaseEnded;
            touch.view = m_TouchView;
            touch.location = touch.preciseLocation = host::ConvertPoint(point, nullptr, m_TouchView);
            // The finger never moves between down and up, so the previous location equals the
            // current one and no drag is reported.
            touch.previousLocation = touch.precisePreviousLocation = touch.location;
            touch.timestamp = HostGetTime();
            touch.force = touch.maximumPossibleForce = 1.0;
            host::InjectTouches(down ? host::kTouchesBegan : host::kTouchesEnded, &touch, 1);
            if (!down)
                m_TouchView = nullptr;
            return true;
        }

        bool HasKeyboard() override { return host::TextInput::GetFirstResponder() != nullptr; }

        void TypeText(const std::string& utf8) override { host::TypeText(utf8.c_str()); }

        void PressKey(play::PlayKey key) override
        {
            switch (key)
            {
                case play::PlayKey::kReturn:
                    // A single-line field answers Return itself; elsewhere Return is Done.
                    if (dynamic_cast<host::TextField*>(host::TextInput::GetFirstResponder()) != nullptr)
                        host::TapReturn();
                    else
                        host::TapDone();
                    break;
                case play::PlayKey::kBackspace: host::DeleteBackward(); break;
                case play::PlayKey::kEscape: host::TapCancel(); break;
            }
        }

        // Lifts the skipping until WritePicture puts it back. When every frame is drawn anyway
        // this changes nothing.
        void DrawNextFrame() override { SetFrameDrawingSkipped(false); }

        bool WritePicture(const std::string& name, const std::vector<play::PlayRect>& masks, std::string* why) override
        {
            const std::string base = (m_Folder.empty() ? std::string(".") : m_Folder) + "/" + name;
            core::string reason;
            const PresentedFrameCopy::WriteOutcome outcome = m_Pictures.Write((base + ".png").c_str(), &reason);
            // Set back before the outcome is looked at, so a picture that fails also returns the
            // engine to skipping frames.
            SetFrameDrawingSkipped(m_DrawPicturedOnly);
            if (outcome != PresentedFrameCopy::kWritten)
            {
                *why = reason.c_str();
                return false;
            }
            // The file is made even when there are no masks, so an empty one replaces whatever an
            // earlier run left under that name. Values are rounded to whole pixels: a width of
            // 10.6 is written as 11.
            FILE* file = fopen((base + ".masks").c_str(), "w");
            bool written = file != nullptr;
            for (const play::PlayRect& m : masks)
                written = written && fprintf(file, "%.0f,%.0f,%.0f,%.0f\n", m.x, m.y, m.width, m.height) > 0;
            // Closing flushes the buffered lines, so a full disk may show only here; its failure
            // counts as a failed write.
            if (file != nullptr && fclose(file) != 0)
                written = false;
            if (!written)
                *why = "its masks could not be written to " + base + ".masks";
            LogString(("play: picture " + base + ".png").c_str());
            return written;
        }

        bool SayToPlatform(const std::string& word, std::string* why) override { return play::AppendPlatformWord(PlatformRun(), word, why); }

        bool PlatformTookWords() override { return play::PlatformWordsTaken(PlatformRun()); }

        // The exit code is not needed here, since StopPlayScript reads it from the runner.
        // Termination is handed to the main run loop instead of being called directly, because the
        // runner works inside a frame observer.
        void Finish(int) override { host::RunLoop::Main().Perform(&TerminateTask, nullptr); }

    private:
        static void TerminateTask(void*) { host::Application::Shared().Terminate(); }

        static std::string PlatformRun()
        {
            const char* folder = getenv(play::kPlatformRunVariable);
            return folder != nullptr ? std::string(folder) : std::string();
        }

        std::string m_Folder;
        bool m_DrawPicturedOnly;
        PresentedFrameCopy m_Pictures;  // the last frame presented on the main screen
        host::View* m_TouchView = nullptr;
    };

    // One run of a script. The runner keeps a reference to *driver, so driver must be declared
    // first: members are built in that order and destroyed in reverse, and the runner never
    // outlives what it refers to.
    struct PlayState
    {
        std::unique_ptr<play::PlayDriver> driver;
        play::PlayRunner runner;
        PlayState(const std::string& folder, std::vector<play::PlayStep> steps, bool drawPicturedOnly)
            : driver(play::MakeEnginePlayDriver(folder, drawPicturedOnly)), runner(std::move(steps), *driver)
        {
        }
    };

    // The run in progress, or null when there is none. s_PlayExitCode keeps the last run's result
    // after the run itself is deleted.
    PlayState* s_Play = nullptr;
    int s_PlayExitCode = 0;

    void OnPlayFrame(void* data, int64_t, bool terminating)
    {
        PlayState* state = static_cast<PlayState*>(data);
        // No step runs on the terminating call. A script still unfinished at that point stays so,
        // and StopPlayScript reports it as failed.
        if (!terminating)
            state->runner.OnFrame();
    }

    bool ReadPlayScriptFile(const char* path, std::string* text)
    {
        FILE* file = fopen(path, "rb");
        if (file == nullptr)
            return false;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
            text->append(buffer, n);
        // fread returns 0 both at the end of the file and on an error; ferror tells them apart, so
        // a partly read script is not taken for a whole one.
        const bool ok = ferror(file) == 0;
        fclose(file);
        return ok;
    }
}

std::unique_ptr<play::PlayDriver> play::MakeEnginePlayDriver(const std::string& picturesFolder, bool drawPicturedOnly)
{
    return std::make_unique<EnginePlayDriver>(picturesFolder, drawPicturedOnly);
}

bool StartPlayScript(const char* scriptPath, const char* picturesFolder, std::string* reason, bool drawPicturedOnly)
{
    std::string text, error;
    if (scriptPath == nullptr || !ReadPlayScriptFile(scriptPath, &text))
    {
        *reason = std::string(scriptPath != nullptr ? scriptPath : "(none)") + ": " + strerror(errno);
        return false;
    }
    std::vector<play::PlayStep> steps;
    if (!play::ParsePlayScript(text, &steps, &error))
    {
        *reason = std::string(scriptPath) + ": " + error;
        return false;
    }
    const std::string folder = picturesFolder != nullptr ? picturesFolder : "";
    core::string why;
    if (!folder.empty() && !MakeFolders(folder.c_str(), &why))
    {
        *reason = why.c_str();
        return false;
    }
    // An earlier run is ended only after everything that can fail has passed, so a refused script
    // leaves that run going. It must end before the new state is built, because both use the same
    // clock settings, drawing flag and s_Play.
    StopPlayScript();
    // Each frame takes the display link's step on the host's clock, which the engine's time
    // follows; the clock waits for the real one, so time-outs stay real.
    HostUseVirtualClock(true);
    HostPaceVirtualClock(true);
    TimeManager::SetRealTimeFunction(&HostGetTime);
    s_Play = MORVA_NEW(PlayState, kMemUtility)(folder, std::move(steps), drawPicturedOnly);
    host::Application::Shared().AddFrameObserver(&OnPlayFrame, s_Play);
    // Cleared because ending an earlier run above may have left its code here.
    s_PlayExitCode = 0;
    return true;
}

int StopPlayScript()
{
    // A repeated call changes nothing and returns the same code again; before any run that is 0.
    if (s_Play == nullptr)
        return s_PlayExitCode;
    if (!s_Play->runner.Finished())
    {
        ErrorString("play: the client ended before the script did");
        s_PlayExitCode = play::kPlayStepFailed;
    }
    else
        s_PlayExitCode = s_Play->runner.ExitCode();
    // The observer carries s_Play as its data, so it goes before the state is deleted. The result
    // was read from the runner above for the same reason.
    host::Application::Shared().RemoveFrameObserver(&OnPlayFrame, s_Play);
    MORVA_DELETE(s_Play, kMemUtility);
    s_Play = nullptr;
    // The clock settings are undone in the reverse of the order in which StartPlayScript made
    // them.
    TimeManager::SetRealTimeFunction(nullptr);
    HostPaceVirtualClock(false);
    HostUseVirtualClock(false);
    return s_PlayExitCode;
}
