#pragma once
// [SECTION] NavMeshObstacle (class 208): a scene component that blocks navigation agents.
// While enabled on an active game object it is registered with the navigation manager (its
// index there in managerIndex, -1 while not registered); the first obstacle brings up the
// manager's run-time state. The shape is a vertical capsule (radius extents.x, half height
// extents.y) or a box, centre and half extents in the object's local space.
//
// Each frame after the scripts' Update the manager calls UpdateMovementState, then either
// carves the obstacle into the tiles (m_Carve and not moving) or keeps it as a crowd
// obstacle the agents steer around. With m_CarveOnlyStationary a move beyond
// m_MoveThreshold makes it moving; more than m_TimeToStationary seconds without a move
// beyond a tenth of the threshold make it stationary again. carveVersion grows whenever the
// carve shape must be carved anew; the carving compares it with the version it carved.
//
// Serialized form, version 3, after Behaviour's: m_Shape (int), m_Extents, m_MoveThreshold,
// m_Carve, m_CarveOnlyStationary, align, m_Center, m_TimeToStationary. Version 1 stored a
// capsule as m_Radius and m_Height, version 2 the full size as m_Size; a missing old field
// keeps the current value. Main thread only.

#include <stdint.h>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"

struct CarveShape;
class Transform;

class NavMeshObstacle : public Behaviour
{
    MORVA_OBJECT_CLASS(NavMeshObstacle, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 208 };
    enum Shape : int32_t
    {
        kShapeCapsule = 0,
        kShapeBox = 1,
    };
    // changeFlags bits.
    enum ChangeFlags : uint32_t
    {
        kChangedPosition = 1u << 0,
        kChangedRotation = 1u << 1,
        kChangedScale = 1u << 2,
        kSnapshotForced = 1u << 3,
    };

    NavMeshObstacle(MemLabelIdentifier label, CreationMode mode);

    static void InitializeClass();

    // [SECTION] Object overrides
    void AwakeAfterLoad(int mode) override;
    // A shape other than the box becomes a capsule; extents at least 1e-5 (NaN too); a
    // threshold or time not above 0 becomes 0.
    void CheckConsistency() override;
    void Reset() override;
    // Fits centre and extents to the renderer box (snapped to 0.001).
    void ResetToContext() override;
    uint32_t QuerySupportedMessages() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // [SECTION] Messages
    void OnTransformChanged(int mask);
    void OnDidVelocityChange(const Vector3f& velocity);

    // [SECTION] Movement
    bool HasMoved(float threshold) const;
    void TakeSnapshot();
    void UpdateMovementState();

    // [SECTION] Shape in world space
    Vector3f GetScaledExtents() const;
    void GetWorldCenterAndAxes(Vector3f& centre, Vector3f axes[3]) const;
    void GetCarveShape(CarveShape& out) const;

    // [SECTION] Fields
    int32_t GetManagerIndex() const { return m_ManagerIndex; }
    int32_t GetCarveVersion() const { return m_CarveVersion; }
    bool IsMoving() const { return m_Moving != 0; }
    float GetStationaryTime() const { return m_StationaryTime; }
    uint32_t GetChangeFlags() const { return m_ChangeFlags; }
    const Vector3f& GetVelocity() const { return m_Velocity; }

    int32_t m_Shape;  // Shape
    Vector3f m_Center;
    Vector3f m_Extents;
    bool m_Carve;
    bool m_CarveOnlyStationary;
    float m_MoveThreshold;
    float m_TimeToStationary;

protected:
    ~NavMeshObstacle() override {}

private:
    friend class NavigationManager;
    Transform* GetTransform() const;

    int32_t m_ManagerIndex;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    Quaternionf m_LastRotation;
    Vector3f m_LastScale;
    float m_ExtentsLengthSq;
    uint32_t m_ChangeFlags;  // ChangeFlags
    int32_t m_Moving;
    float m_StationaryTime;
    int32_t m_CarveVersion;
};
