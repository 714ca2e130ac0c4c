#pragma once
// [SECTION] The physics kit's cloth: fabrics, cloths and the cloth scene.
// Our own position-based solver; Bullet takes no part. A fabric is cooked once from a
// welded triangle mesh into constraint phases (vertical and horizontal stretch, bending,
// shearing: rest lengths between particle pairs) and tethers towards the fixed particles.
// A cloth holds its particles in its own frame (the global pose places that frame in the
// world) and steps them at its solver frequency inside the cloth scene's simulate:
//   per sub-step: Verlet integration with damping, gravity (unless disabled), the external
//   acceleration and the inertia of the pose's motion; the phases' distance constraints at
//   their stiffness; tethers; collision spheres and capsules (with friction, and the
//   virtual particles' triangle points); separation constraints (stay outside); motion
//   constraints (stay inside, hard); fixed particles (inverse weight 0) are placed only by
//   their motion constraint, never by the solver.
// A time step of 0 runs no sub-step: the particles stay where they are.
//
// Life of a cloth:
//   ClothFabric* f = CookClothFabric(desc, gravity, true);
//   RegisterCloth(physics);                       // before the first cloth
//   Cloth* c = CreateCloth(pose, *f, particles, 0);
//   ClothScene* s = CreateClothScene(dispatcher); s->addActor(*c);
//   s->simulate(dt, &completion); ... s->fetchResults(true);
//   c->release(); f->release(); s->release();
// Every object is allocated through the foundation's allocator callback; a cloth is changed
// only between fetchResults and the next simulate.

#include <stdint.h>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace physicskit
{
// Position and inverse weight (0: fixed).
struct ClothParticle
{
    Vector3f pos;
    float invWeight;
};

// A sphere by centre and radius: motion and separation constraints, collision spheres.
struct ClothSphere
{
    Vector3f pos;
    float radius;
};

struct ClothMeshDesc
{
    BoundedData points;       // Vector3f at stride
    BoundedData invMasses;    // float at stride; null: every particle free
    BoundedData triangles;    // three indices each
    BoundedData quads;        // not cooked; must be empty
    uint16_t flags = 0;       // MeshFlag (kMesh16BitIndices)
};

enum ClothPhaseType : uint32_t
{
    kClothPhaseVertical = 0,
    kClothPhaseHorizontal = 1,
    kClothPhaseBending = 2,
    kClothPhaseShearing = 3,
    kClothPhaseCount = 4,
};

class ClothFabric
{
public:
    virtual uint32_t getNbParticles() const = 0;
    // Constraints of one phase type; the tethers, one per free particle with a fixed one.
    virtual uint32_t getNbConstraints(ClothPhaseType phase) const = 0;
    virtual uint32_t getNbTethers() const = 0;
    // A phase's particle pairs (two indices each) and rest lengths, at most capacity of
    // them; answers how many were written.
    virtual uint32_t getConstraints(ClothPhaseType phase, uint32_t* indices, float* restLengths, uint32_t capacity) const = 0;
    virtual void release() = 0;

protected:
    virtual ~ClothFabric() {}
};

// Null (with an error) for indices outside the points, a quad, or a mesh with no triangle.
// Stretch edges along the gravity direction are vertical, the others horizontal; tethers
// run from every free particle to its nearest fixed one (in a straight line either way:
// useGeodesicTether is accepted and changes nothing).
ClothFabric* CookClothFabric(const ClothMeshDesc& desc, const Vector3f& gravityDirection, bool useGeodesicTether);

struct ClothStretchConfig
{
    float stiffness = 1.0f;
    float stiffnessMultiplier = 1.0f;
    float compressionLimit = 1.0f;
    float stretchLimit = 1.0f;
};

struct ClothTetherConfig
{
    float stiffness = 1.0f;
    float stretchLimit = 1.0f;  // a tether pulls once it is longer than rest × this
};

enum ClothFlag : uint32_t
{
    kClothSweptContact = 1,  // kept; contacts are tested at the end of each sub-step
};

enum ClothActorFlag : uint32_t
{
    kClothDisableGravity = 1,
};

class ClothScene;

class Cloth
{
public:
    // The particles, current and previous, written by the solver.
    virtual uint32_t getNbParticles() const = 0;
    // The current particles until unlockParticleData; null while the scene simulates.
    virtual const ClothParticle* lockParticleData() = 0;
    virtual void unlockParticleData() = 0;
    // previous may be null (the cloth is then at rest). The counts are the fabric's.
    virtual void setParticles(const ClothParticle* current, const ClothParticle* previous) = 0;

    virtual void setGlobalPose(const Pose& pose) = 0;
    virtual Pose getGlobalPose() const = 0;
    // The pose the cloth moves to over the next simulate.
    virtual void setTargetPose(const Pose& pose) = 0;
    // The next simulate starts at the target pose without its motion's inertia.
    virtual void clearInterpolation() = 0;

    // One sphere per particle, or null to clear; copied.
    virtual void setMotionConstraints(const ClothSphere* spheres) = 0;
    virtual uint32_t getNbMotionConstraints() const = 0;
    virtual bool getMotionConstraints(ClothSphere* spheres) const = 0;
    virtual void setSeparationConstraints(const ClothSphere* spheres) = 0;
    virtual uint32_t getNbSeparationConstraints() const = 0;
    virtual bool getSeparationConstraints(ClothSphere* spheres) const = 0;

    // At most 32 spheres; capsules join two of them (radii may differ).
    virtual void setCollisionSpheres(const ClothSphere* spheres, uint32_t count) = 0;
    virtual uint32_t getNbCollisionSpheres() const = 0;
    virtual const ClothSphere* getCollisionSpheres() const = 0;
    virtual bool addCollisionCapsule(uint32_t first, uint32_t second) = 0;
    virtual uint32_t getNbCollisionCapsules() const = 0;
    // Four indices per virtual particle: three particles and a weight set; weights are
    // three floats per set. Counts of 0 clear them.
    virtual void setVirtualParticles(uint32_t count, const uint32_t* indices, uint32_t weightCount,
                                     const Vector3f* weights) = 0;
    virtual uint32_t getNbVirtualParticles() const = 0;
    virtual uint32_t getNbVirtualParticleWeights() const = 0;

    virtual void setStretchConfig(ClothPhaseType phase, const ClothStretchConfig& config) = 0;
    virtual ClothStretchConfig getStretchConfig(ClothPhaseType phase) const = 0;
    virtual void setTetherConfig(const ClothTetherConfig& config) = 0;
    virtual ClothTetherConfig getTetherConfig() const = 0;
    // Each value clamped to 0..1.
    virtual void setDampingCoefficient(const Vector3f& damping) = 0;
    virtual Vector3f getDampingCoefficient() const = 0;
    virtual void setLinearInertiaScale(const Vector3f& scale) = 0;
    virtual Vector3f getLinearInertiaScale() const = 0;
    virtual void setAngularInertiaScale(const Vector3f& scale) = 0;
    virtual Vector3f getAngularInertiaScale() const = 0;
    virtual void setFrictionCoefficient(float friction) = 0;
    virtual float getFrictionCoefficient() const = 0;
    virtual void setCollisionMassScale(float scale) = 0;
    virtual float getCollisionMassScale() const = 0;
    virtual void setClothFlag(ClothFlag flag, bool value) = 0;
    virtual uint32_t getClothFlags() const = 0;
    virtual void setActorFlag(ClothActorFlag flag, bool value) = 0;
    virtual uint32_t getActorFlags() const = 0;
    // Sub-steps per second, at least 1.
    virtual void setSolverFrequency(float frequency) = 0;
    virtual float getSolverFrequency() const = 0;
    // In the cloth's frame, per second squared.
    virtual void setExternalAcceleration(const Vector3f& acceleration) = 0;
    virtual Vector3f getExternalAcceleration() const = 0;

    // The cloth sleeps once no particle moved faster than this for a while.
    virtual void setSleepLinearVelocity(float velocity) = 0;
    virtual float getSleepLinearVelocity() const = 0;
    virtual bool isSleeping() const = 0;
    virtual void wakeUp() = 0;
    virtual void putToSleep() = 0;

    // The particles' world box grown by inflation times the box's half extents.
    virtual Bounds3 getWorldBounds(float inflation = 1.01f) const = 0;
    virtual ClothScene* getScene() const = 0;
    virtual const ClothFabric& getFabric() const = 0;
    // Removes it from its scene first.
    virtual void release() = 0;

    void* userData = nullptr;

protected:
    virtual ~Cloth() {}
};

// Registers the cloth feature with the physics object; CreateCloth fails before it and
// after that physics object is released.
void RegisterCloth(Physics& physics);
bool IsClothRegistered();
// Null (with an error) without registration, or when the particle count is not the fabric's.
Cloth* CreateCloth(const Pose& globalPose, ClothFabric& fabric, const ClothParticle* particles, uint32_t flags);

// A scene of cloths only. simulate runs one task on the dispatcher that steps every awake
// cloth, then releases the completion task (as the rigid scene does); fetchResults ends the
// step. A time step of 0 is allowed and advances nothing.
class ClothScene
{
public:
    virtual bool addActor(Cloth& cloth) = 0;
    virtual void removeActor(Cloth& cloth) = 0;
    virtual uint32_t getNbActors() const = 0;
    virtual uint32_t getActors(Cloth** buffer, uint32_t bufferSize, uint32_t start = 0) const = 0;
    virtual void setGravity(const Vector3f& gravity) = 0;
    virtual Vector3f getGravity() const = 0;
    virtual bool simulate(float dt, BaseTask* completion) = 0;
    virtual bool checkResults(bool block) = 0;
    virtual bool fetchResults(bool block) = 0;
    virtual TaskManager* getTaskManager() = 0;
    // Fetches a running step first; the cloths leave the scene and stay alive.
    virtual void release() = 0;

protected:
    virtual ~ClothScene() {}
};

ClothScene* CreateClothScene(CpuDispatcher* dispatcher);
}  // namespace physicskit
