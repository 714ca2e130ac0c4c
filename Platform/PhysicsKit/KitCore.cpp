// The kit's foundation, physics and cooking objects, materials, memory, error reports,
// tasks and the small value types.

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Platform/PhysicsKit/PhysicsKitInternal.h"

namespace physicskit
{
// [SECTION] Pose and bounds
Vector3f Pose::Rotate(const Vector3f& v) const
{
    // v + 2w(u x v) + 2u x (u x v)
    const Vector3f u(q.x, q.y, q.z);
    // t holds 2(u x v), which both remaining terms use, so a rotation costs two cross products.
    // The formula holds for a unit quaternion only. A quarter turn about z, q = (0, 0, 0.7071,
    // 0.7071), applied to (1, 0, 0) gives t = (0, 1.4142, 0), then (1, 0, 0) + (0, 1, 0) + (-1, 0,
    // 0) = (0, 1, 0).
    const Vector3f t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

Vector3f Pose::RotateInverse(const Vector3f& v) const
{
    // The conjugate equals the inverse rotation only while q has unit length. The zero position is
    // a filler, since Rotate ignores p.
    const Pose inverse(Vector3f(0, 0, 0), Quaternionf(-q.x, -q.y, -q.z, q.w));
    return inverse.Rotate(v);
}

Pose Pose::Inverse() const
{
    const Quaternionf c(-q.x, -q.y, -q.z, q.w);
    const Pose r(Vector3f(0, 0, 0), c);
    // Solving y = R(x) + p for x gives x = R'(y) - R'(p), so the position has to be rotated back
    // as well as negated. Without rotation, p = (1, 2, 3) becomes (-1, -2, -3).
    return Pose(-r.Rotate(p), c);
}

// The product applies b first and this pose second, so swapping the operands generally gives
// another pose. With this as a parent's pose and b as a child's pose in the parent, the result is
// the child's pose in the parent's outer frame.
Pose Pose::operator*(const Pose& b) const
{
    return Pose(Rotate(b.p) + p, q * b.q);
}

bool Pose::IsValid() const
{
    if (!IsFiniteVector(p) || !__builtin_isfinite(q.x) || !__builtin_isfinite(q.y) || !__builtin_isfinite(q.z) ||
        !__builtin_isfinite(q.w))
        return false;
    // This is the squared length, so the tolerance of 1e-3 allows the length itself to be off by
    // about 0.0005. A zero quaternion fails here.
    const float length = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    return fabsf(length - 1.0f) < 1e-3f;
}

// The comparisons include equality, so boxes that only touch at a face, edge or corner count as
// intersecting. A NaN in a compared bound makes the result false.
bool Bounds3::Intersects(const Bounds3& b) const
{
    return minimum.x <= b.maximum.x && b.minimum.x <= maximum.x && minimum.y <= b.maximum.y &&
           b.minimum.y <= maximum.y && minimum.z <= b.maximum.z && b.minimum.z <= maximum.z;
}

// [SECTION] Foundation, memory and reports
namespace
{
    // Holds the caller's two callbacks by reference, so both must outlive the foundation. The
    // object sits directly in memory from the allocator, without a KitBlockHeader, and so release
    // hands it straight back instead of going through FreeAligned.
    class FoundationImpl final : public Foundation
    {
    public:
        FoundationImpl(AllocatorCallback& allocator, ErrorCallback& errors) : m_Allocator(allocator), m_Errors(errors) {}
        // The mask filters what KitReport sends on. Errors from CreateFoundation go directly to
        // the callback and are not filtered.
        void setErrorLevel(int mask) override { m_ErrorLevel = mask; }
        int getErrorLevel() const override { return m_ErrorLevel; }
        AllocatorCallback& getAllocatorCallback() override { return m_Allocator; }
        ErrorCallback& getErrorCallback() override { return m_Errors; }
        void release() override;

        AllocatorCallback& m_Allocator;
        ErrorCallback& m_Errors;
        int m_ErrorLevel = kErrorMaskAll;
    };

    // One foundation and one physics object can exist at a time: the Create functions refuse a
    // second while these are set, and the release methods clear them.
    FoundationImpl* s_KitFoundation = nullptr;
    PhysicsImpl* s_KitPhysics = nullptr;
    // Per fail point, how many upcoming calls must still fail on purpose; zero means normal
    // operation.
    int32_t s_KitFailures[kFailPointCount] = {};

    // Every block starts with the allocator that made it and the raw block, so that a block
    // goes back where it came from whatever the foundation is by then.
    struct KitBlockHeader
    {
        // Null marks a block that came from malloc and has to go back through free.
        AllocatorCallback* allocator;
        void* raw;
    };
    static_assert(sizeof(KitBlockHeader) == 16, "the header keeps 16-byte alignment");

    // Without a foundation (Bullet used on its own) blocks come from the C heap.
    void* AllocateAligned(size_t size, size_t alignment, const char* typeName)
    {
        if (alignment < 16)
            alignment = 16;
        AllocatorCallback* allocator = s_KitFoundation != nullptr ? &s_KitFoundation->m_Allocator : nullptr;
        // The slack covers the worst case for a raw block that is itself 16-byte aligned. For
        // alignment 64, extra is 16 + 48 = 64: raw at 0x1040 puts the user pointer at 0x1080,
        // exactly 64 bytes on, with the header at 0x1070.
        const size_t extra = sizeof(KitBlockHeader) + (alignment > 16 ? alignment - 16 : 0);
        void* raw = allocator != nullptr ? allocator->allocate(size + extra, typeName, __FILE__, __LINE__) : malloc(size + extra);
        if (raw == nullptr)
            return nullptr;
        // Skips room for the header, then rounds up to the alignment, which must be a power of two
        // for the mask to work. With alignment 16, raw at 0x1000 gives 0x101F, masked to 0x1010,
        // leaving the header at 0x1000.
        uintptr_t user = ((uintptr_t)raw + sizeof(KitBlockHeader) + alignment - 1) & ~(uintptr_t)(alignment - 1);
        KitBlockHeader* header = reinterpret_cast<KitBlockHeader*>(user) - 1;
        header->allocator = allocator;
        header->raw = raw;
        return reinterpret_cast<void*>(user);
    }

    // Accepts null, but otherwise only pointers from AllocateAligned, because it reads the header
    // just below the pointer. It does not consult the current foundation, so a block may be freed
    // after the foundation is gone as long as its allocator callback still exists.
    void FreeAligned(void* pointer)
    {
        if (pointer == nullptr)
            return;
        KitBlockHeader* header = static_cast<KitBlockHeader*>(pointer) - 1;
        if (header->allocator != nullptr)
            header->allocator->deallocate(header->raw);
        else
            free(header->raw);
    }

    void* BulletAlignedAlloc(size_t size, int alignment) { return AllocateAligned(size, (size_t)alignment, "Bullet"); }
    void* BulletAlloc(size_t size) { return AllocateAligned(size, 16, "Bullet"); }
    void BulletFree(void* pointer) { FreeAligned(pointer); }

    // Bullet's Coulomb friction takes the combined dynamic friction, and its restitution
    // the combined restitution, per contact point and per pair of kit shapes.
    bool CombineContactMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int)
    {
        ShapeImpl* shapeA = ShapeOfBt(a->getCollisionShape());
        ShapeImpl* shapeB = ShapeOfBt(b->getCollisionShape());
        // A shape that doesn't belong to the kit has no material to read, so the values already in
        // the contact point stay as they are.
        if (shapeA == nullptr || shapeB == nullptr)
            return false;
        const MaterialImpl& ma = *shapeA->m_Material;
        const MaterialImpl& mb = *shapeB->m_Material;
        point.m_combinedFriction = CombineMaterialValues(ma.m_DynamicFriction, ma.m_FrictionCombine, mb.m_DynamicFriction,
                                                         mb.m_FrictionCombine);
        point.m_combinedRestitution = CombineMaterialValues(ma.m_Restitution, ma.m_RestitutionCombine, mb.m_Restitution,
                                                            mb.m_RestitutionCombine);
        return true;
    }

    // Compound children whose pair the filter suppressed never collide.
    bool FilterCompoundChildren(const btCollisionShape* a, const btCollisionShape* b)
    {
        ShapeImpl* shapeA = ShapeOfBt(a);
        ShapeImpl* shapeB = ShapeOfBt(b);
        // Without two kit shapes and a scene there is no filter to ask, and the pair is allowed to
        // collide.
        if (shapeA == nullptr || shapeB == nullptr || shapeA->m_Actor.m_Scene == nullptr)
            return true;
        return !shapeA->m_Actor.m_Scene->EvaluatePair(*shapeA, *shapeB).suppressed;
    }
}

void FoundationImpl::release()
{
    // Physics goes first, while the foundation is still set, so that its teardown can still report
    // errors and reach the foundation.
    if (s_KitPhysics != nullptr)
        s_KitPhysics->release();
    // The Bullet hooks stay installed after this. From here on AllocateAligned sees no foundation
    // and serves Bullet from the C heap.
    s_KitFoundation = nullptr;
    // The reference is copied out because m_Allocator can't be read once the destructor has run,
    // yet the allocator is still needed to return the object's memory.
    AllocatorCallback& allocator = m_Allocator;
    this->~FoundationImpl();
    allocator.deallocate(this);
}

// Returns null on failure. A wrong version or an existing foundation is reported to the errors
// argument, as there may be no foundation to report through; a forced failure or a failed
// allocation is silent. The existing foundation is not handed out to a second caller, who can get
// it from GetFoundation.
Foundation* CreateFoundation(uint32_t version, AllocatorCallback& allocator, ErrorCallback& errors)
{
    if (version != kVersion)
    {
        errors.reportError(kErrorInvalidParameter, "Wrong version: foundation version does not match the kit", __FILE__, __LINE__);
        return nullptr;
    }
    if (s_KitFoundation != nullptr)
    {
        errors.reportError(kErrorInvalidOperation, "Foundation object exists already. Only one instance per process can be created.",
                           __FILE__, __LINE__);
        return nullptr;
    }
    if (KitShouldFail(kFailFoundation))
        return nullptr;
    void* memory = allocator.allocate(sizeof(FoundationImpl), "Foundation", __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    s_KitFoundation = new (memory) FoundationImpl(allocator, errors);
    // Bullet allocates through the foundation too; the block header sends every block back
    // to the allocator that made it.
    btAlignedAllocSetCustom(&BulletAlloc, &BulletFree);
    // Both hooks can share BulletFree because both allocation paths write the same header.
    btAlignedAllocSetCustomAligned(&BulletAlignedAlloc, &BulletFree);
    gContactAddedCallback = &CombineContactMaterials;
    gCompoundChildShapePairCallback = &FilterCompoundChildren;
    return s_KitFoundation;
}

Foundation* GetFoundation() { return s_KitFoundation; }

void* KitAllocate(size_t size, const char* typeName)
{
    // Unlike Bullet's blocks, kit objects get no fallback to the C heap: without a foundation the
    // result is null.
    return s_KitFoundation != nullptr ? AllocateAligned(size, 16, typeName) : nullptr;
}
void KitFree(void* pointer) { FreeAligned(pointer); }

void KitReport(int code, const char* file, int line, const char* format, ...)
{
    // The message is dropped before any formatting when there is no foundation or when no bit of
    // code is set in the error level.
    if (s_KitFoundation == nullptr || (s_KitFoundation->m_ErrorLevel & code) == 0)
        return;
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    // Longer messages are cut to 1023 characters plus the terminator. The buffer lives on the
    // stack, so the callback must copy the text if it wants to keep it.
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    s_KitFoundation->m_Errors.reportError(code, text, file, line);
}

bool KitShouldFail(KitFailPoint point)
{
    // Each positive answer uses up one armed failure. After KitFailNext(kFailActor, 2), two actor
    // creations with valid poses return null and the third goes ahead.
    if (s_KitFailures[point] <= 0)
        return false;
    --s_KitFailures[point];
    return true;
}

// Replaces the remaining count instead of adding to it; zero or less disarms the point.
void KitFailNext(KitFailPoint point, int32_t count) { s_KitFailures[point] = count; }
void KitResetFailures()
{
    for (int32_t& count : s_KitFailures)
        count = 0;
}

// [SECTION] Tasks
void LightCpuTask::setContinuation(TaskManager& manager, BaseTask* continuation)
{
    m_TaskManager = &manager;
    m_Continuation = continuation;
    // The task starts with one reference held by whoever sets it up, and it is submitted once that
    // and later references are removed. The store overwrites earlier references, so a chain has to
    // be set up from its tail: give B its continuation first, then A with B as continuation. That
    // leaves A at 1 and B at 2, and B can't start before A is released.
    __atomic_store_n(&m_RefCount, 1, __ATOMIC_RELEASE);
    if (continuation != nullptr)
        static_cast<LightCpuTask*>(continuation)->addReference();
}

void LightCpuTask::addReference() { __atomic_add_fetch(&m_RefCount, 1, __ATOMIC_ACQ_REL); }

void LightCpuTask::removeReference()
{
    // The new value reaches zero for exactly one caller, so the task is submitted once even if
    // several threads drop references together. With inline execution the task has already run and
    // been released when submitTask returns. Without a task manager nothing is submitted.
    if (__atomic_sub_fetch(&m_RefCount, 1, __ATOMIC_ACQ_REL) == 0 && m_TaskManager != nullptr)
        m_TaskManager->submitTask(*this);
}

int32_t LightCpuTask::getReference() const { return __atomic_load_n(&m_RefCount, __ATOMIC_ACQUIRE); }

void LightCpuTask::release()
{
    BaseTask* continuation = m_Continuation;
    // Cleared before the reference is dropped, so a second release does nothing to the
    // continuation, and a continuation that runs inline finds this task already detached.
    m_Continuation = nullptr;
    if (continuation != nullptr)
        static_cast<LightCpuTask*>(continuation)->removeReference();
}

void TaskManager::submitTask(BaseTask& task)
{
    if (m_Dispatcher != nullptr)
        m_Dispatcher->submitTask(task);
    else
    {
        // Without a dispatcher the task runs on the calling thread. Its release may submit the
        // continuation, which then runs nested inside this call, so a long chain deepens the
        // stack.
        task.run();
        task.release();
    }
}

// [SECTION] Physics
PhysicsImpl* GetPhysicsImpl() { return s_KitPhysics; }

// The last argument is accepted but ignored.
Physics* CreatePhysics(uint32_t version, Foundation& foundation, const TolerancesScale& scale, bool)
{
    if (version != kVersion || &foundation != s_KitFoundation)
    {
        KIT_REPORT(kErrorInvalidParameter, "CreatePhysics: version or foundation mismatch");
        return nullptr;
    }
    if (s_KitPhysics != nullptr)
    {
        KIT_REPORT(kErrorInvalidOperation, "CreatePhysics: a physics object exists already");
        return nullptr;
    }
    // Written as negated comparisons so that NaN is refused along with zero and negative values.
    if (!(scale.length > 0.0f) || !(scale.speed > 0.0f) || !(scale.mass > 0.0f))
    {
        KIT_REPORT(kErrorInvalidParameter, "CreatePhysics: invalid tolerances scale");
        return nullptr;
    }
    if (KitShouldFail(kFailPhysics))
        return nullptr;
    s_KitPhysics = KitNew<PhysicsImpl>(foundation, scale);
    return s_KitPhysics;
}

void PhysicsImpl::release()
{
    // Dependents go before what they refer to: joints before actors, and materials last because
    // shapes point to them. Each loop relies on release() taking the object out of its list, as
    // MaterialImpl::release does through ForgetMaterial; a release that left it there would loop
    // forever.
    while (m_Joints.size() > 0)
        m_Joints[m_Joints.size() - 1]->Kit().release();
    while (m_Scenes.size() > 0)
        m_Scenes[m_Scenes.size() - 1]->release();
    while (m_Actors.size() > 0)
    {
        ActorImpl* actor = m_Actors[m_Actors.size() - 1];
        actor->Kit().release();
    }
    while (m_Materials.size() > 0)
        m_Materials[m_Materials.size() - 1]->release();
    if (s_KitPhysics == this)
        s_KitPhysics = nullptr;
    KitForgetPhysics(*this);
    KitDelete(this);
}

RigidDynamic* PhysicsImpl::createRigidDynamic(const Pose& pose)
{
    // The pose is checked before the fail point, so a rejected pose doesn't use up an armed
    // failure.
    if (!pose.IsValid())
    {
        KIT_REPORT(kErrorInvalidParameter, "createRigidDynamic: invalid pose");
        return nullptr;
    }
    if (KitShouldFail(kFailActor))
        return nullptr;
    // The actor is listed here so that PhysicsImpl::release can find and release it if the caller
    // hasn't.
    DynamicImpl* actor = KitNew<DynamicImpl>(*this, pose);
    if (actor != nullptr)
        m_Actors.push_back(actor);
    return actor;
}

RigidStatic* PhysicsImpl::createRigidStatic(const Pose& pose)
{
    if (!pose.IsValid())
    {
        KIT_REPORT(kErrorInvalidParameter, "createRigidStatic: invalid pose");
        return nullptr;
    }
    if (KitShouldFail(kFailActor))
        return nullptr;
    StaticImpl* actor = KitNew<StaticImpl>(*this, pose);
    if (actor != nullptr)
        m_Actors.push_back(actor);
    return actor;
}

Material* PhysicsImpl::createMaterial(float staticFriction, float dynamicFriction, float restitution)
{
    // Returns null without a report at the limit. The limit is tested first, so an armed failure
    // is not used up then. Out-of-range friction or restitution is no reason to fail, since the
    // material clamps it.
    if ((uint32_t)m_Materials.size() >= kMaxMaterials || KitShouldFail(kFailMaterial))
        return nullptr;
    MaterialImpl* material = KitNew<MaterialImpl>(*this, staticFriction, dynamicFriction, restitution);
    if (material != nullptr)
        m_Materials.push_back(material);
    return material;
}

uint32_t PhysicsImpl::getMaterials(Material** buffer, uint32_t bufferSize, uint32_t start) const
{
    uint32_t written = 0;
    // Copies one page of the list. With 5 materials, start 4 and room for 2, it writes one pointer
    // and returns 1; a start at or past the end returns 0.
    for (uint32_t i = start; i < (uint32_t)m_Materials.size() && written < bufferSize; ++i)
        buffer[written++] = m_Materials[(int)i];
    return written;
}

void PhysicsImpl::ForgetMaterial(MaterialImpl& material) { m_Materials.remove(&material); }
void PhysicsImpl::ForgetScene(SceneImpl& scene) { m_Scenes.remove(&scene); }
void PhysicsImpl::ForgetActor(ActorImpl& actor)
{
    m_Actors.remove(&actor);
    // Joints are told that the actor is going, so that they can let go of it before it is
    // destroyed.
    for (int i = 0; i < m_Joints.size(); ++i)
        m_Joints[i]->ForgetActor(actor);
}

// [SECTION] Cooking
namespace
{
    // Keeps its own copy of the parameters, so changing the caller's struct later has no effect
    // without setParams. Convex cooking uses them; triangle mesh cooking works from the
    // description alone.
    class CookingImpl final : public Cooking
    {
    public:
        explicit CookingImpl(const CookingParams& params) : m_Params(params) {}
        const CookingParams& getParams() const override { return m_Params; }
        void setParams(const CookingParams& params) override { m_Params = params; }
        bool cookTriangleMesh(const TriangleMeshDesc& desc, OutputStream& stream) const override
        {
            return KitCookTriangleMesh(desc, stream);
        }
        bool cookConvexMesh(const ConvexMeshDesc& desc, OutputStream& stream) const override
        {
            return KitCookConvexMesh(m_Params, desc, stream);
        }
        void release() override { KitDelete(this); }

        CookingParams m_Params;
    };
}

Cooking* CreateCooking(uint32_t version, Foundation& foundation, const CookingParams& params)
{
    // Fails without a report, unlike CreatePhysics. The created object is not entered in any list
    // here, so releasing it is up to the caller.
    if (version != kVersion || &foundation != s_KitFoundation)
        return nullptr;
    return KitNew<CookingImpl>(params);
}

// [SECTION] Materials
namespace
{
    float ClampRestitution(float value)
    {
        // The negated test also catches NaN, so -0.5 and NaN both become 0, while 1.3 becomes 1.
        if (!(value >= 0.0f))
            return 0.0f;
        return value > 1.0f ? 1.0f : value;
    }
    // Negative values and NaN become 0. There is no upper limit, so friction above 1 is kept.
    float ClampFriction(float value) { return value >= 0.0f ? value : 0.0f; }
    // Relies on the average and max modes being the first and last enumerators; anything outside
    // that range falls back to the average.
    CombineMode ClampCombine(CombineMode mode) { return mode >= kCombineAverage && mode <= kCombineMax ? mode : kCombineAverage; }
}

MaterialImpl::MaterialImpl(PhysicsImpl& physics, float staticFriction, float dynamicFriction, float restitution)
    : m_Physics(physics), m_StaticFriction(ClampFriction(staticFriction)), m_DynamicFriction(ClampFriction(dynamicFriction)),
      m_Restitution(ClampRestitution(restitution))
{
}

void MaterialImpl::setDynamicFriction(float value) { m_DynamicFriction = ClampFriction(value); }
void MaterialImpl::setStaticFriction(float value) { m_StaticFriction = ClampFriction(value); }
void MaterialImpl::setRestitution(float value) { m_Restitution = ClampRestitution(value); }
void MaterialImpl::setFrictionCombineMode(CombineMode mode) { m_FrictionCombine = ClampCombine(mode); }
void MaterialImpl::setRestitutionCombineMode(CombineMode mode) { m_RestitutionCombine = ClampCombine(mode); }

void MaterialImpl::release()
{
    // Leaves the physics list while the object is still alive, since KitDelete ends its life and
    // the list must not keep a dangling pointer.
    m_Physics.ForgetMaterial(*this);
    KitDelete(this);
}

float CombineMaterialValues(float a, CombineMode modeA, float b, CombineMode modeB)
{
    // When the two modes differ, the one with the higher enumerator wins, so the order of the
    // materials doesn't matter. For 0.4 and 0.8, average against max uses max and gives 0.8, while
    // average on both sides gives 0.6.
    switch (modeA > modeB ? modeA : modeB)
    {
        case kCombineMin: return a < b ? a : b;
        case kCombineMultiply: return a * b;
        case kCombineMax: return a > b ? a : b;
        default: return 0.5f * (a + b);
    }
}

// [SECTION] Geometry
GeometryHolder::GeometryHolder(const Geometry& geometry) : m_Box()
{
    switch (geometry.type)
    {
        case kGeometryBox: m_Box = static_cast<const BoxGeometry&>(geometry); break;
        case kGeometrySphere: m_Sphere = static_cast<const SphereGeometry&>(geometry); break;
        case kGeometryCapsule: m_Capsule = static_cast<const CapsuleGeometry&>(geometry); break;
        case kGeometryTriangleMesh: m_TriangleMesh = static_cast<const TriangleMeshGeometry&>(geometry); break;
        case kGeometryConvexMesh: m_ConvexMesh = static_cast<const ConvexMeshGeometry&>(geometry); break;
        case kGeometryHeightField: m_HeightField = static_cast<const HeightFieldGeometry&>(geometry); break;
        // An unknown type is stored as invalid, which IsValidGeometry later rejects.
        default: m_Box.type = kGeometryInvalid; break;
    }
}

// Checks the fields that belong to the type. The comparisons with zero refuse zero and negative
// sizes, and the finite checks are needed besides because infinity would pass them.
bool IsValidGeometry(const Geometry& geometry)
{
    switch (geometry.type)
    {
        case kGeometryBox:
        {
            const Vector3f& h = static_cast<const BoxGeometry&>(geometry).halfExtents;
            return IsFiniteVector(h) && h.x > 0 && h.y > 0 && h.z > 0;
        }
        case kGeometrySphere:
        {
            const float r = static_cast<const SphereGeometry&>(geometry).radius;
            return __builtin_isfinite(r) && r > 0;
        }
        case kGeometryCapsule:
        {
            const CapsuleGeometry& c = static_cast<const CapsuleGeometry&>(geometry);
            return __builtin_isfinite(c.radius) && __builtin_isfinite(c.halfHeight) && c.radius > 0 && c.halfHeight > 0;
        }
        case kGeometryTriangleMesh:
        {
            const TriangleMeshGeometry& m = static_cast<const TriangleMeshGeometry&>(geometry);
            const Vector3f& s = m.scale.scale;
            // Mesh scales may be negative, which mirrors the mesh, but a zero axis would flatten
            // it and is refused. The same holds for convex meshes.
            return m.triangleMesh != nullptr && IsFiniteVector(s) && s.x != 0 && s.y != 0 && s.z != 0;
        }
        case kGeometryConvexMesh:
        {
            const ConvexMeshGeometry& m = static_cast<const ConvexMeshGeometry&>(geometry);
            const Vector3f& s = m.scale.scale;
            return m.convexMesh != nullptr && IsFiniteVector(s) && s.x != 0 && s.y != 0 && s.z != 0;
        }
        case kGeometryHeightField:
        {
            const HeightFieldGeometry& h = static_cast<const HeightFieldGeometry&>(geometry);
            return h.heightField != nullptr && IsFiniteVector(Vector3f(h.rowScale, h.heightScale, h.columnScale)) &&
                   h.rowScale > 0 && h.heightScale > 0 && h.columnScale > 0;
        }
        default: return false;
    }
}

btCollisionShape* KitMakeBtShape(const Geometry& geometry)
{
    if (geometry.type == kGeometryHeightField)
        return KitMakeBtHeightField(static_cast<const HeightFieldGeometry&>(geometry));
    if (geometry.type != kGeometryTriangleMesh)
        return KitMakeBtConvexShape(geometry);
    const TriangleMeshGeometry& mesh = static_cast<const TriangleMeshGeometry&>(geometry);
    // The new shape only refers to the mesh's tree and adds a scale, so several shapes can share
    // one tree, and the mesh must outlive them.
    void* memory = btAlignedAlloc(sizeof(btScaledBvhTriangleMeshShape), 16);
    return new (memory) btScaledBvhTriangleMeshShape(static_cast<TriangleMeshImpl*>(mesh.triangleMesh)->m_Tree,
                                                      ToBt(mesh.scale.scale));
}

btConvexShape* KitMakeBtConvexShape(const Geometry& geometry)
{
    void* memory;
    switch (geometry.type)
    {
        case kGeometryBox:
        {
            const Vector3f& h = static_cast<const BoxGeometry&>(geometry).halfExtents;
            memory = btAlignedAlloc(sizeof(btBoxShape), 16);
            btBoxShape* box = new (memory) btBoxShape(ToBt(h));
            // Bullet rounds boxes by their margin inside the outer extents: thin boxes (cards)
            // need a margin below their thickness.
            float smallest = h.x < h.y ? h.x : h.y;
            smallest = smallest < h.z ? smallest : h.z;
            // A fifth of the thinnest half extent, capped at 0.04, with the cap reached at a half
            // extent of 0.2. A card with half extents (0.03, 0.05, 0.001) gets a margin of 0.0002,
            // while a box of half extent 1 gets 0.04.
            const float margin = 0.2f * smallest < 0.04f ? 0.2f * smallest : 0.04f;
            box->setMargin(margin);
            return box;
        }
        case kGeometrySphere:
            memory = btAlignedAlloc(sizeof(btSphereShape), 16);
            return new (memory) btSphereShape(static_cast<const SphereGeometry&>(geometry).radius);
        case kGeometryCapsule:
        {
            const CapsuleGeometry& c = static_cast<const CapsuleGeometry&>(geometry);
            memory = btAlignedAlloc(sizeof(btCapsuleShapeX), 16);
            // Bullet wants the full distance between the cap centres, hence the doubling:
            // halfHeight 0.5 and radius 0.2 pass 1.0 and give a capsule 1.4 long along x.
            return new (memory) btCapsuleShapeX(c.radius, 2.0f * c.halfHeight);
        }
        case kGeometryConvexMesh:
        {
            const ConvexMeshGeometry& c = static_cast<const ConvexMeshGeometry&>(geometry);
            const ConvexMeshImpl& mesh = *static_cast<const ConvexMeshImpl*>(c.convexMesh);
            memory = btAlignedAlloc(sizeof(btConvexHullShape), 16);
            btConvexHullShape* hull = new (memory) btConvexHullShape();
            // Passing false skips the bounds update for each point, so the recalcLocalAabb call
            // after the loop is required.
            for (int i = 0; i < mesh.m_Vertices.size(); ++i)
                hull->addPoint(ToBt(mesh.m_Vertices[i]), false);
            hull->recalcLocalAabb();
            hull->setLocalScaling(ToBt(c.scale.scale));
            // The margin is Bullet's rounding: the inflation where there is one, else a thin
            // skin that keeps its contacts stable.
            hull->setMargin(mesh.m_Inflation > 0.0f ? mesh.m_Inflation : kConvexMeshMinimumMargin);
            return hull;
        }
        // Triangle meshes and height fields end up here too, as they have no convex shape, so
        // callers must be ready for null.
        default: return nullptr;
    }
}

// Gives the radius by which a shape extends beyond its inner core: a point for a sphere, a segment
// for a capsule. Boxes return 0 although their Bullet shape has a margin, because that margin lies
// inside the box's extents. A convex mesh's inflation is returned without its scale.
float KitCoreRounding(const Geometry& geometry)
{
    switch (geometry.type)
    {
        case kGeometrySphere: return static_cast<const SphereGeometry&>(geometry).radius;
        case kGeometryCapsule: return static_cast<const CapsuleGeometry&>(geometry).radius;
        case kGeometryConvexMesh: return static_cast<const ConvexMeshGeometry&>(geometry).convexMesh->getInflation();
        default: return 0.0f;
    }
}

void KitDeleteBtShape(btCollisionShape* shape)
{
    if (shape == nullptr)
        return;
    // The shapes were built by placement new in btAlignedAlloc memory, so destruction and freeing
    // are separate steps. The virtual destructor picks the right type, and a mesh's shared tree is
    // left alone.
    shape->~btCollisionShape();
    btAlignedFree(shape);
}

// [SECTION] Scene description, default filter, contact pairs
SceneDesc::SceneDesc(const TolerancesScale& scale)
    : gravity(0, 0, 0), meshContactMargin(0.01f * scale.length), contactCorrelationDistance(0.025f * scale.length),
      bounceThresholdVelocity(0.2f * scale.speed), frictionOffsetThreshold(0.04f * scale.length), tolerancesScale(scale)
{
    // These limits are a quarter of the largest float, so the extent of the box, maximum minus
    // minimum, is about 1.7e38 and still finite.
    sanityBounds.minimum = Vector3f(-8.507059e37f, -8.507059e37f, -8.507059e37f);
    sanityBounds.maximum = Vector3f(8.507059e37f, 8.507059e37f, 8.507059e37f);
}

bool SceneDesc::isValid() const
{
    // Zero gravity and a zero bounce threshold are valid, but the wake counter reset and length
    // scale must be above zero. NaN fails these comparisons.
    return filterShader != nullptr && cpuDispatcher != nullptr && IsFiniteVector(gravity) && bounceThresholdVelocity >= 0.0f &&
           wakeCounterResetValue > 0.0f && tolerancesScale.length > 0.0f;
}

uint16_t DefaultSimulationFilterShader(uint32_t attributes0, FilterData, uint32_t attributes1, FilterData,
                                       uint16_t& pairFlags, const void*, uint32_t)
{
    // One trigger is enough to make the whole pair a trigger pair. The filter data and constants
    // are ignored, so this filter doesn't suppress pairs by group.
    pairFlags = FilterObjectIsTrigger(attributes0) || FilterObjectIsTrigger(attributes1) ? (uint16_t)kPairTriggerDefault
                                                                                         : (uint16_t)kPairContactDefault;
    return kFilterDefault;
}

uint32_t ContactPair::extractContacts(ContactPairPoint* buffer, uint32_t capacity) const
{
    // Copies no more than the buffer holds: 6 contacts with capacity 4 yield the first 4. With
    // capacity 0 the copy is skipped and the buffer is not touched.
    const uint32_t count = contactCount < capacity ? contactCount : capacity;
    if (count > 0 && points != nullptr)
        memcpy(buffer, points, count * sizeof(ContactPairPoint));
    return count;
}
}  // namespace physicskit
