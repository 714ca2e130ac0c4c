// The kit's shapes and actors over Bullet's collision objects and rigid bodies, and the
// rigid-body extensions (mass from shapes, local forces).

#include <math.h>

#include "Platform/PhysicsKit/PhysicsKitInternal.h"

namespace physicskit
{
namespace
{
    // Own objects of shapes: static ones for static actors, kinematic ones without contact
    // response for the triggers and query shapes of dynamic actors.
    btCollisionObject* MakeOwnObject(ShapeImpl& shape, bool follower)
    {
        btCollisionObject* object = new btCollisionObject();
        object->setCollisionShape(shape.m_BtShape);
        // The user index says what the user pointer is: a ShapeImpl here, a DynamicImpl on a body.
        // ShapeOfObject tests the index before it casts, so the two have to be set together.
        object->setUserPointer(&shape);
        object->setUserIndex(kObjectOwnShape);
        int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        if (follower)
        {
            // A follower is moved by MoveOwnObjects and not by the solver, so Bullet has to treat
            // it as kinematic and must not put it to sleep.
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            object->setActivationState(DISABLE_DEACTIVATION);
        }
        else
            flags |= btCollisionObject::CF_STATIC_OBJECT;
        // Without contact response Bullet still finds the overlap but pushes nothing apart. The
        // flag is fixed when the object is made, which is why setFlags places the shape anew.
        if (!(shape.m_Flags & kShapeSimulation) || (shape.m_Flags & kShapeTrigger))
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        object->setCollisionFlags(flags);
        return object;
    }

    void AddObjectToWorld(SceneImpl& scene, btCollisionObject& object)
    {
        scene.m_World->addCollisionObject(&object, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    }
}

// [SECTION] Shapes
ShapeImpl::ShapeImpl(ActorImpl& actor, const Geometry& geometry, btCollisionShape* btShape, MaterialImpl& material,
                     uint8_t flags)
    : m_Actor(actor), m_Geometry(geometry), m_BtShape(btShape), m_Material(&material), m_Flags(flags),
      m_Serial(actor.m_Physics.m_NextShapeSerial++)
{
    // Bullet hands back its own shapes; this pointer leads from them to the kit's shape.
    // setGeometry has to set it again on each replacement.
    m_BtShape->setUserPointer(this);
    KitAcquireGeometryMesh(m_Geometry.any());
}

ShapeImpl::~ShapeImpl()
{
    // The shape owns its Bullet shape and holds one reference to the geometry's mesh. The Bullet
    // shape goes first, so it does not outlive that reference. The actor must have unplaced the
    // shape before this runs.
    KitDeleteBtShape(m_BtShape);
    KitReleaseGeometryMesh(m_Geometry.any());
}

// This getter and the four after it copy the geometry out when the stored type matches; otherwise
// they return false and leave the caller's value untouched.
bool ShapeImpl::getTriangleMeshGeometry(TriangleMeshGeometry& out) const
{
    if (m_Geometry.getType() != kGeometryTriangleMesh)
        return false;
    out = m_Geometry.triangleMesh();
    return true;
}

bool ShapeImpl::getConvexMeshGeometry(ConvexMeshGeometry& out) const
{
    if (m_Geometry.getType() != kGeometryConvexMesh)
        return false;
    out = m_Geometry.convexMesh();
    return true;
}

bool ShapeImpl::getBoxGeometry(BoxGeometry& out) const
{
    if (m_Geometry.getType() != kGeometryBox)
        return false;
    out = m_Geometry.box();
    return true;
}

bool ShapeImpl::getSphereGeometry(SphereGeometry& out) const
{
    if (m_Geometry.getType() != kGeometrySphere)
        return false;
    out = m_Geometry.sphere();
    return true;
}

bool ShapeImpl::getCapsuleGeometry(CapsuleGeometry& out) const
{
    if (m_Geometry.getType() != kGeometryCapsule)
        return false;
    out = m_Geometry.capsule();
    return true;
}

void ShapeImpl::setGeometry(const Geometry& geometry)
{
    if (geometry.type != m_Geometry.getType() || !IsValidGeometry(geometry))
    {
        KIT_REPORT(kErrorInvalidParameter, "Shape::setGeometry: invalid geometry or a change of geometry type");
        return;
    }
    // The replacement is made before anything is taken down, so a failure here leaves the shape
    // placed and unchanged.
    btCollisionShape* replacement = KitMakeBtShape(geometry);
    if (replacement == nullptr)
        return;
    // The compound or the shape's own object still points to the old Bullet shape, so the shape is
    // taken out before that one is deleted.
    m_Actor.UnplaceShape(*this);
    KitDeleteBtShape(m_BtShape);
    m_BtShape = replacement;
    m_BtShape->setUserPointer(this);
    // The new mesh is acquired before the old one is released: when both geometries use the same
    // mesh, its reference does not lapse in between.
    KitAcquireGeometryMesh(geometry);
    KitReleaseGeometryMesh(m_Geometry.any());
    m_Geometry = GeometryHolder(geometry);
    m_Actor.PlaceShape(*this);
    // A body that held the old Bullet shape directly still points to it until this call gives it
    // the new one, so nothing may use the body's shape before then.
    m_Actor.OnShapesChanged();
}

RigidActor* ShapeImpl::getActor() const { return &m_Actor.Kit(); }

void ShapeImpl::setLocalPose(const Pose& pose)
{
    if (!pose.IsValid())
    {
        KIT_REPORT(kErrorInvalidParameter, "Shape::setLocalPose: invalid pose");
        return;
    }
    m_LocalPose = pose;
    if (m_ChildIndex >= 0)
    {
        // Only DynamicImpl::PlaceShape gives out a child index, so the cast holds. Children sit in
        // the mass frame: with the centre of mass at (0, 1, 0), no rotation and no Bullet offset,
        // a local pose at (0, 3, 0) puts the child at (0, 2, 0).
        DynamicImpl& body = static_cast<DynamicImpl&>(m_Actor);
        body.m_Compound->updateChildTransform(m_ChildIndex,
                                             ToBt(body.m_CMassLocalPose.Inverse() * pose * KitBulletOffset(m_Geometry.any())), true);
        body.OnShapesChanged();
    }
    else if (m_Object != nullptr)
    {
        m_Object->setWorldTransform(m_Actor.OwnObjectTransform(*this));
        // Both transforms get the same value, so the jump does not look like motion from the old
        // place to the new one.
        m_Object->setInterpolationWorldTransform(m_Object->getWorldTransform());
        if (m_Actor.m_Scene != nullptr)
            m_Actor.m_Scene->m_World->updateSingleAabb(m_Object);
    }
}

void ShapeImpl::setFlags(uint8_t flags)
{
    if (flags == m_Flags)
        return;
    if ((flags & kShapeTrigger) && (flags & kShapeSimulation))
    {
        KIT_REPORT(kErrorInvalidParameter, "Shape::setFlags: a shape cannot be a simulation shape and a trigger");
        return;
    }
    // Flags decide where a shape lives, so it is taken out, changed and placed again. A box on a
    // dynamic actor that turns from simulation shape to trigger leaves the compound and gets an
    // object of its own.
    m_Actor.UnplaceShape(*this);
    m_Flags = flags;
    ++m_FilterGeneration;
    m_Actor.PlaceShape(*this);
    m_Actor.OnShapesChanged();
}

void ShapeImpl::setSimulationFilterData(const FilterData& data)
{
    m_SimulationFilter = data;
    // The generation goes up even when the data is the same as before. Outside a scene there is
    // nothing to mark, and the new data is simply kept.
    ++m_FilterGeneration;
    if (m_Actor.m_Scene != nullptr)
        m_Actor.m_Scene->MarkDirty(m_Actor);
}

void ShapeImpl::setMaterials(Material* const* materials, uint16_t count)
{
    if (count != 1 || materials == nullptr || materials[0] == nullptr)
    {
        KIT_REPORT(kErrorInvalidParameter, "Shape::setMaterials: exactly one material");
        return;
    }
    m_Material = static_cast<MaterialImpl*>(materials[0]);
}

uint16_t ShapeImpl::getMaterials(Material** buffer, uint16_t size) const
{
    // The result is the number of entries written, 0 or 1. With size 0 the buffer is not touched
    // and may be null.
    if (size == 0)
        return 0;
    buffer[0] = m_Material;
    return 1;
}

void ShapeImpl::setContactOffset(float offset)
{
    // The negated comparison also turns away NaN, for which offset >= 0 is false; the second test
    // turns away infinity.
    if (!(offset >= 0.0f) || !__builtin_isfinite(offset))
    {
        KIT_REPORT(kErrorInvalidParameter, "Shape::setContactOffset: invalid offset");
        return;
    }
    m_ContactOffset = offset;
}

// Triangle meshes stay objects of their own (moved with the body): a compound child would
// hide the triangle a ray or contact touched.
bool ShapeImpl::WantsCompoundPlacement() const
{
    // Contact response is set for a whole body, so a trigger or a shape that does not simulate
    // cannot share the compound with shapes that do. PlaceShape asks this question; afterwards the
    // child index tells where the shape went.
    return m_Actor.IsDynamic() && (m_Flags & kShapeSimulation) && !(m_Flags & kShapeTrigger) &&
           m_Geometry.getType() != kGeometryTriangleMesh;
}

// This is the kit's pose of the shape. Bullet's objects and children carry KitBulletOffset on top
// of it, so the two can differ.
Pose ShapeImpl::GetWorldPose() const { return m_Actor.GetPose() * m_LocalPose; }

uint32_t ShapeImpl::GetFilterAttributes() const
{
    uint32_t attributes = m_Actor.IsDynamic() ? kFilterObjectRigidDynamic : kFilterObjectRigidStatic;
    if (m_Actor.IsKinematic())
        attributes |= kFilterObjectKinematic;
    if (IsTrigger())
        attributes |= kFilterObjectTrigger;
    return attributes;
}

ShapeImpl* ShapeOfObject(const btCollisionObject* object, int childIndex)
{
    if (object == nullptr)
        return nullptr;
    // An object of its own stands for exactly one shape, so the child index does not matter here.
    if (object->getUserIndex() == kObjectOwnShape)
        return static_cast<ShapeImpl*>(object->getUserPointer());
    if (object->getUserIndex() != kObjectBody)
        return nullptr;
    const btCollisionShape* shape = object->getCollisionShape();
    if (!shape->isCompound())
        return ShapeOfBt(shape);  // a body's only shape, held directly
    {
        const btCompoundShape* compound = static_cast<const btCompoundShape*>(shape);
        // An index outside the compound is still answered when there is one child to choose from:
        // -1 gives that child, but with three children it gives null.
        if (childIndex < 0 || childIndex >= compound->getNumChildShapes())
            return compound->getNumChildShapes() == 1 ? ShapeOfBt(compound->getChildShape(0)) : nullptr;
        return ShapeOfBt(compound->getChildShape(childIndex));
    }
    return nullptr;
}

// [SECTION] Actors (common)
ActorImpl::~ActorImpl() {}

RigidActor& ActorImpl::Kit()
{
    // The casts are unchecked, so IsDynamic has to match the real class. Going through the derived
    // class is what reaches its RigidActor base.
    if (IsDynamic())
        return *static_cast<DynamicImpl*>(this);
    return *static_cast<StaticImpl*>(this);
}

const RigidActor& ActorImpl::Kit() const { return const_cast<ActorImpl*>(this)->Kit(); }

btTransform ActorImpl::OwnObjectTransform(const ShapeImpl& shape) const
{
    // Read from the right: Bullet's shape frame to the kit's shape frame, then to the actor, then
    // to the world.
    return ToBt(GetPose() * shape.m_LocalPose * KitBulletOffset(shape.m_Geometry.any()));
}

void ActorImpl::PlaceShape(ShapeImpl& shape)
{
    // The common placement gives the shape an object of its own. Outside a scene the object just
    // waits in the shape, and AddToWorld enters it later.
    shape.m_Object = MakeOwnObject(shape, IsDynamic());
    shape.m_Object->setWorldTransform(OwnObjectTransform(shape));
    shape.m_Object->setInterpolationWorldTransform(shape.m_Object->getWorldTransform());
    if (m_Scene != nullptr)
        AddObjectToWorld(*m_Scene, *shape.m_Object);
}

void ActorImpl::UnplaceShape(ShapeImpl& shape)
{
    if (shape.m_Object == nullptr)
        return;
    // The world keeps a bare pointer to the object, so it is removed there before it is deleted.
    // Clearing the pointer afterwards makes a second call do nothing.
    if (m_Scene != nullptr)
        m_Scene->m_World->removeCollisionObject(shape.m_Object);
    delete shape.m_Object;
    shape.m_Object = nullptr;
}

void ActorImpl::MoveOwnObjects()
{
    for (int i = 0; i < m_Shapes.size(); ++i)
    {
        btCollisionObject* object = m_Shapes[i]->m_Object;
        // Shapes inside a compound have no object and move with the body. For the others the
        // broadphase box is refreshed as well, or queries and pairs would still go by the old
        // place.
        if (object == nullptr)
            continue;
        object->setWorldTransform(OwnObjectTransform(*m_Shapes[i]));
        object->setInterpolationWorldTransform(object->getWorldTransform());
        if (m_Scene != nullptr)
            m_Scene->m_World->updateSingleAabb(object);
    }
}

void ActorImpl::AddToWorld(SceneImpl& scene)
{
    // From here on, placing, unplacing and moving shapes also act on the world. The loop enters
    // the shapes' own objects; the body of a dynamic actor is not added here.
    m_Scene = &scene;
    for (int i = 0; i < m_Shapes.size(); ++i)
        if (m_Shapes[i]->m_Object != nullptr)
            AddObjectToWorld(scene, *m_Shapes[i]->m_Object);
}

void ActorImpl::RemoveFromWorld()
{
    if (m_Scene == nullptr)
        return;
    for (int i = 0; i < m_Shapes.size(); ++i)
    {
        // The scene is told about each shape, compound children included, while m_Scene is still
        // set. The objects leave the world but are not deleted, so the actor can be added again.
        m_Scene->OnShapeRemoved(*m_Shapes[i]);
        if (m_Shapes[i]->m_Object != nullptr)
            m_Scene->m_World->removeCollisionObject(m_Shapes[i]->m_Object);
    }
    m_Scene = nullptr;
}

void ActorImpl::RefreshFiltering()
{
    if (m_Scene == nullptr)
        return;
    btCollisionWorld& world = *m_Scene->m_World;
    // Refreshing makes a new broadphase proxy, which drops the old pairs so that they are found
    // and filtered again. An object without a handle is not in the world and has nothing to
    // refresh.
    for (int i = 0; i < m_Shapes.size(); ++i)
        if (m_Shapes[i]->m_Object != nullptr && m_Shapes[i]->m_Object->getBroadphaseHandle() != nullptr)
            world.refreshBroadphaseProxy(m_Shapes[i]->m_Object);
    if (IsDynamic())
    {
        btRigidBody* body = static_cast<DynamicImpl*>(this)->m_Body;
        if (body->getBroadphaseHandle() != nullptr)
            world.refreshBroadphaseProxy(body);
    }
}

Shape* ActorImpl::CreateShapeImpl(const Geometry& geometry, Material& material, uint8_t flags)
{
    if (KitShouldFail(kFailShape))
        return nullptr;
    if (!IsValidGeometry(geometry))
    {
        KIT_REPORT(kErrorInvalidParameter, "createShape: invalid geometry");
        return nullptr;
    }
    if ((flags & kShapeTrigger) && (flags & kShapeSimulation))
    {
        KIT_REPORT(kErrorInvalidParameter, "createShape: a shape cannot be a simulation shape and a trigger");
        return nullptr;
    }
    // All arguments are checked before this first allocation, so the earlier returns have nothing
    // to undo.
    btCollisionShape* btShape = KitMakeBtShape(geometry);
    if (btShape == nullptr)
        return nullptr;
    ShapeImpl* shape = KitNew<ShapeImpl>(*this, geometry, btShape, static_cast<MaterialImpl&>(material), flags);
    if (shape == nullptr)
    {
        // No ShapeImpl took ownership of the Bullet shape, so it is freed here.
        KitDeleteBtShape(btShape);
        return nullptr;
    }
    // The shape joins the list before it is placed, so the list is complete when OnShapesChanged
    // updates the body.
    m_Shapes.push_back(shape);
    PlaceShape(*shape);
    OnShapesChanged();
    return shape;
}

void ActorImpl::DetachShapeImpl(ShapeImpl& shape, bool)
{
    // Bullet's linear search returns the array's size when the entry is not found.
    if (m_Shapes.findLinearSearch(&shape) == m_Shapes.size())
    {
        KIT_REPORT(kErrorInvalidParameter, "detachShape: the shape is not the actor's");
        return;
    }
    // The scene is told while the shape is still placed and alive. Then it leaves the world or the
    // compound, then the list, and is deleted last; the caller's pointer ends here.
    if (m_Scene != nullptr)
        m_Scene->OnShapeRemoved(shape);
    UnplaceShape(shape);
    m_Shapes.remove(&shape);
    KitDelete(&shape);
    // A body that held the deleted shape directly switches to what is left: the compound, another
    // single shape or the empty shape.
    OnShapesChanged();
}

void ActorImpl::ReleaseShapes()
{
    // The list is emptied from its end and OnShapesChanged is not called, so a body may be left
    // pointing to a deleted Bullet shape. That suits the two release methods, which delete the
    // actor right after.
    while (m_Shapes.size() > 0)
    {
        ShapeImpl* shape = m_Shapes[m_Shapes.size() - 1];
        UnplaceShape(*shape);
        m_Shapes.pop_back();
        KitDelete(shape);
    }
}

namespace
{
    uint32_t CopyShapes(const btAlignedObjectArray<ShapeImpl*>& shapes, Shape** buffer, uint32_t bufferSize, uint32_t start)
    {
        uint32_t written = 0;
        // With five shapes, start 3 and room for ten, two are written and 2 is returned; start 5
        // or more returns 0. A caller can page by adding each result to start.
        for (uint32_t i = start; i < (uint32_t)shapes.size() && written < bufferSize; ++i)
            buffer[written++] = shapes[(int)i];
        return written;
    }
}

// [SECTION] Static actors
Scene* StaticImpl::getScene() const { return m_Scene; }

void StaticImpl::setActorFlag(ActorFlag flag, bool value)
{
    m_ActorFlags = value ? (uint8_t)(m_ActorFlags | flag) : (uint8_t)(m_ActorFlags & ~flag);
}

void StaticImpl::release()
{
    // The actor leaves its scene first, then its shapes go, then the physics object forgets it.
    // The last call frees this object, so pointers to the actor and its shapes end here.
    if (m_Scene != nullptr)
        m_Scene->removeActor(*this, true);
    ReleaseShapes();
    m_Physics.ForgetActor(*this);
    KitDelete(this);
}

void StaticImpl::setGlobalPose(const Pose& pose, bool)
{
    if (!pose.IsValid())
    {
        KIT_REPORT(kErrorInvalidParameter, "setGlobalPose: invalid pose");
        return;
    }
    // A static actor has no body, so it stores its pose itself and its shapes' objects are moved
    // to match. The wake argument has no use here.
    m_Pose = pose;
    MoveOwnObjects();
}

uint32_t StaticImpl::getShapes(Shape** buffer, uint32_t bufferSize, uint32_t start) const
{
    return CopyShapes(m_Shapes, buffer, bufferSize, start);
}

void StaticImpl::detachShape(Shape& shape, bool wakeOnLostTouch)
{
    DetachShapeImpl(static_cast<ShapeImpl&>(shape), wakeOnLostTouch);
}

// [SECTION] Dynamic actors
DynamicImpl::DynamicImpl(PhysicsImpl& physics, const Pose& pose) : ActorImpl(physics)
{
    // The compound is made without Bullet's tree over its children. It lives as long as the actor,
    // even while the body holds a single shape or the empty one.
    m_Compound = new btCompoundShape(false, 0);
    // A Bullet body needs some shape; this one stands in while there are no simulation shapes.
    m_Empty = new btEmptyShape();
    btRigidBody::btRigidBodyConstructionInfo info(m_Mass, nullptr, m_Empty, ToBt(m_Inertia));
    info.m_startWorldTransform = ToBt(pose);
    info.m_friction = 0.6f;
    // Bullet's own damping stays at zero because BeforeStep applies the kit's; with both,
    // velocities would be damped twice.
    info.m_linearDamping = 0.0f;
    info.m_angularDamping = 0.0f;
    m_Body = new btRigidBody(info);
    m_Body->setUserPointer(this);
    m_Body->setUserIndex(kObjectBody);
    m_Body->setCollisionFlags(m_Body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    setSleepThreshold(m_SleepThreshold);
}

DynamicImpl::~DynamicImpl()
{
    // The body refers to one of the shapes but does not own it, so it goes first. Deleting the
    // compound does not delete its children, which belong to the ShapeImpls.
    delete m_Body;
    delete m_Compound;
    delete m_Empty;
}

Scene* DynamicImpl::getScene() const { return m_Scene; }

void DynamicImpl::setActorFlag(ActorFlag flag, bool value)
{
    m_ActorFlags = value ? (uint8_t)(m_ActorFlags | flag) : (uint8_t)(m_ActorFlags & ~flag);
    // Outside a scene there is no gravity to give, so zero is set.
    if (flag == kActorDisableGravity)
        ApplyGravityFlag(m_Scene != nullptr ? m_Scene->m_Gravity : Vector3f(0, 0, 0));
}

void DynamicImpl::release()
{
    if (m_Scene != nullptr)
        m_Scene->removeActor(*this, true);
    ReleaseShapes();
    m_Physics.ForgetActor(*this);
    KitDelete(this);
}

// The body's transform is that of the centre of mass, actor pose times mass pose, so the mass pose
// is undone here. With the mass at (0, 1, 0) and the body at (0, 5, 0), unrotated, the actor is at
// (0, 4, 0).
Pose DynamicImpl::GetPose() const { return FromBt(m_Body->getWorldTransform()) * m_CMassLocalPose.Inverse(); }

void DynamicImpl::setGlobalPose(const Pose& pose, bool autowake)
{
    if (!pose.IsValid())
    {
        KIT_REPORT(kErrorInvalidParameter, "setGlobalPose: invalid pose");
        return;
    }
    m_Body->setCenterOfMassTransform(ToBt(pose * m_CMassLocalPose));
    if (m_Scene != nullptr)
        m_Scene->m_World->updateSingleAabb(m_Body);
    // The own objects take their place from GetPose, which reads the body, so the body has to be
    // moved first.
    MoveOwnObjects();
    if (autowake && m_Scene != nullptr)
        wakeUp();
}

uint32_t DynamicImpl::getShapes(Shape** buffer, uint32_t bufferSize, uint32_t start) const
{
    return CopyShapes(m_Shapes, buffer, bufferSize, start);
}

void DynamicImpl::detachShape(Shape& shape, bool wakeOnLostTouch)
{
    DetachShapeImpl(static_cast<ShapeImpl&>(shape), wakeOnLostTouch);
}

void DynamicImpl::PlaceShape(ShapeImpl& shape)
{
    if (!shape.WantsCompoundPlacement())
    {
        ActorImpl::PlaceShape(shape);
        return;
    }
    m_Compound->addChildShape(ToBt(m_CMassLocalPose.Inverse() * shape.m_LocalPose * KitBulletOffset(shape.m_Geometry.any())),
                              shape.m_BtShape);
    // Bullet appends a new child at the end, so its index is the count less one.
    shape.m_ChildIndex = m_Compound->getNumChildShapes() - 1;
}

void DynamicImpl::UnplaceShape(ShapeImpl& shape)
{
    if (shape.m_ChildIndex < 0)
    {
        ActorImpl::UnplaceShape(shape);
        return;
    }
    // Removal fills the gap with the last child: of four children, taking out 1 moves child 3 to
    // slot 1. Its ShapeImpl has to learn the new index, or a later pose change would move the
    // wrong child. If the last one is removed, the index equals the new count and nothing moved.
    const int index = shape.m_ChildIndex;
    m_Compound->removeChildShapeByIndex(index);
    shape.m_ChildIndex = -1;
    // The last child took the freed place.
    if (index < m_Compound->getNumChildShapes())
        if (ShapeImpl* moved = ShapeOfBt(m_Compound->getChildShape(index)))
            moved->m_ChildIndex = index;
}

namespace
{
    bool IsIdentity(const btTransform& t)
    {
        const btQuaternion q = t.getRotation();
        // The squared length allows an offset of up to 1e-6. The absolute value is needed because
        // q and -q are the same rotation.
        return t.getOrigin().length2() < 1e-12f && fabsf(q.w()) > 1.0f - 1e-7f;
    }
}

// The set counts as changed even if the body keeps the same Bullet shape: going from two children
// to three leaves the compound in place, yet the pairs have to be made again.
void DynamicImpl::OnShapesChanged() { UpdateBodyShape(true); }

void DynamicImpl::UpdateBodyShape(bool shapeSetChanged)
{
    // One shape at the centre of mass is the body's shape itself: no compound in between.
    btCollisionShape* wanted = static_cast<btCollisionShape*>(m_Empty);
    // The child transform is relative to the centre of mass, so moving that centre can turn a
    // directly held shape into a compound of one, and back.
    if (m_Compound->getNumChildShapes() == 1 && IsIdentity(m_Compound->getChildTransform(0)))
        wanted = m_Compound->getChildShape(0);
    else if (m_Compound->getNumChildShapes() > 0)
        wanted = m_Compound;
    // Pairs made for another shape kind or shape set are made again before the next step.
    bool refilter = shapeSetChanged;
    if (m_Body->getCollisionShape() != wanted)
    {
        m_Body->setCollisionShape(wanted);
        refilter = true;
    }
    if (m_Compound->getNumChildShapes() > 0)
        m_Compound->recalculateLocalAabb();
    // A body without simulation shapes takes part in no contact.
    int flags = m_Body->getCollisionFlags();
    // The flag follows the chosen shape both ways, so contact response returns as soon as a
    // simulation shape is placed.
    flags = wanted == m_Empty ? (flags | btCollisionObject::CF_NO_CONTACT_RESPONSE)
                              : (flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
    m_Body->setCollisionFlags(flags);
    if (m_Scene != nullptr)
    {
        m_Scene->m_World->updateSingleAabb(m_Body);
        if (refilter)
            m_Scene->MarkDirty(*this);
    }
}

void DynamicImpl::setKinematicTarget(const Pose& target)
{
    if (!IsKinematic() || !target.IsValid())
    {
        KIT_REPORT(kErrorInvalidOperation, "setKinematicTarget: the body is not kinematic or the pose is invalid");
        return;
    }
    // The target is only stored. BeforeStep moves the body to it and AfterStep drops it, so it
    // lasts one step, and a second call before the step replaces the first.
    m_Target = target;
    m_HasTarget = true;
}

bool DynamicImpl::getKinematicTarget(Pose& target) const
{
    if (!IsKinematic() || !m_HasTarget)
        return false;
    target = m_Target;
    return true;
}

bool DynamicImpl::isSleeping() const { return m_Body->getActivationState() == ISLAND_SLEEPING; }

void DynamicImpl::wakeUp()
{
    // A kinematic body is kept in the state that forbids sleeping; activating it would replace
    // that state.
    if (IsKinematic())
        return;
    m_Body->activate(true);
}

void DynamicImpl::putToSleep()
{
    if (IsKinematic())
        return;
    // The velocities are cleared so that the body does not resume its old motion when it wakes.
    // The state is forced because Bullet's plain setter leaves some states as they are.
    m_Body->setLinearVelocity(btVector3(0, 0, 0));
    m_Body->setAngularVelocity(btVector3(0, 0, 0));
    m_Body->forceActivationState(ISLAND_SLEEPING);
}

void DynamicImpl::setSleepThreshold(float threshold)
{
    // A negative threshold or NaN fails the comparison and becomes 0.
    m_SleepThreshold = threshold > 0.0f ? threshold : 0.0f;
    // The kit's threshold is a kinetic energy per mass: 1/2 v^2 = t.
    const float speed = sqrtf(2.0f * m_SleepThreshold);
    // A threshold of 0.005 gives sqrt(0.01) = 0.1, used as the limit for both linear and angular
    // speed.
    m_Body->setSleepingThresholds(speed, speed);
}

void DynamicImpl::setSolverIterationCounts(uint32_t positionIterations, uint32_t velocityIterations)
{
    // Both counts are kept within 1 to 255: 0 becomes 1 and 300 becomes 255.
    m_PositionIterations = positionIterations < 1 ? 1 : (positionIterations > 255 ? 255 : positionIterations);
    m_VelocityIterations = velocityIterations < 1 ? 1 : (velocityIterations > 255 ? 255 : velocityIterations);
}

void DynamicImpl::getSolverIterationCounts(uint32_t& positionIterations, uint32_t& velocityIterations) const
{
    positionIterations = m_PositionIterations;
    velocityIterations = m_VelocityIterations;
}

void DynamicImpl::setLinearVelocity(const Vector3f& v, bool autowake)
{
    if (!IsFiniteVector(v))
    {
        KIT_REPORT(kErrorInvalidParameter, "setLinearVelocity: invalid velocity");
        return;
    }
    m_Body->setLinearVelocity(ToBt(v));
    // A zero velocity does not wake a sleeping body, even with autowake set; there is no motion to
    // begin.
    if (autowake && m_Scene != nullptr && !(v == Vector3f(0, 0, 0)))
        wakeUp();
}

void DynamicImpl::setAngularVelocity(const Vector3f& w, bool autowake)
{
    if (!IsFiniteVector(w))
    {
        KIT_REPORT(kErrorInvalidParameter, "setAngularVelocity: invalid velocity");
        return;
    }
    // The value goes in as given, even above m_MaxAngularVelocity; AfterStep scales it down.
    m_Body->setAngularVelocity(ToBt(w));
    if (autowake && m_Scene != nullptr && !(w == Vector3f(0, 0, 0)))
        wakeUp();
}

void DynamicImpl::setMass(float mass)
{
    if (!(mass > 0.0f) || !__builtin_isfinite(mass))
    {
        KIT_REPORT(kErrorInvalidParameter, "setMass: the mass must be positive");
        return;
    }
    // The inertia stays as it was. RigidBodyExt::setMassAndUpdateInertia is the call that derives
    // both from the shapes.
    m_Mass = mass;
    ApplyMassProperties();
}

void DynamicImpl::setCMassLocalPose(const Pose& pose)
{
    if (!pose.IsValid())
    {
        KIT_REPORT(kErrorInvalidParameter, "setCMassLocalPose: invalid pose");
        return;
    }
    // GetPose uses m_CMassLocalPose, so the actor's pose has to be read before that field changes.
    const Pose actorPose = GetPose();
    m_CMassLocalPose = pose;
    const Pose inverse = pose.Inverse();
    // The children keep their place on the actor but are now measured from the new centre. Passing
    // false puts off the bounds, which are worked out once after the loop. Own objects hang on the
    // actor pose, which does not change.
    for (int i = 0; i < m_Shapes.size(); ++i)
        if (m_Shapes[i]->m_ChildIndex >= 0)
            m_Compound->updateChildTransform(m_Shapes[i]->m_ChildIndex,
                                             ToBt(inverse * m_Shapes[i]->m_LocalPose * KitBulletOffset(m_Shapes[i]->m_Geometry.any())),
                                             false);
    if (m_Compound->getNumChildShapes() > 0)
        m_Compound->recalculateLocalAabb();
    // The actor stays where it is; its centre of mass moves.
    const btVector3 v = m_Body->getLinearVelocity();
    const btVector3 w = m_Body->getAngularVelocity();
    // The velocities are read before the transform is set and written back after it, so the body
    // keeps its motion.
    m_Body->setCenterOfMassTransform(ToBt(actorPose * pose));
    m_Body->setLinearVelocity(v);
    m_Body->setAngularVelocity(w);
    // The set of shapes is the same, so pairs are made again only if the body's shape itself
    // changes.
    UpdateBodyShape(false);
}

void DynamicImpl::setMassSpaceInertiaTensor(const Vector3f& inertia)
{
    // Zero is accepted for an axis: Bullet then uses an inverse inertia of zero, and torque does
    // not turn the body about it.
    if (!IsFiniteVector(inertia) || inertia.x < 0 || inertia.y < 0 || inertia.z < 0)
    {
        KIT_REPORT(kErrorInvalidParameter, "setMassSpaceInertiaTensor: invalid tensor");
        return;
    }
    m_Inertia = inertia;
    ApplyMassProperties();
}

void DynamicImpl::ApplyMassProperties()
{
    if (IsKinematic())
    {
        // Bullet marks a body of zero mass as static, so that flag is taken off again and the
        // kinematic one set. m_Mass and m_Inertia keep their values for when the body turns
        // dynamic.
        m_Body->setMassProps(0.0f, btVector3(0, 0, 0));
        m_Body->setCollisionFlags((m_Body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                  btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    else
        m_Body->setMassProps(m_Mass, ToBt(m_Inertia));
    m_Body->updateInertiaTensor();
}

void DynamicImpl::ApplyGravityFlag(const Vector3f& gravity)
{
    if (m_ActorFlags & kActorDisableGravity)
    {
        // The flag stops the world from giving the body its own gravity when the body is added;
        // the zero vector removes what was set before.
        m_Body->setFlags(m_Body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        m_Body->setGravity(btVector3(0, 0, 0));
    }
    else
    {
        m_Body->setFlags(m_Body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        m_Body->setGravity(ToBt(gravity));
    }
}

void DynamicImpl::ApplyBodyKind()
{
    SceneImpl* scene = m_Scene;
    // Bullet sorts a body by its flags when it is added, into its lists and collision groups, so a
    // change of kind has to happen while the body is out of the world.
    if (scene != nullptr)
        scene->m_World->removeRigidBody(m_Body);
    int flags = m_Body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (IsKinematic())
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    m_Body->setCollisionFlags(flags);
    ApplyMassProperties();
    // A body changing kind starts at rest: a kinematic body's velocity is only what its
    // last target move implied.
    m_Body->setLinearVelocity(btVector3(0, 0, 0));
    m_Body->setAngularVelocity(btVector3(0, 0, 0));
    if (IsKinematic())
    {
        // The state is forced in both branches because Bullet's plain setter does not leave
        // DISABLE_DEACTIVATION.
        m_Body->forceActivationState(DISABLE_DEACTIVATION);
        m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());
    }
    else
    {
        // A target left from the kinematic time must not be taken up if the body turns kinematic
        // again.
        m_HasTarget = false;
        m_Body->forceActivationState(ACTIVE_TAG);
        m_Body->setDeactivationTime(0);
    }
    if (scene != nullptr)
    {
        scene->m_World->addRigidBody(m_Body);
        // Adding the body can set its gravity, so the actor's own choice is applied after that.
        ApplyGravityFlag(scene->m_Gravity);
        scene->MarkDirty(*this);
    }
}

void DynamicImpl::setRigidBodyFlag(RigidBodyFlag flag, bool value)
{
    const uint8_t before = m_BodyFlags;
    m_BodyFlags = value ? (uint8_t)(m_BodyFlags | flag) : (uint8_t)(m_BodyFlags & ~flag);
    // The exclusive or leaves the bits that changed. Setting the kinematic flag twice therefore
    // does not stop the body or re-add it a second time.
    if ((before ^ m_BodyFlags) & kRigidBodyKinematic)
        ApplyBodyKind();
    if ((before ^ m_BodyFlags) & kRigidBodyEnableCCD)
        UpdateCcd();
}

void DynamicImpl::UpdateCcd()
{
    // A motion threshold of zero turns Bullet's swept test off for this body.
    if (!(m_BodyFlags & kRigidBodyEnableCCD) || m_Compound->getNumChildShapes() == 0)
    {
        m_Body->setCcdMotionThreshold(0);
        m_Body->setCcdSweptSphereRadius(0);
        return;
    }
    btVector3 minimum, maximum;
    // The bounds come from the compound even when the body holds its one child directly, since the
    // compound lists the simulation shapes in either case.
    m_Compound->getAabb(btTransform::getIdentity(), minimum, maximum);
    const btVector3 half = (maximum - minimum) * 0.5f;
    // Half extents of 1, 0.5 and 2 give a threshold of 0.5 and a sphere of radius 0.4: a step that
    // moves the body further than its thinnest half is swept, with a sphere smaller than that
    // half.
    const float smallest = btMin(half.x(), btMin(half.y(), half.z()));
    m_Body->setCcdMotionThreshold(smallest);
    m_Body->setCcdSweptSphereRadius(0.8f * smallest);
}

namespace
{
    // Inertia about the principal axes of the body's mass frame, for a vector given in the
    // world: I x v with I = R diag(i) R^T.
    Vector3f ApplyInertia(const Pose& massFrame, const Vector3f& inertia, const Vector3f& v)
    {
        // The vector is turned into the mass frame, scaled per axis and turned back. Unrotated,
        // with inertia (2, 1, 1), the vector (3, 0, 0) becomes (6, 0, 0).
        const Vector3f local = massFrame.RotateInverse(v);
        return massFrame.Rotate(Vector3f(local.x * inertia.x, local.y * inertia.y, local.z * inertia.z));
    }
}

void DynamicImpl::addForce(const Vector3f& force, ForceMode mode, bool autowake)
{
    // A kinematic body, a body outside a scene and a force that is not finite are passed over
    // without a report.
    if (IsKinematic() || m_Scene == nullptr || !IsFiniteVector(force))
        return;
    // The four modes come down to two sums, which BeforeStep applies. A velocity change of 2 on
    // mass 3 is stored as impulse 6, and 6 / 3 gives 2 again. The mass used is the one at the time
    // of the call.
    switch (mode)
    {
        case kImpulse: m_PendingImpulse += force; break;
        case kVelocityChange: m_PendingImpulse += force * m_Mass; break;
        case kAcceleration: m_PendingForce += force * m_Mass; break;
        default: m_PendingForce += force; break;
    }
    if (autowake)
        wakeUp();
}

void DynamicImpl::addTorque(const Vector3f& torque, ForceMode mode, bool autowake)
{
    if (IsKinematic() || m_Scene == nullptr || !IsFiniteVector(torque))
        return;
    // The body's transform is used and not GetPose, because m_Inertia is given along the axes of
    // the mass frame.
    const Pose massFrame = FromBt(m_Body->getWorldTransform());
    switch (mode)
    {
        case kImpulse: m_PendingAngularImpulse += torque; break;
        case kVelocityChange: m_PendingAngularImpulse += ApplyInertia(massFrame, m_Inertia, torque); break;
        case kAcceleration: m_PendingTorque += ApplyInertia(massFrame, m_Inertia, torque); break;
        default: m_PendingTorque += torque; break;
    }
    if (autowake)
        wakeUp();
}

void DynamicImpl::BeforeStep(float dt, const Vector3f&)
{
    if (IsKinematic())
    {
        // This moves the world transform and leaves the interpolation transform behind; Bullet
        // derives a kinematic body's velocity from the difference.
        if (m_HasTarget)
            m_Body->setWorldTransform(ToBt(m_Target * m_CMassLocalPose));
        return;
    }
    // Forces are handed to Bullet, which integrates them over the step, while impulses change the
    // velocity at once. On mass 2 with a step of 0.1, a force of 10 adds 0.5 and an impulse of 10
    // adds 5.
    if (!(m_PendingForce == Vector3f(0, 0, 0)))
        m_Body->applyCentralForce(ToBt(m_PendingForce));
    if (!(m_PendingTorque == Vector3f(0, 0, 0)))
        m_Body->applyTorque(ToBt(m_PendingTorque));
    if (!(m_PendingImpulse == Vector3f(0, 0, 0)))
        m_Body->setLinearVelocity(m_Body->getLinearVelocity() + ToBt(m_PendingImpulse) * m_Body->getInvMass());
    if (!(m_PendingAngularImpulse == Vector3f(0, 0, 0)))
        m_Body->setAngularVelocity(m_Body->getAngularVelocity() +
                                   m_Body->getInvInertiaTensorWorld() * ToBt(m_PendingAngularImpulse));
    // The sums are cleared before the sleep test, so a sleeping body does not carry them into a
    // later step.
    m_PendingForce = m_PendingTorque = m_PendingImpulse = m_PendingAngularImpulse = Vector3f(0, 0, 0);
    if (m_Body->getActivationState() == ISLAND_SLEEPING)
        return;
    // v / (1 + dt c): the kit's damping, in place of Bullet's power law.
    if (m_LinearDamping > 0.0f)
        m_Body->setLinearVelocity(m_Body->getLinearVelocity() * (1.0f / (1.0f + dt * m_LinearDamping)));
    // With dt 0.02 and a damping of 5 the factor is 1 / 1.1, about 0.91. However large the
    // damping, the factor stays above zero, so the spin does not reverse.
    if (m_AngularDamping > 0.0f)
        m_Body->setAngularVelocity(m_Body->getAngularVelocity() * (1.0f / (1.0f + dt * m_AngularDamping)));
}

void DynamicImpl::AfterStep()
{
    m_HasTarget = false;
    if (!IsKinematic())
    {
        const btVector3 w = m_Body->getAngularVelocity();
        const float speed = w.length();
        // The vector is scaled as a whole, so the axis is kept: at speed 10 with a limit of 7 each
        // component is multiplied by 0.7.
        if (speed > m_MaxAngularVelocity && speed > 0.0f)
            m_Body->setAngularVelocity(w * (m_MaxAngularVelocity / speed));
    }
    bool hasOwn = false;
    for (int i = 0; i < m_Shapes.size() && !hasOwn; ++i)
        hasOwn = m_Shapes[i]->m_Object != nullptr;
    // The step moves the body and its compound but not the separate objects of triggers and
    // triangle meshes, so they are brought to the new pose here.
    if (hasOwn)
        MoveOwnObjects();
}

// [SECTION] Extensions
Pose ShapeExt::getGlobalPose(const Shape& shape, const RigidActor& actor)
{
    return actor.getGlobalPose() * shape.getLocalPose();
}

Bounds3 ShapeExt::getWorldBounds(const Shape& shape, const RigidActor& actor, float inflation)
{
    const ShapeImpl& impl = static_cast<const ShapeImpl&>(shape);
    // The bounds come from the kit's geometry and the given actor's pose, so they do not depend on
    // the shape being in a world.
    return GeometryQuery::getWorldBounds(impl.m_Geometry.any(), getGlobalPose(shape, actor), inflation);
}

namespace
{
    struct MassPart
    {
        float volume;
        Vector3f centre;     // in the actor frame
        Quaternionf rotation;
        Vector3f inertia;    // per unit mass, about the shape's own axes
    };

    bool MassPartOf(const ShapeImpl& shape, MassPart& part)
    {
        // For the primitives the centre of volume is the shape's origin; the convex case replaces
        // it with the mesh's centroid.
        part.centre = shape.m_LocalPose.p;
        part.rotation = shape.m_LocalPose.q;
        const float pi = 3.14159265358979f;
        switch (shape.m_Geometry.getType())
        {
            case kGeometryBox:
            {
                const Vector3f h = shape.m_Geometry.box().halfExtents;
                part.volume = 8.0f * h.x * h.y * h.z;
                // Half extents (1, 2, 3) give volume 48 and inertia (13, 10, 5) / 3 per unit mass.
                part.inertia = Vector3f(h.y * h.y + h.z * h.z, h.x * h.x + h.z * h.z, h.x * h.x + h.y * h.y) * (1.0f / 3.0f);
                return true;
            }
            case kGeometrySphere:
            {
                const float r = shape.m_Geometry.sphere().radius;
                part.volume = 4.0f / 3.0f * pi * r * r * r;
                part.inertia = Vector3f(0.4f * r * r, 0.4f * r * r, 0.4f * r * r);
                return true;
            }
            case kGeometryCapsule:
            {
                const float r = shape.m_Geometry.capsule().radius;
                const float length = 2.0f * shape.m_Geometry.capsule().halfHeight;
                const float cylinder = pi * r * r * length;
                // The two half balls at the ends make one whole ball.
                const float caps = 4.0f / 3.0f * pi * r * r * r;
                part.volume = cylinder + caps;
                const float axial = cylinder * r * r * 0.5f + caps * 0.4f * r * r;
                // The capsule lies along x, so x gets the axial value and y and z the one across.
                // The ball's terms in length account for its halves sitting at the ends. With
                // radius 1 and half height 1 the volume is 10.47, the axial value 0.46 and the
                // value across 1.21.
                const float across = cylinder * (length * length / 12.0f + r * r / 4.0f) +
                                     caps * (0.4f * r * r + length * length / 4.0f + 3.0f * length * r / 8.0f);
                part.inertia = Vector3f(axial, across, across) * (1.0f / part.volume);
                return true;
            }
            case kGeometryConvexMesh:
            {
                Vector3f centroid;
                if (!KitConvexMassProperties(shape.m_Geometry.convexMesh(), part.volume, centroid, part.inertia))
                    return false;
                part.centre = shape.m_LocalPose.TransformPoint(centroid);
                return true;
            }
            // Other types, triangle meshes among them, give no mass, and the caller leaves them
            // out.
            default: return false;
        }
    }
}

bool RigidBodyExt::setMassAndUpdateInertia(RigidDynamic& body, float mass, const Vector3f* massLocalPose,
                                           bool includeNonSimShapes)
{
    DynamicImpl& impl = static_cast<DynamicImpl&>(body);
    MassPart parts[64];
    int count = 0;
    float volume = 0.0f;
    Vector3f centroid(0, 0, 0);
    for (int i = 0; i < impl.m_Shapes.size() && count < 64; ++i)
    {
        const ShapeImpl& shape = *impl.m_Shapes[i];
        if (!includeNonSimShapes && !((shape.m_Flags & kShapeSimulation) && !shape.IsTrigger()))
            continue;
        // A shape without mass properties does not raise count, so the next shape reuses its slot.
        // The array bounds the sum to 64 counted shapes.
        if (!MassPartOf(shape, parts[count]))
            continue;
        volume += parts[count].volume;
        centroid += parts[count].centre * parts[count].volume;
        ++count;
    }
    // With no usable volume the mass alone is set; centre of mass and inertia keep their values,
    // and false tells the caller so. The negated test also catches NaN.
    if (count == 0 || !(volume > 0.0f))
    {
        body.setMass(mass);
        return false;
    }
    // A centre given by the caller replaces the volume-weighted centroid, and the tensor below is
    // then taken about that point.
    const Vector3f centre = massLocalPose != nullptr ? *massLocalPose : centroid / volume;
    // One density serves all parts: volumes 1 and 3 with mass 8 give masses 2 and 6.
    const float density = mass / volume;
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (int i = 0; i < count; ++i)
    {
        const float m = parts[i].volume * density;
        const btMatrix3x3 rotation(ToBt(parts[i].rotation));
        // Scaling the columns of R and multiplying by its transpose gives R diag(i) R^T, the
        // part's own inertia turned into the actor's axes.
        const btMatrix3x3 own(rotation.scaled(ToBt(parts[i].inertia * m)) * rotation.transpose());
        const btVector3 d = ToBt(parts[i].centre - centre);
        // The parallel axis term, per unit mass: for d = (2, 0, 0) it is diag(0, 4, 4), so an
        // offset along x adds nothing about x.
        const btMatrix3x3 shift(d.dot(d) - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(),
                                d.dot(d) - d.y() * d.y(), -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(),
                                d.dot(d) - d.z() * d.z());
        tensor = tensor + own + shift * m;
    }
    btMatrix3x3 axes;
    btMatrix3x3 diagonal = tensor;
    // Afterwards the matrix holds the principal moments on its diagonal, and axes holds the
    // rotation from the principal axes to the actor's. That rotation becomes the mass frame's.
    diagonal.diagonalize(axes, 1e-8f, 32);
    btQuaternion rotation;
    axes.getRotation(rotation);
    // The fields are written directly so that Bullet gets mass and inertia once, after the mass
    // frame is set: the world inertia depends on the new rotation. The CCD values follow last,
    // since the children have moved within the compound.
    impl.m_Mass = mass;
    impl.m_Inertia = Vector3f(diagonal[0][0], diagonal[1][1], diagonal[2][2]);
    impl.setCMassLocalPose(Pose(centre, FromBt(rotation.normalized())));
    impl.ApplyMassProperties();
    impl.UpdateCcd();
    return true;
}

void RigidBodyExt::addLocalForceAtLocalPos(RigidDynamic& body, const Vector3f& force, const Vector3f& position,
                                           ForceMode mode, bool wakeup)
{
    const Pose pose = body.getGlobalPose();
    const Vector3f worldForce = pose.Rotate(force);
    const Vector3f worldPoint = pose.TransformPoint(position);
    // The position is in the actor's frame, but the lever arm runs from the centre of mass. A
    // force (0, 1, 0) applied at (1, 0, 0) from that centre gives the torque (0, 0, 1), and a
    // force through the centre gives none.
    const Vector3f centre = pose.TransformPoint(body.getCMassLocalPose().p);
    body.addForce(worldForce, mode, wakeup);
    body.addTorque(Cross(worldPoint - centre, worldForce), mode, wakeup);
}
}  // namespace physicskit
