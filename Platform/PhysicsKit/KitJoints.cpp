// Joints: the shared actors, frames, flags and break check, and the fixed joint.

#include "Platform/PhysicsKit/PhysicsKitInternal.h"

namespace physicskit
{
namespace
{
    // A side's anchor: the centre-of-mass frame of a dynamic actor, the pose of a static one,
    // identity for the world.
    Pose SideAnchor(const ActorImpl* actor)
    {
        // The world's anchor is the identity, so the joint frame on that side is already a world
        // pose.
        if (actor == nullptr)
            return Pose::Identity();
        // Bullet's body frame sits at the centre of mass, while joint frames are given in the
        // actor's own frame. The inverse takes one to the other, so anchor times joint frame is
        // the frame Bullet wants.
        if (actor->IsDynamic())
            return static_cast<const DynamicImpl*>(actor)->getCMassLocalPose().Inverse();
        // A static side is built on Bullet's fixed body at the origin, so the actor's own pose has
        // to go into the frame.
        return actor->GetPose();
    }

    // An exact comparison, with no tolerance: the smallest change of an anchor counts. A
    // quaternion and its negative are the same rotation but compare as different here, which costs
    // Sync no more than one extra rebuild.
    bool SamePose(const Pose& a, const Pose& b)
    {
        return a.p == b.p && a.q.x == b.q.x && a.q.y == b.q.y && a.q.z == b.q.z && a.q.w == b.q.w;
    }

    // There is nothing to configure, so the frames given to Build are all that this joint passes
    // to Bullet.
    class FixedJointImpl final : public JointOf<FixedJoint>
    {
    public:
        using JointOf<FixedJoint>::JointOf;
        JointType getType() const override { return kJointFixed; }
        btTypedConstraint* Build(btRigidBody& body0, btRigidBody& body1, const btTransform& frame0,
                                 const btTransform& frame1) override
        {
            return new btFixedConstraint(body0, body1, frame0, frame1);
        }
    };

    // The twist angle of a rotation about x, in (-pi, pi].
    float TwistAngle(const Quaternionf& q)
    {
        // Only x and w enter, which picks the turn about x out of a rotation that also swings. The
        // doubled arc tangent can reach two pi either way, hence the wrap below. For q = (-0.7071,
        // 0, 0, -0.7071) it gives -3pi/2, which becomes pi/2, the same as for the negated
        // quaternion.
        float angle = 2.0f * atan2f(q.x, q.w);
        if (angle > SIMD_PI)
            angle -= SIMD_2_PI;
        else if (angle <= -SIMD_PI)
            angle += SIMD_2_PI;
        return angle;
    }

    // Equal limits pass and hold the angle at one value. A NaN on either side fails the comparison
    // and is reported like a reversed pair. The callers keep their former limit when this returns
    // false.
    bool OrderedPair(const JointAngularLimitPair& limit, const char* operation)
    {
        if (limit.lower <= limit.upper)
            return true;
        KIT_REPORT(kErrorInvalidParameter, "%s: the lower limit exceeds the upper", operation);
        return false;
    }

    // Limits are pushed back nearly at once (Bullet's default lets them sink in).
    const float kStopErp = 0.9f;

    // Bullet's hinge turns about its frames' z: the kit's x is put there.
    const btQuaternion kHingeFromKit(0.0f, 0.70710677f, 0.0f, 0.70710677f);

    // The setters only store values. BeforeStep hands them to Bullet ahead of each step, so
    // changing a limit or a drive needs no rebuild of the constraint.
    class RevoluteJointImpl final : public JointOf<RevoluteJoint>
    {
    public:
        using JointOf<RevoluteJoint>::JointOf;
        JointType getType() const override { return kJointRevolute; }
        void setLimit(const JointAngularLimitPair& limit) override
        {
            if (OrderedPair(limit, "setLimit"))
                m_Limit = limit;
        }
        JointAngularLimitPair getLimit() const override { return m_Limit; }
        void setDriveVelocity(float velocity) override { m_DriveVelocity = velocity; }
        float getDriveVelocity() const override { return m_DriveVelocity; }
        // A negative limit and a NaN both end up as 0, since neither passes the comparison.
        void setDriveForceLimit(float limit) override { m_DriveForceLimit = limit >= 0.0f ? limit : 0.0f; }
        float getDriveForceLimit() const override { return m_DriveForceLimit; }
        void setRevoluteJointFlag(RevoluteJointFlag flag, bool value) override
        {
            m_RevoluteFlags = value ? (uint16_t)(m_RevoluteFlags | flag) : (uint16_t)(m_RevoluteFlags & ~flag);
        }
        uint16_t getRevoluteJointFlags() const override { return m_RevoluteFlags; }
        // Reads 0 while no constraint is built, because RelativeFrame then returns the identity.
        float getAngle() const override { return TwistAngle(RelativeFrame().q); }

        btTypedConstraint* Build(btRigidBody& body0, btRigidBody& body1, const btTransform& frame0,
                                 const btTransform& frame1) override
        {
            btTransform a = frame0, b = frame1;
            // The quarter turn about y carries z onto x, so column 2 of the new frame is the kit's
            // x axis. It is multiplied on the right to turn the frame about its own axes, and the
            // origin stays put. Both sides need the same turn, or the zero angle would shift.
            a.setRotation(frame0.getRotation() * kHingeFromKit);
            b.setRotation(frame1.getRotation() * kHingeFromKit);
            return new btHingeConstraint(body0, body1, a, b, false);
        }
        void BeforeStep(float dt) override
        {
            // The cast holds because Build made m_Bt, and Sync calls this only with a constraint
            // in place. Negating the angles also swaps the ends of the limit: -0.5 to 1.0 in the
            // kit goes to Bullet as -1.0 to 0.5.
            btHingeConstraint& hinge = *static_cast<btHingeConstraint*>(m_Bt);
            // Bullet measures the hinge angle the other way round.
            if (m_RevoluteFlags & kRevoluteLimitEnabled)
                hinge.setLimit(-m_Limit.upper, -m_Limit.lower, 0.9f, 0.3f, 1.0f - m_Limit.restitution);
            else
                hinge.setLimit(1.0f, -1.0f);
            bool drive = (m_RevoluteFlags & kRevoluteDriveEnabled) != 0;
            if (drive && (m_RevoluteFlags & kRevoluteDriveFreeSpin))
            {
                // Free spin: the drive never holds the joint back.
                const btVector3 axis = m_Bt->getRigidBodyA().getWorldTransform().getBasis() * hinge.getAFrame().getBasis().getColumn(2);
                const float speed = -(m_Bt->getRigidBodyB().getAngularVelocity() - m_Bt->getRigidBodyA().getAngularVelocity()).dot(axis);
                drive = m_DriveVelocity > 0.0f ? speed < m_DriveVelocity : speed > m_DriveVelocity;
            }
            // Bullet's hinge motor is bounded by an impulse per step, so the force is multiplied
            // by the step: 600 at a step of 1/60 allows 10. The largest float means no limit and
            // is passed on unscaled, as scaling would turn it into a finite bound.
            const float impulse = m_DriveForceLimit < 3.4028235e38f ? m_DriveForceLimit * dt : 3.4028235e38f;
            hinge.enableAngularMotor(drive, -m_DriveVelocity, impulse);
        }

    private:
        JointAngularLimitPair m_Limit;
        float m_DriveVelocity = 0.0f;
        float m_DriveForceLimit = 3.4028235e38f;
        uint16_t m_RevoluteFlags = 0;
    };

    // One row along the line between the two anchors, pulling beyond the maximum and pushing
    // inside the minimum; soft when the spring is on.
    class DistanceConstraint final : public btTypedConstraint
    {
    public:
        DistanceConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB)
            : btTypedConstraint(D6_SPRING_2_CONSTRAINT_TYPE, a, b), m_FrameA(frameA), m_FrameB(frameB)
        {
        }
        // Called before each step. The constraint starts with no flags set and adds no row until
        // this has run. The step length is kept because the spring in getInfo2 turns its force
        // into an impulse.
        void Configure(float minimum, float maximum, float tolerance, float stiffness, float damping, uint16_t flags,
                       float dt)
        {
            m_Min = minimum;
            m_Max = maximum;
            m_Tolerance = tolerance;
            m_Stiffness = stiffness;
            m_Damping = damping;
            m_Flags = flags;
            m_Dt = dt;
        }
        float Distance() const { return (WorldB() - WorldA()).length(); }

        // Bullet asks for the row count first and fills the rows afterwards, so the side chosen
        // here is what getInfo2 works from. Between the limits there is no row and the bodies move
        // freely.
        void getInfo1(btConstraintInfo1* info) override
        {
            const float d = Distance();
            m_Side = 0;
            // The tolerance only delays the start of the row; the error is still measured from the
            // limit itself. With a maximum of 2 and a tolerance of 0.025, a distance of 2.02 does
            // nothing, while 2.03 makes a row with an error of 0.03. The maximum is tested first
            // and wins if the two limits overlap.
            if ((m_Flags & kDistanceMaxEnabled) && d > m_Max + m_Tolerance)
                m_Side = 1;
            else if ((m_Flags & kDistanceMinEnabled) && d < m_Min - m_Tolerance)
                m_Side = -1;
            info->m_numConstraintRows = m_Side != 0 ? 1 : 0;
            info->nub = m_Side != 0 ? 5 : 6;
        }
        void getInfo2(btConstraintInfo2* info) override
        {
            const btVector3 pa = WorldA(), pb = WorldB();
            btVector3 n = pb - pa;
            const float d = n.length();
            // Anchors that coincide have no direction between them. An arbitrary unit axis avoids
            // dividing by zero.
            n = d > SIMD_EPSILON ? n / d : btVector3(1, 0, 0);
            // The arms run from each centre of mass to its anchor, in world axes, as the angular
            // parts of the row need them.
            const btVector3 ra = pa - m_rbA.getCenterOfMassPosition();
            const btVector3 rb = pb - m_rbB.getCenterOfMassPosition();
            for (int k = 0; k < 3; ++k)
            {
                // n points from A to B, and the two sides have opposite signs, so the row measures
                // the speed at which the anchors close in. A positive impulse therefore pulls them
                // together and a negative one pushes them apart. The bounds and the spring below
                // rely on this sign.
                info->m_J1linearAxis[k] = n[k];
                info->m_J1angularAxis[k] = ra.cross(n)[k];
                info->m_J2linearAxis[k] = -n[k];
                info->m_J2angularAxis[k] = -rb.cross(n)[k];
            }
            // Positive beyond the maximum, negative inside the minimum, which matches the sign of
            // the impulse that corrects it.
            const float error = d - (m_Side > 0 ? m_Max : m_Min);
            if ((m_Flags & kDistanceSpringEnabled) && m_Dt > 0.0f)
            {
                // The spring's impulse for this step, applied as it is: its bounds meet.
                const float separating =
                    n.dot(m_rbB.getVelocityInLocalPoint(rb) - m_rbA.getVelocityInLocalPoint(ra));
                // Stiffness 100, error 0.1, damping 10 and a separating speed of 0.5 give a force
                // of 15, and over a step of 0.02 an impulse of 0.3.
                float impulse = (m_Stiffness * error + m_Damping * separating) * m_Dt;
                // Damping may outweigh the spring when the anchors already close in fast. With the
                // same numbers and a separating speed of -2 the impulse would be -0.2, a push on
                // the side that should pull, so it is cut to 0.
                impulse = m_Side > 0 ? btMax(impulse, 0.0f) : btMin(impulse, 0.0f);
                // The error only has to drive the solver against the bounds. Both bounds are the
                // wanted impulse, so its size does not matter.
                info->m_constraintError[0] = impulse > 0.0f ? SIMD_INFINITY : -SIMD_INFINITY;
                info->m_lowerLimit[0] = impulse;
                info->m_upperLimit[0] = impulse;
                return;
            }
            // The rigid row asks for a closing speed that removes the erp share of the error in
            // one step. At 60 steps a second, an erp of 0.2 and an error of 0.1, that is 1.2 units
            // a second.
            info->m_constraintError[0] = info->fps * info->erp * error;
            // The bounds are one-sided, so the maximum acts like a rope, which can pull but not
            // push, and the minimum like a stop, which can push but not pull.
            info->m_lowerLimit[0] = m_Side > 0 ? 0.0f : -SIMD_INFINITY;
            info->m_upperLimit[0] = m_Side > 0 ? SIMD_INFINITY : 0.0f;
        }
        // Bullet declares both as pure virtual, so they must exist. Setting a parameter has no
        // effect on this row.
        void setParam(int, btScalar, int) override {}
        btScalar getParam(int, int) const override { return 0.0f; }

    private:
        btVector3 WorldA() const { return (m_rbA.getCenterOfMassTransform() * m_FrameA).getOrigin(); }
        btVector3 WorldB() const { return (m_rbB.getCenterOfMassTransform() * m_FrameB).getOrigin(); }

        btTransform m_FrameA, m_FrameB;
        float m_Min = 0.0f, m_Max = 0.0f, m_Tolerance = 0.0f, m_Stiffness = 0.0f, m_Damping = 0.0f, m_Dt = 0.0f;
        uint16_t m_Flags = 0;
        // 1 while the row pulls back to the maximum, -1 while it pushes out to the minimum, 0 when
        // there is no row. Set by getInfo1 for each solve.
        int m_Side = 0;
    };

    class DistanceJointImpl final : public JointOf<DistanceJoint>
    {
    public:
        using JointOf<DistanceJoint>::JointOf;
        JointType getType() const override { return kJointDistance; }
        float getDistance() const override
        {
            // Measured from where the bodies stand now, not from the last solve. Without a built
            // constraint there are no bodies to measure, and the answer is 0.
            return m_Bt != nullptr ? static_cast<const DistanceConstraint*>(m_Bt)->Distance() : 0.0f;
        }
        void setMinDistance(float distance) override { m_Min = NonNegative(distance); }
        float getMinDistance() const override { return m_Min; }
        void setMaxDistance(float distance) override { m_Max = NonNegative(distance); }
        float getMaxDistance() const override { return m_Max; }
        void setTolerance(float tolerance) override { m_Tolerance = NonNegative(tolerance); }
        float getTolerance() const override { return m_Tolerance; }
        void setStiffness(float stiffness) override { m_Stiffness = NonNegative(stiffness); }
        float getStiffness() const override { return m_Stiffness; }
        void setDamping(float damping) override { m_Damping = NonNegative(damping); }
        float getDamping() const override { return m_Damping; }
        void setDistanceJointFlags(uint16_t flags) override { m_DistanceFlags = flags; }
        uint16_t getDistanceJointFlags() const override { return m_DistanceFlags; }

        btTypedConstraint* Build(btRigidBody& body0, btRigidBody& body1, const btTransform& frame0,
                                 const btTransform& frame1) override
        {
            return new DistanceConstraint(body0, body1, frame0, frame1);
        }
        void BeforeStep(float dt) override
        {
            static_cast<DistanceConstraint*>(m_Bt)->Configure(m_Min, m_Max, m_Tolerance, m_Stiffness, m_Damping,
                                                              m_DistanceFlags, dt);
        }

    private:
        // Written so that a NaN fails the comparison and becomes 0 as well. The minimum and
        // maximum are not checked against each other.
        static float NonNegative(float v) { return v > 0.0f ? v : 0.0f; }
        float m_Min = 0.0f;
        float m_Max = 0.0f;
        float m_Tolerance = 0.025f;
        float m_Stiffness = 0.0f;
        float m_Damping = 0.0f;
        // With the maximum on and its value still 0, a new joint draws its two anchors together
        // until a maximum is set or the flag is cleared.
        uint16_t m_DistanceFlags = kDistanceMaxEnabled;
    };

    class D6JointImpl final : public JointOf<D6Joint>
    {
    public:
        D6JointImpl(PhysicsImpl& physics, RigidActor* actor0, const Pose& frame0, RigidActor* actor1, const Pose& frame1)
            : JointOf<D6Joint>(physics, actor0, frame0, actor1, frame1)
        {
            // With each axis locked, a new joint holds its actors like a fixed joint until motions
            // are set.
            for (int i = 0; i < kD6AxisCount; ++i)
                m_Motions[i] = kD6Locked;
        }
        JointType getType() const override { return kJointD6; }
        void setMotion(D6Axis axis, D6Motion motion) override
        {
            // An axis or motion out of range is ignored without a report, which also keeps the
            // index inside the array.
            if (axis >= 0 && axis < kD6AxisCount && motion >= kD6Locked && motion <= kD6Free)
                m_Motions[axis] = motion;
        }
        D6Motion getMotion(D6Axis axis) const override
        {
            return axis >= 0 && axis < kD6AxisCount ? m_Motions[axis] : kD6Locked;
        }
        void setLinearLimit(const JointLinearLimit& limit) override { m_LinearLimit = limit; }
        JointLinearLimit getLinearLimit() const override { return m_LinearLimit; }
        void setTwistLimit(const JointAngularLimitPair& limit) override
        {
            if (OrderedPair(limit, "setTwistLimit"))
                m_TwistLimit = limit;
        }
        JointAngularLimitPair getTwistLimit() const override { return m_TwistLimit; }
        void setSwingLimit(const JointLimitCone& limit) override { m_SwingLimit = limit; }
        JointLimitCone getSwingLimit() const override { return m_SwingLimit; }
        void setDrive(D6Drive index, const D6JointDrive& drive) override
        {
            if (index >= 0 && index < kD6DriveCount)
                m_Drives[index] = drive;
        }
        D6JointDrive getDrive(D6Drive index) const override
        {
            return index >= 0 && index < kD6DriveCount ? m_Drives[index] : D6JointDrive();
        }
        void setDrivePosition(const Pose& pose) override { m_DrivePosition = pose; }
        Pose getDrivePosition() const override { return m_DrivePosition; }
        void setDriveVelocity(const Vector3f& linear, const Vector3f& angular) override
        {
            m_DriveLinearVelocity = linear;
            m_DriveAngularVelocity = angular;
        }
        void getDriveVelocity(Vector3f& linear, Vector3f& angular) const override
        {
            linear = m_DriveLinearVelocity;
            angular = m_DriveAngularVelocity;
        }
        void setProjectionLinearTolerance(float tolerance) override { m_ProjectionLinear = tolerance; }
        float getProjectionLinearTolerance() const override { return m_ProjectionLinear; }
        void setProjectionAngularTolerance(float tolerance) override { m_ProjectionAngular = tolerance; }
        float getProjectionAngularTolerance() const override { return m_ProjectionAngular; }
        float getTwist() const override { return TwistAngle(RelativeFrame().q); }

        btTypedConstraint* Build(btRigidBody& body0, btRigidBody& body1, const btTransform& frame0,
                                 const btTransform& frame1) override
        {
            return new btGeneric6DofSpring2Constraint(body0, body1, frame0, frame1, RO_XYZ);
        }
        void BeforeStep(float) override
        {
            btGeneric6DofSpring2Constraint& d6 = *static_cast<btGeneric6DofSpring2Constraint*>(m_Bt);
            const float kFree[2] = {1.0f, -1.0f};  // lower above upper: Bullet leaves the axis free
            for (int axis = 0; axis < kD6AxisCount; ++axis)
            {
                // A locked axis keeps these values: a lower and an upper limit both 0 leave no
                // room to move.
                float lower = 0.0f, upper = 0.0f, restitution = 0.0f;
                if (m_Motions[axis] == kD6Free)
                {
                    lower = kFree[0];
                    upper = kFree[1];
                }
                else if (m_Motions[axis] == kD6Limited)
                {
                    // The three linear axes share one limit, each reaching the same distance
                    // either way from 0. They are limited one by one, so the reachable space is a
                    // box and not a sphere.
                    if (axis < kD6Twist)
                    {
                        upper = m_LinearLimit.value;
                        lower = -upper;
                        restitution = m_LinearLimit.restitution;
                    }
                    else if (axis == kD6Twist)
                    {
                        lower = m_TwistLimit.lower;
                        upper = m_TwistLimit.upper;
                        restitution = m_TwistLimit.restitution;
                    }
                    else
                    {
                        // Bullet's middle angle stays inside a quarter turn.
                        float angle = axis == kD6Swing1 ? m_SwingLimit.yAngle : m_SwingLimit.zAngle;
                        if (axis == kD6Swing1 && angle > 1.5607964f)
                            angle = 1.5607964f;
                        // The two swings are also limited separately, each symmetric about 0.
                        upper = angle;
                        lower = -angle;
                        restitution = m_SwingLimit.restitution;
                    }
                }
                // Bullet turns the angles the other way round; free stays free.
                if (axis >= kD6Twist && lower <= upper)
                    d6.setLimit(axis, -upper, -lower);
                else
                    d6.setLimit(axis, lower, upper);
                d6.setBounce(axis, restitution);
                d6.setParam(BT_CONSTRAINT_STOP_ERP, kStopErp, axis);
            }
            const Vector3f target = m_DrivePosition.p;
            const Quaternionf& q = m_DrivePosition.q;
            // Each component is paired with w alone, which is exact for a turn about a single
            // axis: a quarter turn about y gives (0, pi/2, 0).
            const float angles[3] = {2.0f * atan2f(q.x, q.w), 2.0f * atan2f(q.y, q.w), 2.0f * atan2f(q.z, q.w)};
            // A slerp drive with any stiffness or damping takes over all three angular axes, and
            // the twist and swing drives are then ignored.
            const bool slerp = m_Drives[kD6DriveSlerp].stiffness > 0.0f || m_Drives[kD6DriveSlerp].damping > 0.0f;
            for (int axis = 0; axis < kD6AxisCount; ++axis)
            {
                // The linear axes index the drives directly, so the first three drives must stay
                // in the order of the first three axes. Both swing axes share one drive.
                const D6JointDrive& drive = axis < kD6Twist ? m_Drives[axis]
                                            : slerp         ? m_Drives[kD6DriveSlerp]
                                            : axis == kD6Twist ? m_Drives[kD6DriveTwist]
                                                               : m_Drives[kD6DriveSwing];
                const bool spring = drive.stiffness > 0.0f;
                d6.enableSpring(axis, spring);
                if (spring)
                {
                    // The false stops Bullet from lowering the stiffness, and the damping below,
                    // to what it reckons stable for the step: the values act as given.
                    d6.setStiffness(axis, drive.stiffness, false);
                    d6.setDamping(axis, drive.damping, false);
                    // The target angle is negated for the same reason as the angular limits above.
                    d6.setEquilibriumPoint(axis, axis < kD6Twist ? target[axis] : -angles[axis - kD6Twist]);
                }
                const float velocity = axis < kD6Twist ? m_DriveLinearVelocity[axis] : m_DriveAngularVelocity[axis - kD6Twist];
                const bool motor = drive.damping > 0.0f && velocity != 0.0f;
                d6.enableMotor(axis, motor);
                if (motor)
                {
                    d6.setTargetVelocity(axis, axis < kD6Twist ? velocity : -velocity);
                    d6.setMaxMotorForce(axis, drive.forceLimit);
                }
            }
        }

    private:
        D6Motion m_Motions[kD6AxisCount];
        JointLinearLimit m_LinearLimit;
        JointAngularLimitPair m_TwistLimit;
        JointLimitCone m_SwingLimit;
        D6JointDrive m_Drives[kD6DriveCount];
        Pose m_DrivePosition = Pose::Identity();
        Vector3f m_DriveLinearVelocity = Vector3f(0, 0, 0);
        Vector3f m_DriveAngularVelocity = Vector3f(0, 0, 0);
        float m_ProjectionLinear = 1e10f;
        float m_ProjectionAngular = 3.1415927f;
    };
}  // namespace

// Only registers the joint. The Bullet constraint is made later, by Sync, once the actors share a
// scene.
JointImpl::JointImpl(PhysicsImpl& physics, RigidActor* actor0, const Pose& frame0, RigidActor* actor1,
                     const Pose& frame1)
    : m_Physics(physics)
{
    m_Actors[0] = ActorOf(actor0);
    m_Actors[1] = ActorOf(actor1);
    m_Frames[0] = frame0;
    m_Frames[1] = frame1;
    m_Physics.m_Joints.push_back(this);
}

JointImpl::~JointImpl() {}

// The constraint goes first, while the actors are still known and can be refiltered. Then the
// joint leaves the list, so later passes over the joints no longer meet it.
void JointImpl::Release()
{
    RemoveFromWorld();
    m_Physics.m_Joints.remove(this);
}

// These are the values of the last CheckBreak, not a fresh reading, and they stay as they were
// after the joint breaks.
void JointImpl::getForce(Vector3f& linear, Vector3f& angular) const
{
    linear = m_Force;
    angular = m_Torque;
}

void JointImpl::SetActors(RigidActor* actor0, RigidActor* actor1)
{
    ActorImpl* a0 = ActorOf(actor0);
    ActorImpl* a1 = ActorOf(actor1);
    if ((a0 == nullptr && a1 == nullptr) || a0 == a1)
    {
        KIT_REPORT(kErrorInvalidParameter, "setActors: a joint needs two different actors, one may be the world");
        return;
    }
    m_Actors[0] = a0;
    m_Actors[1] = a1;
    // A joint that lost an actor was kept out of every scene; with a new pair it may be built
    // again at the next Sync.
    m_LostActor = false;
    m_Dirty = true;
}

void JointImpl::SetLocalPose(uint32_t index, const Pose& pose)
{
    if (index > 1 || !pose.IsValid())
    {
        KIT_REPORT(kErrorInvalidParameter, "setLocalPose: invalid index or pose");
        return;
    }
    m_Frames[index] = pose;
    m_Dirty = true;
}

void JointImpl::SetBreakForce(float force, float torque)
{
    // The negated tests also turn away a NaN, which a plain "less than zero" would let through.
    if (!(force >= 0.0f) || !(torque >= 0.0f))
    {
        KIT_REPORT(kErrorInvalidParameter, "setBreakForce: thresholds must be zero or more");
        return;
    }
    m_BreakForce = force;
    m_BreakTorque = torque;
}

void JointImpl::SetConstraintFlag(ConstraintFlag flag, bool value)
{
    // Only the kit breaks a joint.
    if (flag == kConstraintBroken)
        return;
    const uint16_t before = m_Flags;
    m_Flags = value ? (uint16_t)(m_Flags | flag) : (uint16_t)(m_Flags & ~flag);
    if ((before ^ m_Flags) & kConstraintCollisionEnabled)
        m_Dirty = true;
}

// The scene the joint belongs in now, or null if it can't be built. At least one dynamic actor
// must be in a scene, and the other must be in the same one or be the world. Two static actors
// give null, as does a dynamic actor in one scene with a static one in another.
SceneImpl* JointImpl::TargetScene() const
{
    if (m_LostActor)
        return nullptr;
    SceneImpl* scene = nullptr;
    for (int side = 0; side < 2; ++side)
        if (m_Actors[side] != nullptr && m_Actors[side]->IsDynamic() && m_Actors[side]->m_Scene != nullptr)
            scene = m_Actors[side]->m_Scene;
    if (scene == nullptr)
        return nullptr;
    for (int side = 0; side < 2; ++side)
        if (m_Actors[side] != nullptr && m_Actors[side]->m_Scene != scene)
            return nullptr;
    return scene;
}

void JointImpl::RemoveFromWorld()
{
    if (m_Bt == nullptr)
        return;
    SceneImpl* scene = m_Scene;
    // Bullet's world holds a plain pointer to the constraint, so it must let go before the delete.
    if (scene != nullptr)
        scene->m_World->removeConstraint(m_Bt);
    delete m_Bt;
    m_Bt = nullptr;
    // Cleared before the refilter, because JointKeepsApart goes by m_Scene and would otherwise
    // still hold the pair apart.
    m_Scene = nullptr;
    if (scene != nullptr && !(m_Flags & kConstraintCollisionEnabled))
        RefilterActors();
}

void JointImpl::RefilterActors()
{
    for (int side = 0; side < 2; ++side)
        if (m_Actors[side] != nullptr)
            m_Actors[side]->RefreshFiltering();
}

void JointImpl::ForgetActor(ActorImpl& actor)
{
    for (int side = 0; side < 2; ++side)
        if (m_Actors[side] == &actor)
        {
            m_Actors[side] = nullptr;
            // A null actor normally means the world. This flag tells the two cases apart; without
            // it the joint would tie the remaining actor to the world.
            m_LostActor = true;
            m_Dirty = true;
        }
}

void JointImpl::Sync(float dt)
{
    // A broken joint is left as it is, even if its actors or frames have changed since.
    if (m_Flags & kConstraintBroken)
        return;
    SceneImpl* target = TargetScene();
    // A rebuild follows from new actors or frames, from a change of scene, or from a moved anchor:
    // a static actor placed elsewhere or a shifted centre of mass. Ordinary motion of a dynamic
    // body does not change its anchor.
    bool rebuild = m_Dirty || target != m_Scene;
    for (int side = 0; side < 2 && !rebuild; ++side)
        rebuild = !SamePose(SideAnchor(m_Actors[side]), m_BuiltAnchors[side]);
    if (!rebuild)
    {
        if (m_Bt != nullptr)
            BeforeStep(dt);
        return;
    }
    // Remembered before the flag is cleared, since only new actors or frames wake the bodies, not
    // a moved anchor.
    const bool changed = m_Dirty;
    RemoveFromWorld();
    m_Dirty = false;
    if (target == nullptr)
        return;
    // New actors or frames move the bodies: they wake.
    if (changed)
        for (int side = 0; side < 2; ++side)
            if (m_Actors[side] != nullptr && m_Actors[side]->IsDynamic() && !m_Actors[side]->IsKinematic())
                static_cast<DynamicImpl*>(m_Actors[side])->wakeUp();
    btRigidBody* bodies[2];
    btTransform frames[2];
    for (int side = 0; side < 2; ++side)
    {
        ActorImpl* actor = m_Actors[side];
        m_BuiltAnchors[side] = SideAnchor(actor);
        bodies[side] = actor != nullptr && actor->IsDynamic() ? static_cast<DynamicImpl*>(actor)->m_Body
                                                              : &btTypedConstraint::getFixedBody();
        // With the centre of mass at (0, 1, 0) in the actor and the joint frame at (0, 3, 0), both
        // unrotated, Bullet gets (0, 2, 0).
        frames[side] = ToBt(m_BuiltAnchors[side] * m_Frames[side]);
    }
    m_Bt = Build(*bodies[0], *bodies[1], frames[0], frames[1]);
    // Bullet writes the applied forces into this joint's own member, where CheckBreak reads them,
    // so the joint must outlive the constraint.
    m_Bt->setJointFeedback(&m_Feedback);
    m_Bt->enableFeedback(true);
    // Bullet's own collision switch keeps references on the shared fixed body; the pair
    // filter asks JointKeepsApart instead.
    target->m_World->addConstraint(m_Bt, false);
    // Set before the refilter, as JointKeepsApart counts only joints whose m_Scene is the scene it
    // is asked about.
    m_Scene = target;
    if (!(m_Flags & kConstraintCollisionEnabled))
        RefilterActors();
    // The new constraint has none of the joint's limits or drives yet, and needs them for the step
    // about to run.
    BeforeStep(dt);
}

Pose JointImpl::RelativeFrame() const
{
    if (m_Bt == nullptr)
        return Pose::Identity();
    // Bullet's transform is that of the centre of mass; the anchor leads back to the actor, and
    // the joint frame from there to the joint. The result is side 1's frame as seen from side 0.
    const Pose world0 = FromBt(m_Bt->getRigidBodyA().getWorldTransform()) * m_BuiltAnchors[0] * m_Frames[0];
    const Pose world1 = FromBt(m_Bt->getRigidBodyB().getWorldTransform()) * m_BuiltAnchors[1] * m_Frames[1];
    return world0.Inverse() * world1;
}

bool JointImpl::CheckBreak(float dt)
{
    // The step only serves as a test here: Bullet's feedback is already a force, not an impulse.
    // Zero, negative and NaN steps are all turned away.
    if (m_Bt == nullptr || (m_Flags & kConstraintBroken) || !(dt > 0.0f))
        return false;
    // The force on actor 0's side and its torque about the joint frame there.
    const btRigidBody& body0 = m_Bt->getRigidBodyA();
    const Vector3f force = FromBt(m_Feedback.m_appliedForceBodyA);
    // The fixed body stands at the origin, so both cases are the body's transform.
    const btTransform frame0 = body0.getWorldTransform() * ToBt(m_BuiltAnchors[0] * m_Frames[0]);
    const Vector3f lever = FromBt(frame0.getOrigin() - body0.getCenterOfMassPosition());
    m_Force = force;
    // Bullet gives the torque about the centre of mass, so the part that comes from the force's
    // lever is taken off. A lever of (1, 0, 0) and a force of (0, 10, 0) account for (0, 0, 10),
    // and only the rest loads the joint.
    m_Torque = FromBt(m_Feedback.m_appliedTorqueBodyA) - Cross(lever, force);
    // Squares save the roots. A force exactly at the threshold still holds: (3, 4, 0) gives 25
    // against a limit of 5 squared. Very large thresholds overflow to infinity when squared, and
    // the joint then does not break.
    const bool broken = SqrMagnitude(m_Force) > m_BreakForce * m_BreakForce ||
                        SqrMagnitude(m_Torque) > m_BreakTorque * m_BreakTorque;
    if (!broken)
        return false;
    // The flag comes before the refilter, because JointKeepsApart passes over broken joints. It
    // also makes this function return true only once per break.
    m_Flags |= kConstraintBroken;
    // Disabled but not deleted: the constraint stays in the world, so angles and distances can
    // still be read.
    m_Bt->setEnabled(false);
    if (!(m_Flags & kConstraintCollisionEnabled))
        RefilterActors();
    return true;
}

// [SECTION] The physics and the scene side
void PhysicsImpl::DetachJoints(ActorImpl& actor, SceneImpl& scene)
{
    for (int i = 0; i < m_Joints.size(); ++i)
        if (m_Joints[i]->m_Scene == &scene && m_Joints[i]->Uses(actor))
        {
            // This leaves the joint list itself unchanged, so the loop's index stays valid.
            m_Joints[i]->RemoveFromWorld();
            // Marks the joint for a full build, waking its bodies, if its actors share a scene
            // again.
            m_Joints[i]->m_Dirty = true;
        }
}

bool SceneImpl::JointKeepsApart(const ActorImpl& a, const ActorImpl& b) const
{
    const btAlignedObjectArray<JointImpl*>& joints = m_Physics.m_Joints;
    for (int i = 0; i < joints.size(); ++i)
    {
        const JointImpl& joint = *joints[i];
        // Both actors must belong to the joint, so one tied to the world keeps no pair apart. The
        // last test is needed because an actor paired with itself would match twice.
        if (joint.m_Scene == this && !(joint.m_Flags & (kConstraintCollisionEnabled | kConstraintBroken)) &&
            joint.Uses(a) && joint.Uses(b) && &a != &b)
            return true;
    }
    return false;
}

void SceneImpl::SyncJoints(float dt)
{
    btAlignedObjectArray<JointImpl*>& joints = m_Physics.m_Joints;
    // The first test catches joints that must leave this scene, the second those that should enter
    // it. A joint that fits neither is left to other scenes.
    for (int i = 0; i < joints.size(); ++i)
        if (joints[i]->m_Scene == this || joints[i]->TargetScene() == this)
            joints[i]->Sync(dt);
}

void SceneImpl::ReportBrokenJoints()
{
    // The breaks are collected first and reported in one call after the loop, so a callback that
    // releases joints can't disturb the walk over the list. Joints break even if no callback is
    // set.
    btAlignedObjectArray<ConstraintInfo> broken;
    btAlignedObjectArray<JointImpl*>& joints = m_Physics.m_Joints;
    for (int i = 0; i < joints.size(); ++i)
        if (joints[i]->m_Scene == this && joints[i]->CheckBreak(m_StepDt))
        {
            ConstraintInfo info;
            info.constraint = static_cast<Constraint*>(joints[i]);
            info.externalReference = joints[i]->Kit().userData;
            info.type = joints[i]->Kit().getType();
            broken.push_back(info);
        }
    if (broken.size() > 0 && m_Callback != nullptr)
        m_Callback->onConstraintBreak(&broken[0], (uint32_t)broken.size());
}

// [SECTION] Creation
namespace
{
    bool JointArgumentsValid(RigidActor* actor0, const Pose& frame0, RigidActor* actor1, const Pose& frame1)
    {
        // A single null actor is allowed and stands for the world.
        if ((actor0 == nullptr && actor1 == nullptr) || actor0 == actor1 || !frame0.IsValid() || !frame1.IsValid())
        {
            KIT_REPORT(kErrorInvalidParameter, "joint creation: two different actors (one may be the world) and "
                                               "valid frames are needed");
            return false;
        }
        return true;
    }
}  // namespace

DistanceJoint* DistanceJointCreate(Physics& physics, RigidActor* actor0, const Pose& frame0, RigidActor* actor1,
                                   const Pose& frame1)
{
    if (!JointArgumentsValid(actor0, frame0, actor1, frame1))
        return nullptr;
    // The new joint has no effect until its scene next syncs its joints, which is when the Bullet
    // constraint is built.
    return KitNew<DistanceJointImpl>(static_cast<PhysicsImpl&>(physics), actor0, frame0, actor1, frame1);
}

RevoluteJoint* RevoluteJointCreate(Physics& physics, RigidActor* actor0, const Pose& frame0, RigidActor* actor1,
                                   const Pose& frame1)
{
    if (!JointArgumentsValid(actor0, frame0, actor1, frame1))
        return nullptr;
    return KitNew<RevoluteJointImpl>(static_cast<PhysicsImpl&>(physics), actor0, frame0, actor1, frame1);
}

D6Joint* D6JointCreate(Physics& physics, RigidActor* actor0, const Pose& frame0, RigidActor* actor1, const Pose& frame1)
{
    if (!JointArgumentsValid(actor0, frame0, actor1, frame1))
        return nullptr;
    return KitNew<D6JointImpl>(static_cast<PhysicsImpl&>(physics), actor0, frame0, actor1, frame1);
}

FixedJoint* FixedJointCreate(Physics& physics, RigidActor* actor0, const Pose& frame0, RigidActor* actor1,
                             const Pose& frame1)
{
    if (!JointArgumentsValid(actor0, frame0, actor1, frame1))
        return nullptr;
    return KitNew<FixedJointImpl>(static_cast<PhysicsImpl&>(physics), actor0, frame0, actor1, frame1);
}
}  // namespace physicskit
