/*
 * Answers whether verbose table logging is on and writes the line for one table record when it is,
 * both through the static Instance.
 */
#include "Game/Common/GameDiagnostics.h"

#include "Game/Common/GameText.h"
#include "Game/Common/debug/LevelLog.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    bool GameDiagnostics::IsVerbose()
    {
        Ref<GameDiagnostics> diagnostics = Instance;
        // The conversion is false for null and for a destroyed object, so verbose is not read from
        // either.
        return MorvaEngine::Object::op_Implicit(diagnostics) && diagnostics->verbose;
    }

    void GameDiagnostics::LogTableData(int32_t kind, int32_t length)
    {
        // Tested first so that no text is built while logging is off.
        if (!IsVerbose())
            return;
        LevelLog::Info(System::String::Concat(Text(kTableDataLog), System::ToString(kind), Text(kTableDataLengthLog), System::ToString(length)));
    }
}

QUORAX_REGISTER(game::GameDiagnostics, game::kGameImage)
{
    QUORAX_FIELD(verbose);
    QUORAX_FIELD(Instance);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake, QUORAX_PRIVATE);
    QUORAX_METHOD(OnDestroy, QUORAX_PRIVATE);
    QUORAX_METHOD(IsVerbose);
    QUORAX_METHOD(LogTableData);
}
