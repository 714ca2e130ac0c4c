#pragma once
// The physics kit's own objects over Bullet; included only by the kit's units.
//
// Placement of shapes in Bullet:
//   a simulation shape of a dynamic actor   a child of the actor's compound (the body's
//                                           collision shape, in the centre-of-mass frame)
//   every other shape                       a collision object of its own: static for a
//                                           static actor; kinematic without contact
//                                           response for triggers and query-only shapes
//                                           of a dynamic actor, moved with it
// Every Bullet shape's user pointer is its kit shape; a collision object's user index says
// whether its user pointer is a kit shape or a body.

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/PhysicsKitTest.h"

namespace physicskit
{
class ActorImpl;
class DynamicImpl;
class SceneImpl;
class PhysicsImpl;

// [SECTION] Memory: every block through the foundation's allocator callback.
void* KitAllocate(size_t size, const char* typeName);
void KitFree(void* pointer);
template<class T, class... Args>
T* KitNew(Args&&... args)
{
    void* memory = KitAllocate(sizeof(T), "physicskit");
    return memory != nullptr ? new (memory) T(static_cast<Args&&>(args)...) : nullptr;
}
template<class T>
void KitDelete(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    KitFree(object);
}

// Reports through the foundation's error callback when the code passes its error level.
void KitReport(int code, const char* file, int line, const char* format, ...) __attribute__((format(printf, 4, 5)));
#define KIT_REPORT(code, ...) ::physicskit::KitReport((code), __FILE__, __LINE__, __VA_ARGS__)

// Fault injection of PhysicsKitTest.h: true when this creation is to fail.
bool KitShouldFail(KitFailPoint point);

// [SECTION] Math between the kit and Bullet
inline btVector3 ToBt(const Vector3f& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3f FromBt(const btVector3& v) { return Vector3f(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternionf& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternionf FromBt(const btQuaternion& q) { return Quaternionf(q.x(), q.y(), q.z(), q.w()); }
inline btTransform ToBt(const Pose& p) { return btTransform(ToBt(p.q), ToBt(p.p)); }
inline Pose FromBt(const btTransform& t) { return Pose(FromBt(t.getOrigin()), FromBt(t.getRotation())); }
inline bool IsFiniteVector(const Vector3f& v) { return __builtin_isfinite(v.x) && __builtin_isfinite(v.y) && __builtin_isfinite(v.z); }

// A Bullet shape for a kit geometry (user pointer null), or null for one this kit does not
// build. Convex for every geometry but the triangle mesh (a scaled view of the mesh's
// shared tree). Freed with KitDeleteBtShape.
btCollisionShape* KitMakeBtShape(const Geometry& geometry);
btConvexShape* KitMakeBtConvexShape(const Geometry& geometry);
void KitDeleteBtShape(btCollisionShape* shape);
// GJK's distance between Bullet shapes is between their cores, margins left out: a sphere's
// centre, a capsule's axis, a hull's points. What a geometry's surface lies beyond its core:
// a sphere's or capsule's radius, a hull's inflation; 0 for a box (built with no margin).
float KitCoreRounding(const Geometry& geometry);

// [SECTION] Meshes
const float kConvexMeshMinimumMargin = 0.001f;

class TriangleMeshImpl final : public TriangleMesh
{
public:
    TriangleMeshImpl() {}
    ~TriangleMeshImpl() override;
    // Builds Bullet's tree once the arrays are filled.
    bool Build();

    uint32_t getNbVertices() const override { return (uint32_t)m_Vertices.size(); }
    const Vector3f* getVertices() const override { return m_Vertices.size() ? &m_Vertices[0] : nullptr; }
    uint32_t getNbTriangles() const override { return (uint32_t)m_Remap.size(); }
    const uint16_t* getTriangles() const override { return m_Indices.size() ? &m_Indices[0] : nullptr; }
    const uint32_t* getTrianglesRemap() const override { return m_Remap.size() ? &m_Remap[0] : nullptr; }
    Bounds3 getLocalBounds() const override { return m_Bounds; }
    uint32_t getReferenceCount() const override { return m_References; }
    void release() override { Drop(); }
    void Acquire() { ++m_References; }
    void Drop();

    btAlignedObjectArray<Vector3f> m_Vertices;
    btAlignedObjectArray<uint16_t> m_Indices;
    btAlignedObjectArray<uint32_t> m_Remap;
    Bounds3 m_Bounds;
    btTriangleIndexVertexArray* m_Array = nullptr;
    btBvhTriangleMeshShape* m_Tree = nullptr;
    uint32_t m_References = 1;
};

class ConvexMeshImpl final : public ConvexMesh
{
public:
    ConvexMeshImpl() {}
    ~ConvexMeshImpl() override {}

    uint32_t getNbVertices() const override { return (uint32_t)m_Vertices.size(); }
    const Vector3f* getVertices() const override { return m_Vertices.size() ? &m_Vertices[0] : nullptr; }
    uint32_t getNbPolygons() const override { return (uint32_t)m_Planes.size(); }
    float getInflation() const override { return m_Inflation; }
    Bounds3 getLocalBounds() const override { return m_Bounds; }
    uint32_t getReferenceCount() const override { return m_References; }
    void release() override { Drop(); }
    void Acquire() { ++m_References; }
    void Drop();

    btAlignedObjectArray<Vector3f> m_Vertices;
    btAlignedObjectArray<btVector4> m_Planes;  // outward normal, offset: n.p + d = 0 on the face
    btAlignedObjectArray<uint16_t> m_Triangles;  // the faces as fans, for mass properties
    float m_Inflation = 0.0f;
    Bounds3 m_Bounds;
    uint32_t m_References = 1;
};

class HeightFieldImpl final : public HeightField
{
public:
    HeightFieldImpl() {}
    ~HeightFieldImpl() override {}
    uint32_t getNbRows() const override { return m_Rows; }
    uint32_t getNbColumns() const override { return m_Columns; }
    HeightFieldSample getSample(uint32_t row, uint32_t column) const override;
    float getThickness() const override { return m_Thickness; }
    uint32_t getReferenceCount() const override { return m_References; }
    void release() override { Drop(); }
    void Acquire() { ++m_References; }
    void Drop();

    uint32_t m_Rows = 0;
    uint32_t m_Columns = 0;
    btAlignedObjectArray<HeightFieldSample> m_Samples;  // row-major, as given
    btAlignedObjectArray<short> m_Heights;              // column-major, as Bullet reads them
    int16_t m_Lowest = 0;
    int16_t m_Highest = 0;
    bool m_MixedSplits = false;  // cells disagree on their tessellation flag
    float m_Thickness = -1.0f;
    uint32_t m_References = 1;
};

// Bullet's height field over the kit's: its own frame sits at the middle of the grid.
btCollisionShape* KitMakeBtHeightField(const HeightFieldGeometry& geometry);
// Where a geometry's Bullet shape sits in the kit shape's frame (identity but for height
// fields).
Pose KitBulletOffset(const Geometry& geometry);

// Cooking into this kit's byte format (KitMeshes.cpp holds the layout).
bool KitCookTriangleMesh(const TriangleMeshDesc& desc, OutputStream& stream);
bool KitCookConvexMesh(const CookingParams& params, const ConvexMeshDesc& desc, OutputStream& stream);

// Mesh references of shapes.
void KitAcquireGeometryMesh(const Geometry& geometry);
void KitReleaseGeometryMesh(const Geometry& geometry);
// The geometry's bounds in its own frame (meshes scaled), for the mesh kinds only.
Bounds3 KitMeshLocalBounds(const Geometry& geometry);
// Volume, centroid and inertia per unit mass (about the centroid, along the mesh axes) of a
// scaled convex mesh; false for an empty hull.
bool KitConvexMassProperties(const ConvexMeshGeometry& geometry, float& volume, Vector3f& centroid, Vector3f& inertia);
// A ray o + t d in the mesh's frame against the scaled, inflated hull; t = 0 from inside.
bool KitRayConvexMesh(const ConvexMeshGeometry& geometry, const Vector3f& o, const Vector3f& d, float& t, Vector3f& normal);
// Whether a convex geometry at pose0 overlaps a triangle mesh at pose1.
bool KitOverlapTriangleMesh(const Geometry& convex, const Pose& pose0, const TriangleMeshGeometry& mesh, const Pose& pose1);

// [SECTION] Materials
class MaterialImpl final : public Material
{
public:
    MaterialImpl(PhysicsImpl& physics, float staticFriction, float dynamicFriction, float restitution);
    ~MaterialImpl() override {}

    void setDynamicFriction(float value) override;
    float getDynamicFriction() const override { return m_DynamicFriction; }
    void setStaticFriction(float value) override;
    float getStaticFriction() const override { return m_StaticFriction; }
    void setRestitution(float value) override;
    float getRestitution() const override { return m_Restitution; }
    void setFrictionCombineMode(CombineMode mode) override;
    CombineMode getFrictionCombineMode() const override { return m_FrictionCombine; }
    void setRestitutionCombineMode(CombineMode mode) override;
    CombineMode getRestitutionCombineMode() const override { return m_RestitutionCombine; }
    void release() override;

    PhysicsImpl& m_Physics;
    float m_StaticFriction, m_DynamicFriction, m_Restitution;
    CombineMode m_FrictionCombine = kCombineAverage;
    CombineMode m_RestitutionCombine = kCombineAverage;
};

// [SECTION] Shapes
class ShapeImpl final : public Shape
{
public:
    ShapeImpl(ActorImpl& actor, const Geometry& geometry, btCollisionShape* btShape, MaterialImpl& material, uint8_t flags);
    ~ShapeImpl() override;

    GeometryType getGeometryType() const override { return m_Geometry.getType(); }
    GeometryHolder getGeometry() const override { return m_Geometry; }
    bool getBoxGeometry(BoxGeometry& out) const override;
    bool getSphereGeometry(SphereGeometry& out) const override;
    bool getCapsuleGeometry(CapsuleGeometry& out) const override;
    bool getTriangleMeshGeometry(TriangleMeshGeometry& out) const override;
    bool getConvexMeshGeometry(ConvexMeshGeometry& out) const override;
    void setGeometry(const Geometry& geometry) override;
    RigidActor* getActor() const override;
    void setLocalPose(const Pose& pose) override;
    Pose getLocalPose() const override { return m_LocalPose; }
    void setFlags(uint8_t flags) override;
    uint8_t getFlags() const override { return m_Flags; }
    void setSimulationFilterData(const FilterData& data) override;
    FilterData getSimulationFilterData() const override { return m_SimulationFilter; }
    void setQueryFilterData(const FilterData& data) override { m_QueryFilter = data; }
    FilterData getQueryFilterData() const override { return m_QueryFilter; }
    void setMaterials(Material* const* materials, uint16_t count) override;
    uint16_t getMaterials(Material** buffer, uint16_t size) const override;
    void setContactOffset(float offset) override;
    float getContactOffset() const override { return m_ContactOffset; }
    void setRestOffset(float offset) override { m_RestOffset = offset; }
    float getRestOffset() const override { return m_RestOffset; }

    // Whether the shape is a child of its dynamic actor's compound.
    bool WantsCompoundPlacement() const;
    bool IsTrigger() const { return (m_Flags & kShapeTrigger) != 0; }
    bool IsQueryShape() const { return (m_Flags & kShapeSceneQuery) != 0; }
    bool IsSimulationShape() const { return (m_Flags & (kShapeSimulation | kShapeTrigger)) != 0; }
    Pose GetWorldPose() const;
    // The pair-filter attributes.
    uint32_t GetFilterAttributes() const;

    ActorImpl& m_Actor;
    GeometryHolder m_Geometry;
    btCollisionShape* m_BtShape;
    MaterialImpl* m_Material;
    Pose m_LocalPose = Pose::Identity();
    uint8_t m_Flags;
    FilterData m_SimulationFilter;
    FilterData m_QueryFilter;
    float m_ContactOffset = 0.02f;
    float m_RestOffset = 0.0f;
    uint32_t m_Serial;            // unique for the process, keys the pair tables
    uint32_t m_FilterGeneration = 0;
    int32_t m_ChildIndex = -1;    // in the compound, or -1
    btCollisionObject* m_Object = nullptr;  // own object, or null
};

// [SECTION] Actors
enum ObjectKind : int
{
    kObjectOwnShape = 1,  // user pointer: ShapeImpl
    kObjectBody = 2,      // user pointer: DynamicImpl
};

class ActorImpl
{
public:
    explicit ActorImpl(PhysicsImpl& physics) : m_Physics(physics) {}
    virtual ~ActorImpl();

    RigidActor& Kit();
    const RigidActor& Kit() const;
    virtual bool IsDynamic() const = 0;
    virtual bool IsKinematic() const { return false; }
    virtual Pose GetPose() const = 0;

    // Places and unplaces shapes in Bullet; the scene side of placement.
    virtual void PlaceShape(ShapeImpl& shape);
    virtual void UnplaceShape(ShapeImpl& shape);
    void MoveOwnObjects();
    // The world transform of a shape's own object.
    btTransform OwnObjectTransform(const ShapeImpl& shape) const;
    void AddToWorld(SceneImpl& scene);
    void RemoveFromWorld();
    void ReleaseShapes();
    void DetachShapeImpl(ShapeImpl& shape, bool wakeOnLostTouch);
    Shape* CreateShapeImpl(const Geometry& geometry, Material& material, uint8_t flags);
    virtual void OnShapesChanged() {}
    // Bullet pairs of the actor's objects are filtered again.
    void RefreshFiltering();

    PhysicsImpl& m_Physics;
    SceneImpl* m_Scene = nullptr;
    btAlignedObjectArray<ShapeImpl*> m_Shapes;
    uint8_t m_ActorFlags = kActorVisualization;
};

class StaticImpl final : public RigidStatic, public ActorImpl
{
public:
    StaticImpl(PhysicsImpl& physics, const Pose& pose) : ActorImpl(physics), m_Pose(pose) {}
    ~StaticImpl() override {}

    ActorType getType() const override { return kActorRigidStatic; }
    Scene* getScene() const override;
    void setActorFlag(ActorFlag flag, bool value) override;
    uint8_t getActorFlags() const override { return m_ActorFlags; }
    void release() override;
    Pose getGlobalPose() const override { return m_Pose; }
    void setGlobalPose(const Pose& pose, bool autowake) override;
    Shape* createShape(const Geometry& geometry, Material& material, uint8_t flags) override
    {
        return CreateShapeImpl(geometry, material, flags);
    }
    uint32_t getNbShapes() const override { return (uint32_t)m_Shapes.size(); }
    uint32_t getShapes(Shape** buffer, uint32_t bufferSize, uint32_t start) const override;
    void detachShape(Shape& shape, bool wakeOnLostTouch) override;

    bool IsDynamic() const override { return false; }
    Pose GetPose() const override { return m_Pose; }

    Pose m_Pose;
};

class DynamicImpl final : public RigidDynamic, public ActorImpl
{
public:
    DynamicImpl(PhysicsImpl& physics, const Pose& pose);
    ~DynamicImpl() override;

    ActorType getType() const override { return kActorRigidDynamic; }
    Scene* getScene() const override;
    void setActorFlag(ActorFlag flag, bool value) override;
    uint8_t getActorFlags() const override { return m_ActorFlags; }
    void release() override;
    Pose getGlobalPose() const override { return GetPose(); }
    void setGlobalPose(const Pose& pose, bool autowake) override;
    Shape* createShape(const Geometry& geometry, Material& material, uint8_t flags) override
    {
        return CreateShapeImpl(geometry, material, flags);
    }
    uint32_t getNbShapes() const override { return (uint32_t)m_Shapes.size(); }
    uint32_t getShapes(Shape** buffer, uint32_t bufferSize, uint32_t start) const override;
    void detachShape(Shape& shape, bool wakeOnLostTouch) override;

    void setKinematicTarget(const Pose& target) override;
    bool getKinematicTarget(Pose& target) const override;
    bool isSleeping() const override;
    void wakeUp() override;
    void putToSleep() override;
    void setSleepThreshold(float threshold) override;
    float getSleepThreshold() const override { return m_SleepThreshold; }
    void setSolverIterationCounts(uint32_t positionIterations, uint32_t velocityIterations) override;
    void getSolverIterationCounts(uint32_t& positionIterations, uint32_t& velocityIterations) const override;
    void setMaxAngularVelocity(float value) override { m_MaxAngularVelocity = value; }
    float getMaxAngularVelocity() const override { return m_MaxAngularVelocity; }
    void setLinearVelocity(const Vector3f& v, bool autowake) override;
    Vector3f getLinearVelocity() const override { return FromBt(m_Body->getLinearVelocity()); }
    void setAngularVelocity(const Vector3f& w, bool autowake) override;
    Vector3f getAngularVelocity() const override { return FromBt(m_Body->getAngularVelocity()); }
    void setLinearDamping(float damping) override { m_LinearDamping = damping; }
    float getLinearDamping() const override { return m_LinearDamping; }
    void setAngularDamping(float damping) override { m_AngularDamping = damping; }
    float getAngularDamping() const override { return m_AngularDamping; }
    void setMass(float mass) override;
    float getMass() const override { return m_Mass; }
    void setCMassLocalPose(const Pose& pose) override;
    Pose getCMassLocalPose() const override { return m_CMassLocalPose; }
    void setMassSpaceInertiaTensor(const Vector3f& inertia) override;
    Vector3f getMassSpaceInertiaTensor() const override { return m_Inertia; }
    void addForce(const Vector3f& force, ForceMode mode, bool autowake) override;
    void addTorque(const Vector3f& torque, ForceMode mode, bool autowake) override;
    void setRigidBodyFlag(RigidBodyFlag flag, bool value) override;
    uint8_t getRigidBodyFlags() const override { return m_BodyFlags; }
    void setContactReportThreshold(float threshold) override { m_ContactReportThreshold = threshold; }
    float getContactReportThreshold() const override { return m_ContactReportThreshold; }
    Vector3f getPendingForce() const override { return m_PendingForce; }
    Vector3f getPendingImpulse() const override { return m_PendingImpulse; }

    bool IsDynamic() const override { return true; }
    bool IsKinematic() const override { return (m_BodyFlags & kRigidBodyKinematic) != 0; }
    Pose GetPose() const override;
    void PlaceShape(ShapeImpl& shape) override;
    void UnplaceShape(ShapeImpl& shape) override;
    void OnShapesChanged() override;
    // The body's collision shape: none, its one shape at the centre of mass, or the compound.
    void UpdateBodyShape(bool shapeSetChanged);

    // Simulation hooks of the scene.
    void BeforeStep(float dt, const Vector3f& gravity);
    void AfterStep();
    void ApplyMassProperties();
    void ApplyGravityFlag(const Vector3f& gravity);
    void ApplyBodyKind();
    void UpdateCcd();

    btRigidBody* m_Body;
    btCompoundShape* m_Compound;
    btEmptyShape* m_Empty;
    Pose m_CMassLocalPose = Pose::Identity();
    float m_Mass = 1.0f;
    Vector3f m_Inertia = Vector3f(1, 1, 1);
    float m_LinearDamping = 0.0f;
    float m_AngularDamping = 0.05f;
    float m_SleepThreshold = 0.005f;
    float m_MaxAngularVelocity = 7.0f;
    float m_ContactReportThreshold = 3.4028235e38f;
    uint32_t m_PositionIterations = 4;
    uint32_t m_VelocityIterations = 1;
    uint8_t m_BodyFlags = 0;
    bool m_HasTarget = false;
    Pose m_Target = Pose::Identity();
    Vector3f m_PendingForce = Vector3f(0, 0, 0);
    Vector3f m_PendingImpulse = Vector3f(0, 0, 0);
    Vector3f m_PendingTorque = Vector3f(0, 0, 0);
    Vector3f m_PendingAngularImpulse = Vector3f(0, 0, 0);
};

inline ActorImpl* ActorOf(RigidActor* actor);
inline ActorImpl* ActorOf(Actor* actor)
{
    if (actor == nullptr)
        return nullptr;
    if (actor->getType() == kActorRigidDynamic)
        return static_cast<DynamicImpl*>(static_cast<RigidDynamic*>(actor));
    return static_cast<StaticImpl*>(static_cast<RigidStatic*>(actor));
}
inline ActorImpl* ActorOf(RigidActor* actor) { return ActorOf(static_cast<Actor*>(actor)); }

// The kit shape a leaf Bullet shape stands for (null for shapes of no kit).
inline ShapeImpl* ShapeOfBt(const btCollisionShape* shape)
{
    return shape != nullptr ? static_cast<ShapeImpl*>(shape->getUserPointer()) : nullptr;
}
// The kit shape of a collision object and a compound child index (-1 for none).
ShapeImpl* ShapeOfObject(const btCollisionObject* object, int childIndex);

// [SECTION] Physics
class PhysicsImpl final : public Physics
{
public:
    PhysicsImpl(Foundation& foundation, const TolerancesScale& scale) : m_Foundation(foundation), m_Scale(scale) {}
    ~PhysicsImpl() override {}

    Scene* createScene(const SceneDesc& desc) override;
    RigidDynamic* createRigidDynamic(const Pose& pose) override;
    RigidStatic* createRigidStatic(const Pose& pose) override;
    Material* createMaterial(float staticFriction, float dynamicFriction, float restitution) override;
    uint32_t getNbMaterials() const override { return (uint32_t)m_Materials.size(); }
    uint32_t getMaterials(Material** buffer, uint32_t bufferSize, uint32_t start) const override;
    const TolerancesScale& getTolerancesScale() const override { return m_Scale; }
    Foundation& getFoundation() override { return m_Foundation; }
    TriangleMesh* createTriangleMesh(InputStream& stream) override;
    ConvexMesh* createConvexMesh(InputStream& stream) override;
    HeightField* createHeightField(const HeightFieldDesc& desc) override;
    void release() override;

    void ForgetMaterial(MaterialImpl& material);
    void ForgetScene(SceneImpl& scene);
    void ForgetActor(ActorImpl& actor);
    uint32_t getNbJoints() const override { return (uint32_t)m_Joints.size(); }
    // Joints acting in scene let go of the actor's body before it leaves the world.
    void DetachJoints(ActorImpl& actor, SceneImpl& scene);

    Foundation& m_Foundation;
    TolerancesScale m_Scale;
    btAlignedObjectArray<MaterialImpl*> m_Materials;
    btAlignedObjectArray<SceneImpl*> m_Scenes;
    btAlignedObjectArray<ActorImpl*> m_Actors;
    btAlignedObjectArray<class JointImpl*> m_Joints;
    uint32_t m_NextShapeSerial = 1;
};
PhysicsImpl* GetPhysicsImpl();
// The cloth part forgets a physics object that is released (its registration goes with it).
void KitForgetPhysics(const Physics& physics);

// [SECTION] Joints
// The shared half of every joint kind: actors, frames, flags and the break check. The
// Bullet constraint is built when the joint is placed in a scene and rebuilt whenever the
// actors, frames, collision flag or an actor's centre of mass (a static actor's pose) change.
class JointImpl : public Constraint
{
public:
    JointImpl(PhysicsImpl& physics, RigidActor* actor0, const Pose& frame0, RigidActor* actor1, const Pose& frame1);
    ~JointImpl() override;

    virtual Joint& Kit() = 0;
    // The kind's Bullet constraint between two bodies at frames in their centre-of-mass spaces.
    virtual btTypedConstraint* Build(btRigidBody& body0, btRigidBody& body1, const btTransform& frame0,
                                     const btTransform& frame1) = 0;
    // The kind's settings onto the built constraint, before every step.
    virtual void BeforeStep(float) {}
    // Actor 1's frame against actor 0's in world space (identity while not simulated).
    Pose RelativeFrame() const;

    void getForce(Vector3f& linear, Vector3f& angular) const override;
    void setMinResponseThreshold(float threshold) override { m_MinResponseThreshold = threshold; }
    float getMinResponseThreshold() const override { return m_MinResponseThreshold; }
    uint16_t getFlags() const override { return m_Flags; }

    void SetActors(RigidActor* actor0, RigidActor* actor1);
    void SetLocalPose(uint32_t index, const Pose& pose);
    Pose GetLocalPose(uint32_t index) const { return m_Frames[index < 2 ? index : 1]; }
    void SetBreakForce(float force, float torque);
    void SetConstraintFlag(ConstraintFlag flag, bool value);
    // Leaves the world and the physics' list; the kind deletes itself after.
    void Release();

    // The scene the joint acts in: where a dynamic actor is and the other side is null or too.
    SceneImpl* TargetScene() const;
    // Places, moves or rebuilds the Bullet constraint before a step.
    void Sync(float dt);
    void RemoveFromWorld();
    void ForgetActor(ActorImpl& actor);
    bool Uses(const ActorImpl& actor) const { return m_Actors[0] == &actor || m_Actors[1] == &actor; }
    // The actors' pairs are filtered again (joints without collision keep them apart).
    void RefilterActors();
    // After a step: measures the force and torque; true when the joint broke in it.
    bool CheckBreak(float dt);

    PhysicsImpl& m_Physics;
    ActorImpl* m_Actors[2];
    Pose m_Frames[2];
    Pose m_BuiltAnchors[2];  // what each side's frame was built against (centre of mass or pose)
    float m_BreakForce = 3.4028235e38f;
    float m_BreakTorque = 3.4028235e38f;
    float m_MinResponseThreshold = 0.0f;
    uint16_t m_Flags = kConstraintVisualization;
    Vector3f m_Force = Vector3f(0, 0, 0);
    Vector3f m_Torque = Vector3f(0, 0, 0);
    btTypedConstraint* m_Bt = nullptr;
    SceneImpl* m_Scene = nullptr;
    bool m_Dirty = true;
    bool m_LostActor = false;  // an actor was released: idle until setActors
    btJointFeedback m_Feedback;
};

// The Joint interface over a JointImpl, for each kind.
template<class Interface>
class JointOf : public Interface, public JointImpl
{
public:
    JointOf(PhysicsImpl& physics, RigidActor* actor0, const Pose& frame0, RigidActor* actor1, const Pose& frame1)
        : JointImpl(physics, actor0, frame0, actor1, frame1)
    {
    }
    Joint& Kit() override { return *this; }
    void setActors(RigidActor* actor0, RigidActor* actor1) override { SetActors(actor0, actor1); }
    void getActors(RigidActor*& actor0, RigidActor*& actor1) const override
    {
        actor0 = m_Actors[0] != nullptr ? &m_Actors[0]->Kit() : nullptr;
        actor1 = m_Actors[1] != nullptr ? &m_Actors[1]->Kit() : nullptr;
    }
    void setLocalPose(uint32_t index, const Pose& pose) override { SetLocalPose(index, pose); }
    Pose getLocalPose(uint32_t index) const override { return GetLocalPose(index); }
    void setBreakForce(float force, float torque) override { SetBreakForce(force, torque); }
    void getBreakForce(float& force, float& torque) const override
    {
        force = m_BreakForce;
        torque = m_BreakTorque;
    }
    void setConstraintFlag(ConstraintFlag flag, bool value) override { SetConstraintFlag(flag, value); }
    uint16_t getConstraintFlags() const override { return m_Flags; }
    Constraint* getConstraint() const override { return const_cast<JointOf*>(this); }
    void release() override
    {
        Release();
        KitDelete(this);
    }
};

// [SECTION] Scenes
// One pair of shapes the filter has seen: its answer and whether it touches.
struct PairState
{
    ShapeImpl* shapes[2];  // may dangle once a shape is removed: a key only then
    RigidActor* actors[2];
    uint32_t serials[2];
    uint32_t generations[2];
    uint16_t pairFlags;
    bool suppressed;
    bool trigger;
    bool touching;         // at the last report
    bool touchingNow;      // in this step's manifolds
    int32_t firstPoint;    // this step's points in the scene's point list
    int32_t pointCount;
};

// Two shape serials, the lower first.
struct PairKey
{
    uint64_t key = 0;
    PairKey() = default;
    PairKey(uint32_t a, uint32_t b) : key(a < b ? ((uint64_t)a << 32) | b : ((uint64_t)b << 32) | a) {}
    unsigned int getHash() const
    {
        uint64_t k = key * 0x9E3779B97F4A7C15ull;
        return (unsigned int)(k >> 32);
    }
    bool equals(const PairKey& other) const { return key == other.key; }
};

class SceneImpl final : public Scene
{
public:
    SceneImpl(PhysicsImpl& physics, const SceneDesc& desc);
    ~SceneImpl() override;

    bool simulate(float dt, BaseTask* completion, void* scratch, uint32_t scratchSize, bool controlSimulation) override;
    bool fetchResults(bool block, uint32_t* errorState) override;
    bool checkResults(bool block) override;
    void setGravity(const Vector3f& gravity) override;
    Vector3f getGravity() const override { return m_Gravity; }
    void setBounceThresholdVelocity(float velocity) override;
    float getBounceThresholdVelocity() const override { return m_BounceThreshold; }
    void setSimulationEventCallback(SimulationEventCallback* callback) override { m_Callback = callback; }
    SimulationEventCallback* getSimulationEventCallback() const override { return m_Callback; }
    uint32_t getFlags() const override { return m_Flags; }
    uint32_t getNbActors(uint32_t typeFlags) const override;
    void addActor(Actor& actor) override;
    void removeActor(Actor& actor, bool wakeOnLostTouch) override;
    void getSimulationStatistics(SimulationStatistics& out) const override;
    TaskManager* getTaskManager() override { return &m_TaskManager; }
    uint32_t getSolverIterationCount() const override;
    bool raycast(const Vector3f& origin, const Vector3f& unitDir, float distance, HitCallback<RaycastHit>& callback,
                 uint16_t hitFlags, const QueryFilterData& filter, QueryFilterCallback* filterCallback) override;
    bool overlap(const Geometry& geometry, const Pose& pose, HitCallback<OverlapHit>& callback,
                 const QueryFilterData& filter, QueryFilterCallback* filterCallback) override;
    bool sweep(const Geometry& geometry, const Pose& pose, const Vector3f& unitDir, float distance,
               HitCallback<SweepHit>& callback, uint16_t hitFlags, const QueryFilterData& filter,
               QueryFilterCallback* filterCallback, float inflation) override;
    void release() override;

    // The filter's answer for two shapes, evaluated when the pair is new or either
    // shape's filter data changed since.
    const PairState& EvaluatePair(ShapeImpl& a, ShapeImpl& b);
    bool ObjectsMayCollide(const btCollisionObject* a, const btCollisionObject* b);
    // A joint acting here without the collision flag ties the two actors.
    bool JointKeepsApart(const ActorImpl& a, const ActorImpl& b) const;
    // A shape goes away: its tracked pairs end with the removed flag at the next report.
    void OnShapeRemoved(ShapeImpl& shape);
    void MarkDirty(ActorImpl& actor);
    void FlushDirty();
    void SyncJoints(float dt);
    void ReportBrokenJoints();
    void RunStep();
    void ReportEvents();

    PhysicsImpl& m_Physics;
    btDefaultCollisionConfiguration* m_Configuration;
    btCollisionDispatcher* m_Dispatcher;
    btDbvtBroadphase* m_Broadphase;
    btSequentialImpulseConstraintSolver* m_Solver;
    btDiscreteDynamicsWorld* m_World;
    btOverlapFilterCallback* m_PairFilter;

    TaskManager m_TaskManager;
    SimulationEventCallback* m_Callback;
    FilterShader m_FilterShader;
    const void* m_FilterShaderData;
    uint32_t m_FilterShaderDataSize;
    uint32_t m_Flags;
    Vector3f m_Gravity;
    float m_BounceThreshold;
    float m_WakeCounterResetValue;
    Bounds3 m_SanityBounds;

    btAlignedObjectArray<ActorImpl*> m_Actors;
    btAlignedObjectArray<ActorImpl*> m_Dirty;
    btHashMap<PairKey, int> m_PairIndex;  // -> index in m_Pairs
    btAlignedObjectArray<PairState> m_Pairs;
    btAlignedObjectArray<int> m_Touching;           // pairs touching at the last report
    btAlignedObjectArray<PairState> m_RemovedTouches;  // touching pairs that lost a shape since
    btAlignedObjectArray<ContactPairPoint> m_Points;   // this step's points by pair

    // The step.
    class SimulationTask final : public LightCpuTask
    {
    public:
        explicit SimulationTask(SceneImpl& scene) : m_Scene(scene) {}
        void run() override { m_Scene.RunStep(); }
        const char* getName() const override { return "physicskit.simulate"; }
        void release() override;

    private:
        SceneImpl& m_Scene;
    };
    SimulationTask m_SimulationTask;
    float m_StepDt = 0.0f;
    int32_t m_StepState = 0;  // atomic: 0 idle, 1 running, 2 finished
};
}  // namespace physicskit
