#pragma once
// The tween tests' fixture: the fake engine's script runner (messages, coroutines by name,
// destruction at the frame's end, the virtual clock) with the engine's own kinds, the fake
// transforms reset for each test, and what a test reads back: the world x positions written
// to an object's transform (every step of a move writes one, its end snap one more), values
// compared exactly or within a tolerance, and the log's messages counted.

#include <math.h>

#include <map>
#include <string>
#include <vector>

#include "Game/Common/Tween.h"
#include "Game/Tests/GameTestSupport.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Managed/Api/Math/Color.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Platform/ClassLibrary/Collections/ArrayList.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"

namespace tween_test
{
    // The rigid-body moves the tweens make, as the fake engine records them.
    constexpr const char* kMovePosition = "MorvaEngine.Rigidbody::INTERNAL_CALL_MovePosition(MorvaEngine.Rigidbody,MorvaEngine.Vector3&)";
    constexpr const char* kMoveRotation = "MorvaEngine.Rigidbody::INTERNAL_CALL_MoveRotation(MorvaEngine.Rigidbody,MorvaEngine.Quaternion&)";

    using namespace quorax;
    using game::Tween;
    using MorvaEngine::Vector3;
    using fake_engine::ScriptRunner;

    inline Ref<System::String> Text(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }

    inline Ref<System::Object> Arg(const Tween::Table& table, const char* key) { return table->get_Item(Text(key)); }

    inline bool Is(const Ref<System::String>& text, const char* expected)
    {
        return text.Get() != nullptr && quorax_test::Utf8(text) == expected;
    }

    inline bool Same(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    inline bool Same(MorvaEngine::Color a, MorvaEngine::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

    inline ::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance = 1e-4f)
    {
        if (fabsf(actual.x - expected.x) <= tolerance && fabsf(actual.y - expected.y) <= tolerance && fabsf(actual.z - expected.z) <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x << ", "
                                             << expected.y << ", " << expected.z << ")";
    }
    inline ::testing::AssertionResult Near(MorvaEngine::Color actual, MorvaEngine::Color expected, float tolerance = 1e-4f)
    {
        if (fabsf(actual.r - expected.r) <= tolerance && fabsf(actual.g - expected.g) <= tolerance && fabsf(actual.b - expected.b) <= tolerance &&
            fabsf(actual.a - expected.a) <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a << ") is not ("
                                             << expected.r << ", " << expected.g << ", " << expected.b << ", " << expected.a << ")";
    }

    // The logged messages that hold text.
    inline int32_t Occurrences(game_test::GameLogCapture& log, const char* text)
    {
        int32_t count = 0;
        for (const std::string& m : log.Messages())
            count += m.find(text) != std::string::npos;
        return count;
    }

    // The x of every world position given to the object's transform, oldest first.
    inline std::vector<float> XsWritten(const Ref<MorvaEngine::GameObject>& go)
    {
        std::vector<float> xs;
        for (const Vector3& p : fake_engine::SpatialFakes::Get().PositionsWritten(go->get_transform()))
            xs.push_back(p.x);
        return xs;
    }

    class TweenTest : public game_test::GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SpatialFakes::Get().Reset();
            // The shakes draw their offsets from Random.Range (unseeded: the recorder's 0).
            fake_engine::SettingsFakes::Get().Install();
            ScriptRunner::Install();
        }
        void TearDown() override
        {
            Tween::fadeObject = nullptr;
            GameTest::TearDown();
        }

        static void Frames(int32_t count, float deltaTime)
        {
            for (int32_t i = 0; i < count; ++i)
                ScriptRunner::Frame(deltaTime);
        }

        // The tween components of the object, in its component order.
        static Ref<Array<Ref<Tween>>> TweensOf(const Ref<MorvaEngine::GameObject>& go) { return go->GetComponents<Tween>(); }
        static Ref<Tween> OnlyTween(const Ref<MorvaEngine::GameObject>& go)
        {
            Ref<Array<Ref<Tween>>> tweens = TweensOf(go);
            return tweens->get_Length() == 1 ? tweens->at(0) : Ref<Tween>();
        }

        // The newest registered table.
        static Tween::Table NewestTable()
        {
            TypeInit<Tween>();
            return Tween::registry->get_Count() > 0 ? Cast<System::Collections::Hashtable>(Tween::registry->get_Item(0)) : Tween::Table();
        }

        // The callbacks sent so far (GameObject.SendMessage), as method names, oldest first.
        std::vector<std::string> Sent() const
        {
            std::vector<std::string> methods;
            for (const fake_engine::MessageCall& m : fake_engine::FakeEngine::Get().messages)
                if (m.call == "GameObject.SendMessage")
                    methods.push_back(m.method);
            return methods;
        }

        Ref<MorvaEngine::GameObject> Placed(const char* name, Vector3 position)
        {
            Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject(name);
            go->get_transform()->set_position(position);
            return go;
        }

        static Tween::Table Pairs(std::initializer_list<std::pair<const char*, Ref<System::Object>>> pairs)
        {
            Tween::Table table = New<System::Collections::Hashtable>();
            for (const auto& pair : pairs)
                table->set_Item(Text(pair.first), pair.second);
            return table;
        }
    };
}
