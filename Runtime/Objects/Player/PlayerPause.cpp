// Focus, pause and resume, and what the player loop delivers for the shell between frames
// (platform notifications, native messages).
#include "Runtime/Objects/Player/PlayerLifecycle.h"

#include <string.h>

#include "Platform/Host/HostPlatformQueues.h"
#include "Platform/Host/HostShell.h"
#include "Runtime/Camera/VRDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Objects/ObjectQueries.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/IAudio.h"
#include "Runtime/Core/Startup/IVideo.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/Objects/Player/PlayerLifecycleInternal.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
    void BroadcastApplicationPause(bool paused)
    {
        MessageData data;
        data.SetData(paused, ::TypeOf<bool>());
        SendMessageToAllGameObjects(EngineMessages::OnApplicationPause, data);
    }

    // The platform input's focus-lost hook: nothing to release on this platform.
    void PlatformInputFocusLost() {}
}

void WarnUnlessMainThreadForPause()
{
    if (!Thread::CurrentThreadIsMainThread())
        PrintfConsole("Warning: Calling MorvaPause functions should be done on the main thread!\n");
}

// [SECTION] Focus
void PlayerSetFocus(int32_t focus)
{
    SetApplicationFocus(focus != 0);
}

// Without build settings the change is dropped and the stored focus keeps its old value. Otherwise
// the field is written before the message goes out, so a handler that asks GetApplicationFocus
// gets the new value.
void SetApplicationFocus(bool focus)
{
    if (GetBuildSettingsPtr() == nullptr)
        return;
    GetPlayerState().applicationFocus = focus;
    if (!focus)
        PlatformInputFocusLost();
    MessageData data;
    data.SetData(focus, ::TypeOf<bool>());
    SendMessageToAllGameObjects(EngineMessages::OnApplicationFocus, data);
}

bool GetApplicationFocus()
{
    return GetPlayerState().applicationFocus;
}

// [SECTION] Pause and resume
void PlayerWillPause()
{
    WarnUnlessMainThreadForPause();
    PlayerState& state = GetPlayerState();
    // Nothing is queued when the player is already paused or a resume still waits for the loop.
    // PlayerWillResume makes the mirrored test, so these two never leave both pending flags set
    // together.
    if (GetPlayerPauseState() == kPlayerPaused || state.pendingResumeBroadcast)
        return;
    // The two flags end at different points: DeliverPlatformNotifications clears the pending one
    // as it broadcasts, PlayerPause clears the queued one. A second call before the delivery sets
    // the same flags again and still gives one broadcast.
    state.pauseMessageQueued = true;
    state.pendingPauseBroadcast = true;
}

void PlayerWillResume()
{
    WarnUnlessMainThreadForPause();
    PlayerState& state = GetPlayerState();
    if (GetPlayerPauseState() != kPlayerPaused || state.pendingPauseBroadcast)
        return;
    state.pauseMessageQueued = true;
    state.pendingResumeBroadcast = true;
}

// Sends the message itself unless one was queued, then switches the state. The preferences are
// synchronized even when SetPlayerPause returns early, for example because the state is already
// the wanted one.
void PlayerPause(int32_t pause)
{
    WarnUnlessMainThreadForPause();
    PlayerState& state = GetPlayerState();
    // A broadcast handed to the loop by PlayerWillPause / PlayerWillResume is not sent twice.
    if (!state.pauseMessageQueued)
        BroadcastApplicationPause(pause == 1);
    state.pauseMessageQueued = false;
    SetPlayerPause(pause != 0 ? kPlayerPaused : kPlayerRunning, true);
    PlayerPrefsSynchronize();
}

bool PlayerIsPaused()
{
    return GetPlayerPauseState() == kPlayerPaused;
}

// Stays true after the loop has delivered the broadcast, until the next PlayerPause call clears
// it.
bool IsPauseMessageQueued()
{
    return GetPlayerState().pauseMessageQueued;
}

// The refusals come first, before time, cursor, audio or video is touched, so a rejected change
// leaves those as they were. The notify argument gates only the pauseStateChanged callback; the
// rest happens either way.
void SetPlayerPause(int32_t state, bool notify)
{
    if (state < kPlayerRunning || state > kPlayerPaused)
        return;  // not a pause state
    const int current = GetPlayerPauseState();
    // A repeated state does nothing, and a paused player cannot fall back to pausing: it can only
    // go to running.
    if (state == current || (state == kPlayerPausing && current == kPlayerPaused))
        return;
    if (GetBuildSettingsPtr() == nullptr)
        return;
    IVRDevice* vr = GetIVRDevice();
    if (vr != nullptr && !vr->AllowPauseChange(state))
        return;

    // Called before SetPlayerPauseState, so at this point GetPlayerPauseState still gives the old
    // state.
    if (TimeManager* time = GetTimeManagerIfExists())
        time->OnPauseChanged();
    if (state == kPlayerPaused)
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            screen->SetPointerInside(false);
            screen->ReleaseCursorLock();
        }
    }
    SetPlayerPauseState(state);
    // Audio and video get a plain yes or no, and kPlayerPausing counts as not paused for them. VR
    // and the callback are skipped for that state and hear only of running and paused.
    if (IAudio* audio = GetIAudio())
        audio->SetApplicationPause(state == kPlayerPaused);
    if (IVideo* video = GetIVideo())
        video->SetPaused(state == kPlayerPaused);
    if (vr != nullptr && state != kPlayerPausing)
        vr->OnPauseChanged(state == kPlayerPaused);
    if (notify && state != kPlayerPausing)
        GetEngineCallbacks().pauseStateChanged.Invoke(state == kPlayerPaused);
}

// [SECTION] Player-loop deliveries
void DeliverPlatformNotifications()
{
    if (IsDisplayListChangePending())
    {
        // Without the managed runtime's lookups (no scripts yet) there is nobody to tell.
        const CoreManagedClassLookup* core = GetCoreManagedClassLookupIfBuilt();
        if (core != nullptr && !core->display_FireDisplaysUpdated.IsNull())
        {
            ScriptingInvocation invocation(core->display_FireDisplaysUpdated);
            invocation.Invoke();
        }
        // Cleared whether or not the managed method was invoked, so a change nobody could hear is
        // not tried again on the next pass.
        ClearDisplayListChangePending();
    }

    PlayerState& state = GetPlayerState();
    if (state.pendingPauseBroadcast)
    {
        // The flag drops before the broadcast, so a request queued by a handler meanwhile is not
        // wiped afterwards. The resume test follows, so a resume queued during this broadcast can
        // go out in the same pass.
        state.pendingPauseBroadcast = false;
        BroadcastApplicationPause(true);
    }
    if (state.pendingResumeBroadcast)
    {
        state.pendingResumeBroadcast = false;
        BroadcastApplicationPause(false);
    }
}
