// The kit's scene over a Bullet dynamics world: the pair filter on every new pair, the step
// as a task on the caller's dispatcher, and the contact and trigger reports built from the
// manifolds in fetchResults.

#include <math.h>
#include <sched.h>

#include "Platform/PhysicsKit/PhysicsKitInternal.h"

namespace physicskit
{
namespace
{
    // The states form a ring: simulate moves idle to running, SimulationTask::release moves
    // running to finished, and fetchResults moves finished back to idle. simulate refuses to start
    // from anything but idle, so the results of one step must be fetched before the next begins.
    enum StepState : int32_t
    {
        kStepIdle = 0,
        kStepRunning = 1,
        kStepFinished = 2,
    };

    // The broadphase asks before it keeps a pair of objects.
    struct ScenePairFilter final : btOverlapFilterCallback
    {
        explicit ScenePairFilter(SceneImpl& scene) : m_Scene(scene) {}
        // Bullet takes this answer in place of its own group and mask test. The question also
        // comes up inside stepSimulation, so the scene's pair table can grow on whichever thread
        // runs the step.
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override
        {
            return m_Scene.ObjectsMayCollide(static_cast<const btCollisionObject*>(a->m_clientObject),
                                             static_cast<const btCollisionObject*>(b->m_clientObject));
        }
        SceneImpl& m_Scene;
    };

    // The shapes a collision object carries: its own shape, or a body's children.
    int ShapesOfObject(const btCollisionObject* object, ShapeImpl** out, int capacity)
    {
        // The user index decides how the rest of the object is read: an own-shape object keeps its
        // ShapeImpl in the user pointer, while a body is read through its collision shape. Any
        // other index yields 0, which ObjectsMayCollide turns into no collision.
        if (object->getUserIndex() == kObjectOwnShape)
        {
            out[0] = static_cast<ShapeImpl*>(object->getUserPointer());
            return 1;
        }
        if (object->getUserIndex() != kObjectBody)
            return 0;
        if (!object->getCollisionShape()->isCompound())
        {
            out[0] = ShapeOfBt(object->getCollisionShape());
            return out[0] != nullptr ? 1 : 0;
        }
        const btCompoundShape* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
        int count = 0;
        // Children without a ShapeImpl are passed over and take no slot, so the first count
        // entries of out are filled without gaps and none is null.
        for (int i = 0; i < compound->getNumChildShapes() && count < capacity; ++i)
            if (ShapeImpl* shape = ShapeOfBt(compound->getChildShape(i)))
                out[count++] = shape;
        return count;
    }

    // Solid contacts need a body the solver moves; triggers need any dynamic actor.
    bool ActorsMayInteract(const ShapeImpl& a, const ShapeImpl& b)
    {
        if (&a.m_Actor == &b.m_Actor)
            return false;
        // Exactly one of the two may be a trigger, and IsDynamic is enough here even for a
        // kinematic actor. A kinematic body entering a static trigger therefore counts, while the
        // same body against a static solid shape fails the test further down.
        if (a.IsTrigger() || b.IsTrigger())
            return !(a.IsTrigger() && b.IsTrigger()) && (a.m_Actor.IsDynamic() || b.m_Actor.IsDynamic());
        if (!(a.m_Flags & kShapeSimulation) || !(b.m_Flags & kShapeSimulation))
            return false;
        // A kinematic actor is dynamic by type but is not moved by the solver, so two kinematic
        // actors, or a kinematic and a static one, have no solid contact.
        const bool aMoves = a.m_Actor.IsDynamic() && !a.m_Actor.IsKinematic();
        const bool bMoves = b.m_Actor.IsDynamic() && !b.m_Actor.IsKinematic();
        return aMoves || bMoves;
    }

    bool IsAwake(const ActorImpl& actor)
    {
        // The type test has to come first, because the cast to DynamicImpl is valid only for a
        // dynamic actor. Static actors count as not awake.
        return actor.IsDynamic() && static_cast<const DynamicImpl&>(actor).m_Body->isActive();
    }
}

// [SECTION] Creation and release
Scene* PhysicsImpl::createScene(const SceneDesc& desc)
{
    if (!desc.isValid())
    {
        KIT_REPORT(kErrorInvalidParameter, "createScene: invalid scene description");
        return nullptr;
    }
    SceneImpl* scene = KitNew<SceneImpl>(*this, desc);
    if (scene != nullptr)
        m_Scenes.push_back(scene);
    return scene;
}

SceneImpl::SceneImpl(PhysicsImpl& physics, const SceneDesc& desc)
    : m_Physics(physics), m_TaskManager(desc.cpuDispatcher), m_Callback(desc.simulationEventCallback),
      m_FilterShader(desc.filterShader), m_FilterShaderData(desc.filterShaderData),
      m_FilterShaderDataSize(desc.filterShaderDataSize), m_Flags(desc.flags), m_Gravity(desc.gravity),
      m_BounceThreshold(desc.bounceThresholdVelocity), m_WakeCounterResetValue(desc.wakeCounterResetValue),
      m_SanityBounds(desc.sanityBounds), m_SimulationTask(*this)
{
    // The world is built on the four objects created before it and keeps pointers to them, so they
    // come first here and outlive it in the destructor.
    m_Configuration = new btDefaultCollisionConfiguration();
    m_Dispatcher = new btCollisionDispatcher(m_Configuration);
    m_Broadphase = new btDbvtBroadphase();
    m_Solver = new btSequentialImpulseConstraintSolver();
    m_World = new btDiscreteDynamicsWorld(m_Dispatcher, m_Broadphase, m_Solver, m_Configuration);
    m_PairFilter = KitNew<ScenePairFilter>(*this);
    // The filter is installed before an actor can be added, so the first pair the broadphase finds
    // already goes through ObjectsMayCollide.
    m_Broadphase->getOverlappingPairCache()->setOverlapFilterCallback(m_PairFilter);
    m_World->setGravity(ToBt(m_Gravity));
    // Objects that move outside the step update their bounds themselves.
    m_World->setForceUpdateAllAabbs(false);
    m_World->getSolverInfo().m_restitutionVelocityThreshold = m_BounceThreshold;
    // The wake counter is Bullet's deactivation time (one value for the process).
    gDeactivationTime = m_WakeCounterResetValue;
}

SceneImpl::~SceneImpl()
{
    // Teardown runs against the order of creation. Deleting the world still uses the broadphase
    // and dispatcher, and the pair cache holds a pointer to the filter, so the filter goes last.
    delete m_World;
    delete m_Solver;
    delete m_Broadphase;
    delete m_Dispatcher;
    delete m_Configuration;
    KitDelete(static_cast<ScenePairFilter*>(m_PairFilter));
}

void SceneImpl::release()
{
    // A running step still uses the world, so it is waited for first. Fetching also delivers that
    // step's reports, which means the event callback can still be called from here.
    if (__atomic_load_n(&m_StepState, __ATOMIC_ACQUIRE) == kStepRunning)
        fetchResults(true, nullptr);
    // The loop ends only because releasing an actor takes it out of m_Actors. Working from the
    // back keeps the index valid as the array shrinks.
    while (m_Actors.size() > 0)
        m_Actors[m_Actors.size() - 1]->Kit().release();
    m_Physics.ForgetScene(*this);
    KitDelete(this);
}

// [SECTION] Settings and actors
void SceneImpl::setGravity(const Vector3f& gravity)
{
    if (!IsFiniteVector(gravity))
        return;
    m_Gravity = gravity;
    // Bullet copies the world's gravity into its active bodies here, which overwrites per-body
    // values. The loop below therefore has to come afterwards, so that each dynamic actor can
    // apply its own gravity flag again.
    m_World->setGravity(ToBt(gravity));
    for (int i = 0; i < m_Actors.size(); ++i)
        if (m_Actors[i]->IsDynamic())
            static_cast<DynamicImpl*>(m_Actors[i])->ApplyGravityFlag(gravity);
}

void SceneImpl::setBounceThresholdVelocity(float velocity)
{
    // Written as a negated comparison so that NaN is turned away along with negative values; the
    // old threshold then stays in force.
    if (!(velocity >= 0.0f))
        return;
    m_BounceThreshold = velocity;
    m_World->getSolverInfo().m_restitutionVelocityThreshold = velocity;
}

uint32_t SceneImpl::getNbActors(uint32_t typeFlags) const
{
    uint32_t count = 0;
    for (int i = 0; i < m_Actors.size(); ++i)
    {
        const uint32_t flag = m_Actors[i]->IsDynamic() ? kActorTypeRigidDynamic : kActorTypeRigidStatic;
        count += (typeFlags & flag) != 0;
    }
    return count;
}

void SceneImpl::addActor(Actor& actor)
{
    ActorImpl* impl = ActorOf(&actor);
    if (impl->m_Scene != nullptr)
    {
        KIT_REPORT(kErrorInvalidOperation, "addActor: the actor is in a scene already");
        return;
    }
    m_Actors.push_back(impl);
    impl->AddToWorld(*this);
    if (impl->IsDynamic())
    {
        DynamicImpl& body = *static_cast<DynamicImpl*>(impl);
        // addRigidBody gives the body the world's gravity, so ApplyGravityFlag must follow it; the
        // other way round, an actor's own gravity setting would be lost.
        m_World->addRigidBody(body.m_Body);
        body.ApplyGravityFlag(m_Gravity);
        body.UpdateCcd();
    }
}

void SceneImpl::removeActor(Actor& actor, bool wakeOnLostTouch)
{
    ActorImpl* impl = ActorOf(&actor);
    if (impl->m_Scene != this)
        return;
    // Joints are detached before the body leaves the world, so no joint is left in the solver
    // holding a body that is no longer simulated.
    m_Physics.DetachJoints(*impl, *this);
    if (impl->IsDynamic())
    {
        DynamicImpl& body = *static_cast<DynamicImpl*>(impl);
        m_World->removeRigidBody(body.m_Body);
    }
    // Bodies that lose touch with it wake up.
    if (wakeOnLostTouch)
        for (int i = 0; i < m_Touching.size(); ++i)
        {
            // m_Touching is the list from the last report, so contacts made since then are not
            // considered. The loop depends on the touching flags, which OnShapeRemoved clears, and
            // so it has to run before the actor's shapes are dropped.
            PairState& pair = m_Pairs[m_Touching[i]];
            if (!pair.touching)
                continue;
            for (int side = 0; side < 2; ++side)
                if (ActorOf(pair.actors[side]) == impl)
                    if (ActorImpl* other = ActorOf(pair.actors[1 - side]); other != nullptr && other->IsDynamic())
                        static_cast<DynamicImpl*>(other)->wakeUp();
        }
    impl->RemoveFromWorld();
    m_Actors.remove(impl);
    m_Dirty.remove(impl);
}

void SceneImpl::getSimulationStatistics(SimulationStatistics& out) const
{
    out = SimulationStatistics();
    for (int i = 0; i < m_Actors.size(); ++i)
    {
        const ActorImpl& actor = *m_Actors[i];
        out.nbShapes += (uint32_t)actor.m_Shapes.size();
        if (!actor.IsDynamic())
        {
            ++out.nbStaticBodies;
            continue;
        }
        ++out.nbDynamicBodies;
        // Kinematic bodies are already included in nbDynamicBodies; only the active counts keep
        // the two kinds apart. Sleeping bodies appear in neither active count.
        if (IsAwake(actor))
            ++(actor.IsKinematic() ? out.nbActiveKinematicBodies : out.nbActiveDynamicBodies);
    }
}

uint32_t SceneImpl::getSolverIterationCount() const
{
    // Bullet has one iteration count for the whole world, so the most demanding body sets it for
    // everybody: bodies asking for 4 and 12 give 12. A scene without dynamic actors gets 1.
    uint32_t iterations = 1;
    for (int i = 0; i < m_Actors.size(); ++i)
        if (m_Actors[i]->IsDynamic())
            iterations = btMax(iterations, static_cast<const DynamicImpl*>(m_Actors[i])->m_PositionIterations);
    return iterations;
}

// [SECTION] The pair filter
const PairState& SceneImpl::EvaluatePair(ShapeImpl& a, ShapeImpl& b)
{
    const PairKey key(a.m_Serial, b.m_Serial);
    // Ordering by serial gives a pair one orientation, whichever way round the caller names it.
    // Serials 9 and 4 are stored with 4 as first, and the contact normals and the trigger side are
    // worked out against that order.
    ShapeImpl* first = a.m_Serial < b.m_Serial ? &a : &b;
    ShapeImpl* second = first == &a ? &b : &a;
    int* found = m_PairIndex.find(key);
    if (found != nullptr)
    {
        PairState& pair = m_Pairs[*found];
        // The stored verdict holds as long as neither shape's filter generation has moved. It also
        // covers trigger flags and the kinematic state read by ActorsMayInteract, so a change to
        // those reaches a known pair only once a generation changes.
        if (pair.generations[0] == first->m_FilterGeneration && pair.generations[1] == second->m_FilterGeneration)
            return pair;
    }
    PairState state;
    state.shapes[0] = first;
    state.shapes[1] = second;
    state.actors[0] = &first->m_Actor.Kit();
    state.actors[1] = &second->m_Actor.Kit();
    state.serials[0] = first->m_Serial;
    state.serials[1] = second->m_Serial;
    state.generations[0] = first->m_FilterGeneration;
    state.generations[1] = second->m_FilterGeneration;
    state.trigger = first->IsTrigger() || second->IsTrigger();
    state.touching = false;
    state.touchingNow = false;
    state.firstPoint = 0;
    state.pointCount = 0;
    uint16_t pairFlags = 0;
    if (!ActorsMayInteract(*first, *second))
        state.suppressed = true;
    else
    {
        const uint16_t result = m_FilterShader(first->GetFilterAttributes(), first->m_SimulationFilter,
                                               second->GetFilterAttributes(), second->m_SimulationFilter, pairFlags,
                                               m_FilterShaderData, m_FilterShaderDataSize);
        state.suppressed = (result & (kFilterKill | kFilterSuppress)) != 0;
    }
    state.pairFlags = pairFlags;
    if (found != nullptr)
    {
        PairState& pair = m_Pairs[*found];
        // A new verdict must not forget an existing touch. If touching fell back to false, the
        // next report would announce the pair as found a second time, or never announce it as
        // lost.
        state.touching = pair.touching;
        pair = state;
        return pair;
    }
    // Growing the array can move its records, so a reference returned by this method is good only
    // until the next call that adds a pair.
    m_Pairs.push_back(state);
    m_PairIndex.insert(key, m_Pairs.size() - 1);
    return m_Pairs[m_Pairs.size() - 1];
}

bool SceneImpl::ObjectsMayCollide(const btCollisionObject* a, const btCollisionObject* b)
{
    ShapeImpl* shapesA[16];
    ShapeImpl* shapesB[16];
    const int countA = ShapesOfObject(a, shapesA, 16);
    const int countB = ShapesOfObject(b, shapesB, 16);
    // Both counts are tested first because entry 0 is read from each list. One shape is enough to
    // reach the actor, since the shapes of one object belong to the same actor.
    if (countA > 0 && countB > 0 && JointKeepsApart(shapesA[0]->m_Actor, shapesB[0]->m_Actor))
        return false;
    // The answer is for whole objects, so a single permitted shape pair lets the two objects meet.
    // Suppressed pairs among their other shapes are sorted out again in ReportEvents, point by
    // point.
    for (int i = 0; i < countA; ++i)
        for (int j = 0; j < countB; ++j)
            if (!EvaluatePair(*shapesA[i], *shapesB[j]).suppressed)
                return true;
    return false;
}

void SceneImpl::MarkDirty(ActorImpl& actor)
{
    // findLinearSearch returns the array size when nothing is found. An actor changed several
    // times between two steps is thus listed, and refreshed, once.
    if (m_Dirty.findLinearSearch(&actor) == m_Dirty.size())
        m_Dirty.push_back(&actor);
}

void SceneImpl::FlushDirty()
{
    for (int i = 0; i < m_Dirty.size(); ++i)
        m_Dirty[i]->RefreshFiltering();
    m_Dirty.clear();
}

void SceneImpl::OnShapeRemoved(ShapeImpl& shape)
{
    for (int i = 0; i < m_Touching.size(); ++i)
    {
        // Comparing the serial as well as the pointer guards against a reused address: an old
        // record may name the same address but belong to an earlier shape with another serial.
        PairState& pair = m_Pairs[m_Touching[i]];
        if (!pair.touching || (pair.shapes[0] != &shape && pair.shapes[1] != &shape) ||
            (pair.serials[0] != shape.m_Serial && pair.serials[1] != shape.m_Serial))
            continue;
        PairState removed = pair;
        removed.pointCount = pair.shapes[0] == &shape ? 1 : 2;  // which side went away
        // The copy waits for the next ReportEvents, where the loss is reported. Clearing touching
        // in the table afterwards stops the regular lost pass from reporting the same pair again.
        m_RemovedTouches.push_back(removed);
        pair.touching = false;
    }
    m_Dirty.remove(&shape.m_Actor);
}

// [SECTION] The step
bool SceneImpl::simulate(float dt, BaseTask* completion, void*, uint32_t, bool)
{
    // The first test catches zero, negative and NaN steps, and the second catches infinity.
    if (!(dt > 0.0f) || !__builtin_isfinite(dt))
    {
        KIT_REPORT(kErrorInvalidParameter, "simulate: the time step must be positive");
        return false;
    }
    if (__atomic_load_n(&m_StepState, __ATOMIC_ACQUIRE) != kStepIdle)
    {
        KIT_REPORT(kErrorInvalidOperation, "simulate: the previous step's results were not fetched");
        return false;
    }
    // Everything from here to the state change touches the world or its bodies, so it must be
    // finished before the task can start stepping them.
    FlushDirty();
    SyncJoints(dt);
    m_World->getSolverInfo().m_numIterations = (int)getSolverIterationCount();
    for (int i = 0; i < m_Actors.size(); ++i)
        if (m_Actors[i]->IsDynamic())
            static_cast<DynamicImpl*>(m_Actors[i])->BeforeStep(dt, m_Gravity);
    m_StepDt = dt;
    // Running is stored before the task is let go. A worker could otherwise finish at once and
    // have its finished state overwritten by a late running one, after which a blocking fetch
    // would wait forever.
    __atomic_store_n(&m_StepState, kStepRunning, __ATOMIC_RELEASE);
    m_SimulationTask.setContinuation(m_TaskManager, completion);
    m_SimulationTask.removeReference();
    return true;
}

void SceneImpl::RunStep()
{
    // One fixed step: Bullet's variable-step form takes dt whole.
    m_World->stepSimulation(m_StepDt, 0, m_StepDt);
}

void SceneImpl::SimulationTask::release()
{
    // Finished is published before the base class release, so work that the release sets going
    // already finds the results ready. The release store pairs with the acquire load in
    // checkResults and makes the step's writes visible to the fetching thread.
    __atomic_store_n(&m_Scene.m_StepState, kStepFinished, __ATOMIC_RELEASE);
    LightCpuTask::release();
}

bool SceneImpl::checkResults(bool block)
{
    int32_t state = __atomic_load_n(&m_StepState, __ATOMIC_ACQUIRE);
    // Only a running step is waited for. With no step started the state is idle, so even a
    // blocking call returns false at once instead of hanging.
    while (block && state == kStepRunning)
    {
        sched_yield();
        state = __atomic_load_n(&m_StepState, __ATOMIC_ACQUIRE);
    }
    return state == kStepFinished;
}

bool SceneImpl::fetchResults(bool block, uint32_t* errorState)
{
    if (errorState != nullptr)
        *errorState = 0;
    if (!checkResults(block))
        return false;
    // From here the step counts as collected, so checkResults already answers false while the
    // callbacks run. Bodies are brought up to date before the joint and event reports go out.
    __atomic_store_n(&m_StepState, kStepIdle, __ATOMIC_RELEASE);
    for (int i = 0; i < m_Actors.size(); ++i)
        if (m_Actors[i]->IsDynamic())
            static_cast<DynamicImpl*>(m_Actors[i])->AfterStep();
    ReportBrokenJoints();
    ReportEvents();
    return true;
}

// [SECTION] Reports
void SceneImpl::ReportEvents()
{
    // This step's touching pairs and their points, from the manifolds.
    m_Points.resize(0);
    btAlignedObjectArray<int> now;
    const int manifoldCount = m_Dispatcher->getNumManifolds();
    for (int m = 0; m < manifoldCount; ++m)
    {
        btPersistentManifold* manifold = m_Dispatcher->getManifoldByIndexInternal(m);
        const int pointCount = manifold->getNumContacts();
        // Bullet keeps a manifold while two objects' bounds overlap, so one without points is
        // ordinary and means no contact.
        if (pointCount == 0)
            continue;
        const btCollisionObject* objectA = manifold->getBody0();
        const btCollisionObject* objectB = manifold->getBody1();
        // Objects of one shape each: the pair is known before the points.
        const bool single = !objectA->getCollisionShape()->isCompound() && !objectB->getCollisionShape()->isCompound();
        if (single)
        {
            ShapeImpl* a = ShapeOfObject(objectA, -1);
            ShapeImpl* b = ShapeOfObject(objectB, -1);
            if (a == nullptr || b == nullptr)
                continue;
            // This early test spares single-shape objects the per-point work when the pair is
            // suppressed or nobody asked for touch events.
            const PairState& known = EvaluatePair(*a, *b);
            if (known.suppressed ||
                !(known.pairFlags & (kPairNotifyTouchFound | kPairNotifyTouchPersists | kPairNotifyTouchLost)))
                continue;
        }
        for (int p = 0; p < pointCount; ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            ShapeImpl* shapeA = ShapeOfObject(objectA, point.m_index0);
            ShapeImpl* shapeB = ShapeOfObject(objectB, point.m_index1);
            if (shapeA == nullptr || shapeB == nullptr)
                continue;
            const PairState& evaluated = EvaluatePair(*shapeA, *shapeB);
            if (evaluated.suppressed ||
                !(evaluated.pairFlags & (kPairNotifyTouchFound | kPairNotifyTouchPersists | kPairNotifyTouchLost)))
                continue;
            // Solid pairs touch within the larger contact offset, while triggers need real
            // contact. With offsets 0.02 and 0.01, a point at distance 0.015 counts for a solid
            // pair but not for a trigger, and one at 0.03 counts for neither.
            const float threshold = evaluated.trigger ? 0.0f : btMax(shapeA->m_ContactOffset, shapeB->m_ContactOffset);
            if (point.getDistance() > threshold)
                continue;
            // EvaluatePair returns a constant reference into m_Pairs, so the pointer difference
            // gives its index. The index is what gets stored, because it stays valid when later
            // pairs make the array grow.
            const int index = (int)(&evaluated - &m_Pairs[0]);
            PairState& pair = m_Pairs[index];
            // The first accepted point of the step enters the pair into now; further points find
            // touchingNow set, so a pair is listed once however many manifolds it has.
            if (!pair.touchingNow)
            {
                pair.touchingNow = true;
                pair.pointCount = 0;
                now.push_back(index);
            }
            if (pair.trigger)
                continue;
            // Points of the pair as its first shape sees them: the normal from the second
            // shape towards the first.
            const bool flipped = pair.shapes[0] != shapeA;
            ContactPairPoint out;
            // Bullet's normal points from B towards A. When the pair's first shape is B, the sign
            // is turned so that receivers get the normal pointing to the first shape either way.
            const btVector3 normal = flipped ? -point.m_normalWorldOnB : point.m_normalWorldOnB;
            out.position = FromBt((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
            out.separation = point.getDistance();
            out.normal = FromBt(normal);
            out.internalFaceIndex0 = out.internalFaceIndex1 = 0xFFFFFFFFu;
            // This is the impulse along the normal only; friction impulses are not included.
            out.impulse = FromBt(normal * point.getAppliedImpulse());
            // Points of one pair may come from several manifolds: kept in a per-pair run.
            if (pair.pointCount == 0)
                pair.firstPoint = m_Points.size();
            else if (pair.firstPoint + pair.pointCount != m_Points.size())
            {
                // Move the pair's run to the end so it stays contiguous.
                const int start = m_Points.size();
                for (int k = 0; k < pair.pointCount; ++k)
                    m_Points.push_back(m_Points[pair.firstPoint + k]);
                pair.firstPoint = start;
            }
            m_Points.push_back(out);
            ++pair.pointCount;
        }
    }

    btAlignedObjectArray<TriggerPair> triggers;
    // Events are collected first and delivered at the end, so the touching state is already
    // settled when callbacks run. The pair is held by index, which matters for the table cleanup
    // further down.
    struct PendingContact
    {
        int pairIndex;
        uint16_t events;
        uint16_t flags;
    };
    btAlignedObjectArray<PendingContact> contacts;

    // Lost: touching at the last report and not now, or a shape went away since.
    for (int i = 0; i < m_RemovedTouches.size(); ++i)
    {
        const PairState& removed = m_RemovedTouches[i];
        if (!(removed.pairFlags & kPairNotifyTouchLost))
            continue;
        if (removed.trigger)
        {
            const int triggerSide = removed.shapes[0]->IsTrigger() ? 0 : 1;
            // OnShapeRemoved noted the removed side in pointCount (1: first, 2: second).
            const int removedSide = removed.pointCount == 1 ? 0 : 1;
            TriggerPair pair;
            pair.triggerShape = removed.shapes[triggerSide];
            pair.triggerActor = removed.actors[triggerSide];
            pair.otherShape = removed.shapes[1 - triggerSide];
            pair.otherActor = removed.actors[1 - triggerSide];
            pair.status = kPairNotifyTouchLost;
            // For example, with the trigger as first shape and a noted value of 2, removedSide is
            // 1 and triggerSide is 0, so the flag says that the other shape went away.
            pair.flags = removedSide == triggerSide ? kRemovedTriggerShape : kRemovedOtherShape;
            triggers.push_back(pair);
        }
    }
    m_RemovedTouches.resize(0);

    for (int i = 0; i < m_Touching.size(); ++i)
    {
        PairState& pair = m_Pairs[m_Touching[i]];
        // Pairs whose shape was removed have touching cleared already and are skipped here, which
        // keeps their loss from being reported twice.
        if (!pair.touching || pair.touchingNow)
            continue;
        pair.touching = false;
        if (!(pair.pairFlags & kPairNotifyTouchLost))
            continue;
        if (pair.trigger)
        {
            const int triggerSide = pair.shapes[0]->IsTrigger() ? 0 : 1;
            TriggerPair out = {pair.shapes[triggerSide], pair.actors[triggerSide], pair.shapes[1 - triggerSide],
                               pair.actors[1 - triggerSide], kPairNotifyTouchLost, 0};
            triggers.push_back(out);
        }
        else
        {
            // The old count refers to points of an earlier step, and m_Points has been rebuilt
            // since, so it must not be used with the new array.
            pair.pointCount = 0;
            contacts.push_back(PendingContact{m_Touching[i], kPairNotifyTouchLost, 0});
        }
    }
    // Found and persists.
    for (int i = 0; i < now.size(); ++i)
    {
        PairState& pair = m_Pairs[now[i]];
        // touching still holds the state of the last report at this point, so it has to be read
        // before it is set.
        const bool found = !pair.touching;
        pair.touching = true;
        pair.touchingNow = false;
        if (pair.trigger)
        {
            if (found && (pair.pairFlags & kPairNotifyTouchFound))
            {
                const int triggerSide = pair.shapes[0]->IsTrigger() ? 0 : 1;
                TriggerPair out = {pair.shapes[triggerSide], pair.actors[triggerSide], pair.shapes[1 - triggerSide],
                                   pair.actors[1 - triggerSide], kPairNotifyTouchFound, 0};
                triggers.push_back(out);
            }
            continue;
        }
        uint16_t events = 0;
        if (found && (pair.pairFlags & kPairNotifyTouchFound))
            events |= kPairNotifyTouchFound;
        // Sleeping pairs do not persist in the reports.
        const bool awake = IsAwake(*ActorOf(pair.actors[0])) || IsAwake(*ActorOf(pair.actors[1]));
        if (!found && awake && (pair.pairFlags & kPairNotifyTouchPersists))
            events |= kPairNotifyTouchPersists;
        if (events != 0)
            contacts.push_back(PendingContact{now[i], events, (uint16_t)((pair.pairFlags & kPairSolveContact) ? kContactPairHasImpulses : 0)});
    }
    // This step's list becomes the baseline against which the next report finds lost pairs.
    m_Touching = now;
    for (int i = 0; i < m_Touching.size(); ++i)
        m_Pairs[m_Touching[i]].touchingNow = false;

    // The pair table forgets pairs that no longer touch once it grows large.
    if (m_Pairs.size() > 65536 && m_Pairs.size() > 8 * (m_Touching.size() + 1024) && contacts.size() == 0)
    {
        // Only touching pairs are carried over, and m_Touching is renumbered to match;
        // EvaluatePair rebuilds the others on demand. Pending contacts hold old indices, hence the
        // condition that there are none. The second size limit overtakes 65536 once more than 7168
        // pairs touch, since 8 * (7168 + 1024) = 65536.
        btAlignedObjectArray<PairState> kept;
        btHashMap<PairKey, int> index;
        for (int i = 0; i < m_Touching.size(); ++i)
        {
            kept.push_back(m_Pairs[m_Touching[i]]);
            index.insert(PairKey(kept[i].serials[0], kept[i].serials[1]), i);
            m_Touching[i] = i;
        }
        m_Pairs = kept;
        m_PairIndex = index;
    }

    // The exit comes this late so that the touching state is kept up and removed touches are
    // cleared even without a callback.
    if (m_Callback == nullptr)
        return;
    // All trigger events go out in one call, before the contacts, which are delivered one pair per
    // call.
    if (triggers.size() > 0)
        m_Callback->onTrigger(&triggers[0], (uint32_t)triggers.size());
    for (int i = 0; i < contacts.size(); ++i)
    {
        const PairState& pair = m_Pairs[contacts[i].pairIndex];
        ContactPairHeader header;
        header.actors[0] = pair.actors[0];
        header.actors[1] = pair.actors[1];
        header.flags = 0;
        ContactPair out;
        out.shapes[0] = pair.shapes[0];
        out.shapes[1] = pair.shapes[1];
        out.events = contacts[i].events;
        out.flags = contacts[i].flags;
        const bool withPoints = (pair.pairFlags & kPairNotifyContactPoints) && contacts[i].events != kPairNotifyTouchLost;
        out.contactCount = withPoints ? (uint16_t)pair.pointCount : 0;
        // The pointer leads into m_Points, which the next report empties and refills, so a
        // receiver must copy points it wants to keep.
        out.points = withPoints && pair.pointCount > 0 ? &m_Points[pair.firstPoint] : nullptr;
        m_Callback->onContact(header, &out, 1);
    }
}
}  // namespace physicskit
