#pragma once
// [SECTION] Transform: position, rotation and scale of a game object in a tree.
// Every game object carries one transform (entry 0 of its component list). Each transform
// has an optional father (m_Father) and ordered children (m_Children). The live local
// values of a whole tree sit in one TransformHierarchy owned by its root; the serialized
// fields m_LocalRotation / m_LocalPosition / m_LocalScale are only a copy while the
// transform has a hierarchy (copied in when the tree's hierarchy is built or an inactive
// awake runs, copied out before a binary write and when the hierarchy is released).
//
// Sections: the class (class hooks, object overrides), structure (parenting, sibling
// order, paths and searches), hierarchy management, change messages, spatial reads and
// writes (TransformSpatial.cpp), scene roots.
//
// Writes come in three flavours:
//   notifying   SetLocalPosition ...           mark, send "OnTransformChanged", queue
//   deferred    SetLocalPositionDeferred ...   mark, leave the flag in the node's byte;
//                                              SendPendingTransformChanged flushes it
//   silent      SetPositionSilently ...        mark only; the caller calls MarkChanged
// A write that does not change the stored value (exact float equality) does nothing.

#include <stdint.h>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/CoreStringFwd.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Objects/Transform/TransformHierarchy.h"

class MorvaScene;
class RemapTable;
class Transform;

// Membership of a root transform in its scene's list of roots.
class TransformSceneRootNode : public ListElement
{
public:
    explicit TransformSceneRootNode(Transform* owner) : m_Owner(owner) {}
    Transform* GetOwner() const { return m_Owner; }

private:
    Transform* m_Owner;
};

// Transform types (scale classification bits).
enum TransformType : uint32_t
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
    kOddNegativeScaleTransform = 4,
};

// "OnTransformChanged" flags.
enum TransformChangedFlags : int
{
    kPositionChanged = 0x01,
    kRotationChanged = 0x02,
    kScaleChanged = 0x08,
    kChangedThroughAncestor = 0x10,
    kRectAnchoredPositionPassThrough = 0x20,
    kAnimatedPassThrough = 0x40,
    kParentChanged = 0x80,
    kAwakeOrRectUpdate = 0x100,
    kSiblingOrderChanged = 0x200,
};

class Transform : public Morva::Component
{
    MORVA_OBJECT_CLASS(Transform, Morva::Component)
    MORVA_DECLARE_TRANSFERS()
public:
    typedef dynamic_array<Transform*> TransformComList;

    Transform(MemLabelIdentifier label, CreationMode mode);

    // Create and destroy the two change dispatchers.
    static void InitializeClass();
    static void CleanupClass();

    // Defaults of the rect transform's layout; nothing for a plain transform.
    virtual void ResetRectDefaults() {}

    // [SECTION] Object and component overrides
    // A root leaves its scene's root list; the root of a hierarchy destroys it.
    void CleanupBeforeDestroy() override;
    // Builds the tree's hierarchy when there is none; mode 0 copies the serialized values
    // in and notifies; a new root joins the loading or current scene.
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    // The serialized copy to identity values; a hierarchy is not touched.
    void Reset() override;
    uint32_t QuerySupportedMessages() override;
    void SupportedMessagesChanged(uint32_t mask) override;

    // [SECTION] Structure
    Transform* GetParent() const { return m_Father; }
    int GetChildrenCount() const { return (int)m_Children.size(); }
    Transform& GetChild(int index) const { return *m_Children[index]; }
    const TransformComList& GetChildren() const { return m_Children; }
    // False for itself, a descendant, a game object being destroyed (silently) or one being
    // (de)activated (with an error); true without change for the current father.
    bool SetParent(Transform* newParent, bool keepWorld = true);
    // -1 or anything beyond the last index moves last.
    void SetSiblingIndex(int index, bool notify = true);
    // 0 without father.
    int GetSiblingIndex() const;
    // Names split on "/"; "" is this transform, ".." the father, "/" starts at the roots.
    Transform* FindRelative(const char* path, bool activeOnly = false);
    static Transform* FindFromRoots(const char* path);
    // Game object names from just below stopAncestor down to this transform, "/" joined.
    core::string CalculateTransformPath(const Transform* stopAncestor) const;
    // True for other itself and for its ancestors.
    bool IsChildOf(const Transform& other) const;
    int GetDepth() const;
    Transform& GetRoot();
    MorvaScene* GetScene() const;
    // Position of child in m_Children; the child count when absent.
    int FindChildSlot(const Transform& child) const;
    // Before a game object's objects are destroyed: leaves the father and frees the
    // subtree's slots; keeps m_Father and the hierarchy pointer.
    void RemoveFromParentForDestruction();

    // [SECTION] Hierarchy management
    TransformHierarchyHandle GetHierarchyHandle() const { return {m_Hierarchy, m_HierarchyIndex}; }
    TransformHierarchy* GetHierarchy() const { return m_Hierarchy; }
    int32_t GetHierarchyIndex() const { return m_HierarchyIndex; }
    void EnsureHierarchy();
    // Always a new hierarchy of exactly the tree's size.
    void BuildHierarchy();
    void CopyHierarchyEntryToSerialized();
    // Copies every node back into its transform and destroys the hierarchy.
    void ReleaseHierarchy();
    // The slot of the deepest last child, following last children down.
    int32_t GetLastDescendantIndex() const;

    // [SECTION] Change messages
    // "OnTransformChanged" over the subtree, then queue the hierarchy.
    void MarkChanged(int flags);
    // As MarkChanged without queueing; a parent change (0x80) re-evaluates activity and
    // sends "OnTransformParentChanged", a sibling change (0x200) "OnTransformChildrenChanged"
    // to the father.
    void SendTransformChangedMessages(int flags);
    // Flushes what deferred writes left in the subtree's change-flag bytes.
    void SendPendingTransformChanged(int extraFlags);
    // To this game object and then every descendant's, depth first.
    void SendMessageToHierarchy(const EngineMessage& message);

    // [SECTION] Spatial reads (TransformSpatial.cpp)
    Vector3f GetLocalPosition() const;
    Quaternionf GetLocalRotation() const;
    Vector3f GetLocalScale() const;
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    void GetLocalToWorldMatrix(Matrix4x4f& out) const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    Vector3f GetLossyScale() const;
    Matrix3x3f GetWorldScaleMatrix() const;
    // The product of rotation-times-scale matrices from the root down to this node.
    Matrix3x3f GetWorldRotationAndScale() const;
    uint32_t GetTransformType() const;
    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    Vector3f TransformVector(const Vector3f& vector) const;

    // The same reads on a node's handle.
    static Vector3f GetPosition(const TransformHierarchyHandle& handle);
    static Quaternionf GetRotation(const TransformHierarchyHandle& handle);
    static void GetLocalToWorldMatrix(const TransformHierarchyHandle& handle, Matrix4x4f& out);
    static Matrix4x4f GetWorldToLocalMatrix(const TransformHierarchyHandle& handle);
    static Matrix3x3f GetWorldRotationAndScale(const TransformHierarchyHandle& handle);
    static uint32_t GetTransformType(const TransformHierarchyHandle& handle);
    // The classification of one scale.
    static uint32_t ComputeTransformType(const Vector3f& scale);

    // [SECTION] Notifying writes
    void SetLocalPosition(const Vector3f& position);
    void SetPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetRotation(const Quaternionf& rotation);
    void SetLocalEulerAngles(const Vector3f& degrees, int order);
    void RotateAround(const Vector3f& worldAxis, float radians);
    void SetLocalScale(const Vector3f& scale);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetLocalPositionRotationAndScale(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    void MoveLocalPointToWorldPosition(const Vector3f& localPoint, const Vector3f& worldTarget);

    // [SECTION] Deferred writes
    void SetLocalPositionDeferred(const Vector3f& position);
    void SetLocalRotationDeferred(const Quaternionf& rotation);
    void SetLocalScaleDeferred(const Vector3f& scale);

    // [SECTION] Silent writes
    void SetPositionSilently(const Vector3f& position);
    void SetRotationSilently(const Quaternionf& rotation);
    void SetPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation);
    // The local entry written whole; the subtree is marked changed, nothing is sent.
    void SetLocalPositionRotationAndScaleSilently(const Vector3f& position, const Quaternionf& rotation,
                                                  const Vector3f& scale);

    // [SECTION] Scene roots (the scene manager links and unlinks these)
    TransformSceneRootNode& GetSceneRootNode() { return m_SceneRootNode; }
    bool IsSceneRoot() const { return m_SceneRootNode.IsInList(); }
    MorvaScene* GetSceneOfRoot() const { return m_Scene; }
    void SetSceneOfRoot(MorvaScene* scene) { m_Scene = scene; }

protected:
    ~Transform() override;

private:
    friend class GameObject;  // ReplaceTransform and the transform merge of the repairs
    friend struct TransformHierarchy;  // FixTransforms and FixClonedTransforms
    // Instantiate links a cloned subtree under its new father.
    friend Transform* CloneHierarchy(Transform& root, Transform* parent, RemapTable& table);

    // The node, the hierarchy built first when there is none.
    TransformHierarchyHandle GetOrBuildHandle() const
    {
        if (__builtin_expect(m_Hierarchy == nullptr, 0))
            const_cast<Transform*>(this)->BuildHierarchy();
        return TransformHierarchyHandle{m_Hierarchy, m_HierarchyIndex};
    }
    void RemoveFromChildren(Transform& child);
    void SendMessageToGameObjectIfAny(const EngineMessage& message);
    void JoinSceneAsRoot(MorvaScene* scene);
    void LeaveScene();

    alignas(16) TransformHierarchy* m_Hierarchy;  // with the index in one 16-byte unit: one cache line
    int32_t m_HierarchyIndex;
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    TransformComList m_Children;
    Transform* m_Father;
    TransformSceneRootNode m_SceneRootNode;
    MorvaScene* m_Scene;
};

// [SECTION] Unit start-up: the Euler order tables and the reserved system's index, before
// Transform::InitializeClass (registrar, order 0).
void TransformStaticInitialize(void* userData);
