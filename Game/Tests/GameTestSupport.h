#pragma once
// Helpers of the game's tests: the fake engine (and an empty panel registry) around each test,
// scripts placed on game objects as the engine places them (constructor run), and a wall
// clock the test sets.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "Game/Common/GameUi.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Tests/LaunchedTweens.h"
#include "Game/Tests/RecordingHost.h"
#include "Game/Tests/StandInMembers.h"
#include "Game/UI/RoomOptionsWindows.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/Api/Tests/FakeGui/FakeGui.h"
#include "Platform/ClassLibrary/DateTime.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"

namespace game_test
{
    using namespace quorax;
    using namespace quorax_test;
    using fake_engine::FakeEngine;

    // The engine log entries written while it lives, from any thread (and off the console).
    // The hooks stay installed for the whole run: a connection's pool thread may still log
    // as a capture ends, and swapping hooks under it would race.
    class GameLogCapture
    {
    public:
        GameLogCapture()
        {
            Install();
            std::lock_guard<std::mutex> lock(Mutex());
            s_Current = this;
        }
        ~GameLogCapture()
        {
            std::lock_guard<std::mutex> lock(Mutex());
            s_Current = nullptr;
        }
        // Before any thread that logs is started (each game test's set-up calls it).
        static void Install()
        {
            static std::once_flag once;
            std::call_once(once, [] {
                SetPrintfConsoleHook(Quiet);
                GetEngineCallbacks().logCallbacks.Register(OnLog);
            });
        }
        std::vector<std::string> Messages()
        {
            std::lock_guard<std::mutex> lock(Mutex());
            return m_Messages;
        }
        void Clear()
        {
            std::lock_guard<std::mutex> lock(Mutex());
            m_Messages.clear();
        }
        bool Contains(const std::string& part)
        {
            for (const std::string& m : Messages())
                if (m.find(part) != std::string::npos)
                    return true;
            return false;
        }

    private:
        static std::mutex& Mutex()
        {
            static std::mutex m;
            return m;
        }
        // Printed as usual unless a capture is on.
        static bool Quiet(int, const char*, va_list)
        {
            std::lock_guard<std::mutex> lock(Mutex());
            return s_Current == nullptr;
        }
        static void OnLog(const core::string& message, const core::string&, int, bool)
        {
            std::lock_guard<std::mutex> lock(Mutex());
            if (s_Current != nullptr)
                s_Current->m_Messages.push_back(message.c_str());
        }
        std::vector<std::string> m_Messages;
        static inline GameLogCapture* s_Current = nullptr;
    };

    // The panel registry as before any panel was asked for: no records, no keyed entries,
    // nothing open, and the host a recording one that binds nothing (the game always runs
    // with a host; GameUi replaces it when a test makes the UI service).
    inline void ForgetPanels()
    {
        game::GameUi::Instance = nullptr;
        game::PanelRegistry::ResetForTests();
        RecordingHost::Install(RecordingHost::kNever);
    }

    class GameTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            GameLogCapture::Install();
            FakeEngine::Get().Install();
            // Panels are laid out when they open (scales, anchored positions): every test that
            // opens one needs the transforms, whichever test of the process ran first.
            fake_engine::SpatialFakes::Get().Install();
            // Input fields make a GUI event when they are made (the natives of the fake GUI).
            fake_gui::FakeGui::Get().Install();
            ForgetPanels();
            // The room options windows build their click-name tables again.
            game::RoomOptionsWindowBase::ResetForTests();
            // The engine's own version (the fake answers none): scenes unload by name.
            game::BaseFun::SetEngineVersionForTests(560);
            ForgetTweens();
        }
        void TearDown() override { FakeEngine::Get().Reset(); }
        FakeEngine& Engine() { return FakeEngine::Get(); }

        // A script component on a new game object, its constructor run as the engine runs it.
        template<class T>
        Ref<T> AddScript(const char* objectName)
        {
            return AddScriptTo<T>(Engine().CreateGameObject(objectName));
        }
        // The same on an existing game object.
        template<class T>
        Ref<T> AddScriptTo(Ref<MorvaEngine::GameObject> go)
        {
            Ref<MorvaEngine::Component> c = Engine().AddComponent(go, ClassOf<T>());
            Construct(c);
            return Cast<T>(c);
        }

    public:
        // Runs the constructor of a script the fake engine added (by type, as game code adds
        // them), as the engine runs it.
        static void Construct(const Ref<MorvaEngine::Component>& c)
        {
            // The engine constructs the script before it binds it; a constructor that
            // value-initialises would clear the binding the fake made first.
            void** native = reinterpret_cast<void**>(reinterpret_cast<char*>(c.GetObject()) + 16);
            void* bound = *native;
            QuoraxObjectRunDefaultConstructor(c.GetObject());
            *native = bound;
        }
    };

    // System.DateTime's clock while it lives, starting at a fixed UTC date.
    class TestClock
    {
    public:
        TestClock()
        {
            __atomic_store_n(&s_Ticks, System::DateTime(2024, 3, 1, 12, 0, 0, System::DateTimeKind::Utc).get_Ticks(), __ATOMIC_RELAXED);
            System::DateTime::SetClock(&Now);
        }
        ~TestClock() { System::DateTime::SetClock(nullptr); }
        void Advance(double seconds) { __atomic_add_fetch(&s_Ticks, (int64_t)(seconds * 1e7 + 0.5), __ATOMIC_RELAXED); }
        // The clock at a local date and time (DateTime.Now then reads it back).
        void SetLocal(System::DateTime local)
        {
            __atomic_store_n(&s_Ticks, System::DateTime(local.get_Ticks(), System::DateTimeKind::Local).ToUniversalTime().get_Ticks(),
                             __ATOMIC_RELAXED);
        }

    private:
        static int64_t Now() { return __atomic_load_n(&s_Ticks, __ATOMIC_RELAXED); }
        static inline int64_t s_Ticks;
    };

    template<class E, class F>
    bool Raises(F body)
    {
        try
        {
            body();
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            return As<E>(w.Exception()).Get() != nullptr;
        }
        return false;
    }
}
