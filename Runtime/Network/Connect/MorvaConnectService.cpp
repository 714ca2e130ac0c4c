#include "Runtime/Network/Connect/MorvaConnectService.h"

#include <time.h>

#include <atomic>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Network/Connect/ConnectPreferences.h"
#include "Runtime/Scripting/Bindings/PlayerPrefsResetHooks.h"

namespace MorvaEngine
{
namespace Connect
{
    const char* const kSessionIdKey = "morva.player_sessionid";
    const char* const kSessionElapsedKey = "morva.player_session_elapsed_time";
    const char* const kSessionBackgroundKey = "morva.player_session_background_time";
    const char* const kCloudUserIdKey = "morva.cloud_userid";
}
}

using namespace MorvaEngine::Connect;

namespace
{
    MorvaConnectService* s_Service = nullptr;

    uint64_t WallClockMilliseconds()
    {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        return (uint64_t)now.tv_sec * 1000u + (uint64_t)now.tv_nsec / 1000000u;
    }

    std::atomic<MorvaConnectService::MillisecondClock> s_Clock{&WallClockMilliseconds};

    uint32_t MonotonicLow32()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return (uint32_t)((uint64_t)now.tv_sec * 1000000000u + (uint64_t)now.tv_nsec);
    }

    void CreateService(void*)
    {
        if (s_Service == nullptr)
            s_Service = MORVA_NEW(MorvaConnectService, kMemCloudService)();
    }

    void DestroyService(void*)
    {
        MORVA_DELETE(s_Service, kMemCloudService);
        s_Service = nullptr;
    }

    InitializeAndCleanupRegistrar s_ConnectServiceRegistrar(&CreateService, &DestroyService);

    // The identity values kept aside over a preferences delete-all.
    core::string s_KeptUserId;
    uint64_t s_KeptSession[3];
    const char* const kSessionKeys[3] = {kSessionIdKey, kSessionElapsedKey, kSessionBackgroundKey};
}

MorvaConnectService* MorvaConnectService::Get()
{
    return s_Service;
}

void MorvaConnectService::SetClock(MillisecondClock clock)
{
    s_Clock.store(clock != nullptr ? clock : &WallClockMilliseconds);
}

MorvaConnectService::MorvaConnectService()
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.pauseStateChanged.Register(&OnPause);
    callbacks.playerQuit.Register(&OnQuit);
    callbacks.exitPlayMode.Register(&OnQuit);
    callbacks.afterSceneAwake.Register(&OnSceneAwake);
    PlayerPrefsResetHooks().Register(&OnPreferencesReset);
    m_Registered = true;
}

MorvaConnectService::~MorvaConnectService()
{
    if (!m_Registered)
        return;
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.pauseStateChanged.Unregister(&OnPause);
    callbacks.playerQuit.Unregister(&OnQuit);
    callbacks.exitPlayMode.Unregister(&OnQuit);
    callbacks.afterSceneAwake.Unregister(&OnSceneAwake);
    PlayerPrefsResetHooks().Unregister(&OnPreferencesReset);
}

uint64_t MorvaConnectService::MakeSessionId(uint32_t seed)
{
    const uint32_t x = seed;
    const uint32_t y = x * 1812433253u + 1u;
    const uint32_t z = y * 1812433253u + 1u;
    const uint32_t w = z * 1812433253u + 1u;
    const uint32_t t = x ^ (x << 11);
    const uint32_t r = w ^ (w >> 19) ^ t ^ (t >> 8);
    return ((uint64_t)(r & 0x7FFFFFFFu) << 32) | r;
}

uint64_t MorvaConnectService::GetCurrentElapsedTime() const
{
    uint64_t elapsed = m_ElapsedTime;
    if ((m_State == kSessionStarted || m_State == kSessionResumed) && m_ResumeStamp != 0)
        elapsed += s_Clock.load()() - m_ResumeStamp;
    return elapsed;
}

void MorvaConnectService::SetSessionState(int32_t state)
{
    if (state == m_State || (m_State == kSessionStopped && state != kSessionStarted))
        return;
    const uint64_t now = s_Clock.load()();
    m_State = state;
    if (state == kSessionStarted || state == kSessionResumed)
    {
        if (state == kSessionStarted)
        {
            m_SessionId = GetPreferenceUInt64(kSessionIdKey);
            m_ElapsedTime = GetPreferenceUInt64(kSessionElapsedKey);
            m_BackgroundStamp = GetPreferenceUInt64(kSessionBackgroundKey);
        }
        m_ResumeStamp = now;
        // A clock set back counts as a long absence.
        const bool longAway = now < m_BackgroundStamp || now - m_BackgroundStamp > kSessionTimeoutMilliseconds;
        if (m_SessionId == 0 || longAway || m_ElapsedTime == 0)
        {
            m_ElapsedTime = 0;
            m_SessionId = MakeSessionId(MonotonicLow32());
            SetPreferenceUInt64(kSessionIdKey, m_SessionId);
            SetPreferenceUInt64(kSessionElapsedKey, m_ElapsedTime);
        }
    }
    else
    {
        if (m_ResumeStamp != 0 && now >= m_ResumeStamp)
            m_ElapsedTime += now - m_ResumeStamp;
        m_BackgroundStamp = now;
        SetPreferenceUInt64(kSessionElapsedKey, m_ElapsedTime);
        SetPreferenceUInt64(kSessionBackgroundKey, m_BackgroundStamp);
    }
    GetEngineCallbacks().playerSessionStateChanged.Invoke(state, m_SessionId, m_ElapsedTime);
}

void MorvaConnectService::OnPause(bool paused)
{
    if (s_Service != nullptr)
        s_Service->SetSessionState(paused ? kSessionPaused : kSessionResumed);
}

void MorvaConnectService::OnQuit()
{
    if (s_Service != nullptr)
        s_Service->SetSessionState(kSessionStopped);
}

void MorvaConnectService::OnSceneAwake(int, AwakeFromLoadQueue&, int loadMode)
{
    if (s_Service != nullptr && (loadMode == kFirstSceneLoadMode || loadMode == kSessionSceneLoadMode))
        s_Service->SetSessionState(kSessionStarted);
}

void MorvaConnectService::OnPreferencesReset(int flags)
{
    if ((flags & kPlayerPrefsAfterReset) == 0)
    {
        s_KeptUserId = GetPreferenceText(kCloudUserIdKey);
        for (int i = 0; i < 3; ++i)
            s_KeptSession[i] = GetPreferenceUInt64(kSessionKeys[i]);
        return;
    }
    if (!s_KeptUserId.empty())
        SetPreferenceText(kCloudUserIdKey, s_KeptUserId.c_str());
    for (int i = 0; i < 3; ++i)
        if (s_KeptSession[i] != 0)
            SetPreferenceUInt64(kSessionKeys[i], s_KeptSession[i]);
}
