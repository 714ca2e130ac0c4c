#pragma once
// [SECTION] TriggerModule: reactions to particles inside or outside colliders.
// Each step sweeps every particle's sphere (radiusScale x half its size) over its movement
// against the first 3D collider on the game objects of up to six listed components, and the
// 2D colliders the 2D physics finds for them, then for each of the four situations (inside,
// outside, entering, leaving) ignores, kills (agePercent 100: it dies at the next ageing) or
// reports the particle into the buffer's list of that situation. The buffer's inside bits
// remember the last test while entering or leaving matters. After the update the core sends
// "OnParticleTrigger" to the system's game object, caps ages at just above 100 and empties
// the lists. Stored actions outside the enum act as Ignore; no physics module, no colliders.
//
// Stored form: enabled (aligned), collisionShape0..collisionShape5, inside, outside, enter,
// exit, radiusScale; no version. After a read radiusScale is at least 0.01.

#include <stdint.h>

#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/ParticleSystem/Modules/ParticleModuleProperties.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

namespace Morva { class Component; }

class TriggerModule : public ParticleSystemModule
{
public:
    enum Action : int32_t
    {
        kTriggerIgnore = 0,
        kTriggerKill = 1,
        kTriggerReport = 2,
    };
    enum : int
    {
        kMaxShapes = 6,
    };
    // The buffer's four lists.
    enum List : int
    {
        kTriggerListInside = 0,
        kTriggerListOutside = 1,
        kTriggerListEnter = 2,
        kTriggerListExit = 3,
    };

    TriggerModule() { ResetDefaults(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferSwitch(transfer);
        static const char* const kNames[kMaxShapes] = {"collisionShape0", "collisionShape1", "collisionShape2",
                                                       "collisionShape3", "collisionShape4", "collisionShape5"};
        for (int i = 0; i < kMaxShapes; ++i)
            transfer.Transfer(collisionShapes[i], kNames[i]);
        transfer.Transfer(inside, "inside");
        transfer.Transfer(outside, "outside");
        transfer.Transfer(enter, "enter");
        transfer.Transfer(exit, "exit");
        transfer.Transfer(radiusScale, "radiusScale");
    }
    static const char* GetTypeString() { return "TriggerModule"; }

    // The references stay.
    void ResetDefaults()
    {
        enabled = false;
        inside = kTriggerKill;
        outside = kTriggerIgnore;
        enter = kTriggerIgnore;
        exit = kTriggerIgnore;
        radiusScale = 1.0f;
    }
    // radiusScale at least 0.01.
    void CheckConsistency();

    // The test of [from, count) after the step moved them.
    void Update(const ParticleModulePass& pass) const;
    // Main thread, after the update: "OnParticleTrigger", then ages capped and the lists emptied.
    void SendTriggerMessage(ParticleSystem& system) const;

    // The action a stored value stands for.
    static Action EffectiveAction(int32_t value)
    {
        return value == kTriggerKill || value == kTriggerReport ? static_cast<Action>(value) : kTriggerIgnore;
    }

    PPtr<Morva::Component> collisionShapes[kMaxShapes];
    int32_t inside;
    int32_t outside;
    int32_t enter;
    int32_t exit;
    float radiusScale;
};

// 0 the switch, 1 radiusScale.
class TriggerModulePropertyBindings : public ParticleModuleTableBindings<TriggerModule>
{
public:
    TriggerModulePropertyBindings();
};
