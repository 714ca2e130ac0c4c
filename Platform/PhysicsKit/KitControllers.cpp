// The kit's character controllers: kinematic capsules moved by collide-and-slide over the
// scene's capsule sweeps, in an up, a side and a down pass.
#include <math.h>

#include "Platform/PhysicsKit/PhysicsKitInternal.h"

namespace physicskit
{
namespace
{
    // Kept between the grown capsule and what it stops at, so the next sweep starts clear.
    const float kSweepGap = 1e-3f;
    // Caps the sweeps in one pass. In a corner the slide may bounce between surfaces, and whatever
    // movement is left after the tenth sweep is dropped.
    const int kMaxSlideIterations = 10;
    // A remainder shorter than this ends a pass, which also keeps the division that normalizes it
    // away from zero. move() uses it as the threshold for sideways motion.
    const float kMinimumMove = 1e-6f;
    // How far above a landing contact the ground probe starts.
    const float kGroundProbe = 0.05f;
    // The kit's capsule lies along X; a controller's stands along Y.
    const Quaternionf kStandUp(0.0f, 0.0f, 0.70710677f, 0.70710677f);
    const float kPi = 3.1415927f;

    // The values index kPassFlags, so the two must keep the same order.
    enum Pass : int { kPassUp = 0, kPassSide = 1, kPassDown = 2 };
    const uint8_t kPassFlags[3] = {kControllerCollisionUp, kControllerCollisionSides, kControllerCollisionDown};

    bool IsFiniteExtended(const ExtendedVec3& p)
    {
        return __builtin_isfinite(p.x) && __builtin_isfinite(p.y) && __builtin_isfinite(p.z);
    }

    // move() sweeps from this rounded position and stores the rounded result, so precision beyond
    // float does not survive a move.
    Vector3f ToFloat(const ExtendedVec3& p) { return Vector3f((float)p.x, (float)p.y, (float)p.z); }
}

class ControllerManagerImpl;

// m_Position is the authority and the kinematic actor follows it through Place(). The manager
// creates the actor and shape; release() gives the actor back and deletes the controller.
class ControllerImpl final : public Controller
{
public:
    // The up direction is copied as given. createController() normalizes it right after
    // construction, before the controller is handed out.
    ControllerImpl(ControllerManagerImpl& manager, const CapsuleControllerDesc& desc, RigidDynamic& actor, Shape& shape)
        : m_Manager(manager), m_Actor(actor), m_Shape(shape), m_Position(desc.position), m_Up(desc.upDirection),
          m_SlopeLimit(desc.slopeLimit), m_ContactOffset(desc.contactOffset), m_StepOffset(desc.stepOffset),
          m_Radius(desc.radius), m_Height(desc.height), m_Report(desc.reportCallback), m_ClimbingMode(desc.climbingMode)
    {
        userData = desc.userData;
    }
    ~ControllerImpl() override {}

    uint8_t move(const Vector3f& displacement, float minDist, float elapsedTime, const ControllerFilters& filters) override;
    ExtendedVec3 getPosition() const override { return m_Position; }
    bool setPosition(const ExtendedVec3& position) override;
    RigidDynamic* getActor() const override { return &m_Actor; }
    float getRadius() const override { return m_Radius; }
    bool setRadius(float radius) override;
    float getHeight() const override { return m_Height; }
    bool setHeight(float height) override;
    float getStepOffset() const override { return m_StepOffset; }
    float getSlopeLimit() const override { return m_SlopeLimit; }
    float getContactOffset() const override { return m_ContactOffset; }
    CapsuleClimbingMode getClimbingMode() const override { return m_ClimbingMode; }
    float getLastElapsedTime() const override { return m_LastElapsedTime; }
    void release() override;

    // One shape or controller touched in a move; reported once the move is settled.
    struct Touch
    {
        Shape* shape;
        RigidActor* actor;
        // Null for an ordinary actor. When set, the touch is reported through onControllerHit
        // instead of onShapeHit.
        Controller* other;
        uint32_t triangle;
        Vector3f point, normal, dir;
        // The length that sweep was asked to cover, not the distance travelled before the contact.
        float length;
    };

    // The outcome of one trial of the three passes. Nothing in the controller changes while it is
    // filled, so move() can discard one attempt and run another from the same start.
    struct Attempt
    {
        Vector3f position;
        uint8_t flags = 0;
        // Set when the down pass is blocked; ground and landingHeight carry a meaning only then.
        bool landed = false;
        Vector3f ground = Vector3f(0, 0, 0);
        // Measured along m_Up from the world origin, not from the feet.
        float landingHeight = 0;
        btAlignedObjectArray<Touch> touches;
    };

    void Run(const Vector3f& start, const Vector3f& displacement, float stepUp, float minDist,
             const ControllerFilters& filters, Attempt& out);
    // One collide-and-slide pass; answers the distance covered.
    float Slide(Vector3f& position, const Vector3f& displacement, Pass pass, float feet, float minDist,
                const ControllerFilters& filters, Attempt& out);
    void Place();
    bool ApplyGeometry(float radius, float height);

    ControllerManagerImpl& m_Manager;
    RigidDynamic& m_Actor;
    Shape& m_Shape;
    // The middle of the capsule: the feet lie half the height, the radius and the contact offset
    // below it.
    ExtendedVec3 m_Position;
    // Unit length once created. The splits into vertical and sideways parts and the slope test
    // rely on that.
    Vector3f m_Up;
    // A cosine, compared with the dot of surface normal and up: 0.707 makes anything steeper than
    // about 45 degrees a wall.
    float m_SlopeLimit;
    float m_ContactOffset;
    float m_StepOffset;
    float m_Radius;
    // The straight part between the two caps; the full capsule is this plus twice the radius.
    float m_Height;
    UserControllerHitReport* m_Report;
    CapsuleClimbingMode m_ClimbingMode;
    float m_LastElapsedTime = 0.0f;
};

// Owns the controllers through a plain pointer list. Each one takes itself off the list when
// released, by itself or by the manager.
class ControllerManagerImpl final : public ControllerManager
{
public:
    explicit ControllerManagerImpl(Scene& scene) : m_Scene(scene) {}
    ~ControllerManagerImpl() override {}

    Controller* createController(const CapsuleControllerDesc& desc) override;
    uint32_t getNbControllers() const override { return (uint32_t)m_Controllers.size(); }
    Controller* getController(uint32_t index) const override
    {
        // The array fills a removed slot with its last entry, so an index may name another
        // controller after a release.
        return index < (uint32_t)m_Controllers.size() ? m_Controllers[(int)index] : nullptr;
    }
    Scene& getScene() const override { return m_Scene; }
    void release() override;

    // A linear search by actor address, run for the candidates the sweep filter sees. Null means
    // the actor belongs to no controller of this manager.
    ControllerImpl* FindByActor(const RigidActor* actor) const
    {
        for (int i = 0; i < m_Controllers.size(); ++i)
            if (&m_Controllers[i]->m_Actor == actor)
                return m_Controllers[i];
        return nullptr;
    }

    Scene& m_Scene;
    btAlignedObjectArray<ControllerImpl*> m_Controllers;
};

namespace
{
    // The controller's own actor and triggers never block it; other controllers go through
    // the pair filter; the caller's filter decides the rest.
    class SweepFilter final : public QueryFilterCallback
    {
    public:
        // Holds references to both arguments, so it must not outlive the call that built it;
        // Slide() keeps it on its stack.
        SweepFilter(const ControllerImpl& self, const ControllerFilters& filters) : m_Self(self), m_Filters(filters) {}

        QueryHitType preFilter(const FilterData& data, const Shape* shape, const RigidActor* actor, uint16_t& flags) override
        {
            // Each sweep starts inside the controller's own capsule, which would block it at once
            // if it were not skipped.
            if (actor == &m_Self.m_Actor || (shape != nullptr && (shape->getFlags() & kShapeTrigger)))
                return kQueryHitNone;
            // A refusal here is final. An accepted controller, or one met with no pair callback
            // set, still goes on to the caller's filter below.
            if (const ControllerImpl* other = m_Self.m_Manager.FindByActor(actor))
                if (m_Filters.cctFilterCallback != nullptr && !m_Filters.cctFilterCallback->filter(m_Self, *other))
                    return kQueryHitNone;
            // Tests the caller's own flags, because Slide() turns both filter bits on in the query
            // whatever the caller asked for.
            if ((m_Filters.filterFlags & kQueryPrefilter) && m_Filters.filterCallback != nullptr)
                return m_Filters.filterCallback->preFilter(data, shape, actor, flags);
            return kQueryHitBlock;
        }

        QueryHitType postFilter(const FilterData& data, const QueryHit& hit) override
        {
            if ((m_Filters.filterFlags & kQueryPostfilter) && m_Filters.filterCallback != nullptr)
                return m_Filters.filterCallback->postFilter(data, hit);
            return kQueryHitBlock;
        }

    private:
        const ControllerImpl& m_Self;
        const ControllerFilters& m_Filters;
    };
}

// [SECTION] Descriptions
bool CapsuleControllerDesc::isValid() const
{
    if (type != kControllerCapsule && type != kControllerBox)
        return false;
    // Written as negated comparisons so that a NaN fails too.
    if (!(scaleCoeff >= 0.0f) || !(density >= 0.0f) || !(stepOffset >= 0.0f) || !(slopeLimit >= 0.0f))
        return false;
    if (!(volumeGrowth >= 1.0f) || !(contactOffset > 0.0f) || material == nullptr)
        return false;
    // A step may not exceed the whole capsule: with radius 0.3 and height 1.2 the limit is 1.8.
    if (!(radius > 0.0f) || !(height > 0.0f) || !(stepOffset <= height + 2.0f * radius))
        return false;
    // Only capsules are built.
    return type == kControllerCapsule && IsFiniteExtended(position) && IsFiniteVector(upDirection) &&
           SqrMagnitude(upDirection) > 0.0f;
}

// [SECTION] The manager
ControllerManager* CreateControllerManager(Scene& scene) { return KitNew<ControllerManagerImpl>(scene); }

Controller* ControllerManagerImpl::createController(const CapsuleControllerDesc& desc)
{
    if (!desc.isValid())
    {
        KIT_REPORT(kErrorInvalidParameter, "createController: invalid controller description");
        return nullptr;
    }
    PhysicsImpl* physics = GetPhysicsImpl();
    if (physics == nullptr)
        return nullptr;
    const Pose pose(ToFloat(desc.position), Quaternionf(0, 0, 0, 1));
    RigidDynamic* actor = physics->createRigidDynamic(pose);
    if (actor == nullptr)
        return nullptr;
    // Kinematic, so the simulation does not push it about; its pose comes from Place().
    actor->setRigidBodyFlag(kRigidBodyKinematic, true);
    Shape* shape = actor->createShape(CapsuleGeometry(desc.radius, 0.5f * desc.height), *desc.material);
    if (shape == nullptr)
    {
        actor->release();
        return nullptr;
    }
    // A quarter turn about Z takes the capsule from X to Y. The shape carries it, so the actor's
    // own rotation can stay identity.
    shape->setLocalPose(Pose(Vector3f(0, 0, 0), kStandUp));
    shape->setContactOffset(desc.contactOffset);
    // Cylinder plus the two caps as one sphere. Radius 0.5 and height 1 give 0.785 * 1.667, about
    // 1.309.
    const float volume = kPi * desc.radius * desc.radius * (desc.height + 4.0f / 3.0f * desc.radius);
    RigidBodyExt::setMassAndUpdateInertia(*actor, desc.density * volume);
    m_Scene.addActor(*actor);
    ControllerImpl* controller = KitNew<ControllerImpl>(*this, desc, *actor, *shape);
    if (controller == nullptr)
    {
        actor->release();
        return nullptr;
    }
    // Cannot be zero: isValid() has refused an up direction without length.
    const float length = sqrtf(SqrMagnitude(desc.upDirection));
    controller->m_Up = desc.upDirection / length;
    m_Controllers.push_back(controller);
    return controller;
}

void ControllerManagerImpl::release()
{
    // Each release shortens the list, so the size is read afresh on every round.
    while (m_Controllers.size() > 0)
        m_Controllers[m_Controllers.size() - 1]->release();
    KitDelete(this);
}

// [SECTION] Controllers
void ControllerImpl::release()
{
    // Leaves the list first, so the manager holds no pointer to a deleted controller. The deletion
    // comes last because the earlier lines still use members.
    m_Manager.m_Controllers.remove(this);
    m_Actor.release();
    KitDelete(this);
}

// A teleport without any sweep, so the new place may overlap something. A position that is not
// finite leaves the old one standing.
bool ControllerImpl::setPosition(const ExtendedVec3& position)
{
    if (!IsFiniteExtended(position))
        return false;
    m_Position = position;
    Place();
    return true;
}

void ControllerImpl::Place() { m_Actor.setGlobalPose(Pose(ToFloat(m_Position), Quaternionf(0, 0, 0, 1))); }

// Checks both sizes before storing either, so a refusal changes nothing. The centre stays put:
// raising the height by 0.4 lowers the feet by 0.2.
bool ControllerImpl::ApplyGeometry(float radius, float height)
{
    if (!(radius > 0.0f) || !(height > 0.0f) || !__builtin_isfinite(radius) || !__builtin_isfinite(height))
        return false;
    m_Radius = radius;
    m_Height = height;
    m_Shape.setGeometry(CapsuleGeometry(radius, 0.5f * height));
    return true;
}

bool ControllerImpl::setRadius(float radius) { return ApplyGeometry(radius, m_Height); }
bool ControllerImpl::setHeight(float height) { return ApplyGeometry(m_Radius, height); }

// Sweeps what remains of the displacement, advances to the contact, records it, and in the side
// pass turns the rest along the surface. Position is updated in place, and flags and touches add
// up in the attempt across passes.
float ControllerImpl::Slide(Vector3f& position, const Vector3f& displacement, Pass pass, float feet, float minDist,
                            const ControllerFilters& filters, Attempt& out)
{
    Scene& scene = m_Manager.m_Scene;
    SweepFilter filter(*this, filters);
    QueryFilterData query;
    if (filters.filterData != nullptr)
        query.data = *filters.filterData;
    // From the caller come just the static and dynamic bits. Both filter bits are forced on so
    // that SweepFilter is consulted even when the caller has no filter.
    query.flags = (uint16_t)((filters.filterFlags & (kQueryStatic | kQueryDynamic)) | kQueryPrefilter | kQueryPostfilter);
    const CapsuleGeometry capsule(m_Radius, 0.5f * m_Height);
    Vector3f remaining = displacement;
    float covered = 0.0f;
    for (int iteration = 0; iteration < kMaxSlideIterations; ++iteration)
    {
        const float length = sqrtf(SqrMagnitude(remaining));
        // Also the way out for a pass with nothing to do, such as the up pass of a level move
        // without a step: no sweep, no flag.
        if (length < kMinimumMove || length < minDist)
            break;
        const Vector3f dir = remaining / length;
        HitBuffer<SweepHit> hit;
        // Looks one gap further than the move, so a surface just beyond its end still stops the
        // capsule short of it.
        if (!scene.sweep(capsule, Pose(position, kStandUp), dir, length + kSweepGap, hit, kHitDefault, query, &filter,
                         m_ContactOffset) ||
            !hit.hasBlock)
        {
            position += remaining;
            covered += length;
            break;
        }
        // With length 1 and a hit at 0.3 the capsule travels 0.299. A hit nearer than the gap
        // gives 0 rather than a step backwards.
        const float travel = fmaxf(fminf(hit.block.distance - kSweepGap, length), 0.0f);
        position += dir * travel;
        covered += travel;
        out.flags |= kPassFlags[pass];
        Touch touch;
        touch.shape = hit.block.shape;
        touch.actor = hit.block.actor;
        touch.other = m_Manager.FindByActor(hit.block.actor);
        touch.triangle = hit.block.faceIndex;
        touch.point = hit.block.position;
        touch.normal = hit.block.normal;
        touch.dir = dir;
        touch.length = length;
        // A shape is recorded once per attempt, with its first contact, so sliding along one wall
        // does not report it repeatedly.
        bool seen = false;
        for (int i = 0; i < out.touches.size() && !seen; ++i)
            seen = out.touches[i].shape == touch.shape;
        if (!seen)
            out.touches.push_back(touch);
        if (pass == kPassDown)
        {
            out.landed = true;
            // The sweep's normal stands if the ray below finds nothing.
            out.ground = hit.block.normal;
            out.landingHeight = Dot(hit.block.position, m_Up);
            // Bullet rounds box edges by their margin: the surface under the contact, seen
            // by an exact ray, says what was landed on.
            HitBuffer<RaycastHit> ray;
            // Starting above the contact keeps the ray from beginning on or inside the surface it
            // has to hit.
            const Vector3f above = hit.block.position + m_Up * kGroundProbe;
            if (scene.raycast(above, -m_Up, kGroundProbe + m_StepOffset + m_ContactOffset, ray, kHitDefault, query, &filter) &&
                ray.hasBlock)
                out.ground = ray.block.normal;
        }
        // The vertical passes stop at what they meet.
        if (pass != kPassSide)
            break;
        Vector3f normal = hit.block.normal;
        // A slope too steep to walk is a wall: the slide may not climb it, nor an edge
        // higher than the step offset above the feet the move started from.
        const float rise = Dot(normal, m_Up);
        // The height is measured from the feet at the start of the move, so the lift of the up
        // pass does not extend the reach. With a step offset of 0.3, a contact 0.5 above those
        // feet counts as a wall even if its normal is walkable.
        if (rise < m_SlopeLimit || Dot(hit.block.position, m_Up) - feet > m_StepOffset + kSweepGap)
        {
            normal -= m_Up * rise;
            // Near zero when the surface faces straight up or down: no sideways direction is left
            // to slide along, and dividing would blow up.
            const float flat = sqrtf(SqrMagnitude(normal));
            if (flat < 1e-6f)
                break;
            // The projection below needs a unit normal again after the vertical part is gone.
            normal /= flat;
        }
        remaining -= dir * travel;
        // Removes the part heading into the surface. With (0.6, 0, 0) left and normal (-0.6, 0,
        // 0.8), the dot is -0.36 and (0.384, 0, 0.288) remains.
        remaining -= normal * Dot(remaining, normal);
        // Never back against the intended move.
        if (Dot(remaining, displacement) <= 0.0f)
            break;
    }
    return covered;
}

// Expects a fresh Attempt: the position is set here, but flags, touches and landing data are not
// cleared.
void ControllerImpl::Run(const Vector3f& start, const Vector3f& displacement, float stepUp, float minDist,
                         const ControllerFilters& filters, Attempt& out)
{
    out.position = start;
    const float vertical = Dot(displacement, m_Up);
    const Vector3f side = displacement - m_Up * vertical;
    const float rise = fmaxf(vertical, 0.0f);
    // The lowest point of the grown capsule.
    const float feet = Dot(start, m_Up) - 0.5f * m_Height - m_Radius - m_ContactOffset;
    // The lift for the step is added to any upward motion, so the side pass runs above low
    // obstacles. A ceiling may cut it short, hence the measured distance.
    const float climbed = Slide(out.position, m_Up * (rise + stepUp), kPassUp, feet, minDist, filters, out);
    Slide(out.position, side, kPassSide, feet, minDist, filters, out);
    // Back down by the downward part and by whatever of the step was climbed.
    const float descent = fmaxf(-vertical, 0.0f) + fmaxf(climbed - rise, 0.0f);
    // Moving down 0.1 with 0.2 of the step climbed descends 0.3. Rising 0.5 with 0.6 climbed
    // descends 0.1, leaving the jump itself intact.
    Slide(out.position, m_Up * -descent, kPassDown, feet, minDist, filters, out);
}

uint8_t ControllerImpl::move(const Vector3f& displacement, float minDist, float elapsedTime, const ControllerFilters& filters)
{
    m_LastElapsedTime = elapsedTime;
    if (!IsFiniteVector(displacement))
    {
        KIT_REPORT(kErrorInvalidParameter, "Controller::move: the displacement is not finite");
        return 0;
    }
    const Vector3f start = ToFloat(m_Position);
    const Vector3f side = displacement - m_Up * Dot(displacement, m_Up);
    // Without sideways motion there is nothing to step onto, so a purely vertical move is not
    // lifted first.
    const float stepUp = SqrMagnitude(side) > kMinimumMove * kMinimumMove ? m_StepOffset : 0.0f;
    Attempt attempt;
    Run(start, displacement, stepUp, minDist, filters, attempt);
    // A step that lands on a slope too steep to stand on, or higher than the step offset
    // above the feet, is taken back.
    const float feet = Dot(start, m_Up) - 0.5f * m_Height - m_Radius - m_ContactOffset;
    // With feet at 0, a rise of 0.2 and a step of 0.3, a landing up to 0.501 is accepted.
    const float highest = feet + fmaxf(Dot(displacement, m_Up), 0.0f) + stepUp + kSweepGap;
    // An attempt that ends in the air is kept, since there is no ground to judge.
    if (stepUp > 0.0f && attempt.landed && (Dot(attempt.ground, m_Up) < m_SlopeLimit || attempt.landingHeight > highest))
    {
        // Runs again from the same start without the lift, so the obstacle is met as a wall or
        // slope.
        Attempt flat;
        Run(start, displacement, 0.0f, minDist, filters, flat);
        attempt.position = flat.position;
        attempt.flags = flat.flags;
        // Touches and flags are replaced along with the position, so the discarded step is not
        // reported. The landing fields stay behind because nothing below reads them.
        attempt.touches.copyFromArray(flat.touches);
    }
    // Stored and placed before the callbacks run, so a report handler that asks for the position
    // gets the final one.
    m_Position = ExtendedVec3(attempt.position.x, attempt.position.y, attempt.position.z);
    Place();
    if (m_Report != nullptr)
    {
        for (int i = 0; i < attempt.touches.size(); ++i)
        {
            const Touch& touch = attempt.touches[i];
            // Points at whichever hit is in use, so the fields common to both are filled in one
            // place.
            ControllerHit* base;
            ControllerShapeHit shapeHit;
            ControllersHit controllerHit;
            if (touch.other != nullptr)
            {
                controllerHit.other = touch.other;
                base = &controllerHit;
            }
            else
            {
                shapeHit.shape = touch.shape;
                shapeHit.actor = touch.actor;
                shapeHit.triangleIndex = touch.triangle;
                base = &shapeHit;
            }
            base->controller = this;
            base->worldPos = ExtendedVec3(touch.point.x, touch.point.y, touch.point.z);
            base->worldNormal = touch.normal;
            base->dir = touch.dir;
            base->length = touch.length;
            if (touch.other != nullptr)
                m_Report->onControllerHit(controllerHit);
            else
                m_Report->onShapeHit(shapeHit);
        }
    }
    // The union of the passes that were blocked in the attempt that was kept; 0 means the move met
    // nothing.
    return attempt.flags;
}
}  // namespace physicskit
