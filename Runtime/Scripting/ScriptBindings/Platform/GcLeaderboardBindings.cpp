#include "Runtime/Scripting/ScriptBindings/Platform/GcLeaderboardBindings.h"

#include "Classes/ShellEngine/GameCenter.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Scripting/ScriptBindings/Platform/GameCenterBindingSupport.h"

namespace GcLeaderboardBindings
{
    void Internal_LoadScores(ScriptingObjectPtr self, ScriptingStringPtr category, int32_t from, int32_t count,
                             ScriptingArrayPtr userIds, int32_t playerScope, int32_t timeScope, ScriptingObjectPtr callback)
    {
        core::string identifier;
        ScriptingStringArgument(category).CopyTo(identifier);
        std::vector<core::string> ids;
        const bool present = GameCenterBindingSupport::StringsOf(userIds, ids);
        // An empty array is still a list of players (none), unlike no array.
        static const core::string kNoPlayers;
        const core::string* players = present ? (ids.empty() ? &kNoPlayers : ids.data()) : nullptr;
        GcLeaderboardLoadScores(self, identifier, from, count, players, (int32_t)ids.size(), playerScope, timeScope, callback);
    }

    ScriptingBool Loading(ScriptingObjectPtr self) { return ScriptingBoolFromNative(GcLeaderboardIsLoading(self)); }
    void Dispose(ScriptingObjectPtr self) { GcLeaderboardDispose(self); }
}
