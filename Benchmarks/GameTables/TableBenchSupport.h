#pragma once
// The table benchmarks' engine side beside the fake engine: local positions kept by instance
// ID and answered by natives of the program (the fake's own note every call), and the fake's
// per-call notes cleared after each message, as a frame's end would; hidden objects and
// components hosted on them, built as a scene would hold them.
#include <string>
#include <vector>

#include "Game/Common/Tween.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Platform/Quorax/QuoraxApi.h"

namespace table_bench
{
    // A table's fake scene replaces the one before it: the earlier table's tweens end first, while
    // their objects still live (tween tables of vanished objects stay registered, and stopping
    // all tweens would then fail on them).
    inline void InstallFakeScene()
    {
        game::Tween::Stop();
        fake_engine::FakeEngine::Get().Install();
    }

    // Ends every running tween and frees what the scene destroyed, as the frames after a
    // message would once its tweens have run their course.
    inline void EndTweens()
    {
        game::Tween::Stop();
        fake_engine::FakeEngine::Get().DestroyComponentsOf(quorax::ClassOf<game::Tween>());
        fake_engine::FakeEngine::Get().ForgetDestroyed();
    }

    inline std::vector<MorvaEngine::Vector3>& Positions()
    {
        static std::vector<MorvaEngine::Vector3> positions;
        return positions;
    }
    inline MorvaEngine::Vector3& PositionOf(QuoraxObject* transform)
    {
        const size_t index = (size_t)quorax::Ref<MorvaEngine::Object>::FromObject(transform)->GetInstanceID() / 2;
        if (index >= Positions().size())
            Positions().resize(index + 1024, MorvaEngine::Vector3(0, 0, 0));
        return Positions()[index];
    }
    inline void GetLocalPosition(QuoraxObject* self, MorvaEngine::Vector3* value) { *value = PositionOf(self); }
    inline void SetLocalPosition(QuoraxObject* self, MorvaEngine::Vector3* value) { PositionOf(self) = *value; }

    inline void InstallPositionNatives()
    {
        QuoraxAddInternalCall("MorvaEngine.Transform::INTERNAL_get_localPosition(MorvaEngine.Vector3&)",
                              reinterpret_cast<const void*>(&GetLocalPosition));
        QuoraxAddInternalCall("MorvaEngine.Transform::INTERNAL_set_localPosition(MorvaEngine.Vector3&)",
                              reinterpret_cast<const void*>(&SetLocalPosition));
    }

    inline quorax::Ref<MorvaEngine::GameObject> Hidden(const std::string& name)
    {
        quorax::Ref<MorvaEngine::GameObject> go = fake_engine::FakeEngine::Get().CreateGameObject(name.c_str());
        go->SetActive(false);
        return go;
    }
    // A component of a new hidden object, its default constructor run over the fake's binding.
    template<class T>
    quorax::Ref<T> Hosted(const std::string& name)
    {
        quorax::Ref<MorvaEngine::Component> c = fake_engine::FakeEngine::Get().AddComponent(Hidden(name), quorax::ClassOf<T>());
        void** native = reinterpret_cast<void**>(reinterpret_cast<char*>(c.GetObject()) + 16);
        void* bound = *native;  // the binding the fake made first is kept
        QuoraxObjectRunDefaultConstructor(c.GetObject());
        *native = bound;
        return quorax::Cast<T>(c);
    }

    inline void ClearNotes()
    {
        fake_engine::FakeEngine::Get().queries.clear();
        fake_engine::Recorder().Reset();
    }
}
