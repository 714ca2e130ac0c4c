#pragma once
// Internal calls of MorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard: the receiver's
// first field holds its native leaderboard holder while a load is bound to it.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace GcLeaderboardBindings
{
    void Internal_LoadScores(ScriptingObjectPtr self, ScriptingStringPtr category, int32_t from, int32_t count,
                             ScriptingArrayPtr userIds, int32_t playerScope, int32_t timeScope, ScriptingObjectPtr callback);
    ScriptingBool Loading(ScriptingObjectPtr self);
    void Dispose(ScriptingObjectPtr self);
}
