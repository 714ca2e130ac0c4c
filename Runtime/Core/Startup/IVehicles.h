#pragma once
// [SECTION] IVehicles: the vehicles module as the physics code reaches it.
// Reached through GetIVehicles() (ModuleInterfaces.h), null while the module is absent. The
// wheel colliders build kit vehicles on their rigidbodies; the physics step asks HasWork and
// calls Update before it advances the scene; rigidbodies and colliders tell it of mass,
// shape and handle changes. Operations in slot order; main thread.

#include <stdint.h>

class Collider;
class WheelCollider;
namespace physicskit
{
class VehicleNoDrive;
}

class IVehicles
{
public:
    // Dirty handles queued or at least one vehicle.
    virtual bool HasWork() = 0;
    // Every wheel touching the collider's kit shape is in the air until the next update.
    virtual void ShapeReleased(Collider& collider) = 0;
    virtual void Update(float timeStep) = 0;
    virtual void UpdateSprungMasses(physicskit::VehicleNoDrive& vehicle, float totalMass) = 0;
    virtual WheelCollider* GetWheelCollider(physicskit::VehicleNoDrive& vehicle, uint32_t wheel) = 0;
    virtual void MarkVehicleDirty(int handle) = 0;
    virtual void Initialize() = 0;
    virtual void SceneCreated() = 0;
    virtual void SceneReleased() = 0;
    virtual void Shutdown() = 0;
    virtual ~IVehicles() {}
};
