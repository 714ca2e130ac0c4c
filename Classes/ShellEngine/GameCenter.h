#pragma once
// [SECTION] The engine's social platform over the game service (Platform/GameCenter): the
// native side of the managed GameCenterPlatform and GcLeaderboard. Answers reach managed
// code in two ways: an immediate call of a static GameCenterPlatform method by name (on the
// kit's thread, attached to the runtime first), or an entry of the Game Center result queue
// (Platform/Host/HostPlatformQueues.h), delivered one per frame on the main thread. Callback
// objects are held by strong handles from the call until their answer is delivered.
//
// Every operation takes a missing service (no kit, no local player class) as "not
// supported": queries answer false or "", loads and views do nothing beyond their
// completions. Internal calls come on the main thread.
//
// Index: [SECTION] State, Players, Achievements, Scores and leaderboards, Textures.

#include <stdint.h>

#include "Runtime/Core/Managers/ScriptingGCHandle.h"
#include "Runtime/Core/Utilities/CoreString.h"

struct ScriptingArray;

// [SECTION] State
// One per process, made at the first operation that needs it (the kit is loaded then, at
// most once, and the core class table built on the main thread).
struct GameCenterState
{
    bool available = false;  // the local player's class was found
    ScriptingGCHandle userImage;  // the local user's texture (strong), or none
};
GameCenterState& GetGameCenterState();

// [SECTION] Players
void GameCenterAuthenticate();
bool GameCenterIsAuthenticated();
core::string GameCenterUserName();
core::string GameCenterUserID();
bool GameCenterIsUnderage();
ScriptingObjectPtr GameCenterUserImage();
void GameCenterLoadFriends(ScriptingObjectPtr callback);
// The identifiers in order; null ids (count ignored) is an empty list.
void GameCenterLoadUsers(const core::string* ids, int32_t count, ScriptingObjectPtr callback);

// [SECTION] Achievements
void GameCenterLoadAchievementDescriptions(ScriptingObjectPtr callback);
void GameCenterLoadAchievements(ScriptingObjectPtr callback);
void GameCenterReportProgress(const core::string& identifier, double percent, ScriptingObjectPtr callback);
void GameCenterResetAllAchievements();
void GameCenterSetShowDefaultAchievementBanner(bool show);
void GameCenterShowAchievementsUI();

// [SECTION] Scores and leaderboards
void GameCenterReportScore(int64_t value, const core::string& leaderboard, ScriptingObjectPtr callback);
void GameCenterLoadScores(const core::string& leaderboard, ScriptingObjectPtr callback);
// A managed GcLeaderboard's load: a holder in its native-pointer field (replacing and
// releasing an earlier one), the answer through its setters and LeaderboardCallbackWrapper.
// playerIds null: all players.
void GcLeaderboardLoadScores(ScriptingObjectPtr leaderboard, const core::string& identifier, int32_t from, int32_t count,
                             const core::string* playerIds, int32_t playerIdCount, int32_t playerScope, int32_t timeScope,
                             ScriptingObjectPtr callback);
// False without a holder or a platform leaderboard.
bool GcLeaderboardIsLoading(ScriptingObjectPtr leaderboard);
// Releases the holder (a load in flight keeps what it needs and calls no setter); the field
// becomes null. A second call does nothing.
void GcLeaderboardDispose(ScriptingObjectPtr leaderboard);
void GameCenterShowLeaderboardUI();
void GameCenterShowSpecificLeaderboardUI(const core::string& leaderboard, int32_t timeScope);

// The player-loop step: the oldest queued answer, if any.
void DeliverQueuedGameCenterCallback();

// [SECTION] Textures
// Placeholders and photos are ARGB32 (format 5) textures. Until the engine's 2D textures
// can be made here, each is a managed Texture2D without a native texture, with a stand-in
// record of its size, format and PNG bytes, which tests read back.
struct GameCenterTextureRecord
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
    core::string png;
};
bool GetGameCenterTextureRecord(ScriptingObjectPtr texture, GameCenterTextureRecord& out);

// Tests: the service is looked up again at the next use; no user image, no achievement
// cache, no banner, no shared views.
void ResetGameCenterForTests();
