/*
 * Turns the skinned mesh of a game object into a simulated cloth and feeds the result back into
 * the skinned vertices. Set-up builds particles, triangles and a fabric, then creates the kit
 * cloth and pushes colliders and settings into it. In a frame, LateUpdate sets accelerations and
 * moves the fade, SetSkinnedTargets passes pose and constraints and records the vertex streams,
 * and WriteBackParticles overwrites those same streams. m_VertexToParticle joins the two index
 * spaces: streams are indexed by mesh vertex, while coefficients, constraints and normals are
 * indexed by particle. Settings live in fields and reach a kit cloth only while one exists, so
 * set-up ends by applying them again.
 */
#include "Runtime/Physics/Cloth.h"

#include <math.h>

#include "Platform/PhysicsKit/PhysicsKitCloth.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Startup/ICloth.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/ClothModule.h"
#include "Runtime/Physics/ClothRandom.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsKitBridge.h"
#include "Runtime/Physics/PrimitiveColliders.h"

// The number must stay equal to Cloth::kClassID.
MORVA_ATTACH_CLASS(Morva::Cloth, 183);

namespace
{
    const float kClothDefaultFadeTime = 0.1f;
    const float kClothBoundsInflation = 1.0f;
    const float kClothWeightThird = 1.0f / 3.0f;

    // Settings limited to 0..1 pass through here: -0.5 gives 0, 1.7 gives 1, and 0.4 is returned
    // as it is.
    float ClothClampUnit(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
    float ClothVectorLength(const Vector3f& v) { return sqrtf(Dot(v, v)); }

    // Applies rotation, scale and translation; the fourth column is added as for a point, so this
    // must not be used for directions.
    Vector3f ClothMultiplyPoint(const Matrix4x4f& m, const Vector3f& v)
    {
        return Vector3f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z + m.Get(0, 3),
                        m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z + m.Get(1, 3),
                        m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z + m.Get(2, 3));
    }

    Vector3f ClothMultiplyVector(const Matrix3x3f& m, const Vector3f& v)
    {
        return Vector3f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z,
                        m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z,
                        m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z);
    }

    // Returns a reference into the stream, so the same helper reads and writes. The stride is in
    // bytes and is widened to size_t before the multiplication, which keeps a large offset from
    // wrapping at 32 bits. There is no range check: index has to be below the stream's vertex
    // count.
    Vector3f& ClothStreamVector(uint8_t* stream, uint32_t stride, uint32_t index)
    {
        return *reinterpret_cast<Vector3f*>(stream + (size_t)stride * index);
    }

    template<class T>
    T* ClothResolve(InstanceID id)
    {
        // Yields null both when the id no longer leads to an object and when the object is of
        // another type, so callers need one test only.
        Object* object = Object::IDToPointer(id);
        return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
    }
}

namespace Morva
{
// The settings start with the values that Reset assigns; change both together. The fade starts at
// 0 on its way to 1, so a new cloth first shows the skinned pose, and m_FirstFrame makes the first
// targets place the particles instead of pulling them.
Cloth::Cloth(MemLabelIdentifier label, CreationMode mode)
    : Behaviour(label, mode),
      m_BendingStiffness(0.0f),
      m_StretchingStiffness(1.0f),
      m_UseTethers(true),
      m_UseGravity(true),
      m_Damping(0.0f),
      m_ExternalAcceleration(0, 0, 0),
      m_RandomAcceleration(0, 0, 0),
      m_WorldVelocityScale(0.5f),
      m_WorldAccelerationScale(1.0f),
      m_Friction(0.5f),
      m_CollisionMassScale(0.0f),
      m_UseContinuousCollision(true),
      m_UseVirtualParticles(true),
      m_BoundsCenter(0, 0, 0),
      m_BoundsExtents(0, 0, 0),
      m_SolverFrequency(120.0f),
      m_SleepThreshold(0.1f),
      m_Coefficients(kMemPhysics),
      m_CapsuleColliders(kMemPhysics),
      m_SphereColliders(kMemPhysics),
      m_CollisionSphereColliders(kMemPhysics),
      m_CollisionSpheres(kMemPhysics),
      m_Capsules(kMemPhysics),
      m_KitCloth(nullptr),
      m_KitFabric(nullptr),
      m_ClothScene(nullptr),
      m_ParticleCount(0),
      m_MeshVertexCount(0),
      m_VertexToParticle(kMemPhysics),
      m_Triangles(kMemPhysics),
      m_ParticlePositions(kMemPhysics),
      m_ParticleNormals(kMemPhysics),
      m_SkinnedPositions(nullptr),
      m_SkinnedNormals(nullptr),
      m_Stride(0),
      m_FadeWeight(0.0f),
      m_FadeTarget(1.0f),
      m_FadeTime(kClothDefaultFadeTime),
      m_SuspendCount(0),
      m_SleptBySuspension(false),
      m_WakeRequested(false),
      m_FirstFrame(true),
      m_HasFixedParticles(false),
      m_LastRootPosition(0, 0, 0),
      m_LateUpdateNode(this)
{
}

// The wait is skipped without a kit cloth, because both job calls return early in that case.
void Cloth::CleanupBeforeDestroy()
{
    // The cloth job must not write into this component while it goes, and the renderer
    // must not keep pointing at it.
    if (ICloth* module = GetICloth())
        if (m_KitCloth != nullptr)
            module->WaitForSimulation();
    GameObjectWillBeDestroyed();
    Super::CleanupBeforeDestroy();
}

Cloth::~Cloth()
{
    // The kit objects are released while the cloth lock is held, so code that holds the same lock
    // cannot be using them at that moment.
    Mutex::AutoLock lock(GetClothLock());
    ReleaseKitObjects();
}

void Cloth::Reset()
{
    // Changes fields only. A live kit cloth keeps its old values until ApplySettings runs, and the
    // coefficients and collider lists are left alone.
    Super::Reset();
    m_BendingStiffness = 0.0f;
    m_StretchingStiffness = 1.0f;
    m_UseTethers = true;
    m_UseGravity = true;
    m_Damping = 0.0f;
    m_ExternalAcceleration = Vector3f(0, 0, 0);
    m_RandomAcceleration = Vector3f(0, 0, 0);
    m_WorldVelocityScale = 0.5f;
    m_WorldAccelerationScale = 1.0f;
    m_Friction = 0.5f;
    m_CollisionMassScale = 0.0f;
    m_UseContinuousCollision = true;
    m_UseVirtualParticles = true;
    m_SolverFrequency = 120.0f;
    m_SleepThreshold = 0.1f;
}

// [SECTION] Lifecycle
void Cloth::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // Loaded values arrive unclamped, so they are brought into range before set-up or an existing
    // kit cloth uses them.
    ApplySettings();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !GetEnabled())
        ReleaseCloth();
    else if (m_KitCloth != nullptr)
        m_WakeRequested = true;
    else
        SetUpCloth();
    // Loading starts the suspend count afresh: 0 for an enabled component, 1 for a disabled one.
    // The later SetEnabled(true) then takes that 1 back to 0.
    m_SuspendCount = 0;
    if (!GetEnabled())
        SetSuspended(true);
}

void Cloth::GameObjectWillBeDestroyed()
{
    // The link is cleared only if it points to this component; a link to some other cloth stays.
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (renderer != nullptr && renderer->GetCloth() == this)
        renderer->SetCloth(nullptr);
}

// Disabling puts the kit cloth to sleep and takes it out of its scene but keeps it, with its
// fabric and particles, for the next enabling. Enabling undoes this in two steps:
// SetSuspended(false) clears the suspension without waking a cloth that has no scene, then
// SetUpCloth adds it to the scene and wakes it. A call that changes nothing returns at once, which
// keeps the suspend count balanced.
void Cloth::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    SetSuspended(!enabled);
    if (enabled)
    {
        // Restarting the fade at 0 blends from the skinned pose into the simulation, and
        // m_FirstFrame discards the particle positions left from before the component was
        // disabled.
        m_FadeWeight = 0.0f;
        m_FadeTarget = 1.0f;
        m_FadeTime = kClothDefaultFadeTime;
        m_FirstFrame = true;
        SetUpCloth();
    }
    else if (m_KitCloth != nullptr && m_KitCloth->getScene() != nullptr)
        m_KitCloth->getScene()->removeActor(*m_KitCloth);
}

void Cloth::AddToManager()
{
    if (LateBehaviourManager* manager = GetLateBehaviourManager())
        manager->AddBehaviour(m_LateUpdateNode, kLateUpdateQueue);
    // Particles may be far from the skinned mesh after time outside the list, so the next targets
    // place them anew.
    m_FirstFrame = true;
}

void Cloth::RemoveFromManager()
{
    // Without a manager the node unlinks itself, so it does not remain in a list after the
    // component has left.
    if (LateBehaviourManager* manager = GetLateBehaviourManager())
        manager->RemoveBehaviour(m_LateUpdateNode);
    else
        m_LateUpdateNode.Unlink();
}

SkinnedMeshRenderer* Cloth::GetRenderer() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<SkinnedMeshRenderer>() : nullptr;
}

Transform* Cloth::GetRootTransform() const
{
    SkinnedMeshRenderer* renderer = GetRenderer();
    return renderer != nullptr ? renderer->GetActualRootBone() : nullptr;
}

// [SECTION] Set-up
void Cloth::ReleaseKitObjects()
{
    // The cloth is released before the fabric it was created from. Pointers and counts are cleared
    // too, so a second call finds nothing to release and WriteBackParticles sees no streams.
    // m_Mesh and m_Coefficients are kept on purpose: the next set-up compares the mesh with the
    // recorded one to decide whether the coefficients still apply.
    if (m_KitCloth != nullptr)
        m_KitCloth->release();
    m_KitCloth = nullptr;
    if (m_KitFabric != nullptr)
        m_KitFabric->release();
    m_KitFabric = nullptr;
    m_ClothScene = nullptr;
    m_ParticleCount = 0;
    m_MeshVertexCount = 0;
    m_SkinnedPositions = nullptr;
    m_SkinnedNormals = nullptr;
}

void Cloth::ReleaseCloth()
{
    // Unlike ReleaseKitObjects alone, this also breaks the renderer's link, again only when the
    // link is to this component.
    ReleaseKitObjects();
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (renderer != nullptr && renderer->GetCloth() == this)
        renderer->SetCloth(nullptr);
}

void Cloth::SetUpCloth()
{
    SetUpCloth(false);
}

void Cloth::SetUpCloth(bool rebuild)
{
    ICloth* module = GetICloth();
    // The count the particles were made for, before the release forgets it.
    const uint32_t recordedVertexCount = m_MeshVertexCount;
    // An existing kit cloth is reused with its particles and fabric: it is put back into the scene
    // that SetEnabled(false) took it from, and woken. Changes to the mesh or the coefficients have
    // no effect on this path; they need rebuild.
    if (m_KitCloth != nullptr && !rebuild)
    {
        m_ClothScene = module != nullptr ? module->GetClothScene() : nullptr;
        m_KitCloth->userData = this;
        if (m_KitCloth->getScene() == nullptr && m_ClothScene != nullptr)
            m_ClothScene->addActor(*m_KitCloth);
        if (m_KitCloth->isSleeping())
            m_KitCloth->wakeUp();
        return;
    }
    ReleaseCloth();
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (renderer == nullptr)
    {
        ErrorStringObject("Cannot initialize Cloth: Missing SkinnedMeshRenderer component", GetInstanceID());
        return;
    }
    // The link is made before the remaining checks, so it stands even when one of them ends the
    // set-up without a kit cloth.
    renderer->SetCloth(this);
    Mesh* mesh = renderer->GetSharedMesh();
    Transform* root = renderer->GetActualRootBone();
    if (mesh == nullptr || root == nullptr)
        return;
    // The scale is multiplied into the particles below; a zero scale would collapse them all into
    // one point.
    if (ClothVectorLength(root->GetLossyScale()) < FLT_EPSILON)
    {
        WarningStringObject("Cannot initialise Cloth: scale is zero!", GetInstanceID());
        return;
    }
    // Starting from the present position keeps the first LateUpdate from taking the whole distance
    // from the origin for root motion.
    m_LastRootPosition = root->GetPosition();
    // Coefficients belong to particles, so they are dropped when the mesh is another one or its
    // vertex count has changed. m_Mesh is not serialized, so after loading it is null and the
    // loaded coefficients survive. A recorded count of 0 means there is nothing to compare with,
    // and the same mesh then keeps its coefficients.
    Mesh* recorded = m_Mesh;
    if (recorded != nullptr && (recorded != mesh || (recordedVertexCount != 0 && recordedVertexCount != mesh->GetVertexCount())))
        m_Coefficients.clear();
    m_Mesh = mesh;

    // One entry per mesh vertex, giving its particle. Vertices that share a particle have the same
    // entry: remap {0, 1, 1, 2} maps four vertices onto three particles.
    dynamic_array<int> remap(kMemTempAlloc);
    if (!MeshCollider::ExtractCollisionMesh(*mesh, m_ParticlePositions, m_Triangles, remap))
    {
        ErrorStringObject("Cannot initialize Cloth: Unable to extract collision mesh", GetInstanceID());
        return;
    }
    m_ParticleCount = (uint32_t)m_ParticlePositions.size();
    m_MeshVertexCount = (uint32_t)remap.size();
    m_VertexToParticle.resize_without_fill(remap.size());
    for (size_t v = 0; v < remap.size(); ++v)
        m_VertexToParticle[v] = (uint16_t)remap[v];
    // Degenerate triangles give way to the last one; the order is not kept.
    size_t triangleCount = m_Triangles.size() / 3;
    // After a replacement t stays where it is, because the triangle moved in has not been tested
    // yet. With four triangles and number 1 degenerate, the count drops to 3, number 3 is copied
    // over number 1, and number 1 is tested again.
    for (size_t t = 0; t < triangleCount;)
    {
        const uint16_t* tri = &m_Triangles[t * 3];
        if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2])
        {
            --triangleCount;
            for (size_t k = 0; k < 3; ++k)
                m_Triangles[t * 3 + k] = m_Triangles[triangleCount * 3 + k];
        }
        else
            ++t;
    }
    m_Triangles.resize_without_fill(triangleCount * 3);
    ComputeParticleNormals();

    physicskit::ClothScene* scene = module != nullptr ? module->GetClothScene() : nullptr;
    Vector3f rootPosition;
    Quaternionf rootRotation;
    root->GetPositionAndRotation(rootPosition, rootRotation);
    // The particles are in the root's frame, so the fabric is cooked with gravity turned into that
    // frame. Without a scene the gravity passed on is zero.
    const Vector3f gravity = scene != nullptr ? physicskit::Pose(rootPosition, rootRotation).RotateInverse(scene->getGravity())
                                              : Vector3f(0, 0, 0);

    // Particles beyond the stored coefficients get the defaults, FLT_MAX for both distances, and
    // so are free; surplus entries are cut off.
    m_Coefficients.resize(m_ParticleCount, ClothConstrainCoefficients());
    m_HasFixedParticles = false;
    const Matrix3x3f scale = root->GetWorldScaleMatrix();
    dynamic_array<physicskit::ClothParticle> particles(kMemTempAlloc);
    particles.resize_without_fill(m_ParticleCount);
    bool anyFree = false;
    for (uint32_t p = 0; p < m_ParticleCount; ++p)
    {
        // The pose given to the kit cloth holds only position and rotation, so the root's scale
        // has to be in the particle positions themselves.
        m_ParticlePositions[p] = ClothMultiplyVector(scale, m_ParticlePositions[p]);
        const bool free = m_Coefficients[p].maxDistance > 0.0f;
        particles[p].pos = m_ParticlePositions[p];
        // An inverse weight of 0 means infinite mass: the solver does not move the particle. With
        // maxDistance 0 the particle is fixed, with 0.01 it is free. Later changes to the
        // coefficients do not alter this weight; it is set here at creation.
        particles[p].invWeight = free ? 1.0f : 0.0f;
        m_HasFixedParticles |= !free;
        anyFree |= free;
    }
    // With nothing free to move there is no simulation to run, so set-up ends before the fabric is
    // cooked. The particle and vertex counts stay set, so CheckMeshChanged does not repeat the
    // set-up for the same mesh.
    if (!anyFree)
    {
        LogMessage("All cloth particles are fixed so the Cloth component is not initialized", 0, "", 0, kLogModeLog,
                   GetInstanceID());
        return;
    }
    physicskit::ClothMeshDesc desc;
    desc.points = {m_ParticleCount, (uint32_t)sizeof(physicskit::ClothParticle), &particles[0].pos};
    desc.invMasses = {m_ParticleCount, (uint32_t)sizeof(physicskit::ClothParticle), &particles[0].invWeight};
    // A triangle takes 6 bytes, three 16-bit indices, which is why the 16-bit flag has to go with
    // it.
    desc.triangles = {(uint32_t)triangleCount, 6, m_Triangles.data()};
    desc.flags = physicskit::kMesh16BitIndices;
    m_KitFabric = triangleCount > 0 ? physicskit::CookClothFabric(desc, gravity, true) : nullptr;
    if (m_KitFabric == nullptr)
    {
        ErrorStringObject("Cannot initialize Cloth: Could not create PhysX PxClothFabric", GetInstanceID());
        return;
    }
    m_KitCloth = physicskit::CreateCloth(physicskit::Pose::Identity(), *m_KitFabric, particles.data(), 0);
    if (m_KitCloth == nullptr)
    {
        // The fabric already exists here and is released, since no cloth came to use it.
        ReleaseKitObjects();
        return;
    }
    // Colliders go in while the cloth is outside any scene. The settings follow at the end, when
    // m_HasFixedParticles is known, which SetUseTethers depends on.
    SetUpColliders();
    m_KitCloth->userData = this;
    m_ClothScene = scene;
    if (scene != nullptr)
        scene->addActor(*m_KitCloth);
    m_SkinnedPositions = nullptr;
    m_SkinnedNormals = nullptr;
    StoreBounds();
    ApplySettings();
}

void Cloth::ComputeParticleNormals()
{
    m_ParticleNormals.resize(m_ParticlePositions.size(), Vector3f(0, 0, 0));
    for (Vector3f& n : m_ParticleNormals)
        n = Vector3f(0, 0, 0);
    // The cross product is not normalized before it is added, and its length is twice the
    // triangle's area, so large triangles weigh more in the particle's normal. Since vertices at a
    // seam can share a particle, they also get the same normal.
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
    {
        const uint16_t a = m_Triangles[t], b = m_Triangles[t + 1], c = m_Triangles[t + 2];
        const Vector3f n = Cross(m_ParticlePositions[b] - m_ParticlePositions[a], m_ParticlePositions[c] - m_ParticlePositions[a]);
        m_ParticleNormals[a] = m_ParticleNormals[a] + n;
        m_ParticleNormals[b] = m_ParticleNormals[b] + n;
        m_ParticleNormals[c] = m_ParticleNormals[c] + n;
    }
    for (Vector3f& n : m_ParticleNormals)
    {
        const float length = ClothVectorLength(n);
        // A particle without triangles, or whose contributions cancel out, keeps a zero normal
        // instead of being divided by zero.
        if (length > 0.0f)
            n = n / length;
    }
}

void Cloth::StoreBounds()
{
    if (m_KitCloth == nullptr)
        return;
    // Stored as centre and half size: a minimum of -1 and a maximum of 3 on an axis give 1 and 2.
    const physicskit::Bounds3 bounds = m_KitCloth->getWorldBounds(kClothBoundsInflation);
    m_BoundsCenter = (bounds.minimum + bounds.maximum) * 0.5f;
    m_BoundsExtents = (bounds.maximum - bounds.minimum) * 0.5f;
}

void Cloth::SetUpColliders()
{
    if (m_KitCloth == nullptr)
        return;
    m_CollisionSphereColliders.clear();
    m_Capsules.clear();
    auto indexOf = [this](InstanceID id) -> int {
        for (size_t i = 0; i < m_CollisionSphereColliders.size(); ++i)
            if (m_CollisionSphereColliders[i] == id)
                return (int)i;
        return -1;
    };
    // Each sphere is listed once, however many pairs use it. Pairs (A, B) and (B, C) give spheres
    // A, B, C and capsules {0, 1} and {1, 2}. A pair with one side empty, or with the same
    // collider twice, adds a sphere but no capsule.
    for (const SphereColliderPair& pair : m_SphereColliders)
    {
        const bool first = pair.first.Get() != nullptr, second = pair.second.Get() != nullptr;
        if (first && indexOf(pair.first.GetInstanceID()) < 0)
            m_CollisionSphereColliders.push_back(pair.first.GetInstanceID());
        if (second && indexOf(pair.second.GetInstanceID()) < 0)
            m_CollisionSphereColliders.push_back(pair.second.GetInstanceID());
        if (first && second && pair.first.GetInstanceID() != pair.second.GetInstanceID())
            m_Capsules.push_back(CapsuleIndices{(uint32_t)indexOf(pair.first.GetInstanceID()),
                                                (uint32_t)indexOf(pair.second.GetInstanceID())});
    }
    // Capsule colliders take two spheres each, numbered after the listed ones: with three listed
    // spheres the first capsule is {3, 4} and the second {5, 6}. UpdateCollisionSpheres appends in
    // this same order, and the two loops must be changed together.
    uint32_t n = (uint32_t)m_CollisionSphereColliders.size();
    for (const PPtr<CapsuleCollider>& capsule : m_CapsuleColliders)
        if (capsule.Get() != nullptr)
        {
            m_Capsules.push_back(CapsuleIndices{n, n + 1});
            n += 2;
        }
    // A capsule names its two spheres by index, so the spheres have to be in the kit cloth before
    // the capsules are added.
    UpdateCollisionSpheres();
    for (const CapsuleIndices& capsule : m_Capsules)
        m_KitCloth->addCollisionCapsule(capsule.first, capsule.second);
}

void Cloth::UpdateCollisionSpheres()
{
    m_CollisionSpheres.clear();
    SkinnedMeshRenderer* renderer = GetRenderer();
    Transform* root = GetRootTransform();
    const ClothRootPoseSnapshot* snapshot = renderer != nullptr ? renderer->GetRootPoseSnapshot() : nullptr;
    // Collision spheres are given in the same frame as the particles. The renderer's snapshot
    // comes first, as in SetSkinnedTargets; the live root is used without scale, because the
    // particles already contain it. With neither, world positions are passed unchanged.
    const Matrix4x4f toRoot = snapshot != nullptr ? snapshot->rootWorldToLocal
                              : root != nullptr   ? root->GetWorldToLocalMatrixNoScale()
                                                  : Matrix4x4f::identity;
    for (InstanceID id : m_CollisionSphereColliders)
        if (SphereCollider* sphere = ClothResolve<SphereCollider>(id))
            m_CollisionSpheres.push_back(CollisionSphere{ClothMultiplyPoint(toRoot, sphere->GetWorldCenter()), sphere->GetEffectiveRadius()});
    for (const PPtr<CapsuleCollider>& pointer : m_CapsuleColliders)
    {
        CapsuleCollider* capsule = pointer.Get();
        if (capsule == nullptr)
            continue;
        float radius, height;
        capsule->GetEffectiveCapsule(radius, height);
        const Vector3f localAxes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
        // A direction outside 0..2 falls back to the y axis, which keeps the array access in
        // range.
        const int direction = capsule->GetDirection() >= 0 && capsule->GetDirection() < 3 ? capsule->GetDirection() : 1;
        const Quaternionf rotation = capsule->GetGameObject().QueryTransform()->GetRotation();
        const Vector3f axis = physicskit::Pose(Vector3f(0, 0, 0), rotation).Rotate(localAxes[direction]);
        const Vector3f centre = capsule->GetWorldCenter();
        // The end spheres sit half the height from the centre along the axis: with centre y 1,
        // height 2 and the y axis they lie at y 2 and y 0.
        m_CollisionSpheres.push_back(CollisionSphere{ClothMultiplyPoint(toRoot, centre + axis * (height * 0.5f)), radius});
        m_CollisionSpheres.push_back(CollisionSphere{ClothMultiplyPoint(toRoot, centre - axis * (height * 0.5f)), radius});
    }
    if (m_KitCloth == nullptr)
        return;
    static_assert(sizeof(CollisionSphere) == sizeof(physicskit::ClothSphere), "one layout");
    // The assertion compares sizes only, so the order of the members, centre then radius, has to
    // be kept the same in both structs as well.
    m_KitCloth->setCollisionSpheres(reinterpret_cast<const physicskit::ClothSphere*>(m_CollisionSpheres.data()),
                                    (uint32_t)m_CollisionSpheres.size());
}

// [SECTION] Settings
void Cloth::SetBendingStiffness(float value)
{
    m_BendingStiffness = ClothClampUnit(value);
    if (m_KitCloth == nullptr)
        return;
    // The configuration is read, changed and written back so that its other members keep their
    // values.
    physicskit::ClothStretchConfig config = m_KitCloth->getStretchConfig(physicskit::kClothPhaseBending);
    config.stiffness = m_BendingStiffness;
    m_KitCloth->setStretchConfig(physicskit::kClothPhaseBending, config);
}

void Cloth::SetStretchingStiffness(float value)
{
    m_StretchingStiffness = ClothClampUnit(value);
    if (m_KitCloth == nullptr)
        return;
    for (physicskit::ClothPhaseType phase : {physicskit::kClothPhaseVertical, physicskit::kClothPhaseHorizontal})
    {
        physicskit::ClothStretchConfig config = m_KitCloth->getStretchConfig(phase);
        config.stiffness = m_StretchingStiffness;
        m_KitCloth->setStretchConfig(phase, config);
    }
}

void Cloth::SetUseTethers(bool value)
{
    m_UseTethers = value;
    // Tethers hold free particles to fixed ones. Without any fixed particle the stiffness is 0
    // even when the setting is on; the stored setting itself is not changed.
    if (m_KitCloth != nullptr)
        m_KitCloth->setTetherConfig(physicskit::ClothTetherConfig{value && m_HasFixedParticles ? 1.0f : 0.0f, 1.0f});
}

void Cloth::SetUseGravity(bool value)
{
    m_UseGravity = value;
    if (m_KitCloth != nullptr)
        m_KitCloth->setActorFlag(physicskit::kClothDisableGravity, !value);
}

void Cloth::SetDamping(float value)
{
    m_Damping = ClothClampUnit(value);
    if (m_KitCloth != nullptr)
        m_KitCloth->setDampingCoefficient(Vector3f(m_Damping, m_Damping, m_Damping));
}

void Cloth::SetUseVirtualParticles(bool value)
{
    m_UseVirtualParticles = value;
    if (m_KitCloth == nullptr)
        return;
    // A single row of weights, a third for each corner, puts the virtual particle at the
    // triangle's centre.
    const Vector3f weights(kClothWeightThird, kClothWeightThird, kClothWeightThird);
    if (!value)
    {
        // Zero virtual particles removes those set earlier.
        m_KitCloth->setVirtualParticles(0, nullptr, 1, &weights);
        return;
    }
    const uint32_t triangleCount = (uint32_t)(m_Triangles.size() / 3);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    indices.resize_without_fill((size_t)triangleCount * 4);
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        // Four numbers per triangle: its three particles and the row of the weight table. Triangle
        // 5, 7, 9 becomes 5, 7, 9, 0, since row 0 is the only one.
        for (uint32_t k = 0; k < 3; ++k)
            indices[t * 4 + k] = m_Triangles[t * 3 + k];
        indices[t * 4 + 3] = 0;
    }
    m_KitCloth->setVirtualParticles(triangleCount, indices.data(), 1, &weights);
}

void Cloth::ApplySettings()
{
    // Passing each field through its own setter clamps it and hands it to the kit cloth in one
    // step. Several setters in the header store a raw value and rely on this method for the
    // clamping, so any limit for friction, mass scale, solver frequency or sleep threshold belongs
    // here. Without a kit cloth the fields are still clamped.
    SetBendingStiffness(m_BendingStiffness);
    SetStretchingStiffness(m_StretchingStiffness);
    SetUseTethers(m_UseTethers);
    SetUseGravity(m_UseGravity);
    SetDamping(m_Damping);
    m_Friction = ClothClampUnit(m_Friction);
    m_CollisionMassScale = m_CollisionMassScale > 0.0f ? m_CollisionMassScale : 0.0f;
    m_SolverFrequency = m_SolverFrequency >= 1.0f ? m_SolverFrequency : 1.0f;
    m_SleepThreshold = m_SleepThreshold > 0.0f ? m_SleepThreshold : 0.0f;
    if (m_KitCloth != nullptr)
    {
        const Vector3f inertia(m_WorldAccelerationScale, m_WorldAccelerationScale, m_WorldAccelerationScale);
        m_KitCloth->setLinearInertiaScale(inertia);
        m_KitCloth->setAngularInertiaScale(inertia);
        m_KitCloth->setFrictionCoefficient(m_Friction);
        m_KitCloth->setCollisionMassScale(m_CollisionMassScale);
        m_KitCloth->setClothFlag(physicskit::kClothSweptContact, m_UseContinuousCollision);
    }
    SetUseVirtualParticles(m_UseVirtualParticles);
    if (m_KitCloth != nullptr)
    {
        m_KitCloth->setSolverFrequency(m_SolverFrequency);
        m_KitCloth->setSleepLinearVelocity(m_SleepThreshold);
    }
}

// [SECTION] Frame
void Cloth::LateUpdate()
{
    if (m_KitCloth != nullptr)
    {
        Vector3f acceleration = m_ExternalAcceleration;
        ClothRandom& random = GetClothRandom();
        float* axes[3] = {&acceleration.x, &acceleration.y, &acceleration.z};
        const float amplitudes[3] = {m_RandomAcceleration.x, m_RandomAcceleration.y, m_RandomAcceleration.z};
        for (int axis = 0; axis < 3; ++axis)
        {
            // For u in 0..1 the sum is amplitude * (1 - 2u), so it lies between minus and plus the
            // amplitude: amplitude 2 and u 0.25 give 1.5 - 0.5 = 1. A number is drawn for each
            // axis even when its amplitude is 0, so the shared generator advances by three per
            // call.
            const float u = random.NextUnit();
            *axes[axis] += amplitudes[axis] * (1.0f - u) - amplitudes[axis] * u;
        }
        Transform* root = GetRootTransform();
        const Vector3f rootPosition = root != nullptr ? root->GetPosition() : m_LastRootPosition;
        // v is the negative of the root's velocity. At speed 2 and scale 0.5 the added
        // acceleration has length 2 * 2 * 0.5 = 2, at speed 1 only 0.5. A cloth without fixed
        // particles does not hang from the root and gets no drag.
        if (m_HasFixedParticles)
        {
            // A drag against the root's motion, growing with the square of its speed.
            const Vector3f v = (m_LastRootPosition - rootPosition) * GetTimeManager().GetInverseDeltaTime();
            acceleration = acceleration + v * (ClothVectorLength(v) * m_WorldVelocityScale);
        }
        // Recorded even when no drag was applied, so that the next difference spans one update.
        m_LastRootPosition = rootPosition;
        m_KitCloth->setExternalAcceleration(acceleration);
    }
    if (m_FadeWeight != m_FadeTarget)
    {
        if (m_FadeTime == 0.0f)
            m_FadeWeight = m_FadeTarget;
        else
        {
            // With a delta time of 0.02 and a fade time of 0.1 the weight moves by 0.2, so a full
            // fade takes five updates. Clamping to the target makes the two exactly equal at the
            // end, which the comparison above needs in order to stop.
            const float step = GetTimeManager().GetDeltaTime() / m_FadeTime;
            m_FadeWeight = m_FadeWeight < m_FadeTarget ? fminf(m_FadeWeight + step, m_FadeTarget)
                                                       : fmaxf(m_FadeWeight - step, m_FadeTarget);
        }
    }
    // A request made while the cloth sleeps through a suspension is dropped, not kept;
    // SetSuspended does the waking when the suspension ends.
    if (m_KitCloth != nullptr && m_WakeRequested && !m_SleptBySuspension)
        m_KitCloth->wakeUp();
    m_WakeRequested = false;
}

void Cloth::SetSuspended(bool suspend)
{
    // Suspensions are counted, so each true needs a matching false; the cloth wakes only when the
    // count is back at 0. m_SleptBySuspension records that this method put the cloth to sleep, so
    // a cloth that had come to rest by itself is not woken by the end of a suspension.
    m_SuspendCount += suspend ? 1 : -1;
    if (m_KitCloth == nullptr)
        return;
    if (m_SuspendCount != 0)
    {
        if (!m_KitCloth->isSleeping())
        {
            m_KitCloth->putToSleep();
            m_SleptBySuspension = true;
        }
    }
    else if (m_SleptBySuspension)
    {
        m_SleptBySuspension = false;
        // A cloth outside a scene is left asleep; SetUpCloth wakes it once it has been added
        // again.
        if (m_KitCloth->getScene() != nullptr)
            m_KitCloth->wakeUp();
    }
}

void Cloth::SetSkinnedTargets(uint8_t* positions, uint8_t* normals, uint32_t stride)
{
    if (m_KitCloth == nullptr || positions == nullptr)
        return;
    SkinnedMeshRenderer* renderer = GetRenderer();
    // Streams of another mesh than the particles': not one vertex of them is read or written.
    Mesh* skinnedMesh = renderer != nullptr ? renderer->GetCachedMesh() : nullptr;
    // Clearing the recorded pointers also stops WriteBackParticles, which would otherwise go on
    // writing to the streams of an earlier call.
    if (skinnedMesh == nullptr || skinnedMesh->GetVertexCount() != m_MeshVertexCount)
    {
        m_SkinnedPositions = nullptr;
        m_SkinnedNormals = nullptr;
        return;
    }
    Transform* root = GetRootTransform();
    const ClothRootPoseSnapshot* snapshot = renderer != nullptr ? renderer->GetRootPoseSnapshot() : nullptr;
    if (snapshot == nullptr && root == nullptr)
        return;
    Vector3f position, lossy;
    Quaternionf rotation;
    if (snapshot != nullptr)
    {
        position = snapshot->worldPosition;
        rotation = snapshot->worldRotation;
        lossy = snapshot->lossyScale;
    }
    else
    {
        root->GetPositionAndRotation(position, rotation);
        lossy = root->GetLossyScale();
    }
    const physicskit::Pose pose(position, rotation);
    // A target pose is moved to during the simulation step, so the cloth feels the root's motion.
    m_KitCloth->setTargetPose(pose);
    const uint32_t vertexCount = m_MeshVertexCount;
    // On the first frame, or when the world is not playing, the particles are placed on the
    // skinned vertices instead of being simulated towards them.
    if (m_FirstFrame || !IsWorldPlayingThisFrame())
    {
        m_FirstFrame = false;
        const physicskit::ClothParticle* current = m_KitCloth->lockParticleData();
        if (current != nullptr)
        {
            dynamic_array<physicskit::ClothParticle> copy(kMemTempJobAlloc);
            copy.resize_without_fill(m_ParticleCount);
            // The whole particles are copied so that the inverse weights, and with them the fixed
            // particles, survive; only positions are replaced. The copy must be complete before
            // the unlock, after which the locked pointer may not be read.
            memcpy(copy.data(), current, sizeof(physicskit::ClothParticle) * m_ParticleCount);
            for (uint32_t v = 0; v < vertexCount; ++v)
                copy[m_VertexToParticle[v]].pos = ClothStreamVector(positions, stride, v);
            m_KitCloth->unlockParticleData();
            // The same array serves as current and previous particles, so there is no difference
            // between them and the cloth starts without velocity.
            m_KitCloth->setParticles(copy.data(), copy.data());
        }
        // Setting the global pose and clearing the interpolation makes the jump a teleport: no
        // inertia arises from the distance covered.
        m_KitCloth->setGlobalPose(pose);
        m_KitCloth->clearInterpolation();
    }
    // A sphere has one radius, so the three axes are averaged: a scale of (1, 2, 3) gives 2.
    const float meanScale = (lossy.x + lossy.y + lossy.z) / 3.0f;

    dynamic_array<physicskit::ClothSphere> spheres(kMemTempJobAlloc);
    spheres.resize(m_ParticleCount, physicskit::ClothSphere{Vector3f(0, 0, 0), 0.0f});
    bool limited = false;
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const uint16_t p = m_VertexToParticle[v];
        const float maxDistance = m_Coefficients[p].maxDistance;
        spheres[p].pos = ClothStreamVector(positions, stride, v);
        spheres[p].radius = maxDistance;
        // FLT_MAX stands for no limit and is left unscaled; multiplied by a scale above 1 it would
        // overflow to infinity. Vertices that share a particle write the same slot, and the last
        // one stays.
        if (maxDistance < FLT_MAX)
        {
            spheres[p].radius = meanScale * maxDistance;
            limited = true;
        }
    }
    // The constraints are also set while a fade runs, even if no particle is limited, because
    // WriteBackParticles reads their centres as the skinned pose. Otherwise old ones are removed.
    if (limited || m_FadeWeight != 1.0f)
        m_KitCloth->setMotionConstraints(spheres.data());
    else if (m_KitCloth->getNbMotionConstraints() != 0)
        m_KitCloth->setMotionConstraints(nullptr);

    bool separated = false;
    if (normals != nullptr)
    {
        Mesh* mesh = m_Mesh;
        const float halfDiagonal = mesh != nullptr ? ClothVectorLength(mesh->GetBounds().GetExtent()) : 0.0f;
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            const uint16_t p = m_VertexToParticle[v];
            // The sphere's radius is capped by the half diagonal of the mesh bounds. An unlimited
            // maxDistance doubles to infinity and fminf then picks the half diagonal.
            const float m = fminf(halfDiagonal, 2.0f * m_Coefficients[p].maxDistance);
            const float g = m_Coefficients[p].collisionSphereDistance + m;
            // The sphere lies behind the surface and keeps the particle out. At scale 1, with half
            // diagonal 3, maxDistance 0.5 and collisionSphereDistance 0.1, m is 1 and g is 1.1, so
            // the sphere's surface ends 0.1 below the skinned vertex.
            spheres[p].pos = ClothStreamVector(positions, stride, v) - ClothStreamVector(normals, stride, v) * g;
            spheres[p].radius = m;
            // With collisionSphereDistance at FLT_MAX, adding a small m rounds back to FLT_MAX, so
            // such a particle does not by itself cause separation constraints to be set.
            if (g < FLT_MAX)
            {
                spheres[p].radius = meanScale * m;
                separated = true;
            }
        }
    }
    if (separated)
        m_KitCloth->setSeparationConstraints(spheres.data());
    else if (m_KitCloth->getNbSeparationConstraints() != 0)
        m_KitCloth->setSeparationConstraints(nullptr);
    // The pointers are borrowed: the buffers must remain valid until WriteBackParticles has
    // written to them.
    m_SkinnedPositions = positions;
    m_SkinnedNormals = normals;
    m_Stride = stride;
}

void Cloth::WriteBackParticles()
{
    if (m_SkinnedPositions == nullptr || m_KitCloth == nullptr || !GetEnabled())
        return;
    const physicskit::ClothParticle* particles = m_KitCloth->lockParticleData();
    if (particles == nullptr)
        return;
    const float w = m_FadeWeight;
    dynamic_array<physicskit::ClothSphere> centres(kMemTempJobAlloc);
    // Blending needs the constraint centres that SetSkinnedTargets stored. At weight 1 the
    // simulated positions are used as they are.
    const bool blend = w != 1.0f && m_KitCloth->getNbMotionConstraints() != 0;
    if (blend)
    {
        centres.resize_without_fill(m_KitCloth->getNbMotionConstraints());
        m_KitCloth->getMotionConstraints(centres.data());
    }
    for (uint32_t v = 0; v < m_MeshVertexCount; ++v)
    {
        const uint16_t p = m_VertexToParticle[v];
        // At weight 0.25 a simulated x of 4 and a skinned x of 0 give 1. Fixed and free particles
        // are treated alike.
        const Vector3f position = blend ? particles[p].pos * w + centres[p].pos * (1.0f - w) : particles[p].pos;
        m_ParticlePositions[p] = position;
        ClothStreamVector(m_SkinnedPositions, m_Stride, v) = position;
    }
    if (m_SkinnedNormals != nullptr)
    {
        // Normals are computed from the positions just written, so during a fade they fit the
        // blended shape. They replace the skinned normals; without a normal stream this work is
        // skipped.
        ComputeParticleNormals();
        for (uint32_t v = 0; v < m_MeshVertexCount; ++v)
            ClothStreamVector(m_SkinnedNormals, m_Stride, v) = m_ParticleNormals[m_VertexToParticle[v]];
    }
    m_KitCloth->unlockParticleData();
    // Bounds are refreshed only after the particle data has been unlocked.
    StoreBounds();
}

bool Cloth::CheckMeshChanged(SkinnedMeshRenderer& renderer)
{
    // The count is compared as well as the mesh, since the same mesh object can be given other
    // vertices: 100 recorded and 120 now causes a new set-up. No mesh on either side, with a
    // recorded count of 0, counts as unchanged.
    Mesh* mesh = renderer.GetSharedMesh();
    if (mesh == m_Mesh.Get() && (mesh != nullptr ? mesh->GetVertexCount() : 0u) == m_MeshVertexCount)
        return false;
    // Particles of the old mesh must not be mapped onto the new one's vertices.
    SetUpCloth(true);
    return true;
}

// [SECTION] Serialized form
template<class TransferFunction>
void Cloth::Transfer(TransferFunction& transfer)
{
    // Names and order make up the serialized form, so a new field must not be slipped in without
    // regard for existing data. Align follows the groups of bools, whose bytes would otherwise
    // leave the next float off its boundary. Particles, mesh and fade are not stored;
    // AwakeAfterLoad clamps the loaded settings and sets up the rest.
    Super::Transfer(transfer);
    transfer.Transfer(m_StretchingStiffness, "m_StretchingStiffness");
    transfer.Transfer(m_BendingStiffness, "m_BendingStiffness");
    transfer.Transfer(m_UseTethers, "m_UseTethers");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Align();
    transfer.Transfer(m_Damping, "m_Damping");
    transfer.Transfer(m_ExternalAcceleration, "m_ExternalAcceleration");
    transfer.Transfer(m_RandomAcceleration, "m_RandomAcceleration");
    transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
    transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
    transfer.Transfer(m_Friction, "m_Friction");
    transfer.Transfer(m_CollisionMassScale, "m_CollisionMassScale");
    transfer.Transfer(m_UseContinuousCollision, "m_UseContinuousCollision");
    transfer.Transfer(m_UseVirtualParticles, "m_UseVirtualParticles");
    transfer.Align();
    transfer.Transfer(m_SolverFrequency, "m_SolverFrequency", kDontAnimate);
    transfer.Transfer(m_SleepThreshold, "m_SleepThreshold");
    transfer.Transfer(m_Coefficients, "m_Coefficients");
    transfer.Align();
    transfer.Transfer(m_CapsuleColliders, "m_CapsuleColliders");
    transfer.Transfer(m_SphereColliders, "m_SphereColliders");
}

MORVA_IMPLEMENT_TRANSFERS(Cloth)
}  // namespace Morva
