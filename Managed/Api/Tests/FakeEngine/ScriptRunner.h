#pragma once
// [SECTION] Script messages and coroutines as the engine runs them, for the tests of
// components that live by them. Off until Install (after FakeEngine::Install, whose Reset
// takes it out again); while it is on:
//   - a script component that managed code adds (GameObject.AddComponent) is made as the
//     engine makes it (its constructor run) and gets Awake, then OnEnable when its object is
//     active, inside the call; Behaviour.set_enabled sends OnEnable or OnDisable on a change;
//   - Frame(deltaTime) runs one frame on the virtual clock: game time advances by deltaTime
//     times the time scale (Time.set_timeScale), real time by deltaTime; then Start (started
//     as a coroutine when it answers an enumerator) for every script before its first update,
//     FixedUpdate for every fixed step that fell due (deltaTime reads the step inside it),
//     Update, the coroutines whose wait is over, LateUpdate, and last the destructions asked
//     for. Disabled scripts and scripts of inactive objects get no Start and no updates;
//   - coroutines, started by enumerator or by method name (any parameter count), run to their
//     first yield at once; a null (or any other) yield resumes in a later frame, WaitForSeconds
//     once that much game time has passed, a Coroutine or an enumerator when it has ended (at
//     once, inside its last step). StopCoroutine(name) stops the first running coroutine the
//     script started by that name, StopAllCoroutines every coroutine of the script; whatever
//     waited for a stopped one is dropped, never continued;
//   - Object.Destroy takes effect at the end of the frame (t seconds later when t > 0): a
//     script gets OnDisable (when enabled) and OnDestroy, its coroutines end, and it leaves
//     its object; a game object takes its components and its children along.
// Messages and coroutine steps that raise are logged as the engine logs them (Debug.LogException)
// and the frame goes on. The calls stay recorded as before (CallRecorder.h).

#include <stdint.h>

#include "Platform/Quorax/Quorax.h"

namespace fake_engine
{
    class ScriptRunner
    {
    public:
        static void Install();
        static bool Installed();
        static void Reset();  // off, every script and coroutine forgotten (FakeEngine::Reset)

        static void Frame(float deltaTime);
        static void SetFixedDeltaTime(float seconds);  // 0.02 after Install
        static int32_t Frames();                       // frames run since Install
        static int32_t RunningCoroutines();

        // The fake engine's side.
        static void Added(QuoraxObject* script);
        static void EnabledChanged(QuoraxObject* script, bool enabled);
        static void Destroy(QuoraxObject* object, float delay);
        static QuoraxObject* StartByName(QuoraxObject* script, QuoraxObject* methodName, QuoraxObject* value);
        static void StopByName(QuoraxObject* script, QuoraxObject* methodName);
        static void StopAll(QuoraxObject* script);
    };
}
