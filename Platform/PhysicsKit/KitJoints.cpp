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
        if (actor == nullptr)
            return Pose::Identity();
        if (actor->IsDynamic())
            return static_cast<const DynamicImpl*>(actor)->getCMassLocalPose().Inverse();
        return actor->GetPose();
    }

    bool SamePose(const Pose& a, const Pose& b)
    {
        return a.p == b.p && a.q.x == b.q.x && a.q.y == b.q.y && a.q.z == b.q.z && a.q.w == b.q.w;
    }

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
}  // namespace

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

void JointImpl::Release()
{
    RemoveFromWorld();
    m_Physics.m_Joints.remove(this);
}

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
    if (scene != nullptr)
        scene->m_World->removeConstraint(m_Bt);
    delete m_Bt;
    m_Bt = nullptr;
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
            m_LostActor = true;
            m_Dirty = true;
        }
}

void JointImpl::Sync()
{
    if (m_Flags & kConstraintBroken)
        return;
    SceneImpl* target = TargetScene();
    bool rebuild = m_Dirty || target != m_Scene;
    for (int side = 0; side < 2 && !rebuild; ++side)
        rebuild = !SamePose(SideAnchor(m_Actors[side]), m_BuiltAnchors[side]);
    if (!rebuild)
        return;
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
        frames[side] = ToBt(m_BuiltAnchors[side] * m_Frames[side]);
    }
    m_Bt = Build(*bodies[0], *bodies[1], frames[0], frames[1]);
    m_Bt->setJointFeedback(&m_Feedback);
    m_Bt->enableFeedback(true);
    // Bullet's own collision switch keeps references on the shared fixed body; the pair
    // filter asks JointKeepsApart instead.
    target->m_World->addConstraint(m_Bt, false);
    m_Scene = target;
    if (!(m_Flags & kConstraintCollisionEnabled))
        RefilterActors();
}

bool JointImpl::CheckBreak(float dt)
{
    if (m_Bt == nullptr || (m_Flags & kConstraintBroken) || !(dt > 0.0f))
        return false;
    // The force on actor 0's side and its torque about the joint frame there.
    const btRigidBody& body0 = m_Bt->getRigidBodyA();
    const Vector3f force = FromBt(m_Feedback.m_appliedForceBodyA);
    // The fixed body stands at the origin, so both cases are the body's transform.
    const btTransform frame0 = body0.getWorldTransform() * ToBt(m_BuiltAnchors[0] * m_Frames[0]);
    const Vector3f lever = FromBt(frame0.getOrigin() - body0.getCenterOfMassPosition());
    m_Force = force;
    m_Torque = FromBt(m_Feedback.m_appliedTorqueBodyA) - Cross(lever, force);
    const bool broken = SqrMagnitude(m_Force) > m_BreakForce * m_BreakForce ||
                        SqrMagnitude(m_Torque) > m_BreakTorque * m_BreakTorque;
    if (!broken)
        return false;
    m_Flags |= kConstraintBroken;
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
            m_Joints[i]->RemoveFromWorld();
            m_Joints[i]->m_Dirty = true;
        }
}

bool SceneImpl::JointKeepsApart(const ActorImpl& a, const ActorImpl& b) const
{
    const btAlignedObjectArray<JointImpl*>& joints = m_Physics.m_Joints;
    for (int i = 0; i < joints.size(); ++i)
    {
        const JointImpl& joint = *joints[i];
        if (joint.m_Scene == this && !(joint.m_Flags & (kConstraintCollisionEnabled | kConstraintBroken)) &&
            joint.Uses(a) && joint.Uses(b) && &a != &b)
            return true;
    }
    return false;
}

void SceneImpl::SyncJoints()
{
    btAlignedObjectArray<JointImpl*>& joints = m_Physics.m_Joints;
    for (int i = 0; i < joints.size(); ++i)
        if (joints[i]->m_Scene == this || joints[i]->TargetScene() == this)
            joints[i]->Sync();
}

void SceneImpl::ReportBrokenJoints()
{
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
        if ((actor0 == nullptr && actor1 == nullptr) || actor0 == actor1 || !frame0.IsValid() || !frame1.IsValid())
        {
            KIT_REPORT(kErrorInvalidParameter, "joint creation: two different actors (one may be the world) and "
                                               "valid frames are needed");
            return false;
        }
        return true;
    }
}  // namespace

FixedJoint* FixedJointCreate(Physics& physics, RigidActor* actor0, const Pose& frame0, RigidActor* actor1,
                             const Pose& frame1)
{
    if (!JointArgumentsValid(actor0, frame0, actor1, frame1))
        return nullptr;
    return KitNew<FixedJointImpl>(static_cast<PhysicsImpl&>(physics), actor0, frame0, actor1, frame1);
}
}  // namespace physicskit
