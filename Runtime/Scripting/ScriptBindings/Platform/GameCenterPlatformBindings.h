#pragma once
// Internal calls of MorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform: managed
// strings become UTF-8 engine strings, the social platform's operations do the rest
// (Classes/ShellEngine/GameCenter.h).
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace GameCenterPlatformBindings
{
    void Internal_Authenticate();
    ScriptingBool Internal_Authenticated();
    ScriptingStringPtr Internal_UserName();
    ScriptingStringPtr Internal_UserID();
    ScriptingBool Internal_Underage();
    ScriptingObjectPtr Internal_UserImage();
    void Internal_LoadFriends(ScriptingObjectPtr callback);
    void Internal_LoadAchievementDescriptions(ScriptingObjectPtr callback);
    void Internal_LoadAchievements(ScriptingObjectPtr callback);
    void Internal_ReportProgress(ScriptingStringPtr id, double progress, ScriptingObjectPtr callback);
    void Internal_ReportScore(int64_t score, ScriptingStringPtr category, ScriptingObjectPtr callback);
    void Internal_LoadScores(ScriptingStringPtr category, ScriptingObjectPtr callback);
    void Internal_ShowAchievementsUI();
    void Internal_ShowLeaderboardUI();
    void Internal_LoadUsers(ScriptingArrayPtr userIds, ScriptingObjectPtr callback);
    void Internal_ResetAllAchievements();
    void Internal_ShowDefaultAchievementBanner(ScriptingBool value);
    void Internal_ShowSpecificLeaderboardUI(ScriptingStringPtr leaderboardID, int32_t timeScope);
}
