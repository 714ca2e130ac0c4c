#pragma once
// [SECTION] Messages to the state machine behaviours of a controller.
// The behaviours of a state (or state machine) are found through the controller's behaviour
// description: ranges sorted by (key hash as unsigned, layer index), each a run of positions
// in the index list, whose entries are positions in the behaviour list. A message picks one
// script method (rows kScriptMethodOnStateEnter..kScriptMethodOnStateMachineExit of the script
// method cache) and calls it on every enabled behaviour of the run, with the controller
// playable appended when the method takes one parameter more than the base list.
// Main thread only.
#include <stdint.h>

#include "Runtime/Animation/Data/AnimationEvent.h"
#include "Runtime/Animation/Data/StateMachineBehaviourVectorDescription.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class ManagedBehaviour;
class Playable;
namespace Morva
{
    class Component;
}

enum StateMachineBehaviourMessage : int32_t
{
    kBehaviourMessageStateEnter = 1,
    kBehaviourMessageStateExit = 2,
    kBehaviourMessageStateUpdate = 4,
    kBehaviourMessageStateMove = 8,
    kBehaviourMessageStateIK = 16,
    kBehaviourMessageStateMachineEnter = 32,
    kBehaviourMessageStateMachineExit = 64,
};

// What the controller playable offers the dispatch, in slot order.
class IStateMachineBehaviourSender
{
public:
    virtual bool IsInitialized() const = 0;
    virtual bool HasBehaviours() const = 0;
    virtual const dynamic_array<PPtr<ManagedBehaviour>>* GetBehaviours() const = 0;
    virtual const StateMachineBehaviourVectorDescription* GetBehaviourDescription() const = 0;

protected:
    ~IStateMachineBehaviourSender() = default;
};

// Held by each controller playable.
struct BehaviourMessageRecord
{
    Morva::Component* m_Animator = nullptr;  // its managed object is the first argument
    Playable* m_ControllerPlayable = nullptr;
    IStateMachineBehaviourSender* m_Sender = nullptr;
};

// The range of (hash, layer); null when there is none.
const StateMachineBehaviourRange* FindBehaviourRange(const StateMachineBehaviourVectorDescription& description, uint32_t hash,
                                                     int32_t layer);

// True when at least one behaviour's method returned without an exception.
bool SendStateBehaviourMessage(const BehaviourMessageRecord& record, const AnimatorStateInfo& info, int32_t layer, int32_t message);
bool SendStateMachineBehaviourMessage(const BehaviourMessageRecord& record, uint32_t stateMachinePathHash, int32_t layer,
                                      int32_t message);
bool CanSendBehaviourMessages(const BehaviourMessageRecord& record);

// Fills the seven rows of the script method cache (animation module start-up) and empties them.
void RegisterStateMachineBehaviourMethods();
void UnregisterStateMachineBehaviourMethods();
