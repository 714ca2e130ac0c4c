#pragma once
// For programs that drive game 1's rules object over the fake engine without a scene (the fuzz
// target, the benchmarks): a table view that does nothing, and hidden game objects with a
// script whose constructor runs as the engine runs it. The view registers itself: include in
// one file of a program.

#include "Game/Games/CardGame1/ShedGameRules.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"

namespace game_test
{
    class QuietShedView final : public System::Object
    {
        QUORAX_CLASS(QuietShedView, "", "QuietShedView", System::Object, game::IShedTableView)

    public:
        QuietShedView() {}
        void OnMessageReceived() {}
        void SetCenterObjectVisible(bool) {}
        void SetSeatPanelsState(int32_t) {}
        void SetSeatViewsState(int32_t) {}
        void ResetPlayRow(int32_t) {}
        void ShowPlay(int32_t, quorax::Ref<System::String>, quorax::Ref<System::String>) {}
        void ShowSeatEffect(int32_t, int32_t, int32_t) {}
        void ShowPlayEffect(int32_t, int32_t) {}
        void PopIn(quorax::Ref<MorvaEngine::GameObject>) {}
        void OnTableCleared() {}
        void OnRoundEnd() {}
        void ShowSettlementResult(int32_t) {}
        void CheckFirstSeatFlag() {}
        void ClearSeatGridCell() {}
    };

    inline quorax::Ref<MorvaEngine::GameObject> HiddenObject(const char* name)
    {
        quorax::Ref<MorvaEngine::GameObject> go = fake_engine::FakeEngine::Get().CreateGameObject(name);
        go->SetActive(false);
        return go;
    }

    // The binding the fake made first is kept.
    template<class T>
    quorax::Ref<T> AddHostedScript(quorax::Ref<MorvaEngine::GameObject> go)
    {
        quorax::Ref<MorvaEngine::Component> c = fake_engine::FakeEngine::Get().AddComponent(go, quorax::ClassOf<T>());
        void** native = reinterpret_cast<void**>(reinterpret_cast<char*>(c.GetObject()) + 16);
        void* bound = *native;
        QuoraxObjectRunDefaultConstructor(c.GetObject());
        *native = bound;
        return quorax::Cast<T>(c);
    }
}

QUORAX_REGISTER(game_test::QuietShedView, "QuietShedView.dll") { QUORAX_CONSTRUCTOR(); }
