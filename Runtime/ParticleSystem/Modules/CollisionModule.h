#pragma once
// [SECTION] CollisionModule: collisions with planes or the world.
// After a step has moved the particles, each particle collides at most once: with the first
// of up to six planes (the up axes of transforms) within its radius, or with the nearest
// collider of the 3D or 2D physics world along its movement. A collision reflects position
// and velocity about the surface, keeps 1 - dampen of the speed and the bounce share of the
// normal part, takes the energy-loss share of the lifetime, kills particles outside the kill
// speeds or out of life, emits the collision sub-emitters and, with collisionMessages,
// records an event; the system sends "OnParticleCollision" for the events after the update.
//
// World quality High queries every particle every step. Medium and Low query a window of the
// frame's query budget, moving through the particles from frame to frame, with a ray of four
// voxel sizes, and answer the rest from the cache (voxel cell x main direction -> last hit);
// the cache lives with the module and keeps its entries. The radius is size x radiusScale x
// 0.5. The curves are read at time 0 with the module's four-lane generator (three draws per
// four hits).
//
// Threads: PrepareUpdate (main thread) makes the cache and the plane list (temporary-job
// memory in the update record); ConvertPlanesToSimulationSpace and Update run in the update
// job; FreePlanes where the record is released; SendCollisionMessages on the main thread.
// No physics module (GetIRaycast or GetIPhysics2D null): no world hits.
//
// Stored form, version 3: enabled (aligned), type, collisionMode, plane0..plane5, m_Dampen,
// m_Bounce, m_EnergyLossOnCollision, minKillSpeed, maxKillSpeed, radiusScale, collidesWith,
// maxCollisionShapes, quality, voxelSize, collisionMessages, collidesWithDynamic,
// interiorCollisions (aligned). Version 1 kept the three curves as the floats "dampen",
// "bounce" and "energyLossOnCollision"; up to version 2 a 3D world collision's radiusScale
// reads as 0.01.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/BitField.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Modules/ParticleModuleProperties.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class CollisionCache;
class Transform;
struct Vector3f;

// One resolved plane of an update: n.p + d = 0.
struct CollisionPlane
{
    float normal[3];
    float distance;
    int32_t instanceID;
};

// One collision found in a step, before the response.
struct ParticleCollisionHit
{
    uint32_t index;
    float start[3];
    float movement[3];  // planes: the total velocity
    float normal[3];
    float point[3];
    int32_t colliderInstanceID;
    int32_t rigidbodyInstanceID;  // the collider's body, else the collider; planes: the plane transform
};

class CollisionModule : public ParticleSystemModule
{
public:
    enum Type : int32_t
    {
        kCollisionPlanes = 0,
        kCollisionWorld = 1,
    };
    enum Mode : int32_t
    {
        kCollision3D = 0,
        kCollision2D = 1,
    };
    enum Quality : int32_t
    {
        kCollisionQualityHigh = 0,
        kCollisionQualityMedium = 1,
        kCollisionQualityLow = 2,
    };
    enum : int
    {
        kMaxPlanes = 6,
        kStoredVersion = 3,
        kStoredCurveFloats = 1,      // up to this version the curves were floats
        kStoredRadiusUnscaled = 2,   // up to this version 3D world radii were not scaled
    };

    CollisionModule();
    ~CollisionModule();
    CollisionModule(const CollisionModule&) = delete;
    CollisionModule& operator=(const CollisionModule&) = delete;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "CollisionModule"; }

    // The settings; the planes, the cache and the generator stay.
    void ResetDefaults();
    // The curves' scalars into their ranges, maxKillSpeed at least 0 and minKillSpeed at most
    // it, radiusScale at least 0.01, maxCollisionShapes at least 0.
    void CheckConsistency();
    // The four lanes from the system's seed (lane i: seed + 367 i).
    void ResetSeed(uint32_t seed) { random.SetSeed(seed); }

    // Main thread, before the update job.
    void PrepareUpdate(ParticleSystemUpdateData& data);
    // In the job, before the steps: the planes into the simulation frame.
    void ConvertPlanesToSimulationSpace(ParticleSystemUpdateData& data) const;
    static void FreePlanes(ParticleSystemUpdateData& data);
    // The collisions of [from, count) after the step moved them.
    void Update(const ParticleModulePass& pass);
    // "OnParticleCollision" to both game objects once per rigidbody-or-collider of the sorted
    // events.
    void SendCollisionMessages(ParticleSystem& system) const;

    // The type, mode and quality the passes act on (stored values outside the enums act as
    // planes, 3D and Low).
    int32_t GetEffectiveType() const { return type == kCollisionWorld ? kCollisionWorld : kCollisionPlanes; }
    int32_t GetEffectiveMode() const { return collisionMode == kCollision2D ? kCollision2D : kCollision3D; }
    int32_t GetEffectiveQuality() const
    {
        return quality == kCollisionQualityHigh || quality == kCollisionQualityMedium ? quality : kCollisionQualityLow;
    }
    const CollisionCache* GetCache() const { return cache; }

    int32_t type;
    int32_t collisionMode;
    PPtr<Transform> planes[kMaxPlanes];
    MinMaxCurve m_Dampen;
    MinMaxCurve m_Bounce;
    MinMaxCurve m_EnergyLossOnCollision;
    float minKillSpeed;
    float maxKillSpeed;
    float radiusScale;
    BitField collidesWith;
    int32_t maxCollisionShapes;
    int32_t quality;
    float voxelSize;
    bool collisionMessages;
    bool collidesWithDynamic;
    bool interiorCollisions;
    RandomGenerator4 random;  // not stored

private:
    // Per hit, drawn four hits at a time: 1 - bounce, the life lost, 1 - dampen.
    struct HitFactors
    {
        float bounce[4];
        float loss[4];
        float keep[4];
    };
    void DrawHitFactors(HitFactors& out);
    // Planes find their hits and answer them a batch at a time while the particles' lines are
    // still cached; followUps keeps the hits for the sub-emitters and events (keepHits: either
    // is wanted), which run after every response, last hit first.
    template<class Hits>
    void CollidePlanes(const ParticleModulePass& pass, float radiusFactor, bool keepHits, Hits& followUps);
    template<class Hits>
    void DetectWorld(const ParticleModulePass& pass, float radiusFactor, Hits& hits);
    template<class Hits>
    void Respond(const ParticleModulePass& pass, Hits& hits);
    // The collision sub-emitters and the event of one hit whose response is written.
    void FollowUpHit(const ParticleModulePass& pass, const ParticleCollisionHit& hit, const Vector3f& point,
                     const Vector3f& velocity) const;

    CollisionCache* cache;  // not stored; Medium and Low world collisions
};

template<class TransferFunction>
void CollisionModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kStoredVersion);
    TransferSwitch(transfer);
    transfer.Transfer(type, "type");
    transfer.Transfer(collisionMode, "collisionMode");
    static const char* const kPlaneNames[kMaxPlanes] = {"plane0", "plane1", "plane2", "plane3", "plane4", "plane5"};
    for (int i = 0; i < kMaxPlanes; ++i)
        transfer.Transfer(planes[i], kPlaneNames[i]);
    transfer.Transfer(m_Dampen, "m_Dampen");
    transfer.Transfer(m_Bounce, "m_Bounce");
    transfer.Transfer(m_EnergyLossOnCollision, "m_EnergyLossOnCollision");
    transfer.Transfer(minKillSpeed, "minKillSpeed");
    transfer.Transfer(maxKillSpeed, "maxKillSpeed");
    transfer.Transfer(radiusScale, "radiusScale");
    transfer.Transfer(collidesWith, "collidesWith");
    transfer.Transfer(maxCollisionShapes, "maxCollisionShapes");
    transfer.Transfer(quality, "quality");
    transfer.Transfer(voxelSize, "voxelSize");
    transfer.Transfer(collisionMessages, "collisionMessages");
    transfer.Transfer(collidesWithDynamic, "collidesWithDynamic");
    transfer.Transfer(interiorCollisions, "interiorCollisions");
    transfer.Align();
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.IsStoredVersionAtMost(kStoredCurveFloats))
        {
            // Data without one of the floats keeps that curve's scalar.
            MinMaxCurve* const curves[3] = {&m_Dampen, &m_Bounce, &m_EnergyLossOnCollision};
            static const char* const kFloatNames[3] = {"dampen", "bounce", "energyLossOnCollision"};
            for (int i = 0; i < 3; ++i)
            {
                float value = curves[i]->GetScalar();
                transfer.Transfer(value, kFloatNames[i]);
                curves[i]->SetScalar(value);
            }
        }
        if (transfer.IsStoredVersionAtMost(kStoredRadiusUnscaled) && type == kCollisionWorld && collisionMode == kCollision3D)
            radiusScale = 0.01f;
    }
}

// 0 the switch, 1..3 the curves' scalars, 4 minKillSpeed, 5 maxKillSpeed, 6 collidesWithDynamic
// (a float), 7 interiorCollisions, 8 radiusScale.
class CollisionModulePropertyBindings : public IParticleSystemModulePropertyBindings
{
public:
    void RegisterProperties(ParticlePropertyTable& table) override;
    float GetFloatValue(ParticleSystem& system, int index) const override;
    void SetFloatValue(ParticleSystem& system, int index, float value) const override;
};
