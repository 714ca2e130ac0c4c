#pragma once
// [SECTION] ParticleEmitter (class 88, abstract) and EllipsoidParticleEmitter (class 15).
// An emitter owns its game object's live particles (at most kMaxLegacyParticles) and drives
// the legacy effect: each frame UpdateAllParticleEmitters walks every listed emitter, which
// spawns, then hands its particles to the animator, the collider and the renderer's bounds.
// Emitters are listed while their game object is active; an emitter may unlink itself
// during the walk.
//
// Emission carries the fraction of a particle from frame to frame, so a steady rate of r
// per second spawns r per second at any frame rate; a one-shot emitter spawns one burst
// whenever its array is empty. The array's room is reserved once per update, so spawning
// never reallocates mid-frame.
//
//   emitter->SetEmit(true);
//   UpdateAllParticleEmitters();   // the player loop's legacy particle phase

#include <stdint.h>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/ParticleSystem/Legacy/LegacyParticles.h"

class Transform;

class ParticleEmitter : public Morva::Component
{
    MORVA_OBJECT_CLASS(ParticleEmitter, Morva::Component)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 88 };

    ParticleEmitter(MemLabelIdentifier label, CreationMode mode);

    // Registers the emission generator's re-seeding after scene loads.
    static void InitializeClass();
    static void CleanupClass();
    // Seeds the emission generator again.
    static void ReseedRandom();

    void AwakeAfterLoad(int mode) override;
    void Deactivate(DeactivateOperation operation) override;
    bool HasEnabledFlag() const override { return true; }
    bool GetEnabled() const override { return m_Enabled; }
    void SetEnabled(bool enabled) override;

    // [SECTION] The frame
    // Nothing unless the game object is active in the hierarchy and the emitter enabled.
    void UpdateParticleSystem(float deltaTime);
    void UpdateEmission(float deltaTime);
    void Emit(uint32_t count, float inverseDeltaTime);
    void ClearParticles();
    void ResetEmitterPositions();
    // Lifetime of a new particle: the drawn energy plus this frame's ageing and a margin.
    void InitParticleEnergy(RandomGenerator& random, Particle& particle, float deltaTime) const;
    // Links the emitter at the list's end when asked and unlinked, unlinks it otherwise.
    void SetInManager(bool inList);
    bool IsInManager() const { return m_ListNode.IsInList(); }

    dynamic_array<Particle>& GetParticles() { return m_Particles; }
    const dynamic_array<Particle>& GetParticles() const { return m_Particles; }
    ParticleFrameInfo& GetFrameInfo() { return m_FrameInfo; }
    const ParticleFrameInfo& GetFrameInfo() const { return m_FrameInfo; }

    // [SECTION] Settings
    float minSize = 0.1f, maxSize = 0.1f;
    float minEnergy = 3.0f, maxEnergy = 3.0f;
    float minEmission = 50.0f, maxEmission = 50.0f;
    float emitterVelocityScale = 0.05f;
    Vector3f worldVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f localVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f tangentVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f rndVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    bool useWorldSpace = true;
    bool rndRotation = false;
    float rndAngularVelocity = 0.0f;  // degrees per second
    float angularVelocity = 0.0f;     // degrees per second

    bool GetEmit() const { return m_Emit; }
    void SetEmit(bool emit) { m_Emit = emit; }
    bool GetOneShot() const { return m_OneShot; }
    void SetOneShot(bool oneShot) { m_OneShot = oneShot; }
    float GetEmissionRemainder() const { return m_EmissionRemainder; }

    // The global list in update order (main thread only).
    static List<ListNode<ParticleEmitter>>& GetEmitterList();

protected:
    ~ParticleEmitter() override;

    // Fills particles [first, end) from the start velocity and the orientation.
    virtual void InitParticles(dynamic_array<Particle>& particles, const Vector3f& velocity,
                               const Matrix3x3f& orientation, size_t first) = 0;
    // The start velocity and the 3x3 orientation of the spawn space.
    void CalcVelocityAndMatrix(float inverseDeltaTime, Vector3f& velocity, Matrix3x3f& orientation);
    Transform* GetTransformPtr() const;
    // Where the emitter was at a random moment of the last frame, carried along by the start
    // velocity for a random part of it (two draws).
    Vector3f DrawPathPoint(RandomGenerator& random, const Vector3f& velocity, float deltaTime) const;
    // A point in the unit ball, even over its volume, scaled per axis by rndVelocity (three draws).
    Vector3f DrawRandomVelocity(RandomGenerator& random) const;
    // Rotation, angular velocity, colour and size of a new particle.
    void InitParticleSpin(RandomGenerator& random, Particle& particle) const;

    Vector3f m_Position = Vector3f(0.0f, 0.0f, 0.0f);          // world position at the last emission step
    Vector3f m_PreviousPosition = Vector3f(0.0f, 0.0f, 0.0f);  // the one before

private:
    dynamic_array<Particle> m_Particles;
    ParticleFrameInfo m_FrameInfo;
    float m_EmissionRemainder = 0.0f;
    bool m_Enabled = true;
    bool m_Emit = true;
    bool m_OneShot = false;
    bool m_FirstEmission = true;
    ListNode<ParticleEmitter> m_ListNode;
};

class EllipsoidParticleEmitter : public ParticleEmitter
{
    MORVA_OBJECT_CLASS(EllipsoidParticleEmitter, ParticleEmitter)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 15 };

    EllipsoidParticleEmitter(MemLabelIdentifier label, CreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
    static void ReseedRandom();

    Vector3f m_Ellipsoid = Vector3f(1.0f, 1.0f, 1.0f);  // half-axes in the emitter's space
    float m_MinEmitterRange = 0.0f;                     // inner shell, as a share of the ellipsoid

protected:
    ~EllipsoidParticleEmitter() override;
    void InitParticles(dynamic_array<Particle>& particles, const Vector3f& velocity, const Matrix3x3f& orientation,
                       size_t first) override;
};

// The legacy particle phase: every listed emitter's update on the frame's delta time;
// nothing below 0.0001 s or while the world is not playing.
void UpdateAllParticleEmitters();
