#pragma once
// [SECTION] Morva::Cloth (class 183): the mesh of the SkinnedMeshRenderer on the same game
// object simulated as a kit cloth (PhysicsKitCloth.h) in the cloth module's scene
// (ClothModule.h). Set-up welds the mesh into particles in the frame of the renderer's root
// (times the root's world scale), fixes the particles whose "maxDistance" is 0 or less,
// cooks a fabric and couples the cloth to sphere and capsule colliders. Its late update
// feeds the external, random and world-velocity accelerations and runs the 0.1 s fade
// from the skinned pose; the cloth job then hands it the skinned vertices as targets
// (SetSkinnedTargets: pose, motion and separation spheres) and writes the simulated
// particles back into them (WriteBackParticles). Main thread, except those two calls.
//
// Without a kit cloth (no renderer, zero scale, every particle fixed, no fabric) the
// settings are kept and clamped; disabling then only changes list membership.

#include <float.h>
#include <stdint.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/BehaviourManager.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class CapsuleCollider;
class Mesh;
class SkinnedMeshRenderer;
class SphereCollider;
class Transform;
namespace physicskit
{
class Cloth;
class ClothFabric;
class ClothScene;
}

// One per particle: how far it may leave its skinned position (0 or less: fixed) and how
// far below the skinned surface it may sink. FLT_MAX: no limit.
struct ClothConstrainCoefficients
{
    float maxDistance = FLT_MAX;
    float collisionSphereDistance = FLT_MAX;
    static const char* GetTypeString() { return "ClothConstrainCoefficients"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxDistance, "maxDistance");
        transfer.Transfer(collisionSphereDistance, "collisionSphereDistance");
    }
};

namespace Morva
{
class Cloth : public Behaviour
{
    MORVA_OBJECT_CLASS(Cloth, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 183, kLateUpdateQueue = -1 };
    // A sphere, or a tapered capsule between two spheres; serialized as "pair".
    struct SphereColliderPair
    {
        PPtr<SphereCollider> first;
        PPtr<SphereCollider> second;
        static const char* GetTypeString() { return "pair"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(first, "first");
            transfer.Transfer(second, "second");
        }
    };
    struct CapsuleIndices
    {
        uint32_t first;
        uint32_t second;
    };
    struct CollisionSphere
    {
        Vector3f center;
        float radius;
    };

    Cloth(MemLabelIdentifier label, CreationMode mode);

    void AwakeAfterLoad(int mode) override;
    void Reset() override;
    // Joins the cloth job and clears the renderer's link (also when only the cloth goes).
    void CleanupBeforeDestroy() override;
    // Clears the link from the game object's SkinnedMeshRenderer to this cloth.
    void GameObjectWillBeDestroyed() override;
    void SetEnabled(bool enabled) override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // [SECTION] Set-up and the cloth module's calls
    void SetUpCloth();
    void ReleaseCloth();
    void UpdateCollisionSpheres();
    // The cloth job: the renderer's skinned streams (root frame, one entry per mesh vertex,
    // stride bytes apart; normals may be null) as this frame's targets.
    void SetSkinnedTargets(uint8_t* positions, uint8_t* normals, uint32_t stride);
    // The cloth job: the particles into the recorded streams, blended by the fade.
    void WriteBackParticles();
    // True (after a new set-up) when the renderer's mesh is not the one the particles came from.
    bool CheckMeshChanged(SkinnedMeshRenderer& renderer);
    void SetSuspended(bool suspend);
    void ApplySettings();

    // [SECTION] Settings (clamped; passed on to the kit cloth when there is one)
    void SetBendingStiffness(float value);
    void SetStretchingStiffness(float value);
    void SetUseTethers(bool value);
    void SetUseGravity(bool value);
    void SetDamping(float value);
    void SetUseVirtualParticles(bool value);
    void SetFriction(float value) { m_Friction = value; ApplySettings(); }
    void SetSolverFrequency(float value) { m_SolverFrequency = value; ApplySettings(); }
    void SetSleepThreshold(float value) { m_SleepThreshold = value; ApplySettings(); }
    void SetCollisionMassScale(float value) { m_CollisionMassScale = value; ApplySettings(); }
    void SetExternalAcceleration(const Vector3f& value) { m_ExternalAcceleration = value; }
    void SetRandomAcceleration(const Vector3f& value) { m_RandomAcceleration = value; }
    void SetWorldVelocityScale(float value) { m_WorldVelocityScale = value; }
    void SetWorldAccelerationScale(float value) { m_WorldAccelerationScale = value; ApplySettings(); }

    float GetBendingStiffness() const { return m_BendingStiffness; }
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    bool GetUseTethers() const { return m_UseTethers; }
    bool GetUseGravity() const { return m_UseGravity; }
    float GetDamping() const { return m_Damping; }
    float GetFriction() const { return m_Friction; }
    float GetSolverFrequency() const { return m_SolverFrequency; }
    float GetSleepThreshold() const { return m_SleepThreshold; }
    float GetCollisionMassScale() const { return m_CollisionMassScale; }
    bool GetUseVirtualParticles() const { return m_UseVirtualParticles; }
    const Vector3f& GetExternalAcceleration() const { return m_ExternalAcceleration; }
    const Vector3f& GetRandomAcceleration() const { return m_RandomAcceleration; }
    dynamic_array<ClothConstrainCoefficients>& GetCoefficients() { return m_Coefficients; }
    dynamic_array<PPtr<CapsuleCollider>>& GetCapsuleColliders() { return m_CapsuleColliders; }
    dynamic_array<SphereColliderPair>& GetSphereColliders() { return m_SphereColliders; }

    // [SECTION] State, for the module and tests
    physicskit::Cloth* GetKitCloth() const { return m_KitCloth; }
    uint32_t GetParticleCount() const { return m_ParticleCount; }
    uint32_t GetMeshVertexCount() const { return m_MeshVertexCount; }
    const dynamic_array<uint16_t>& GetVertexToParticle() const { return m_VertexToParticle; }
    const dynamic_array<Vector3f>& GetParticlePositions() const { return m_ParticlePositions; }
    const dynamic_array<CollisionSphere>& GetCollisionSpheres() const { return m_CollisionSpheres; }
    bool HasFixedParticles() const { return m_HasFixedParticles; }
    float GetFadeWeight() const { return m_FadeWeight; }
    // World bounds of the kit cloth: refreshed after creation and after each write-back.
    AABB GetBounds() const { return AABB(m_BoundsCenter, m_BoundsExtents); }
    bool IsInLateUpdateList() const { return m_LateUpdateNode.IsLinked(); }

protected:
    ~Cloth() override;

private:
    // rebuild: a new kit cloth even when one exists (the mesh changed).
    void SetUpCloth(bool rebuild);
    SkinnedMeshRenderer* GetRenderer() const;
    Transform* GetRootTransform() const;
    void SetUpColliders();
    void ComputeParticleNormals();
    void StoreBounds();
    void ReleaseKitObjects();

    float m_BendingStiffness;
    float m_StretchingStiffness;
    bool m_UseTethers;
    bool m_UseGravity;
    float m_Damping;
    Vector3f m_ExternalAcceleration;
    Vector3f m_RandomAcceleration;
    float m_WorldVelocityScale;
    float m_WorldAccelerationScale;
    float m_Friction;
    float m_CollisionMassScale;
    bool m_UseContinuousCollision;
    bool m_UseVirtualParticles;
    Vector3f m_BoundsCenter;
    Vector3f m_BoundsExtents;
    float m_SolverFrequency;
    float m_SleepThreshold;
    dynamic_array<ClothConstrainCoefficients> m_Coefficients;
    dynamic_array<PPtr<CapsuleCollider>> m_CapsuleColliders;
    dynamic_array<SphereColliderPair> m_SphereColliders;
    dynamic_array<InstanceID> m_CollisionSphereColliders;
    dynamic_array<CollisionSphere> m_CollisionSpheres;
    dynamic_array<CapsuleIndices> m_Capsules;
    physicskit::Cloth* m_KitCloth;
    physicskit::ClothFabric* m_KitFabric;
    physicskit::ClothScene* m_ClothScene;
    PPtr<Mesh> m_Mesh;
    uint32_t m_ParticleCount;
    uint32_t m_MeshVertexCount;
    dynamic_array<uint16_t> m_VertexToParticle;
    dynamic_array<uint16_t> m_Triangles;
    dynamic_array<Vector3f> m_ParticlePositions;
    dynamic_array<Vector3f> m_ParticleNormals;
    uint8_t* m_SkinnedPositions;
    uint8_t* m_SkinnedNormals;
    uint32_t m_Stride;
    float m_FadeWeight;
    float m_FadeTarget;
    float m_FadeTime;
    int m_SuspendCount;
    bool m_SleptBySuspension;
    bool m_WakeRequested;
    bool m_FirstFrame;
    bool m_HasFixedParticles;
    Vector3f m_LastRootPosition;
    BehaviourListNode m_LateUpdateNode;
};
}  // namespace Morva
