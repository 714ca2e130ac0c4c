#pragma once
// [SECTION] VehiclesModule: the vehicles module (IVehicles, module 26 of the module list).
// Keeps every kit vehicle of the world (a vehicle's position in the list is its handle,
// stored in its rigidbody), their wheel results, the handles whose filter data must be
// refreshed (queued once, a bit each), the wheel total in blocks of 4, the raycast buffers
// (128 wheels, growing to total + 32), the batch query over the main scene with the wheel
// pre-filter and the friction table. Once per physics step, before the scene advances,
// Update refreshes word2's high 16 bits (handle + 1) on the queued vehicles' shapes and
// wheels, casts every wheel's suspension ray in one batch and lets the kit integrate the
// vehicles. When the scene goes, every vehicle is freed after its rigidbody forgot it and
// its wheel colliders lost their wheels; a new scene's vehicles come back from the enabled
// wheel colliders. Main thread.

#include <stdint.h>

#include "Platform/PhysicsKit/PhysicsKitVehicle.h"
#include "Runtime/Core/Startup/IVehicles.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class Rigidbody;

class VehiclesModule final : public IVehicles
{
public:
    bool HasWork() override;
    void ShapeReleased(Collider& collider) override;
    void Update(float timeStep) override;
    void UpdateSprungMasses(physicskit::VehicleNoDrive& vehicle, float totalMass) override;
    WheelCollider* GetWheelCollider(physicskit::VehicleNoDrive& vehicle, uint32_t wheel) override;
    void MarkVehicleDirty(int handle) override;
    void Initialize() override;
    void SceneCreated() override;
    void SceneReleased() override;
    void Shutdown() override;

    // The wheel colliders' calls: the vehicle's handle; its removal (the last vehicle takes
    // its place and its rigidbody the handle).
    int AddVehicle(physicskit::VehicleNoDrive& vehicle, uint32_t wheelCount, physicskit::WheelQueryResult* results);
    void RemoveVehicle(physicskit::VehicleNoDrive& vehicle, int handle);

    // For checks.
    uint32_t GetVehicleCount() const;
    physicskit::VehicleNoDrive* GetVehicle(int handle) const;
    uint32_t GetWheelTotal() const;
    uint32_t GetRaycastCapacity() const;
};

// The module object, or null outside start-up and shut-down.
VehiclesModule* GetVehiclesModule();

// The wheel rays' pre-filter: no hit on the vehicle's own body (word2's high halves equal),
// for a wheel without collider words, on triggers, layers that do not collide, colliders the
// wheel ignores and records with bit 4 of word2; else a blocking hit.
physicskit::QueryHitType WheelRaycastPreFilter(physicskit::FilterData wheelData, physicskit::FilterData shapeData,
                                                const void* constantBlock, uint32_t constantBlockSize, uint16_t& hitFlags);

// The module's hooks (module 26 of the module list).
void InitializeVehiclesModule();
void CleanupVehiclesModule();
