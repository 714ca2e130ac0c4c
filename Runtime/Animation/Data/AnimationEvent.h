#pragma once
// [SECTION] AnimationEvent: a function a clip calls at a time, with its parameters.
// Stored: "time", "functionName", "data" (strings, each aligned to 4), the object
// parameter (12 bytes), "floatParameter", "intParameter", "messageOptions". The clip keeps
// its events in a RecordList ("m_Events"); only the object parameter is a reference.
//
// Dispatch (FireAnimationEvent, AnimationEventDispatch.cpp): the event goes to every script
// component of the component's game object whose class has a method of the function's name,
// with the argument its one parameter takes (none, float, int, enum, string, an Object of
// the parameter's class, or a managed AnimationEvent); any other signature logs an error and
// the next component goes on. Calls run with callback restriction 1 (no immediate
// destruction, no synchronous scene unload); a thrown exception is logged and the next
// component still gets the event; a returned enumerator starts a coroutine. Main thread.

#include <stdint.h>

#include "Runtime/Animation/Data/RecordList.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class AnimationState;
class Object;
namespace Morva { class Component; }

struct AnimationEvent
{
    float time = 0.0f;
    core::string functionName;
    core::string data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;

    static const char* GetTypeString() { return "AnimationEvent"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Align();
        transfer.Transfer(data, "data");
        transfer.Align();
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.Transfer(intParameter, "intParameter");
        transfer.Transfer(messageOptions, "messageOptions");
    }
};

typedef RecordList<AnimationEvent> AnimationEventList;

// What the Animator tells a script about the state and clip that fired an event; the
// managed AnimatorStateInfo and AnimatorClipInfo have these layouts.
struct AnimatorStateInfo
{
    int32_t name = 0;
    int32_t path = 0;
    int32_t fullPath = 0;
    float normalizedTime = 0.0f;
    float length = 0.0f;
    float speed = 0.0f;
    float speedMultiplier = 0.0f;
    int32_t tag = 0;
    int32_t loop = 0;  // non-zero: looping
};
static_assert(sizeof(AnimatorStateInfo) == 36);

struct AnimatorClipInfo
{
    int32_t clipInstanceID = 0;
    float weight = 0.0f;
};
static_assert(sizeof(AnimatorClipInfo) == 8);

// The event to the scripts of component's game object. False when the game object is not
// active in the hierarchy, else true. state: the legacy state firing it; stateInfo and
// clipInfo: the Animator's (each may be null).
bool FireAnimationEvent(const AnimationEvent& event, Morva::Component& component, AnimationState* state,
                        const AnimatorStateInfo* stateInfo, const AnimatorClipInfo* clipInfo);
