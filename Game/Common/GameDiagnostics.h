#pragma once
// [SECTION] GameDiagnostics: the tile table's diagnostics component, reached through its
// static Instance (set while one is awake, cleared when that one is destroyed). `verbose`
// asks for verbose logs of the table messages; the application's start-up behaviour turns it
// on. LogTableData writes one information line per table record the tile table receives
// (its kind and its length in bytes), only while a live instance is verbose.
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class GameDiagnostics final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(GameDiagnostics, "", "GameDiagnostics", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr const char* kTableDataLog = "Table data: kind ";
        static constexpr const char* kTableDataLengthLog = ", bytes ";

        GameDiagnostics() {}
        void Awake() { Instance = Ref<GameDiagnostics>(this); }
        void OnDestroy()
        {
            if (Instance.Get() == this)
                Instance = nullptr;
        }
        static bool IsVerbose();
        static void LogTableData(int32_t kind, int32_t length);

        bool verbose;
        static inline Ref<GameDiagnostics> Instance;
    };
}
