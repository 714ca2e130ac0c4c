#pragma once
// [SECTION] MorvaConnectService: the player session of the online services. It follows the
// engine's pause, quit and scene-load notifications, keeps the session id with its
// foreground and background time in the preferences, and announces every state to
// GetEngineCallbacks().playerSessionStateChanged (the connect client, analytics,
// performance reporting and crash reports listen there). Its hook among the preferences'
// reset hooks (PlayerPrefsResetHooks) keeps the identity values across a delete-all.
//
// States: 0 stopped -> 1 started (a first-scene load, mode 2, or mode 4) -> 2 paused <-> 3
// resumed; any -> 0 on quit. A start or resume within 30 minutes of the last pause or stop,
// with a saved id and elapsed time, continues the session; otherwise a new id starts it.
//
// Preference keys (decimal texts): "morva.player_sessionid",
// "morva.player_session_elapsed_time", "morva.player_session_background_time".
// Main thread. One instance, made by the engine's initialisation registry.

#include <stdint.h>

class AwakeFromLoadQueue;

namespace MorvaEngine
{
namespace Connect
{
    enum PlayerSessionState : int32_t
    {
        kSessionStopped = 0,
        kSessionStarted = 1,
        kSessionPaused = 2,
        kSessionResumed = 3,
    };

    extern const char* const kSessionIdKey;
    extern const char* const kSessionElapsedKey;
    extern const char* const kSessionBackgroundKey;
    extern const char* const kCloudUserIdKey;
}
}

class MorvaConnectService
{
public:
    enum : uint64_t { kSessionTimeoutMilliseconds = 1800000 };
    enum : int32_t { kFirstSceneLoadMode = 2, kSessionSceneLoadMode = 4 };

    // Registers its hooks; the destructor removes them.
    MorvaConnectService();
    virtual ~MorvaConnectService();
    MorvaConnectService(const MorvaConnectService&) = delete;
    MorvaConnectService& operator=(const MorvaConnectService&) = delete;

    // The service's one entry; repeats, and anything but a start while stopped, are ignored.
    void SetSessionState(int32_t state);

    int32_t GetSessionState() const { return m_State; }
    uint64_t GetSessionId() const { return m_SessionId; }
    // Elapsed foreground time, counting the running stretch while started or resumed.
    uint64_t GetCurrentElapsedTime() const;

    // The first output of the xorshift128 generator seeded with seed, widened to 64 bits.
    static uint64_t MakeSessionId(uint32_t seed);

    // The instance the registry made, or null.
    static MorvaConnectService* Get();

    // Milliseconds since 1970 (tests set a clock; null restores the wall clock).
    typedef uint64_t (*MillisecondClock)();
    static void SetClock(MillisecondClock clock);

private:
    static void OnPause(bool paused);
    static void OnQuit();
    static void OnSceneAwake(int sceneHandle, AwakeFromLoadQueue& queue, int loadMode);
    // Around the preferences' delete-all: before, the identity values are kept aside; after,
    // they are written back unless empty or 0.
    static void OnPreferencesReset(int flags);

    bool m_Registered = false;
    int32_t m_State = MorvaEngine::Connect::kSessionStopped;
    uint64_t m_SessionId = 0;
    uint64_t m_ElapsedTime = 0;
    uint64_t m_ResumeStamp = 0;
    uint64_t m_BackgroundStamp = 0;
};
