/*
 * Turns transform changes into a moving-or-still state and a carve version, and hands out the
 * obstacle's shape in world space. Transform messages only collect change bits;
 * UpdateMovementState weighs them against the last snapshot through HasMoved, and TakeSnapshot
 * stores the new pose and clears the bits. Loading, fitting to the renderer and registration set
 * the forced bit, so the next update renews snapshot and version whatever the distance. The shape
 * methods read the live transform, not the snapshot. Transfer also converts two older layouts to
 * centre and half extents.
 */
#include "Runtime/NavMesh/Components/NavMeshObstacle.h"

#include <math.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/NavMesh/Carving/CarveShape.h"
#include "Runtime/NavMesh/Components/NavMeshComponentBounds.h"
#include "Runtime/NavMesh/Geometry/ObstacleShapes.h"
#include "Runtime/NavMesh/Manager/NavigationManager.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(NavMeshObstacle, 208, &NavMeshObstacle::InitializeClass, nullptr, nullptr);

namespace nav_mesh_obstacle
{
    constexpr int kObstacleVersion = 3;
    constexpr int kRadiusAndHeightVersion = 1;
    constexpr int kSizeVersion = 2;
    constexpr float kMinimumExtent = 1e-5f;
    constexpr float kMinimumThreshold = 1e-5f;
    // While moving, only a move beyond this part of the threshold restarts the timer.
    constexpr float kStillThresholdFraction = 0.1f;
    constexpr float kSnapStep = 0.001f;
    const Vector3f kDefaultExtents(0.5f, 1.0f, 0.5f);
    const Vector3f kDefaultBoxExtents(0.5f, 0.5f, 0.5f);

    void OnTransformChangedMessage(Object* receiver, int, MessageData& data)
    {
        static_cast<NavMeshObstacle*>(receiver)->OnTransformChanged(data.GetData<int>());
    }

    // The sender passes the velocity by address.
    void OnDidVelocityChangeMessage(Object* receiver, int, MessageData& data)
    {
        if (const Vector3f* velocity = data.GetData<const Vector3f*>())
            static_cast<NavMeshObstacle*>(receiver)->OnDidVelocityChange(*velocity);
    }

    // Rounds to the nearest thousandth: 0.1234 becomes floor(123.4 + 0.5) * 0.001 = 0.123.
    float Snap(float v) { return floorf(v / kSnapStep + 0.5f) * kSnapStep; }
    Vector3f Snap(const Vector3f& v) { return Vector3f(Snap(v.x), Snap(v.y), Snap(v.z)); }
    Vector3f Abs(const Vector3f& v) { return Vector3f(fabsf(v.x), fabsf(v.y), fabsf(v.z)); }
    // Kept when greater than the floor (NaN fails the test).
    float AtLeast(float value, float floor) { return value > floor ? value : floor; }

    // Column i of the rotation matrix is the world direction of local axis i. Scale is not part of
    // it; GetScaledExtents puts that into the extents.
    void AxesOf(const Quaternionf& rotation, Vector3f axes[3])
    {
        Matrix3x3f m;
        QuaternionToMatrix(rotation, m);
        for (int i = 0; i < 3; ++i)
            axes[i] = Vector3f(m.Get(0, i), m.Get(1, i), m.Get(2, i));
    }
}

// [SECTION] Construction and class
NavMeshObstacle::NavMeshObstacle(MemLabelIdentifier label, CreationMode mode)
    : Behaviour(label, mode), m_ManagerIndex(-1), m_Velocity(0.0f, 0.0f, 0.0f), m_LastPosition(0.0f, 0.0f, 0.0f),
      m_LastRotation(Quaternionf::identity), m_LastScale(1.0f, 1.0f, 1.0f), m_ExtentsLengthSq(0.0f), m_ChangeFlags(kSnapshotForced),
      m_Moving(0), m_StationaryTime(0.0f), m_CarveVersion(0)
{
    // Sets the serialized fields, which the initializer list leaves out. Inside a constructor the
    // virtual call runs this class's Reset, not an override further down.
    Reset();
}

void NavMeshObstacle::InitializeClass()
{
    MessageHandler& messages = GetMessageHandler();
    messages.RegisterMessageCallback(*::TypeOf<NavMeshObstacle>(), EngineMessages::OnTransformChanged,
                                     &nav_mesh_obstacle::OnTransformChangedMessage, ::TypeOf<int>());
    messages.RegisterMessageCallback(*::TypeOf<NavMeshObstacle>(), EngineMessages::OnDidVelocityChange,
                                     &nav_mesh_obstacle::OnDidVelocityChangeMessage, ::TypeOf<Vector3f>());
}

// [SECTION] Object overrides
void NavMeshObstacle::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    m_ChangeFlags |= kSnapshotForced;
}

void NavMeshObstacle::CheckConsistency()
{
    using namespace nav_mesh_obstacle;
    if (m_Shape != kShapeBox)
        m_Shape = kShapeCapsule;
    m_Extents = Vector3f(AtLeast(m_Extents.x, kMinimumExtent), AtLeast(m_Extents.y, kMinimumExtent), AtLeast(m_Extents.z, kMinimumExtent));
    m_MoveThreshold = AtLeast(m_MoveThreshold, 0.0f);
    m_TimeToStationary = AtLeast(m_TimeToStationary, 0.0f);
}

void NavMeshObstacle::Reset()
{
    Super::Reset();
    m_Shape = kShapeBox;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Extents = nav_mesh_obstacle::kDefaultExtents;
    m_Carve = false;
    m_CarveOnlyStationary = true;
    m_MoveThreshold = 0.1f;
    m_TimeToStationary = 0.5f;
}

void NavMeshObstacle::ResetToContext()
{
    using namespace nav_mesh_obstacle;
    if (m_Shape != kShapeCapsule && m_Shape != kShapeBox)
    {
        ErrorStringObject("Unknown NavMeshObstacle shape", GetInstanceID());
        return;
    }
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateNavMeshLocalAABB(GetGameObject(), bounds))
    {
        const Vector3f& e = bounds.m_Extent;
        m_Center = Snap(bounds.m_Center);
        if (m_Shape == kShapeCapsule)
        {
            // A capsule has one radius, so the wider horizontal side wins and the capsule is not
            // narrower than the box on either axis: extents (0.3, 1, 0.5) give (0.5, 1, 0.5).
            const float radius = Snap(fmaxf(Snap(e.x), Snap(e.z)));
            m_Extents = Vector3f(radius, Snap(e.y), radius);
        }
        else
            m_Extents = Snap(e);
    }
    else
    {
        m_Center = Vector3f(0.0f, 0.0f, 0.0f);
        m_Extents = m_Shape == kShapeCapsule ? kDefaultExtents : kDefaultBoxExtents;
    }
    m_ChangeFlags |= kSnapshotForced;
}

uint32_t NavMeshObstacle::QuerySupportedMessages()
{
    const EngineMessage& message = EngineMessages::OnDidVelocityChange;
    // The unsigned cast sends a negative index into the same test as one of 32 or more; shifting a
    // 32-bit value by either would be undefined. Index 5 would give the mask 32.
    if (!message.HasOption(kMessageSupported) || (uint32_t)message.index >= 32)
        return 0;
    return 1u << message.index;
}

void NavMeshObstacle::AddToManager()
{
    if (NavigationManager* manager = GetNavigationManager())
        manager->RegisterObstacle(*this, m_ManagerIndex);
    // Makes the first update after registration take a fresh pose and raise the version, so
    // nothing depends on a snapshot from before the component was disabled.
    m_ChangeFlags |= kSnapshotForced;
}

void NavMeshObstacle::RemoveFromManager()
{
    if (NavigationManager* manager = GetNavigationManager(); manager != nullptr && m_ManagerIndex != -1)
        manager->UnregisterObstacle(m_ManagerIndex);
}

// [SECTION] Messages
void NavMeshObstacle::OnTransformChanged(int mask)
{
    if ((mask & kPositionChanged) != 0)
        m_ChangeFlags |= kChangedPosition;
    if ((mask & kRotationChanged) != 0)
        m_ChangeFlags |= kChangedRotation;
    if ((mask & kScaleChanged) != 0)
        m_ChangeFlags |= kChangedScale;
}

// Only stored here. Whether the obstacle counts as moving is judged from its transform, so a
// velocity alone does not set m_Moving.
void NavMeshObstacle::OnDidVelocityChange(const Vector3f& velocity) { m_Velocity = velocity; }

// [SECTION] Movement
Transform* NavMeshObstacle::GetTransform() const
{
    return GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryComponent<Transform>() : nullptr;
}

// Tests position, rotation and scale separately and does not add them up: with a threshold of 0.1,
// a shift of 0.08 together with a small turn can still count as no move. Distances are taken from
// the last snapshot, not the last frame, so slow drift adds up until it passes the threshold.
// Without change bits the transform is not even read.
bool NavMeshObstacle::HasMoved(float threshold) const
{
    if (m_ChangeFlags == 0)
        return false;
    if ((m_ChangeFlags & kSnapshotForced) != 0)
        return true;
    const Transform* transform = GetTransform();
    if (transform == nullptr)
        return false;
    const float thresholdSq = threshold * threshold;
    if ((m_ChangeFlags & kChangedPosition) != 0 && SqrMagnitude(transform->GetPosition() - m_LastPosition) > thresholdSq)
        return true;
    if ((m_ChangeFlags & kChangedRotation) != 0)
    {
        // A quaternion and its negative are the same rotation, hence the absolute value; the cap
        // at 1 keeps rounding from handing acosf a value that yields NaN. A dot of 0.7071 means a
        // turn of about 90 degrees.
        const float angle = 2.0f * acosf(fminf(fabsf(Dot(m_LastRotation, transform->GetRotation())), 1.0f));
        if (angle * angle * SqrMagnitude(m_LastScale) * m_ExtentsLengthSq > thresholdSq)
            return true;
    }
    if ((m_ChangeFlags & kChangedScale) != 0 && SqrMagnitude(m_LastScale - transform->GetLossyScale()) * m_ExtentsLengthSq > thresholdSq)
        return true;
    return false;
}

void NavMeshObstacle::TakeSnapshot()
{
    if (const Transform* transform = GetTransform())
    {
        m_LastPosition = transform->GetPosition();
        m_LastRotation = transform->GetRotation();
        m_LastScale = transform->GetLossyScale();
    }
    // Kept with the pose so that HasMoved can turn an angle or a scale change into a distance. It
    // must follow any change of the extents, which is why fitting to the renderer forces a
    // snapshot. Extents (0.5, 1, 0.5) at unit scale give 1.5.
    m_ExtentsLengthSq = SqrMagnitude(GetScaledExtents());
    m_ChangeFlags = 0;
}

void NavMeshObstacle::UpdateMovementState()
{
    using namespace nav_mesh_obstacle;
    const TimeManager* time = GetTimeManagerIfExists();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    const float threshold = fmaxf(m_MoveThreshold, kMinimumThreshold);
    // Handled before the other cases because the snapshot clears all bits: the HasMoved calls
    // below then return false, so a forced refresh neither starts movement nor raises the version
    // twice.
    if ((m_ChangeFlags & kSnapshotForced) != 0)
    {
        ++m_CarveVersion;
        TakeSnapshot();
    }
    if (!m_CarveOnlyStationary)
    {
        if (HasMoved(threshold))
        {
            ++m_CarveVersion;
            TakeSnapshot();
        }
        // In this mode the obstacle never counts as moving, so it stays eligible for carving while
        // it travels, with a new version for each move beyond the threshold. Clearing both also
        // drops state left from the other mode.
        m_Moving = 0;
        m_StationaryTime = 0.0f;
        return;
    }
    if (m_Moving != 0)
    {
        // A smaller move keeps its change bits and the old snapshot, so creeping is measured from
        // the same point until it passes the limit and restarts the timer. The version stays as it
        // is during the movement.
        if (HasMoved(fmaxf(kStillThresholdFraction * m_MoveThreshold, kMinimumThreshold)))
        {
            m_StationaryTime = 0.0f;
            TakeSnapshot();
            return;
        }
        m_StationaryTime += deltaTime;
        if (m_StationaryTime > m_TimeToStationary)
        {
            m_Moving = 0;
            // The resting pose differs from the one at the start of the movement, so the shape has
            // to be carved anew here.
            ++m_CarveVersion;
        }
    }
    else if (HasMoved(threshold))
    {
        m_Moving = 1;
        m_StationaryTime = 0.0f;
        ++m_CarveVersion;
        TakeSnapshot();
    }
}

// [SECTION] Shape in world space
Vector3f NavMeshObstacle::GetScaledExtents() const
{
    const Transform* transform = GetTransform();
    // A mirrored object has a negative scale, which must not give negative half sizes. Scale (-2,
    // 1, 3) on a capsule with extents (0.5, 1, 0.5) gives radius 3 * 0.5 = 1.5 and half height 1.
    const Vector3f s = transform != nullptr ? nav_mesh_obstacle::Abs(transform->GetLossyScale()) : Vector3f(1.0f, 1.0f, 1.0f);
    if (m_Shape != kShapeCapsule)
        return Vector3f(s.x * m_Extents.x, s.y * m_Extents.y, s.z * m_Extents.z);
    const float radius = fmaxf(s.x, s.z) * m_Extents.x;
    return Vector3f(radius, s.y * m_Extents.y, radius);
}

void NavMeshObstacle::GetWorldCenterAndAxes(Vector3f& centre, Vector3f axes[3]) const
{
    const Transform* transform = GetTransform();
    centre = transform != nullptr ? transform->TransformPoint(m_Center) : m_Center;
    nav_mesh_obstacle::AxesOf(transform != nullptr ? transform->GetRotation() : Quaternionf::identity, axes);
}

void NavMeshObstacle::GetCarveShape(CarveShape& out) const
{
    Vector3f axes[3];
    out.kind = m_Shape;
    out.extents = GetScaledExtents();
    GetWorldCenterAndAxes(out.centre, axes);
    out.xAxis = axes[0];
    out.yAxis = axes[1];
    out.zAxis = axes[2];
    // Half size of the world-aligned box around the turned shape, so the bounds enclose it
    // whatever its rotation.
    Vector3f half;
    if (m_Shape != kShapeCapsule)
        CalcBoxExtents(half, out.extents, out.xAxis, out.yAxis, out.zAxis);
    else
        CalcCapsuleExtents(half, out.extents, out.xAxis, out.yAxis, out.zAxis);
    out.bounds = MinMaxAABB(out.centre - half, out.centre + half);
}

// [SECTION] Serialized form
template<class TransferFunction>
void NavMeshObstacle::Transfer(TransferFunction& transfer)
{
    using namespace nav_mesh_obstacle;
    Super::Transfer(transfer);
    transfer.SetVersion(kObstacleVersion);
    // Goes through a copy that is stored back only when reading, so writing leaves the component
    // untouched.
    int32_t shape = m_Shape;
    transfer.Transfer(shape, "m_Shape");
    if constexpr (TransferFunction::IsReading())
        m_Shape = shape;
    transfer.Transfer(m_Extents, "m_Extents");
    transfer.Transfer(m_MoveThreshold, "m_MoveThreshold");
    transfer.Transfer(m_Carve, "m_Carve");
    transfer.Transfer(m_CarveOnlyStationary, "m_CarveOnlyStationary");
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_TimeToStationary, "m_TimeToStationary");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // A field missing from the old data keeps the value read so far.
        if (transfer.IsStoredVersion(kRadiusAndHeightVersion))
        {
            // Each old field starts from the current value, so a missing one changes nothing. A
            // height of 2 gives half height 1 and centre y 1, which puts the capsule's base at
            // local y 0.
            float radius = m_Extents.x;
            transfer.Transfer(radius, "m_Radius");
            if (transfer.DidReadLastField())
                m_Extents.x = m_Extents.z = radius;
            float height = m_Extents.y * 2.0f;
            transfer.Transfer(height, "m_Height");
            if (transfer.DidReadLastField())
            {
                m_Extents.y = height * 0.5f;
                m_Center.y = height * 0.5f;
            }
            m_Shape = kShapeCapsule;
            // Set after the normal fields, so it overrides the default: converted data goes on
            // carving while it moves.
            m_CarveOnlyStationary = false;
        }
        else if (transfer.IsStoredVersion(kSizeVersion))
        {
            // The meaning of the size depends on the shape, which was read above. A box of (2, 4,
            // 2) becomes extents (1, 2, 1). For a capsule only the height is halved: (0.5, 2, 0.5)
            // becomes (0.5, 1, 0.5) with centre y 1.
            Vector3f size(0.0f, 0.0f, 0.0f);
            transfer.Transfer(size, "m_Size");
            if (transfer.DidReadLastField())
            {
                if (m_Shape == kShapeBox)
                    m_Extents = size * 0.5f;
                else if (m_Shape == kShapeCapsule)
                {
                    m_Extents = Vector3f(size.x, size.y * 0.5f, size.z);
                    m_Center.y = size.y * 0.5f;
                }
            }
            m_CarveOnlyStationary = false;
        }
    }
}

MORVA_IMPLEMENT_TRANSFERS(NavMeshObstacle)
