#include "Runtime/Scripting/ScriptBindings/Platform/GameCenterPlatformBindings.h"

#include "Classes/ShellEngine/GameCenter.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Scripting/ScriptBindings/Platform/GameCenterBindingSupport.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
    core::string EngineString(ScriptingStringPtr text)
    {
        ScriptingStringArgument argument(text);
        core::string out;
        argument.CopyTo(out);
        return out;
    }
}

bool GameCenterBindingSupport::StringsOf(ScriptingArrayPtr array, std::vector<core::string>& out)
{
    out.clear();
    if (array == nullptr)
        return false;
    const int32_t length = ScriptingArrayLength(array);
    for (int32_t i = 0; i < length; ++i)
        out.push_back(EngineString(reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetElement(array, i))));
    return true;
}

namespace GameCenterPlatformBindings
{
    void Internal_Authenticate() { GameCenterAuthenticate(); }
    ScriptingBool Internal_Authenticated() { return ScriptingBoolFromNative(GameCenterIsAuthenticated()); }
    ScriptingStringPtr Internal_UserName() { return ScriptingStringNew(GameCenterUserName().c_str()); }
    ScriptingStringPtr Internal_UserID() { return ScriptingStringNew(GameCenterUserID().c_str()); }
    ScriptingBool Internal_Underage() { return ScriptingBoolFromNative(GameCenterIsUnderage()); }
    ScriptingObjectPtr Internal_UserImage() { return GameCenterUserImage(); }
    void Internal_LoadFriends(ScriptingObjectPtr callback) { GameCenterLoadFriends(callback); }
    void Internal_LoadAchievementDescriptions(ScriptingObjectPtr callback) { GameCenterLoadAchievementDescriptions(callback); }
    void Internal_LoadAchievements(ScriptingObjectPtr callback) { GameCenterLoadAchievements(callback); }

    void Internal_ReportProgress(ScriptingStringPtr id, double progress, ScriptingObjectPtr callback)
    {
        GameCenterReportProgress(EngineString(id), progress, callback);
    }

    void Internal_ReportScore(int64_t score, ScriptingStringPtr category, ScriptingObjectPtr callback)
    {
        GameCenterReportScore(score, EngineString(category), callback);
    }

    void Internal_LoadScores(ScriptingStringPtr category, ScriptingObjectPtr callback)
    {
        GameCenterLoadScores(EngineString(category), callback);
    }

    void Internal_ShowAchievementsUI() { GameCenterShowAchievementsUI(); }
    void Internal_ShowLeaderboardUI() { GameCenterShowLeaderboardUI(); }

    void Internal_LoadUsers(ScriptingArrayPtr userIds, ScriptingObjectPtr callback)
    {
        std::vector<core::string> ids;
        const bool present = GameCenterBindingSupport::StringsOf(userIds, ids);
        GameCenterLoadUsers(present ? ids.data() : nullptr, (int32_t)ids.size(), callback);
    }

    void Internal_ResetAllAchievements() { GameCenterResetAllAchievements(); }
    void Internal_ShowDefaultAchievementBanner(ScriptingBool value)
    {
        GameCenterSetShowDefaultAchievementBanner(ScriptingBoolToNative(value));
    }

    void Internal_ShowSpecificLeaderboardUI(ScriptingStringPtr leaderboardID, int32_t timeScope)
    {
        GameCenterShowSpecificLeaderboardUI(EngineString(leaderboardID), timeScope);
    }
}
