#pragma once
// [SECTION] The physics kit: the rigid-body world the 3D physics module drives.
// Our own layer in the shape the engine's physics code calls: a foundation with the
// caller's allocator and error callbacks, a physics object that makes scenes, actors and
// materials, scenes that simulate on the caller's CPU dispatcher and report contacts and
// triggers through a simulation event callback inside fetchResults, scene queries (rays,
// overlaps, sweeps of spheres, capsules and boxes) plus geometry queries (sphere sweeps,
// bounds), height fields, and character controllers over the sweeps. Bullet does the
// broadphase (dynamic AABB tree), narrowphase and solving; this layer keeps the
// per-shape filter data, tracks manifolds across steps for found / persists / lost,
// keeps triggers as objects without contact response and combines materials per contact.
//
// Sections: basics (math, callbacks, tasks, streams), foundation and physics, materials, geometry,
// shapes, actors, simulation events and the pair filter, scenes, queries, character
// controllers, joints, extensions.
//
// Life of a world:
//   Foundation* f = CreateFoundation(kVersion, allocator, errors);
//   Physics* p = CreatePhysics(kVersion, *f, TolerancesScale());
//   Scene* s = p->createScene(desc);                    // desc.cpuDispatcher must be set
//   RigidDynamic* body = p->createRigidDynamic(pose);
//   body->createShape(BoxGeometry(...), *material, kShapeSimulation | kShapeSceneQuery);
//   s->addActor(*body);
//   s->simulate(dt, &completion); ... s->fetchResults(true);   // callbacks run in fetchResults
//   s->release(); p->release(); f->release();
// Every object of the kit is allocated through the foundation's allocator callback. One
// foundation exists at a time. A scene's actors and shapes are changed only between
// fetchResults and the next simulate; everything but the simulation task runs on the
// caller's thread.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

namespace physicskit
{
// [SECTION] Basics
enum : uint32_t { kVersion = 0x03030000 };  // 3.3

// A rigid transform: rotation, then translation.
struct Pose
{
    Quaternionf q;
    Vector3f p;

    Pose() = default;
    constexpr Pose(const Vector3f& position, const Quaternionf& rotation) : q(rotation), p(position) {}
    static constexpr Pose Identity() { return Pose(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)); }

    Vector3f Rotate(const Vector3f& v) const;
    Vector3f RotateInverse(const Vector3f& v) const;
    Vector3f TransformPoint(const Vector3f& v) const { return Rotate(v) + p; }
    Pose Inverse() const;
    Pose operator*(const Pose& b) const;  // b first, then this
    bool IsValid() const;                 // finite, rotation of unit length
};

// An axis-aligned box by its corners.
struct Bounds3
{
    Vector3f minimum;
    Vector3f maximum;
    bool Intersects(const Bounds3& b) const;
};

struct TolerancesScale
{
    float length = 1.0f;
    float mass = 1000.0f;
    float speed = 10.0f;
};

enum ErrorCode : int
{
    kErrorNone = 0,
    kErrorDebugInfo = 1,
    kErrorDebugWarning = 2,
    kErrorInvalidParameter = 4,
    kErrorInvalidOperation = 8,
    kErrorOutOfMemory = 16,
    kErrorInternal = 32,
    kErrorAbort = 64,
    kErrorPerfWarning = 128,
    kErrorMaskAll = -1,
};

class ErrorCallback
{
public:
    virtual ~ErrorCallback() {}
    virtual void reportError(int code, const char* message, const char* file, int line) = 0;
};

// Blocks must be 16-byte aligned; any thread.
class AllocatorCallback
{
public:
    virtual ~AllocatorCallback() {}
    virtual void* allocate(size_t size, const char* typeName, const char* file, int line) = 0;
    virtual void deallocate(void* pointer) = 0;
};

class TaskManager;

// A unit of work the kit hands to the CPU dispatcher. The dispatcher calls run() and then
// release() on one of its threads.
class BaseTask
{
public:
    virtual ~BaseTask() {}
    virtual void run() = 0;
    virtual const char* getName() const = 0;
    virtual void release() = 0;
};

// A task with a reference count: when the count falls to 0 the task is submitted to its
// task manager's dispatcher; its release() takes one reference off its continuation.
class LightCpuTask : public BaseTask
{
public:
    LightCpuTask() : m_TaskManager(nullptr), m_Continuation(nullptr), m_RefCount(0) {}
    // Count 1; the continuation (optional) gains a reference that release() gives back.
    void setContinuation(TaskManager& manager, BaseTask* continuation);
    void addReference();
    void removeReference();
    int32_t getReference() const;
    void release() override;
    TaskManager* getTaskManager() const { return m_TaskManager; }

protected:
    TaskManager* m_TaskManager;
    BaseTask* m_Continuation;
    int32_t m_RefCount;  // atomic
};

class CpuDispatcher
{
public:
    virtual ~CpuDispatcher() {}
    // Runs task.run() and then task.release(), on any thread, at some later point.
    virtual void submitTask(BaseTask& task) = 0;
    virtual uint32_t getWorkerCount() const = 0;
};

// Hands tasks of one scene to its dispatcher.
class TaskManager
{
public:
    explicit TaskManager(CpuDispatcher* dispatcher) : m_Dispatcher(dispatcher) {}
    void submitTask(BaseTask& task);
    CpuDispatcher* getCpuDispatcher() const { return m_Dispatcher; }

private:
    CpuDispatcher* m_Dispatcher;
};

// Byte streams of cooked data.
class OutputStream
{
public:
    virtual ~OutputStream() {}
    // Answers the count written.
    virtual uint32_t write(const void* source, uint32_t count) = 0;
};

class InputStream
{
public:
    virtual ~InputStream() {}
    // Answers the count read.
    virtual uint32_t read(void* destination, uint32_t count) = 0;
};

// [SECTION] Foundation and physics
class Scene;
class CookedMesh;
class TriangleMesh;
class ConvexMesh;
class HeightField;
struct HeightFieldDesc;
class RigidDynamic;
class RigidStatic;
class Material;
struct SceneDesc;
class Joint;

class Foundation
{
public:
    // Codes outside the mask are not reported.
    virtual void setErrorLevel(int mask) = 0;
    virtual int getErrorLevel() const = 0;
    virtual AllocatorCallback& getAllocatorCallback() = 0;
    virtual ErrorCallback& getErrorCallback() = 0;
    virtual void release() = 0;

protected:
    virtual ~Foundation() {}
};

// Null when the version is not this kit's, a foundation exists already or creation fails.
Foundation* CreateFoundation(uint32_t version, AllocatorCallback& allocator, ErrorCallback& errors);
Foundation* GetFoundation();

enum : uint32_t { kMaxMaterials = 65535 };  // material indices are 16 bits

class Physics
{
public:
    virtual Scene* createScene(const SceneDesc& desc) = 0;
    virtual RigidDynamic* createRigidDynamic(const Pose& pose) = 0;
    virtual RigidStatic* createRigidStatic(const Pose& pose) = 0;
    // Null beyond kMaxMaterials live materials. The first material made is the scenes'
    // default.
    virtual Material* createMaterial(float staticFriction, float dynamicFriction, float restitution) = 0;
    virtual uint32_t getNbMaterials() const = 0;
    // Materials in creation order from start; answers how many were written.
    virtual uint32_t getMaterials(Material** buffer, uint32_t bufferSize, uint32_t start = 0) const = 0;
    virtual const TolerancesScale& getTolerancesScale() const = 0;
    virtual Foundation& getFoundation() = 0;
    // Meshes from cooked bytes; null (with an error) for bytes that are not one whole
    // cooked mesh of this kit's format and version.
    virtual TriangleMesh* createTriangleMesh(InputStream& stream) = 0;
    virtual ConvexMesh* createConvexMesh(InputStream& stream) = 0;
    // Null (with an error) for a description that is not valid; the samples are copied.
    virtual HeightField* createHeightField(const HeightFieldDesc& desc) = 0;
    virtual uint32_t getNbJoints() const = 0;
    // Releases what is left of its scenes, joints, actors and materials too.
    virtual void release() = 0;

protected:
    virtual ~Physics() {}
};

// Null when the version differs, the foundation is not the live one or creation fails.
Physics* CreatePhysics(uint32_t version, Foundation& foundation, const TolerancesScale& scale,
                       bool trackOutstandingAllocations = false);

// Cooking settings, kept for the meshes the cooking object will bake.
struct CookingParams
{
    explicit CookingParams(const TolerancesScale& scale)
        : skinWidth(0.025f * scale.length), areaTestEpsilon(0.06f * scale.length * scale.length), scale(scale) {}
    float skinWidth;
    float areaTestEpsilon;
    bool suppressTriangleMeshRemapTable = false;
    bool buildTriangleAdjacencies = false;
    uint32_t meshPreprocessFlags = 0;
    float meshWeldTolerance = 0.0f;
    uint32_t meshCookingHint = 0;  // 0 simulation performance
    float meshSizePerformanceTradeOff = 0.55f;
    uint32_t targetPlatform = 3;  // Arm
    TolerancesScale scale;
};

// Points or triangles handed to cooking: count entries, stride bytes apart.
struct BoundedData
{
    uint32_t count = 0;
    uint32_t stride = 0;
    const void* data = nullptr;
};

enum MeshFlag : uint16_t
{
    kMeshFlipNormals = 1,     // triangles wind the other way
    kMesh16BitIndices = 2,    // three uint16_t per triangle, else three uint32_t
};

struct TriangleMeshDesc
{
    BoundedData points;     // Vector3f
    BoundedData triangles;  // three indices each
    uint16_t flags = 0;     // MeshFlag
};

enum ConvexFlag : uint16_t
{
    kConvexComputeConvex = 1,  // the hull of the points (the only form this kit cooks)
    kConvexInflateConvex = 2,  // grown by the cooking skin width on every side
};

enum : uint16_t { kConvexVertexLimitMax = 256 };

struct ConvexMeshDesc
{
    BoundedData points;  // Vector3f
    uint16_t flags = kConvexComputeConvex;
    uint16_t vertexLimit = kConvexVertexLimitMax;  // 4 .. 256
};

// Cooks meshes into bytes that Physics::createTriangleMesh / createConvexMesh read back.
// Cooked bytes start with a kind tag and a format version of this kit.
class Cooking
{
public:
    virtual const CookingParams& getParams() const = 0;
    virtual void setParams(const CookingParams& params) = 0;
    // False, with nothing written, for indices outside the points, non-finite points or a
    // mesh without a triangle of non-zero area. Degenerate triangles are dropped; the
    // remap table keeps each cooked triangle's source index.
    virtual bool cookTriangleMesh(const TriangleMeshDesc& desc, OutputStream& stream) const = 0;
    // False, with nothing written, when the points span no volume (flat, a line, a point).
    // Hulls above the vertex limit are reduced to at most that many vertices.
    virtual bool cookConvexMesh(const ConvexMeshDesc& desc, OutputStream& stream) const = 0;
    virtual void release() = 0;

protected:
    virtual ~Cooking() {}
};

Cooking* CreateCooking(uint32_t version, Foundation& foundation, const CookingParams& params);

// [SECTION] Materials
enum CombineMode : int
{
    kCombineAverage = 0,
    kCombineMin = 1,
    kCombineMultiply = 2,
    kCombineMax = 3,
};

class Material
{
public:
    virtual void setDynamicFriction(float value) = 0;
    virtual float getDynamicFriction() const = 0;
    virtual void setStaticFriction(float value) = 0;
    virtual float getStaticFriction() const = 0;
    // Clamped to 0..1.
    virtual void setRestitution(float value) = 0;
    virtual float getRestitution() const = 0;
    virtual void setFrictionCombineMode(CombineMode mode) = 0;
    virtual CombineMode getFrictionCombineMode() const = 0;
    virtual void setRestitutionCombineMode(CombineMode mode) = 0;
    virtual CombineMode getRestitutionCombineMode() const = 0;
    virtual void release() = 0;
    void* userData = nullptr;

protected:
    virtual ~Material() {}
};

// The value two materials give a contact: the larger of the two modes decides.
float CombineMaterialValues(float a, CombineMode modeA, float b, CombineMode modeB);

// [SECTION] Geometry
enum GeometryType : int
{
    kGeometrySphere = 0,
    kGeometryPlane = 1,
    kGeometryCapsule = 2,
    kGeometryBox = 3,
    kGeometryConvexMesh = 4,
    kGeometryTriangleMesh = 5,
    kGeometryHeightField = 6,
    kGeometryInvalid = -1,
};

struct Geometry
{
    GeometryType type;

protected:
    explicit Geometry(GeometryType t) : type(t) {}
};

struct BoxGeometry : Geometry
{
    BoxGeometry() : Geometry(kGeometryBox), halfExtents(0, 0, 0) {}
    explicit BoxGeometry(const Vector3f& h) : Geometry(kGeometryBox), halfExtents(h) {}
    Vector3f halfExtents;
};

struct SphereGeometry : Geometry
{
    SphereGeometry() : Geometry(kGeometrySphere), radius(0) {}
    explicit SphereGeometry(float r) : Geometry(kGeometrySphere), radius(r) {}
    float radius;
};

// Along the local X axis: a cylinder of length 2 x halfHeight with hemispheres on its ends.
struct CapsuleGeometry : Geometry
{
    CapsuleGeometry() : Geometry(kGeometryCapsule), radius(0), halfHeight(0) {}
    CapsuleGeometry(float r, float h) : Geometry(kGeometryCapsule), radius(r), halfHeight(h) {}
    float radius;
    float halfHeight;
};

// A mesh geometry's scale (the rotation of the scale axes is carried, not applied: this kit
// scales along the mesh's own axes).
struct MeshScale
{
    MeshScale() : scale(1, 1, 1), rotation(0, 0, 0, 1) {}
    MeshScale(const Vector3f& s, const Quaternionf& r) : scale(s), rotation(r) {}
    Vector3f scale;
    Quaternionf rotation;
};

// A shape of either mesh kind holds a reference to its mesh while it lives.
struct TriangleMeshGeometry : Geometry
{
    TriangleMeshGeometry() : Geometry(kGeometryTriangleMesh), triangleMesh(nullptr) {}
    TriangleMeshGeometry(TriangleMesh* mesh, const MeshScale& s) : Geometry(kGeometryTriangleMesh), scale(s), triangleMesh(mesh) {}
    MeshScale scale;
    TriangleMesh* triangleMesh;
};

struct ConvexMeshGeometry : Geometry
{
    ConvexMeshGeometry() : Geometry(kGeometryConvexMesh), convexMesh(nullptr) {}
    ConvexMeshGeometry(ConvexMesh* mesh, const MeshScale& s) : Geometry(kGeometryConvexMesh), scale(s), convexMesh(mesh) {}
    MeshScale scale;
    ConvexMesh* convexMesh;
};

// A grid of heights: the sample of row r and column c lies at (r x rowScale, height x
// heightScale, c x columnScale) in the shape's frame. The shape holds a reference to its
// height field while it lives.
struct HeightFieldGeometry : Geometry
{
    HeightFieldGeometry() : Geometry(kGeometryHeightField), heightField(nullptr) {}
    HeightFieldGeometry(HeightField* field, uint8_t flags, float height, float row, float column)
        : Geometry(kGeometryHeightField), heightField(field), heightScale(height), rowScale(row), columnScale(column),
          heightFieldFlags(flags)
    {
    }
    HeightField* heightField;
    float heightScale = 1.0f;
    float rowScale = 1.0f;
    float columnScale = 1.0f;
    uint8_t heightFieldFlags = 0;
};

// Any one of the geometries above.
struct GeometryHolder
{
    GeometryHolder() : m_Box() {}
    explicit GeometryHolder(const Geometry& geometry);
    GeometryType getType() const { return m_Box.type; }
    const Geometry& any() const { return m_Box; }
    const BoxGeometry& box() const { return m_Box; }
    const SphereGeometry& sphere() const { return m_Sphere; }
    const CapsuleGeometry& capsule() const { return m_Capsule; }
    const TriangleMeshGeometry& triangleMesh() const { return m_TriangleMesh; }
    const ConvexMeshGeometry& convexMesh() const { return m_ConvexMesh; }
    const HeightFieldGeometry& heightField() const { return m_HeightField; }

private:
    union
    {
        BoxGeometry m_Box;
        SphereGeometry m_Sphere;
        CapsuleGeometry m_Capsule;
        TriangleMeshGeometry m_TriangleMesh;
        ConvexMeshGeometry m_ConvexMesh;
        HeightFieldGeometry m_HeightField;
    };
};

// False for unknown types, non-finite or non-positive sizes, meshes without a mesh or with
// a zero or non-finite scale component, height fields without a field or with scales that
// are not positive and finite.
bool IsValidGeometry(const Geometry& geometry);

// [SECTION] Meshes
// Reference counted: creation gives the caller one reference, every shape using the mesh
// holds one more; release() gives the caller's back and the last reference frees it.
class CookedMesh
{
public:
    // kGeometryTriangleMesh or kGeometryConvexMesh.
    virtual GeometryType getGeometryType() const = 0;
    virtual void release() = 0;

protected:
    virtual ~CookedMesh() {}
};

class TriangleMesh : public CookedMesh
{
public:
    GeometryType getGeometryType() const override { return kGeometryTriangleMesh; }
    virtual uint32_t getNbVertices() const = 0;
    virtual const Vector3f* getVertices() const = 0;
    virtual uint32_t getNbTriangles() const = 0;
    virtual const uint16_t* getTriangles() const = 0;  // three per triangle
    // The source triangle of each cooked triangle.
    virtual const uint32_t* getTrianglesRemap() const = 0;
    virtual Bounds3 getLocalBounds() const = 0;
    virtual uint32_t getReferenceCount() const = 0;

protected:
    ~TriangleMesh() override {}
};

class ConvexMesh : public CookedMesh
{
public:
    GeometryType getGeometryType() const override { return kGeometryConvexMesh; }
    virtual uint32_t getNbVertices() const = 0;  // at most kConvexVertexLimitMax
    virtual const Vector3f* getVertices() const = 0;
    virtual uint32_t getNbPolygons() const = 0;
    // The distance the hull is grown by on every side (the inflation), 0 without.
    virtual float getInflation() const = 0;
    virtual Bounds3 getLocalBounds() const = 0;
    virtual uint32_t getReferenceCount() const = 0;

protected:
    ~ConvexMesh() override {}
};

// Height fields: rows x columns samples, row-major (the sample of row r, column c is
// number r x columns + c). The tessellation flag of sample (r, c) splits the cell it starts:
// set, along (r, c)-(r+1, c+1); clear, along (r+1, c)-(r, c+1).
struct HeightFieldSample
{
    int16_t height;
    uint8_t materialIndex0;  // bit 7: the tessellation flag
    uint8_t materialIndex1;
};
static_assert(sizeof(HeightFieldSample) == 4, "height-field samples are 4 bytes");

enum HeightFieldFormat : int { kHeightFieldS16TM = 1 };
enum HeightFieldFlag : uint16_t { kHeightFieldNoBoundaryEdges = 1 };

struct HeightFieldDesc
{
    uint32_t nbRows = 0;
    uint32_t nbColumns = 0;
    HeightFieldFormat format = kHeightFieldS16TM;
    BoundedData samples;  // HeightFieldSample, stride at least 4
    float thickness = -1.0f;
    float convexEdgeThreshold = 0.0f;
    uint16_t flags = 0;
    // At least 2 x 2 samples (and at most 2^30), the known format, samples present with a
    // stride of at least their size, finite thickness and threshold.
    bool isValid() const;
};

// Reference counted as the meshes are.
class HeightField
{
public:
    virtual uint32_t getNbRows() const = 0;
    virtual uint32_t getNbColumns() const = 0;
    virtual HeightFieldSample getSample(uint32_t row, uint32_t column) const = 0;
    virtual float getThickness() const = 0;
    virtual uint32_t getReferenceCount() const = 0;
    virtual void release() = 0;

protected:
    virtual ~HeightField() {}
};

// [SECTION] Shapes
enum ShapeFlag : uint8_t
{
    kShapeSimulation = 1,
    kShapeSceneQuery = 2,
    kShapeTrigger = 4,
    kShapeVisualization = 8,
};

// Four words per shape for the pair filter and four for the queries.
struct FilterData
{
    uint32_t word0 = 0, word1 = 0, word2 = 0, word3 = 0;
    FilterData() = default;
    constexpr FilterData(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) : word0(w0), word1(w1), word2(w2), word3(w3) {}
    bool operator==(const FilterData& b) const
    {
        return word0 == b.word0 && word1 == b.word1 && word2 == b.word2 && word3 == b.word3;
    }
};

class RigidActor;

// A shape belongs to one actor (exclusive) and lives until its actor detaches it or is
// released.
class Shape
{
public:
    virtual GeometryType getGeometryType() const = 0;
    virtual GeometryHolder getGeometry() const = 0;
    virtual bool getBoxGeometry(BoxGeometry& out) const = 0;
    virtual bool getSphereGeometry(SphereGeometry& out) const = 0;
    virtual bool getCapsuleGeometry(CapsuleGeometry& out) const = 0;
    virtual bool getTriangleMeshGeometry(TriangleMeshGeometry& out) const = 0;
    virtual bool getConvexMeshGeometry(ConvexMeshGeometry& out) const = 0;
    // Of the shape's own type only; an invalid geometry is refused with an error.
    virtual void setGeometry(const Geometry& geometry) = 0;
    virtual RigidActor* getActor() const = 0;
    virtual void setLocalPose(const Pose& pose) = 0;
    virtual Pose getLocalPose() const = 0;
    virtual void setFlags(uint8_t flags) = 0;
    virtual uint8_t getFlags() const = 0;
    // Setting the simulation filter data makes the scene filter the shape's pairs again.
    virtual void setSimulationFilterData(const FilterData& data) = 0;
    virtual FilterData getSimulationFilterData() const = 0;
    virtual void setQueryFilterData(const FilterData& data) = 0;
    virtual FilterData getQueryFilterData() const = 0;
    // One material per shape.
    virtual void setMaterials(Material* const* materials, uint16_t count) = 0;
    virtual uint16_t getMaterials(Material** buffer, uint16_t size) const = 0;
    virtual void setContactOffset(float offset) = 0;
    virtual float getContactOffset() const = 0;
    virtual void setRestOffset(float offset) = 0;
    virtual float getRestOffset() const = 0;
    void* userData = nullptr;

protected:
    virtual ~Shape() {}
};

// [SECTION] Actors
enum ActorType : int
{
    kActorRigidStatic = 0,
    kActorRigidDynamic = 1,
};

enum ActorFlag : uint8_t
{
    kActorVisualization = 1,
    kActorDisableGravity = 2,
    kActorSendSleepNotifies = 4,
    kActorDisableSimulation = 8,
};

class Actor
{
public:
    virtual ActorType getType() const = 0;
    virtual Scene* getScene() const = 0;
    virtual void setActorFlag(ActorFlag flag, bool value) = 0;
    virtual uint8_t getActorFlags() const = 0;
    // Removes the actor from its scene first; releases its shapes.
    virtual void release() = 0;
    void* userData = nullptr;

protected:
    virtual ~Actor() {}
};

class RigidActor : public Actor
{
public:
    virtual Pose getGlobalPose() const = 0;
    // An invalid pose is refused with an error.
    virtual void setGlobalPose(const Pose& pose, bool autowake = true) = 0;
    // Null when the geometry is invalid or creation is refused.
    virtual Shape* createShape(const Geometry& geometry, Material& material,
                               uint8_t flags = kShapeVisualization | kShapeSceneQuery | kShapeSimulation) = 0;
    virtual uint32_t getNbShapes() const = 0;
    virtual uint32_t getShapes(Shape** buffer, uint32_t bufferSize, uint32_t start = 0) const = 0;
    // Releases the shape; pairs touching it end with the removed-shape flag.
    virtual void detachShape(Shape& shape, bool wakeOnLostTouch = true) = 0;
};

class RigidStatic : public RigidActor
{
};

enum RigidBodyFlag : uint8_t
{
    kRigidBodyKinematic = 1,
    kRigidBodyUseKinematicTargetForQueries = 2,
    kRigidBodyEnableCCD = 4,
};

enum ForceMode : int
{
    kForce = 0,
    kImpulse = 1,
    kVelocityChange = 2,
    kAcceleration = 3,
};

class RigidDynamic : public RigidActor
{
public:
    // Kinematic bodies only; the target is reached in the next simulate and then cleared.
    virtual void setKinematicTarget(const Pose& target) = 0;
    virtual bool getKinematicTarget(Pose& target) const = 0;
    virtual bool isSleeping() const = 0;
    virtual void wakeUp() = 0;
    virtual void putToSleep() = 0;
    virtual void setSleepThreshold(float threshold) = 0;  // mass-normalised kinetic energy
    virtual float getSleepThreshold() const = 0;
    virtual void setSolverIterationCounts(uint32_t positionIterations, uint32_t velocityIterations = 1) = 0;
    virtual void getSolverIterationCounts(uint32_t& positionIterations, uint32_t& velocityIterations) const = 0;
    virtual void setMaxAngularVelocity(float value) = 0;  // 7 by default
    virtual float getMaxAngularVelocity() const = 0;
    virtual void setLinearVelocity(const Vector3f& v, bool autowake = true) = 0;
    virtual Vector3f getLinearVelocity() const = 0;
    virtual void setAngularVelocity(const Vector3f& w, bool autowake = true) = 0;
    virtual Vector3f getAngularVelocity() const = 0;
    // Velocities scale by 1 / (1 + dt x damping) every step.
    virtual void setLinearDamping(float damping) = 0;
    virtual float getLinearDamping() const = 0;
    virtual void setAngularDamping(float damping) = 0;
    virtual float getAngularDamping() const = 0;
    virtual void setMass(float mass) = 0;
    virtual float getMass() const = 0;
    // The centre-of-mass frame relative to the actor; the inertia is diagonal in it.
    virtual void setCMassLocalPose(const Pose& pose) = 0;
    virtual Pose getCMassLocalPose() const = 0;
    // A zero component is infinite inertia about that axis.
    virtual void setMassSpaceInertiaTensor(const Vector3f& inertia) = 0;
    virtual Vector3f getMassSpaceInertiaTensor() const = 0;
    // At the centre of mass; ignored for kinematic bodies and bodies outside a scene.
    virtual void addForce(const Vector3f& force, ForceMode mode = kForce, bool autowake = true) = 0;
    virtual void addTorque(const Vector3f& torque, ForceMode mode = kForce, bool autowake = true) = 0;
    virtual void setRigidBodyFlag(RigidBodyFlag flag, bool value) = 0;
    virtual uint8_t getRigidBodyFlags() const = 0;
    virtual void setContactReportThreshold(float threshold) = 0;
    virtual float getContactReportThreshold() const = 0;
    // Forces and torques gathered for the next step (tests).
    virtual Vector3f getPendingForce() const = 0;
    virtual Vector3f getPendingImpulse() const = 0;
};

// [SECTION] Simulation events and the pair filter
enum PairFlag : uint16_t
{
    kPairSolveContact = 1,
    kPairModifyContacts = 2,
    kPairNotifyTouchFound = 4,
    kPairNotifyTouchPersists = 8,
    kPairNotifyTouchLost = 16,
    kPairNotifyContactPoints = 512,
    kPairDetectDiscreteContact = 1024,
    kPairDetectCCDContact = 2048,
    kPairContactDefault = kPairSolveContact | kPairDetectDiscreteContact,                                   // 1025
    kPairTriggerDefault = kPairNotifyTouchFound | kPairNotifyTouchLost | kPairDetectDiscreteContact,         // 1044
};

enum FilterFlag : uint16_t
{
    kFilterDefault = 0,
    kFilterKill = 1,
    kFilterSuppress = 2,
};

// Object attributes handed to the filter shader.
enum : uint32_t
{
    kFilterObjectRigidStatic = 0,
    kFilterObjectRigidDynamic = 1,
    kFilterObjectKinematic = 1u << 4,
    kFilterObjectTrigger = 1u << 5,
};
inline bool FilterObjectIsTrigger(uint32_t attributes) { return (attributes & kFilterObjectTrigger) != 0; }

// Evaluated once for every new pair of shapes (and again after either shape's simulation
// filter data is set).
typedef uint16_t (*FilterShader)(uint32_t attributes0, FilterData filterData0, uint32_t attributes1,
                                 FilterData filterData1, uint16_t& pairFlags, const void* constantBlock,
                                 uint32_t constantBlockSize);
// The contact default for every pair, the trigger default when one is a trigger.
uint16_t DefaultSimulationFilterShader(uint32_t attributes0, FilterData filterData0, uint32_t attributes1,
                                       FilterData filterData1, uint16_t& pairFlags, const void* constantBlock,
                                       uint32_t constantBlockSize);

struct ContactPairPoint
{
    Vector3f position;
    float separation;
    Vector3f normal;  // from the second shape towards the first
    uint32_t internalFaceIndex0;
    Vector3f impulse;
    uint32_t internalFaceIndex1;
};
static_assert(sizeof(ContactPairPoint) == 48, "contact points are 48 bytes");

enum ContactPairHeaderFlag : uint16_t
{
    kRemovedActor0 = 1,
    kRemovedActor1 = 2,
};

enum ContactPairFlag : uint16_t
{
    kRemovedShape0 = 1,
    kRemovedShape1 = 2,
    kContactPairHasImpulses = 4,
};

struct ContactPairHeader
{
    RigidActor* actors[2];
    uint16_t flags;
};

struct ContactPair
{
    Shape* shapes[2];
    uint16_t contactCount;
    uint16_t flags;   // ContactPairFlag
    uint16_t events;  // the PairFlag notify bits that happened
    // Copies up to capacity points; answers the count copied.
    uint32_t extractContacts(ContactPairPoint* buffer, uint32_t capacity) const;
    const ContactPairPoint* points;  // contactCount entries, valid during the callback
};

enum TriggerPairFlag : uint8_t
{
    kRemovedTriggerShape = 1,
    kRemovedOtherShape = 2,
};

struct TriggerPair
{
    Shape* triggerShape;
    RigidActor* triggerActor;
    Shape* otherShape;
    RigidActor* otherActor;
    uint32_t status;  // kPairNotifyTouchFound or kPairNotifyTouchLost
    uint8_t flags;    // TriggerPairFlag
};

struct ConstraintInfo
{
    void* constraint;
    void* externalReference;
    uint32_t type;
};

// Called inside Scene::fetchResults, on the thread that calls it.
class SimulationEventCallback
{
public:
    virtual ~SimulationEventCallback() {}
    virtual void onConstraintBreak(ConstraintInfo* constraints, uint32_t count) = 0;
    virtual void onWake(Actor** actors, uint32_t count) = 0;
    virtual void onSleep(Actor** actors, uint32_t count) = 0;
    virtual void onContact(const ContactPairHeader& header, const ContactPair* pairs, uint32_t count) = 0;
    virtual void onTrigger(TriggerPair* pairs, uint32_t count) = 0;
};

// [SECTION] Scenes
enum SceneFlag : uint32_t
{
    kSceneEnableActiveTransforms = 2,
    kSceneEnableCCD = 4,
    kSceneAdaptiveForce = 16,
    kSceneEnablePCM = 512,
};

enum BroadPhaseType : int { kBroadPhaseSAP = 0, kBroadPhaseMBP = 1 };
enum FrictionType : int { kFrictionPatch = 0, kFrictionOneDirectional = 1, kFrictionTwoDirectional = 2 };
enum PruningStructure : int { kPruningStaticAABBTree = 0, kPruningDynamicAABBTree = 1, kPruningNone = 2 };

struct SceneLimits
{
    uint32_t maxNbActors = 0, maxNbBodies = 0, maxNbStaticShapes = 0, maxNbDynamicShapes = 0;
    uint32_t maxNbAggregates = 0, maxNbConstraints = 0, maxNbRegions = 0, maxNbObjectsPerRegion = 0;
};

struct SceneDesc
{
    explicit SceneDesc(const TolerancesScale& scale);
    bool isValid() const;  // a filter shader and a CPU dispatcher, sane numbers

    Vector3f gravity;
    SimulationEventCallback* simulationEventCallback = nullptr;
    FilterShader filterShader = nullptr;
    const void* filterShaderData = nullptr;
    uint32_t filterShaderDataSize = 0;
    BroadPhaseType broadPhaseType = kBroadPhaseSAP;
    SceneLimits limits;
    float meshContactMargin;
    FrictionType frictionType = kFrictionPatch;
    float contactCorrelationDistance;
    float bounceThresholdVelocity;
    float frictionOffsetThreshold;
    uint32_t flags = kSceneEnableCCD;
    CpuDispatcher* cpuDispatcher = nullptr;
    PruningStructure staticStructure = kPruningDynamicAABBTree;
    PruningStructure dynamicStructure = kPruningDynamicAABBTree;
    uint32_t dynamicTreeRebuildRateHint = 100;
    uint32_t solverBatchSize = 32;
    uint32_t nbContactDataBlocks = 0;
    uint32_t maxNbContactDataBlocks = 65536;
    uint32_t contactReportStreamBufferSize = 8192;
    uint32_t ccdMaxPasses = 1;
    uint32_t simulationOrder = 0;  // collide then solve
    float wakeCounterResetValue = 0.4f;
    Bounds3 sanityBounds;
    TolerancesScale tolerancesScale;
};

enum ActorTypeFlag : uint32_t
{
    kActorTypeRigidStatic = 1,
    kActorTypeRigidDynamic = 2,
};

struct SimulationStatistics
{
    uint32_t nbActiveDynamicBodies = 0;
    uint32_t nbActiveKinematicBodies = 0;
    uint32_t nbStaticBodies = 0;
    uint32_t nbDynamicBodies = 0;
    uint32_t nbShapes = 0;
};

struct QueryFilterData;
class QueryFilterCallback;
struct RaycastHit;
struct SweepHit;
struct OverlapHit;
template<class Hit>
struct HitCallback;

class Scene
{
public:
    // Starts one step on the dispatcher; completion (optional) is the continuation that
    // runs after it. False (with an error) while a step runs already or for dt <= 0.
    virtual bool simulate(float dt, BaseTask* completion = nullptr, void* scratch = nullptr, uint32_t scratchSize = 0,
                          bool controlSimulation = true) = 0;
    // With block, waits for the step; then reports the step's events to the simulation
    // event callback. False when no step ran or (without block) it has not finished.
    virtual bool fetchResults(bool block = false, uint32_t* errorState = nullptr) = 0;
    virtual bool checkResults(bool block = false) = 0;
    virtual void setGravity(const Vector3f& gravity) = 0;
    virtual Vector3f getGravity() const = 0;
    virtual void setBounceThresholdVelocity(float velocity) = 0;
    virtual float getBounceThresholdVelocity() const = 0;
    virtual void setSimulationEventCallback(SimulationEventCallback* callback) = 0;
    virtual SimulationEventCallback* getSimulationEventCallback() const = 0;
    virtual uint32_t getFlags() const = 0;
    virtual uint32_t getNbActors(uint32_t typeFlags) const = 0;
    virtual void addActor(Actor& actor) = 0;
    virtual void removeActor(Actor& actor, bool wakeOnLostTouch = true) = 0;
    virtual void getSimulationStatistics(SimulationStatistics& out) const = 0;
    virtual TaskManager* getTaskManager() = 0;
    // The scene's solver iteration count for the next step (the largest of its bodies').
    virtual uint32_t getSolverIterationCount() const = 0;

    // Queries (between steps). Raycast: unitDir of length 1; hits with distance up to
    // distance. Blocking hits go to callback.block (the nearest), touching hits into the
    // touch buffer, handed over whenever it fills and at the end. True when any hit was
    // reported.
    virtual bool raycast(const Vector3f& origin, const Vector3f& unitDir, float distance,
                         HitCallback<RaycastHit>& callback, uint16_t hitFlags, const QueryFilterData& filter,
                         QueryFilterCallback* filterCallback) = 0;
    // Every shape whose geometry overlaps the given one at pose.
    virtual bool overlap(const Geometry& geometry, const Pose& pose, HitCallback<OverlapHit>& callback,
                         const QueryFilterData& filter, QueryFilterCallback* filterCallback) = 0;
    // A sphere, capsule or box moved from pose along unitDir over distance, grown by
    // inflation on every side; the nearest blocking hit in callback.block, touches as for
    // raycast, nearest first and none beyond the block. Each shape is met exactly (triangle
    // meshes and height fields to Bullet's cast). A shape touched at the start blocks at
    // distance 0 when the sweep moves into it and is passed when it moves away.
    virtual bool sweep(const Geometry& geometry, const Pose& pose, const Vector3f& unitDir, float distance,
                       HitCallback<SweepHit>& callback, uint16_t hitFlags, const QueryFilterData& filter,
                       QueryFilterCallback* filterCallback, float inflation = 0.0f) = 0;

    // Releases the scene's actors too.
    virtual void release() = 0;

protected:
    virtual ~Scene() {}
};

// [SECTION] Queries
enum HitFlag : uint16_t
{
    kHitPosition = 1,
    kHitNormal = 2,
    kHitDistance = 4,
    kHitUV = 8,
    kHitAssumeNoInitialOverlap = 16,
    kHitMeshMultiple = 32,
    kHitMeshAny = 64,
    kHitMeshBothSides = 128,
    kHitPreciseSweep = 256,
    kHitMTD = 512,
    kHitDefault = kHitPosition | kHitNormal | kHitDistance,
};

enum QueryFlag : uint16_t
{
    kQueryStatic = 1,
    kQueryDynamic = 2,
    kQueryPrefilter = 4,
    kQueryPostfilter = 8,
    kQueryAnyHit = 16,
    kQueryNoBlock = 32,
};

enum QueryHitType : int
{
    kQueryHitNone = 0,
    kQueryHitTouch = 1,
    kQueryHitBlock = 2,
};

struct QueryFilterData
{
    QueryFilterData() = default;
    QueryFilterData(const FilterData& d, uint16_t f) : data(d), flags(f) {}
    FilterData data;
    uint16_t flags = kQueryStatic | kQueryDynamic;
};

struct QueryHit
{
    RigidActor* actor = nullptr;
    Shape* shape = nullptr;
    uint32_t faceIndex = 0xFFFFFFFFu;
};

struct LocationHit : QueryHit
{
    uint16_t flags = 0;
    Vector3f position = Vector3f(0, 0, 0);
    Vector3f normal = Vector3f(0, 0, 0);
    float distance = 3.4028235e38f;
};

struct RaycastHit : LocationHit
{
    float u = 0, v = 0;
};

struct SweepHit : LocationHit
{
};

struct OverlapHit : QueryHit
{
};

class QueryFilterCallback
{
public:
    virtual ~QueryFilterCallback() {}
    virtual QueryHitType preFilter(const FilterData& filterData, const Shape* shape, const RigidActor* actor,
                                   uint16_t& queryFlags) = 0;
    virtual QueryHitType postFilter(const FilterData& filterData, const QueryHit& hit) = 0;
};

// Receives a query's hits: the blocking one in block, touches in batches of the buffer's
// size. processTouches answers whether the query goes on.
template<class Hit>
struct HitCallback
{
    HitCallback(Hit* touchBuffer, uint32_t touchBufferSize)
        : hasBlock(false), touches(touchBuffer), maxNbTouches(touchBufferSize), nbTouches(0)
    {
    }
    virtual ~HitCallback() {}
    virtual bool processTouches(const Hit* buffer, uint32_t count) = 0;
    virtual void finalizeQuery() {}
    bool hasAnyHits() const { return hasBlock || nbTouches > 0; }

    Hit block;
    bool hasBlock;
    Hit* touches;
    uint32_t maxNbTouches;
    uint32_t nbTouches;
};

// Keeps what fits: touches beyond the buffer end the query.
template<class Hit>
struct HitBuffer : HitCallback<Hit>
{
    HitBuffer(Hit* touchBuffer = nullptr, uint32_t touchBufferSize = 0) : HitCallback<Hit>(touchBuffer, touchBufferSize) {}
    bool processTouches(const Hit*, uint32_t) override { return false; }
};

// Geometry queries without a scene.
namespace GeometryQuery
{
    // A sweep of geometry0 (a sphere) from pose0 along unitDir over distance
    // against geometry1 at pose1. With kHitMTD an initial overlap is a hit at distance
    // -depth whose normal points out of geometry1; without it, at distance 0.
    bool sweep(const Vector3f& unitDir, float distance, const Geometry& geometry0, const Pose& pose0,
               const Geometry& geometry1, const Pose& pose1, SweepHit& hit, uint16_t hitFlags = kHitDefault,
               float inflation = 0.0f);
    bool overlap(const Geometry& geometry0, const Pose& pose0, const Geometry& geometry1, const Pose& pose1);
    // Grown by inflation on every side.
    Bounds3 getWorldBounds(const Geometry& geometry, const Pose& pose, float inflation = 1.01f);
}

// [SECTION] Character controllers
// A controller is a kinematic capsule moved by collide-and-slide over the scene's sweeps:
// a move is split into an up pass (the upward part plus the step offset when it moves
// sideways), a side pass and a down pass (the downward part plus the step climbed). Slopes
// steeper than the slope limit are walls in the side pass; a step that lands on such a slope
// is taken back and the move is redone without it. Every sweep uses the capsule grown by the
// contact offset, so a resting controller floats that far above the ground. Triggers never
// block a controller. Both climbing
// modes climb as the constrained one: edges only through the step offset.
struct ExtendedVec3
{
    double x = 0, y = 0, z = 0;
    ExtendedVec3() = default;
    constexpr ExtendedVec3(double px, double py, double pz) : x(px), y(py), z(pz) {}
};

enum ControllerShapeType : int { kControllerBox = 0, kControllerCapsule = 1 };
enum ControllerNonWalkableMode : int { kNonWalkablePreventClimbing = 0, kNonWalkablePreventClimbingAndForceSliding = 1 };
enum CapsuleClimbingMode : int { kClimbingEasy = 0, kClimbingConstrained = 1 };

enum ControllerCollisionFlag : uint8_t
{
    kControllerCollisionSides = 1,
    kControllerCollisionUp = 2,
    kControllerCollisionDown = 4,
};

class Controller;

struct ControllerHit
{
    Controller* controller = nullptr;  // the one that moved
    ExtendedVec3 worldPos;             // the contact point
    Vector3f worldNormal = Vector3f(0, 0, 0);
    Vector3f dir = Vector3f(0, 0, 0);  // the move's direction
    float length = 0;                  // and its length
};

struct ControllerShapeHit : ControllerHit
{
    Shape* shape = nullptr;
    RigidActor* actor = nullptr;
    uint32_t triangleIndex = 0xFFFFFFFFu;
};

struct ControllersHit : ControllerHit
{
    Controller* other = nullptr;
};

// Called inside Controller::move, once per shape or controller touched in that move.
class UserControllerHitReport
{
public:
    virtual ~UserControllerHitReport() {}
    virtual void onShapeHit(const ControllerShapeHit& hit) = 0;
    virtual void onControllerHit(const ControllersHit& hit) = 0;
};

// Whether two controllers collide; without one they always do.
class ControllerFilterCallback
{
public:
    virtual ~ControllerFilterCallback() {}
    virtual bool filter(const Controller& a, const Controller& b) = 0;
};

struct ControllerFilters
{
    const FilterData* filterData = nullptr;            // handed to the query filter; null: zeros
    QueryFilterCallback* filterCallback = nullptr;     // per-shape pre- and post-filter
    ControllerFilterCallback* cctFilterCallback = nullptr;
    uint16_t filterFlags = kQueryStatic | kQueryDynamic | kQueryPrefilter;
};

struct CapsuleControllerDesc
{
    ExtendedVec3 position;                  // the capsule's centre
    Vector3f upDirection = Vector3f(0, 1, 0);
    float slopeLimit = 0.707f;              // the cosine of the steepest walkable slope
    float invisibleWallHeight = 0;
    float maxJumpHeight = 0;
    float contactOffset = 0.1f;
    float stepOffset = 0.5f;
    float density = 10.0f;
    float scaleCoeff = 0.8f;
    float volumeGrowth = 1.5f;
    UserControllerHitReport* reportCallback = nullptr;
    void* behaviorCallback = nullptr;       // none is offered
    ControllerNonWalkableMode nonWalkableMode = kNonWalkablePreventClimbing;
    Material* material = nullptr;
    void* userData = nullptr;
    ControllerShapeType type = kControllerCapsule;
    float radius = 0;
    float height = 0;                       // the cylinder between the two caps
    CapsuleClimbingMode climbingMode = kClimbingEasy;

    // A capsule with positive sizes and contact offset, a material, no negative scale,
    // density, step or slope, volume growth of at least 1, a step no higher than the capsule.
    bool isValid() const;
};

class Controller
{
public:
    // Flags of ControllerCollisionFlag. Displacements shorter than minDist are not carried
    // out; the kit keeps no contact cache between moves.
    virtual uint8_t move(const Vector3f& displacement, float minDist, float elapsedTime, const ControllerFilters& filters) = 0;
    virtual ExtendedVec3 getPosition() const = 0;
    // Places the controller without a sweep; false for a position that is not finite.
    virtual bool setPosition(const ExtendedVec3& position) = 0;
    // The kinematic actor with the controller's single capsule shape (the capsule stands
    // along the up direction).
    virtual RigidDynamic* getActor() const = 0;
    virtual float getRadius() const = 0;
    virtual bool setRadius(float radius) = 0;
    virtual float getHeight() const = 0;
    virtual bool setHeight(float height) = 0;
    virtual float getStepOffset() const = 0;
    virtual float getSlopeLimit() const = 0;
    virtual float getContactOffset() const = 0;
    virtual CapsuleClimbingMode getClimbingMode() const = 0;
    // The elapsed time the last move was given.
    virtual float getLastElapsedTime() const = 0;
    // Releases the actor and its shape with it.
    virtual void release() = 0;
    void* userData = nullptr;

protected:
    virtual ~Controller() {}
};

// One per scene; releasing it releases its controllers.
class ControllerManager
{
public:
    // Null (with an error) for an invalid description.
    virtual Controller* createController(const CapsuleControllerDesc& desc) = 0;
    virtual uint32_t getNbControllers() const = 0;
    virtual Controller* getController(uint32_t index) const = 0;
    virtual Scene& getScene() const = 0;
    virtual void release() = 0;

protected:
    virtual ~ControllerManager() {}
};

ControllerManager* CreateControllerManager(Scene& scene);

// [SECTION] Joints
// A joint ties two actors (or one actor and the world, null) at two local frames, one per
// actor. It simulates while one actor is a dynamic body in a scene and the other is null or
// in that scene; a released actor leaves null in its place and the joint idle until
// setActors. After each step
// the joint's linear force and torque about its frame are measured; beyond the break force
// or torque the joint stops acting, gains kConstraintBroken and is reported once through
// onConstraintBreak (constraint: its Constraint, externalReference: the joint's userData).
enum ConstraintFlag : uint16_t
{
    kConstraintBroken = 1,
    kConstraintProjection = 6,
    kConstraintCollisionEnabled = 8,
    kConstraintVisualization = 32,
    kConstraintDisablePreprocessing = 512,
};

enum JointType : uint32_t
{
    kJointFixed = 0,
    kJointRevolute = 1,
    kJointD6 = 2,
    kJointDistance = 3,
};

class Constraint
{
public:
    // Of the last step, in world space; zero before the first.
    virtual void getForce(Vector3f& linear, Vector3f& angular) const = 0;
    virtual void setMinResponseThreshold(float threshold) = 0;
    virtual float getMinResponseThreshold() const = 0;
    virtual uint16_t getFlags() const = 0;

protected:
    virtual ~Constraint() {}
};

class Joint
{
public:
    virtual JointType getType() const = 0;
    // Either may be null (the world), not both; a static actor holds its side in place.
    virtual void setActors(RigidActor* actor0, RigidActor* actor1) = 0;
    virtual void getActors(RigidActor*& actor0, RigidActor*& actor1) const = 0;
    // The frame on actor index (0 or 1) in that actor's space; in world space for null.
    virtual void setLocalPose(uint32_t index, const Pose& pose) = 0;
    virtual Pose getLocalPose(uint32_t index) const = 0;
    virtual void setBreakForce(float force, float torque) = 0;
    virtual void getBreakForce(float& force, float& torque) const = 0;
    virtual void setConstraintFlag(ConstraintFlag flag, bool value) = 0;
    virtual uint16_t getConstraintFlags() const = 0;
    virtual Constraint* getConstraint() const = 0;
    virtual void release() = 0;
    void* userData = nullptr;

protected:
    virtual ~Joint() {}
};

// Holds the two frames together.
class FixedJoint : public Joint
{
};

// Limits. Bullet's limits are hard: stiffness and damping are kept, not simulated, as are
// the contact distance and bounce threshold; restitution makes the limit bounce.
struct JointLimitParameters
{
    float restitution = 0.0f;
    float bounceThreshold = 0.0f;
    float stiffness = 0.0f;
    float damping = 0.0f;
    float contactDistance = 0.0f;
};

// Radians about the frame's x axis of actor 1's frame against actor 0's.
struct JointAngularLimitPair : JointLimitParameters
{
    float upper = 1.5707964f;
    float lower = -1.5707964f;
    JointAngularLimitPair() = default;
    JointAngularLimitPair(float lowerLimit, float upperLimit, float contact = 0.01f)
        : upper(upperLimit), lower(lowerLimit)
    {
        contactDistance = contact;
    }
};

// Each limited linear axis keeps within value of the other frame's origin.
struct JointLinearLimit : JointLimitParameters
{
    float value = 3.4028235e38f;
};

// Swing about y and z of actor 0's frame, each within its angle.
struct JointLimitCone : JointLimitParameters
{
    float yAngle = 1.5707964f;
    float zAngle = 1.5707964f;
};

enum RevoluteJointFlag : uint16_t
{
    kRevoluteLimitEnabled = 1,
    kRevoluteDriveEnabled = 2,
    kRevoluteDriveFreeSpin = 4,
};

// Turns about the frames' x axis; the drive turns actor 1 against actor 0 at the drive
// velocity (radians per second) with at most the force limit; with free spin it only
// speeds the joint up.
class RevoluteJoint : public Joint
{
public:
    virtual void setLimit(const JointAngularLimitPair& limit) = 0;
    virtual JointAngularLimitPair getLimit() const = 0;
    virtual void setDriveVelocity(float velocity) = 0;
    virtual float getDriveVelocity() const = 0;
    virtual void setDriveForceLimit(float limit) = 0;
    virtual float getDriveForceLimit() const = 0;
    virtual void setRevoluteJointFlag(RevoluteJointFlag flag, bool value) = 0;
    virtual uint16_t getRevoluteJointFlags() const = 0;
    // Of actor 1's frame against actor 0's about x, in (-pi, pi]; 0 while not simulated.
    virtual float getAngle() const = 0;
};

enum D6Axis : int
{
    kD6X = 0,
    kD6Y = 1,
    kD6Z = 2,
    kD6Twist = 3,
    kD6Swing1 = 4,
    kD6Swing2 = 5,
    kD6AxisCount = 6,
};

enum D6Motion : int
{
    kD6Locked = 0,
    kD6Limited = 1,
    kD6Free = 2,
};

enum D6Drive : int
{
    kD6DriveX = 0,
    kD6DriveY = 1,
    kD6DriveZ = 2,
    kD6DriveSwing = 3,
    kD6DriveTwist = 4,
    kD6DriveSlerp = 5,
    kD6DriveCount = 6,
};

struct D6JointDrive
{
    float stiffness = 0.0f;
    float damping = 0.0f;
    float forceLimit = 3.4028235e38f;
    uint32_t flags = 0;
    D6JointDrive() = default;
    D6JointDrive(float driveStiffness, float driveDamping, float driveForceLimit, uint32_t driveFlags = 0)
        : stiffness(driveStiffness), damping(driveDamping), forceLimit(driveForceLimit), flags(driveFlags)
    {
    }
};

// Six degrees of freedom, each locked, limited or free, in actor 0's frame: X, Y, Z, then
// the twist about x and the swings about y and z. Drives pull towards the drive position
// (springs) and the drive velocity (damping); the slerp drive acts on all three angles.
// Every motion starts locked. Projection tolerances are kept, not simulated.
class D6Joint : public Joint
{
public:
    virtual void setMotion(D6Axis axis, D6Motion motion) = 0;
    virtual D6Motion getMotion(D6Axis axis) const = 0;
    virtual void setLinearLimit(const JointLinearLimit& limit) = 0;
    virtual JointLinearLimit getLinearLimit() const = 0;
    virtual void setTwistLimit(const JointAngularLimitPair& limit) = 0;
    virtual JointAngularLimitPair getTwistLimit() const = 0;
    virtual void setSwingLimit(const JointLimitCone& limit) = 0;
    virtual JointLimitCone getSwingLimit() const = 0;
    virtual void setDrive(D6Drive index, const D6JointDrive& drive) = 0;
    virtual D6JointDrive getDrive(D6Drive index) const = 0;
    virtual void setDrivePosition(const Pose& pose) = 0;
    virtual Pose getDrivePosition() const = 0;
    virtual void setDriveVelocity(const Vector3f& linear, const Vector3f& angular) = 0;
    virtual void getDriveVelocity(Vector3f& linear, Vector3f& angular) const = 0;
    virtual void setProjectionLinearTolerance(float tolerance) = 0;
    virtual float getProjectionLinearTolerance() const = 0;
    virtual void setProjectionAngularTolerance(float tolerance) = 0;
    virtual float getProjectionAngularTolerance() const = 0;
    // Twist of actor 1's frame against actor 0's; 0 while not simulated.
    virtual float getTwist() const = 0;
};

enum DistanceJointFlag : uint16_t
{
    kDistanceMaxEnabled = 2,
    kDistanceMinEnabled = 4,
    kDistanceSpringEnabled = 8,
};

// Keeps the frames' origins between a minimum and a maximum distance: hard, or as a
// spring of the given stiffness and damping. It acts once the distance leaves the range
// by more than the tolerance. Starts with the maximum flag only, distances 0, tolerance
// 0.025.
class DistanceJoint : public Joint
{
public:
    virtual float getDistance() const = 0;  // of the last step
    virtual void setMinDistance(float distance) = 0;
    virtual float getMinDistance() const = 0;
    virtual void setMaxDistance(float distance) = 0;
    virtual float getMaxDistance() const = 0;
    virtual void setTolerance(float tolerance) = 0;
    virtual float getTolerance() const = 0;
    virtual void setStiffness(float stiffness) = 0;
    virtual float getStiffness() const = 0;
    virtual void setDamping(float damping) = 0;
    virtual float getDamping() const = 0;
    virtual void setDistanceJointFlags(uint16_t flags) = 0;
    virtual uint16_t getDistanceJointFlags() const = 0;
};

// Null when both actors are null or the same, or a frame is invalid.
DistanceJoint* DistanceJointCreate(Physics& physics, RigidActor* actor0, const Pose& frame0, RigidActor* actor1,
                                   const Pose& frame1);
RevoluteJoint* RevoluteJointCreate(Physics& physics, RigidActor* actor0, const Pose& frame0, RigidActor* actor1,
                                   const Pose& frame1);
D6Joint* D6JointCreate(Physics& physics, RigidActor* actor0, const Pose& frame0, RigidActor* actor1,
                       const Pose& frame1);
FixedJoint* FixedJointCreate(Physics& physics, RigidActor* actor0, const Pose& frame0, RigidActor* actor1,
                             const Pose& frame1);

// [SECTION] Extensions
namespace ShapeExt
{
    Pose getGlobalPose(const Shape& shape, const RigidActor& actor);
    Bounds3 getWorldBounds(const Shape& shape, const RigidActor& actor, float inflation = 1.01f);
}

namespace RigidBodyExt
{
    // Mass and inertia from the body's simulation shapes at uniform density; with
    // massLocalPose the centre of mass is that point, otherwise the shapes' centroid. A body
    // without such shapes keeps its inertia.
    bool setMassAndUpdateInertia(RigidDynamic& body, float mass, const Vector3f* massLocalPose = nullptr,
                                 bool includeNonSimShapes = false);
    // force and position in the body's frame.
    void addLocalForceAtLocalPos(RigidDynamic& body, const Vector3f& force, const Vector3f& position,
                                 ForceMode mode = kForce, bool wakeup = true);
}
}  // namespace physicskit
