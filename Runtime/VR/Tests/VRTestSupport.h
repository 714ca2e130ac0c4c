/*
 * Lets VR tests run against a provider whose answers they set and whose events they read back.
 * VRFixture builds the surroundings, StartFake() registers and loads a descriptor whose functions
 * draw on the one ProviderScript, and TakeLog() hands over what was recorded since. Values that
 * Initialize copies into the device state must be set before StartFake(), while poses, controllers
 * and the absent, quit and restart answers are read at call time and may change while the device
 * runs. ConsoleCapture and ScopedArguments replace process-wide state for the length of a scope.
 */
#pragma once
// Test support for the VR display: a recording provider (a C function table that logs
// every call and event into one process log, answering from a scripted setup), a fixture
// with the recording device, a headless screen, build and player settings listing the
// devices, the registry emptied and the manager started, and console capture.

#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Tests/RecordingAudio.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/VR/VRDevice.h"
#include "Runtime/VR/VRDeviceManager.h"
#include "Runtime/VR/VRDeviceRegistry.h"
#include "Runtime/VR/VRNodeTracker.h"
#include "Runtime/VR/VRProvider.h"

namespace vrtest
{
    // What the recording provider answers; reset by every fixture.
    struct ProviderScript
    {
        bool initializeResult = true;
        bool present = true;
        bool userAbsent = false;
        bool quit = false;
        bool restart = false;
        int prepareResult = 1;
        bool useNodeTracking = false;
        bool projection = false;  // getProjection answers a matrix with 42 in element 0
        int frameSync = 0;
        float renderScaleOffset = 0.0f;
        uint8_t cannotUnload = 0;
        uint8_t pauseWhenAbsent = 0;
        uint8_t eyeSeparationValid = 0;
        uint8_t invertEyeOffset = 0;
        std::vector<VRNodePose> poses;
        std::vector<VRControllerState> controllers;
        // Raw pointers, handed out as they are: the script does not own the bytes, so a test must
        // keep them alive.
        const uint8_t* audioOutput = nullptr;
        const uint8_t* audioInput = nullptr;
        std::vector<std::string> log;
    };
    // One instance behind a function, because the provider callbacks are plain function pointers
    // and cannot carry a reference to a fixture. The static of an inline function is shared by all
    // source files that include this header.
    inline ProviderScript& Script()
    {
        static ProviderScript script;
        return script;
    }
    inline void Log(const std::string& line) { Script().log.push_back(line); }

    inline bool Initialize(VRDeviceState* state, bool enable)
    {
        ProviderScript& s = Script();
        // Logged before the result is decided, so a refused attempt still leaves its line. On
        // refusal the state stays untouched.
        Log(std::string("initialize ") + (enable ? "1" : "0"));
        if (!s.initializeResult)
            return false;
        state->frameSync = s.frameSync;
        state->renderScaleOffset = s.renderScaleOffset;
        state->useNodeTracking = s.useNodeTracking ? 1 : 0;
        state->cannotUnload = s.cannotUnload;
        state->pauseWhenAbsent = s.pauseWhenAbsent;
        state->eyeSeparationValid = s.eyeSeparationValid;
        state->invertEyeOffset = s.invertEyeOffset;
        state->onEvent = [](int code, intptr_t data) { Log("main " + std::to_string(code) + " " + std::to_string(data)); };
        state->onRenderEvent = [](int code, intptr_t data) { Log("render " + std::to_string(code) + " " + std::to_string(data)); };
        // False marks the end of the list: with two poses scripted, indices 0 and 1 are answered,
        // and index 2 returns false with the pose unwritten.
        state->getNodePose = [](int index, VRNodePose* pose) {
            if (index >= (int)Script().poses.size())
                return false;
            *pose = Script().poses[index];
            return true;
        };
        state->isUserAbsent = [] { return Script().userAbsent; };
        state->quitRequested = [] { return Script().quit; };
        state->restartRequested = [] { return Script().restart; };
        state->idleWhilePaused = [] { Log("idle"); };
        // The same matrix is answered whatever the arguments, so finding 42 in element 0 shows
        // that the provider's projection was used.
        state->getProjection = [](int, Matrix4x4f* matrix, float, float) {
            if (!Script().projection)
                return false;
            *matrix = Matrix4x4f::identity;
            (*matrix)[0] = 42.0f;
            return true;
        };
        // Bounded by both the capacity and the script. No count is returned, and records past the
        // scripted ones keep what the caller put there.
        state->getControllers = [](VRControllerState* records, int capacity) {
            for (int i = 0; i < capacity && i < (int)Script().controllers.size(); ++i)
                records[i] = Script().controllers[i];
        };
        return true;
    }

    // A descriptor of that name; with functions, every descriptor entry records.
    inline VRDeviceDescriptor MakeDescriptor(const char* name, bool functions = true)
    {
        VRDeviceDescriptor d;
        // Zeroing leaves the function entries null when functions is false. It also terminates
        // both names, since strncpy adds no terminator when a name fills the size - 1 bytes it may
        // write.
        memset(&d, 0, sizeof(d));
        strncpy(d.deviceName, name, sizeof(d.deviceName) - 1);
        strncpy(d.productName, name, sizeof(d.productName) - 1);
        if (!functions)
            return d;
        d.initialize = &Initialize;
        d.isPresent = [] { return Script().present; };
        d.prepareGraphics = [](void*) { return Script().prepareResult; };
        d.getAudioOutputId = [] { return Script().audioOutput; };
        d.getAudioInputId = [] { return Script().audioInput; };
        return d;
    }

    // The default rotation is the identity, so tests of positions pass three numbers only.
    // Rotation is stored in the order x, y, z, w.
    inline VRNodePose Pose(const char* name, float x, float y, float z, float qx = 0, float qy = 0, float qz = 0, float qw = 1)
    {
        VRNodePose pose;
        memset(&pose, 0, sizeof(pose));
        strncpy(pose.name, name, sizeof(pose.name) - 1);
        pose.position[0] = x, pose.position[1] = y, pose.position[2] = z;
        pose.rotation[0] = qx, pose.rotation[1] = qy, pose.rotation[2] = qz, pose.rotation[3] = qw;
        return pose;
    }

    inline VRControllerState Controller(const char* name)
    {
        VRControllerState c;
        memset(&c, 0, sizeof(c));
        strncpy(c.name, name, sizeof(c.name) - 1);
        // Axes and buttons start at 255 rather than zero, so a test has to set the entries it
        // relies on, as with buttons[3] = 1 and axes[2] = 0.5.
        for (float& axis : c.axes)
            axis = 255.0f;
        for (uint8_t& button : c.buttons)
            button = 255;
        return c;
    }

    // Collects console prints while alive.
    class ConsoleCapture
    {
    public:
        ConsoleCapture()
        {
            // The hook is a static function and finds its object through s_Current, so only one
            // capture can be active at a time. The pointer is set before the hook is installed and
            // cleared after it is removed.
            s_Current = this;
            SetPrintfConsoleHook(&Hook);
        }
        ~ConsoleCapture()
        {
            SetPrintfConsoleHook(nullptr);
            s_Current = nullptr;
        }
        std::vector<std::string> lines;

    private:
        static bool Hook(int, const char* format, va_list args)
        {
            char buffer[512];
            // Longer prints are cut to 511 characters plus the terminator, so tests should match
            // text near the start of a line.
            vsnprintf(buffer, sizeof(buffer), format, args);
            if (s_Current != nullptr)
                s_Current->lines.push_back(buffer);
            return false;
        }
        static inline ConsoleCapture* s_Current = nullptr;
    };

    class VRFixture : public cameratest::CameraFixture
    {
    protected:
        void SetUp() override
        {
            cameratest::CameraFixture::SetUp();
            // Script, registry and device list are put in a known state before the module starts,
            // so nothing carries over from an earlier test.
            Script() = ProviderScript();
            ClearVRDeviceRegistry();
            SetBuildDevices({"cardboard", "None", "fake"});
            VRModuleStart();
        }
        void TearDown() override
        {
            // The module stops first, while the registry and the settings members still exist;
            // those members are destroyed only after TearDown. The audio and pause hooks are
            // process-wide, so they are reset for the next test.
            VRModuleStop();
            ClearVRDeviceRegistry();
            SetIAudio(nullptr);
            SetVRPlayerPauseFunction(nullptr);
            cameratest::CameraFixture::TearDown();
        }

        void SetBuildDevices(std::vector<const char*> names)
        {
            m_Build->enabledVRDevices.clear();
            for (const char* name : names)
                m_Build->enabledVRDevices.push_back(core::string(name));
        }
        void Register(const char* name, bool functions = true)
        {
            const VRDeviceDescriptor d = MakeDescriptor(name, functions);
            RegisterDevice(&d);
        }
        VRDeviceManager& Manager() { return *GetVRDeviceManager(); }
        // The fake device loaded, initialized with rendering enabled and started.
        VRDevice& StartFake()
        {
            Register("fake");
            Manager().LoadDevice({core::string("fake")}, true);
            VRDevice* device = GetVRDevice();
            EXPECT_NE(device, nullptr);
            device->StartRendering();
            // Drops the lines from loading and starting, so TakeLog() returns only what the test
            // itself causes.
            Script().log.clear();
            return *device;
        }
        std::vector<std::string> TakeLog()
        {
            std::vector<std::string> log;
            // The swap also empties the script's log, so a second call returns just the lines
            // added since the first.
            log.swap(Script().log);
            return log;
        }

        // Declared first, so it is constructed before the settings managers below and destroyed
        // after them.
        ConsoleCapture m_Console;  // keeps the console quiet; tests read its lines
        cameratest::ScopedGameManager<BuildSettings> m_Build{kBuildSettingsSlot};
        cameratest::ScopedGameManager<PlayerSettings> m_Player{kPlayerSettingsSlot};
        cameratest::ScopedGameManager<InputManager> m_Input{kInputManagerSlot};
    };

    // Sets the process arguments for the scope and restores them.
    class ScopedArguments
    {
    public:
        // Only the pointers are copied, so the strings must outlive the scope. m_Saved is filled
        // before SetupArgv replaces the current arguments.
        explicit ScopedArguments(std::vector<const char*> arguments) : m_Saved(GetArgv(), GetArgv() + GetArgc()), m_Arguments(arguments)
        {
            // Takes the place of the program name: {"-a"} becomes {"test", "-a"} with a count of
            // 2. It is inserted before data() is taken, because the insertion may move the array.
            m_Arguments.insert(m_Arguments.begin(), "test");
            SetupArgv((int)m_Arguments.size(), m_Arguments.data());
        }
        // The process keeps the array it is handed: the restored one must outlive the scope.
        ~ScopedArguments()
        {
            static std::vector<const char*> s_Restored;
            // m_Saved dies with this object, so its pointers are copied to static storage before
            // being handed over.
            s_Restored = m_Saved;
            SetupArgv((int)s_Restored.size(), s_Restored.data());
        }

    private:
        std::vector<const char*> m_Saved;
        std::vector<const char*> m_Arguments;
    };
}
