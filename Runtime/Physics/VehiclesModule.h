#pragma once
// [SECTION] The vehicles module: every kit vehicle of the world, stepped in one batch.
// A vehicle's position in the list is its handle (kept by its rigidbody); the high 16 bits
// of word 2 of the query filter data of its body's shapes and of its wheels hold handle + 1,
// which keeps a wheel's ray off its own body. Each physics step, before the scene advances,
// Update rewrites the filter data of vehicles whose handle changed, casts every wheel's
// suspension ray in one batch and lets the kit integrate suspensions, wheels and tires.
// Buffers, batch query and friction table live from SceneCreated to SceneReleased; the
// raycast buffers only grow (to the wheel total + 32). Main thread only.

#include <stdint.h>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/Startup/IVehicles.h"

namespace physicskit
{
class VehicleNoDrive;
struct WheelQueryResult;
}

class VehiclesModule final : public IVehicles
{
public:
    // [SECTION] IVehicles
    bool HasWork() override;
    void ShapeReleased(Collider& collider) override;
    void Update(float timeStep) override;
    void UpdateSprungMasses(physicskit::VehicleNoDrive& vehicle, float totalMass) override;
    WheelCollider* GetWheelCollider(physicskit::VehicleNoDrive& vehicle, int wheel) override;
    void MarkVehicleDirty(int handle) override;
    void Initialize() override;
    void SceneCreated() override;
    // Before the vehicles are freed, each rigidbody drops its vehicle, results and handle,
    // and each wheel collider its wheel.
    void SceneReleased() override;
    void Shutdown() override;

    // [SECTION] For the wheel colliders
    // Answers the vehicle's handle.
    int AddVehicle(physicskit::VehicleNoDrive* vehicle, uint32_t wheelCount, physicskit::WheelQueryResult* results);
    // The last vehicle moves into the handle's place (its rigidbody takes the handle).
    void RemoveVehicle(physicskit::VehicleNoDrive* vehicle, int handle);
    // Buffers, batch query and friction table exist.
    bool IsSceneReady() const;

    // [SECTION] State
    int GetVehicleCount() const;
    physicskit::VehicleNoDrive* GetVehicle(int handle) const;
    uint32_t GetWheelTotal() const;
    uint32_t GetRaycastCapacity() const;
    int GetDirtyCount() const;
};

// Word 2 of a query filter record with the vehicle's handle + 1 in its high 16 bits.
enum : uint32_t
{
    kVehicleHandleShift = 16,
    kVehicleWord2LowMask = 0xFFFFu,
};
inline uint32_t VehicleFilterWord2(uint32_t word2, int handle)
{
    return (word2 & kVehicleWord2LowMask) | ((uint32_t)(handle + 1) << kVehicleHandleShift);
}

// The wheel ray's pre-filter: the wheel's query filter data against the hit shape's.
physicskit::QueryHitType WheelRaycastPreFilter(physicskit::FilterData wheelData, physicskit::FilterData shapeData,
                                               const void* constantBlock, uint32_t constantBlockSize, uint16_t& hitFlags);

// Null while the module is absent.
VehiclesModule* GetVehiclesModule();
// The module's start-up and shut-down hooks (module 26).
void InitializeVehiclesModule();
void CleanupVehiclesModule();
