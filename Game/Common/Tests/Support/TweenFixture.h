#pragma once
// The tween tests' fixture: the fake engine's script runner (messages, coroutines by name,
// destruction at the frame's end, the virtual clock) and the few kinds the tests launch, bound
// through the engine's generation seam:
//   - move/to eases the position from where the object was at the first run to `position`;
//   - move/by eases it from there by `amount`;
//   - value/float eases `from` to `to` and leaves the value under updatecallarg;
// every other kind binds no applier. Each applier notes the progress it applied, per object
// name, in AppliedProgress.

#include <map>
#include <string>
#include <vector>

#include "Game/Common/Tween.h"
#include "Game/Tests/GameTestSupport.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Platform/ClassLibrary/Collections/ArrayList.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"

namespace tween_test
{
    using namespace quorax;
    using game::Tween;
    using MorvaEngine::Vector3;
    using fake_engine::ScriptRunner;

    inline std::map<std::string, std::vector<float>>& AppliedProgress()
    {
        static std::map<std::string, std::vector<float>> applied;
        return applied;
    }

    inline Ref<System::String> Text(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }

    inline Ref<System::Object> Arg(const Tween::Table& table, const char* key) { return table->get_Item(Text(key)); }

    inline bool Is(const Ref<System::String>& text, const char* expected)
    {
        return text.Get() != nullptr && quorax_test::Utf8(text) == expected;
    }

    inline void NoteProgress(const Ref<Tween>& tween)
    {
        AppliedProgress()[quorax_test::Utf8(tween->get_gameObject()->get_name())].push_back(tween->progress);
    }

    inline float Ease(const Ref<Tween>& tween, float start, float end) { return tween->easeFunction->Invoke(start, end, tween->progress); }

    inline Vector3 EaseVector(const Ref<Tween>& tween, Vector3 start, Vector3 end)
    {
        return Vector3(Ease(tween, start.x, end.x), Ease(tween, start.y, end.y), Ease(tween, start.z, end.z));
    }

    inline void GenerateTestKinds(Ref<Tween> tween)
    {
        if (Is(tween->tweenType, Tween::kTypeMove) && (Is(tween->tweenMethod, Tween::kMethodTo) || Is(tween->tweenMethod, Tween::kMethodBy)))
        {
            const bool by = Is(tween->tweenMethod, Tween::kMethodBy);
            tween->vectorSlots = Array<Vector3>::New(3);
            const Vector3 start = tween->cachedTransform->get_position();
            tween->vectorSlots->at(0) = start;
            tween->vectorSlots->at(1) = by ? start + Unbox<Vector3>(Arg(tween->args, Tween::kAmount)) : Unbox<Vector3>(Arg(tween->args, Tween::kPosition));
            tween->applyStep = Tween::StepFunction::Create([tween] {
                NoteProgress(tween);
                tween->cachedTransform->set_position(EaseVector(tween, tween->vectorSlots->at(0), tween->vectorSlots->at(1)));
            });
        }
        else if (Is(tween->tweenType, Tween::kTypeValue) && Is(tween->tweenMethod, Tween::kMethodFloat))
        {
            tween->floatSlots = Array<float>::New(3);
            tween->floatSlots->at(0) = Unbox<float>(Arg(tween->args, Tween::kFrom));
            tween->floatSlots->at(1) = Unbox<float>(Arg(tween->args, Tween::kTo));
            tween->applyStep = Tween::StepFunction::Create([tween] {
                NoteProgress(tween);
                tween->floatSlots->at(2) = Ease(tween, tween->floatSlots->at(0), tween->floatSlots->at(1));
                tween->args->set_Item(Text(Tween::kUpdateArgument), Box(tween->floatSlots->at(2)));
            });
        }
    }

    class TweenTest : public game_test::GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            ScriptRunner::Install();
            Tween::kindGenerator = &GenerateTestKinds;
            AppliedProgress().clear();
        }
        void TearDown() override
        {
            Tween::kindGenerator = nullptr;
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
