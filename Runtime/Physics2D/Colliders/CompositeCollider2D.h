#pragma once
// [SECTION] CompositeCollider2D (class 66): the union of its members' outlines as one set
// of shapes. The box and polygon colliders of its game object and of its descendants with
// m_UsedByComposite build no shapes of their own: each hands its outline, in integer
// coordinates of the composite's body space (body-space floats times
// kCompositeIntegerScale, truncated toward zero), to the sub-collider table. The
// composite unites the table with the polygon clipper and builds closed chains along the
// union's outlines (geometry 0) or its convex pieces (geometry 1). The union is kept in
// m_CompositePaths, which is serialized, so a loaded composite builds without uniting.
//
//   member changes   its entry replaced (Collider2D::AddComposite...), the changed flag
//                    set, the composite rebuilt unless suppressed or manual (generation 1)
//   activation       members gathered, told "OnCompositeColliderAdded"
//   deactivation     members told "OnCompositeColliderRemoved", the table emptied
//
// Sections: integer paths, the class (object overrides, collider overrides, table, path
// operations).

#include <stdint.h>

#include <vector>

#include "Runtime/Core/Geometry/Polygon2D.h"
#include "Runtime/Physics2D/Colliders/Collider2D.h"

// [SECTION] Integer paths
constexpr float kCompositeIntegerScale = 10000000.0f;
constexpr float kCompositeIntegerToFloat = 1e-7f;

// A clipper point (the library's integer point has this layout).
struct CompositeIntPoint
{
    int64_t X;
    int64_t Y;

    static const char* GetTypeString() { return "IntPoint"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(X, "X");
        transfer.Transfer(Y, "Y");
    }
};

typedef std::vector<CompositeIntPoint> CompositeIntegerPath;

struct CompositeIntegerPaths2D
{
    std::vector<CompositeIntegerPath> paths;
};

// One member's entry: its instance ID and its paths.
struct SubCollider
{
    PPtr<Collider2D> m_Collider;
    std::vector<CompositeIntegerPath> m_ColliderPaths;

    static const char* GetTypeString() { return "SubCollider"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Collider, "m_Collider");
        transfer.Transfer(m_ColliderPaths, "m_ColliderPaths");
    }
};

enum CompositeGeometryType2D : int32_t
{
    kCompositeGeometryOutlines = 0,
    kCompositeGeometryPolygons = 1,
};

enum CompositeGenerationType2D : int32_t
{
    kCompositeGenerationSynchronous = 0,
    kCompositeGenerationManual = 1,
};

// [SECTION] The class
class CompositeCollider2D : public Collider2D
{
    MORVA_OBJECT_CLASS(CompositeCollider2D, Collider2D)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 66 };
    CompositeCollider2D(MemLabelIdentifier label, CreationMode mode);

    // [SECTION] Object and component overrides
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;
    // No enable switch: always on.
    bool HasEnabledFlag() const override { return false; }
    bool GetEnabled() const override { return true; }

    // [SECTION] Collider overrides
    // Nothing with manual generation.
    void RecreateShapes(Rigidbody2D* ignoredRigidbody) override;
    void SetOffset(const Vector2f& offset) override;
    CompositeShapeKind2D GetCompositeShapeKind() const override { return kCompositeShapeNone; }
    bool BuildShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody) override;

    // [SECTION] Fields
    CompositeGeometryType2D GetGeometryType() const { return (CompositeGeometryType2D)m_GeometryType; }
    void SetGeometryType(CompositeGeometryType2D type);
    CompositeGenerationType2D GetGenerationType() const { return (CompositeGenerationType2D)m_GenerationType; }
    void SetGenerationType(CompositeGenerationType2D type);
    float GetVertexDistance() const { return m_VertexDistance; }
    void SetVertexDistance(float distance);
    float GetEdgeRadius() const { return m_EdgeRadius; }
    void SetEdgeRadius(float radius);
    const Polygon2D& GetCompositePaths() const { return m_CompositePaths; }
    // Builds again now, whatever the generation type (the changed flag decides the union).
    void GenerateGeometry();

    // [SECTION] The sub-collider table
    const std::vector<SubCollider>& GetSubColliders() const { return m_ColliderPaths; }
    const SubCollider* FindSubCollider(InstanceID collider) const;
    SubCollider& FindOrAddSubCollider(InstanceID collider);
    bool EraseSubCollider(InstanceID collider);
    bool IsChanged() const { return m_Changed; }
    void MarkChanged() { m_Changed = true; }
    bool IsRegenerationSuppressed() const { return m_SuppressRegeneration; }
    void SetRegenerationSuppressed(bool suppressed) { m_SuppressRegeneration = suppressed; }
    // A member's entry changed: marked, and rebuilt unless suppressed.
    void OnMemberChanged();

    // [SECTION] Path operations (integer paths in body space)
    // One integer path per path: (vertex + offset) by the matrix, times the scale. A path
    // with a point that is not finite or lies beyond 1,000,000 of the body gives an empty path.
    static void PathsToIntegerPaths(const Polygon2D& paths, const Vector2f& offset, const Matrix4x4f& matrix,
                                    CompositeIntegerPaths2D& output);
    // Non-zero union of the closed paths, cleaned at 1.415 integer units.
    static void UnionAndCleanPaths(const CompositeIntegerPaths2D& input, CompositeIntegerPaths2D& output);
    static void IntegerPathsToPolygon2D(const CompositeIntegerPaths2D& input, Polygon2D& output, float scale);

protected:
    ~CompositeCollider2D() override;

private:
    void GatherSubColliders(Transform& transform);
    void Broadcast(const EngineMessage& message);
    void BroadcastTo(Transform& transform, const EngineMessage& message);
    bool BuildOutlines(ColliderShapeList2D& shapes);

    int32_t m_GeometryType;
    int32_t m_GenerationType;
    float m_VertexDistance;
    float m_EdgeRadius;
    std::vector<SubCollider> m_ColliderPaths;
    Polygon2D m_CompositePaths;
    bool m_Changed;
    bool m_SuppressRegeneration;
};
