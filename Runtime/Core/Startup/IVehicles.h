#pragma once
// [SECTION] IVehicles: what the 3D physics asks of the vehicles module.
// Reached through GetIVehicles() (ModuleInterfaces.h), null while the module is absent. The
// physics start-up calls Initialize once the first scene exists and Shutdown at shut-down;
// the physics manager calls SceneCreated and SceneReleased around each main scene; the
// physics step asks HasWork and calls Update before it advances the scene; colliders
// report released shapes; rigidbodies keep their vehicle's sprung masses and filter data
// up to date. Main thread only. Operations in slot order.

class Collider;
class WheelCollider;
namespace physicskit
{
class VehicleNoDrive;
}

class IVehicles
{
public:
    virtual ~IVehicles() {}
    // Dirty handles are queued or at least one vehicle exists.
    virtual bool HasWork() = 0;
    // Every wheel touching the collider's shape loses its contact and is in the air.
    virtual void ShapeReleased(Collider& collider) = 0;
    // Filter data refresh, the suspension raycasts and the vehicle update of one step.
    virtual void Update(float timeStep) = 0;
    // Every enabled wheel's geometry and sprung mass from the body's total mass.
    virtual void UpdateSprungMasses(physicskit::VehicleNoDrive& vehicle, float totalMass) = 0;
    // The collider of the wheel; null for a wheel without one.
    virtual WheelCollider* GetWheelCollider(physicskit::VehicleNoDrive& vehicle, int wheel) = 0;
    // The vehicle's filter data is rewritten at the next Update.
    virtual void MarkVehicleDirty(int handle) = 0;
    virtual void Initialize() = 0;
    virtual void SceneCreated() = 0;
    virtual void SceneReleased() = 0;
    virtual void Shutdown() = 0;
};
