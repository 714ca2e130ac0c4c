#pragma once
// [SECTION] GameDiagnostics: the tile table's diagnostics component, reached through its
// static Instance (set while one is awake). `verbose` asks the table code for verbose logs of
// the table messages; the application's start-up behaviour turns it on. First cut: the
// instance and the flag.
// No filed issue completes the first cuts in this file.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class GameDiagnostics final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(GameDiagnostics, "", "GameDiagnostics", MorvaEngine::ManagedBehaviour)

    public:
        GameDiagnostics() {}
        void Awake() { Instance = Ref<GameDiagnostics>(this); }
        void OnDestroy()
        {
            if (Instance.Get() == this)
                Instance = nullptr;
        }

        bool verbose;
        static inline Ref<GameDiagnostics> Instance;
    };
}
