// CompositeCollider2D: the sub-collider table, gathering and broadcasting, the union with
// the polygon clipper and its outlines or convex pieces; and the members' table operations.

#include "Runtime/Physics2D/Colliders/CompositeCollider2D.h"

#include <math.h>

#include <polyclipping/clipper.hpp>

#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/Colliders/ColliderShapeList2D.h"
#include "Runtime/Physics2D/Colliders/PolygonCollider2D.h"

// Merges the outlines of member colliders into one set of paths and builds chains or convex pieces
// from it. Members deliver integer paths through AddCompositePolygons or AddCompositePaths, which
// replace the paths of their entry in m_ColliderPaths and call OnMemberChanged. That sets
// m_Changed and, outside a broadcast, rebuilds through RecreateShapes. BuildShapes runs the union
// only while m_Changed is set and keeps the result in m_CompositePaths, so changes of geometry
// type, spacing or edge radius can reuse it. Code that alters the united points has to set
// m_Changed before the rebuild.
MORVA_ATTACH_CLASS(CompositeCollider2D, 66);

static_assert(sizeof(CompositeIntPoint) == sizeof(ClipperLib::IntPoint), "a clipper point is two 64-bit integers");

namespace
{
    constexpr float kCompositeDefaultVertexDistance = 0.0005f;
    constexpr float kCompositeMaximumValue = 1000000.0f;
    constexpr float kCompositeOffsetTolerance = 1e-10f;
    constexpr float kCompositeMinimumSpacing = 0.005f;
    constexpr float kCompositeMinimumSpacingSquared = 0.000025f;
    constexpr double kCompositeCleanDistance = 1.415;
    constexpr float kCompositeFarSquared = 1e12f;
    constexpr int kCompositeTableFlags = kDontAnimate;

    // Body-space float to integer, truncated toward zero; false for what the clipper cannot
    // hold (no number, or beyond 1,000,000 of the body).
    bool ToIntegerPoint(float x, float y, CompositeIntPoint& point)
    {
        // A huge finite coordinate may overflow when squared, but infinity still exceeds the limit
        // and is refused. The output point is left unwritten on failure.
        if (!isfinite(x) || !isfinite(y) || x * x + y * y > kCompositeFarSquared)
            return false;
        point.X = (int64_t)(double)(x * kCompositeIntegerScale);
        point.Y = (int64_t)(double)(y * kCompositeIntegerScale);
        return true;
    }

    ClipperLib::Path ToClipperPath(const CompositeIntegerPath& path)
    {
        ClipperLib::Path out(path.size());
        for (size_t i = 0; i < path.size(); ++i)
            out[i] = ClipperLib::IntPoint(path[i].X, path[i].Y);
        return out;
    }

    void FromClipperPaths(const ClipperLib::Paths& paths, std::vector<CompositeIntegerPath>& out)
    {
        out.clear();
        out.resize(paths.size());
        for (size_t i = 0; i < paths.size(); ++i)
        {
            out[i].resize(paths[i].size());
            for (size_t k = 0; k < paths[i].size(); ++k)
                out[i][k] = CompositeIntPoint{paths[i][k].X, paths[i][k].Y};
        }
    }

    // The clipper's union; it reports what it cannot take by throwing, which stops here.
    bool UnitePaths(ClipperLib::Clipper& clipper, ClipperLib::PolyFillType fill, ClipperLib::Paths& solution)
    {
        try
        {
            return clipper.Execute(ClipperLib::ctUnion, solution, fill, fill);
        }
        catch (...)
        {
            solution.clear();
            return false;
        }
    }

    bool AddClipperPath(ClipperLib::Clipper& clipper, const CompositeIntegerPath& path, ClipperLib::PolyType type)
    {
        try
        {
            // The last argument marks the path as closed. The clipper also answers false for a
            // path it finds degenerate, such as one with fewer than three distinct points, and
            // that path then takes no part in the union.
            return clipper.AddPath(ToClipperPath(path), type, true);
        }
        catch (...)
        {
            return false;
        }
    }
}

// [SECTION] Construction and object overrides
CompositeCollider2D::CompositeCollider2D(MemLabelIdentifier label, CreationMode mode)
    : Collider2D(label, mode), m_GeometryType(kCompositeGeometryOutlines), m_GenerationType(kCompositeGenerationSynchronous),
      m_VertexDistance(kCompositeDefaultVertexDistance), m_EdgeRadius(0.0f), m_CompositePaths(kMemPhysics2D), m_Changed(false),
      m_SuppressRegeneration(false)
{
}

CompositeCollider2D::~CompositeCollider2D() {}

template<class TransferFunction>
void CompositeCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_GeometryType, "m_GeometryType");
    transfer.Transfer(m_GenerationType, "m_GenerationType");
    transfer.Transfer(m_EdgeRadius, "m_EdgeRadius");
    // Both the member table and the united paths are transferred, so while m_Changed is unset a
    // build can use the stored paths without running the union.
    transfer.Transfer(m_ColliderPaths, "m_ColliderPaths", kCompositeTableFlags);
    transfer.Transfer(m_CompositePaths, "m_CompositePaths", kCompositeTableFlags);
    transfer.Transfer(m_VertexDistance, "m_VertexDistance");
}
MORVA_IMPLEMENT_TRANSFERS(CompositeCollider2D)

void CompositeCollider2D::Reset()
{
    Super::Reset();
    m_CompositePaths.Clear();
    m_GeometryType = kCompositeGeometryOutlines;
    m_GenerationType = kCompositeGenerationSynchronous;
    m_VertexDistance = kCompositeDefaultVertexDistance;
    m_EdgeRadius = 0.0f;
}

void CompositeCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // The unsigned cast lets one comparison catch negative values as well: -1 becomes 4294967295,
    // above the last enumerator.
    if ((uint32_t)m_GeometryType > (uint32_t)kCompositeGeometryPolygons)
        m_GeometryType = kCompositeGeometryOutlines;
    if ((uint32_t)m_GenerationType > (uint32_t)kCompositeGenerationManual)
        m_GenerationType = kCompositeGenerationSynchronous;
    // Written as a negated comparison because NaN compares false with everything; it therefore
    // lands on the minimum.
    if (!(m_VertexDistance >= kCompositeDefaultVertexDistance))
        m_VertexDistance = kCompositeDefaultVertexDistance;
    else if (m_VertexDistance > kCompositeMaximumValue)
        m_VertexDistance = kCompositeMaximumValue;
    if (!isfinite(m_EdgeRadius) || m_EdgeRadius < 0.0f)
        m_EdgeRadius = 0.0f;
    else if (m_EdgeRadius > kCompositeMaximumValue)
        m_EdgeRadius = kCompositeMaximumValue;
    m_CompositePaths.RemoveNonFinitePoints();
}

void CompositeCollider2D::AwakeAfterLoad(int mode)
{
    if (IsGameObjectActive())
    {
        // Gathering comes first so the table has entries for the eligible colliders before the
        // broadcast reaches them; new entries start without paths.
        if ((mode & kColliderAwakeCreatedByCode) != 0)
            GatherSubColliders(*GetGameObject().QueryTransform());
        if (mode == 0 || (mode & kColliderAwakeCreatedByCode) != 0)
            Broadcast(EngineMessages::OnCompositeColliderAdded);
    }
    if (mode == 0 || (mode & kColliderAwakeAnimated) != 0)
        m_Changed = true;
    Super::AwakeAfterLoad(mode);
}

void CompositeCollider2D::Deactivate(DeactivateOperation operation)
{
    if (operation != kDeactivateWillDestroyGameObject)
        Broadcast(EngineMessages::OnCompositeColliderRemoved);
    // Cleared after the broadcast, so a member that answers by calling RemoveFromComposite still
    // finds its entry; entries left over go here.
    m_ColliderPaths.clear();
    Super::Deactivate(operation);
}

// [SECTION] Members
void CompositeCollider2D::GatherSubColliders(Transform& transform)
{
    GameObject* go = transform.GetGameObjectPtr();
    if (go == nullptr || !go->IsActiveInHierarchy())
        return;
    // Another composite on this object takes it and everything below out of the walk. Finding this
    // composite itself, as on the starting object, is no obstacle.
    CompositeCollider2D* other = go->QueryComponent<CompositeCollider2D>();
    if (other != nullptr && other != this)
        return;
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        Morva::Component* component = go->GetComponentPtrAtIndex(i);
        if (component == nullptr || !component->Is<Collider2D>() || component->Is<CompositeCollider2D>())
            continue;
        Collider2D* collider = static_cast<Collider2D*>(component);
        if (collider->GetEnabled() && collider->GetCompositeShapeKind() != kCompositeShapeNone && collider->GetUsedByComposite())
            FindOrAddSubCollider(collider->GetInstanceID());
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        GatherSubColliders(transform.GetChild(i));
}

// Unlike GatherSubColliders, this walk passes through inactive objects and other composites; the
// data carries this composite so that a receiver can tell which one is calling.
void CompositeCollider2D::BroadcastTo(Transform& transform, const EngineMessage& message)
{
    if (GameObject* go = transform.GetGameObjectPtr())
    {
        MessageData data;
        data.SetData(this, ::TypeOf<CompositeCollider2D>());
        go->SendMessageToComponents(message, data);
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        BroadcastTo(transform.GetChild(i), message);
}

void CompositeCollider2D::Broadcast(const EngineMessage& message)
{
    GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
    if (transform == nullptr)
        return;
    // Members may answer the message by handing over or removing paths, and such answers reach
    // OnMemberChanged. Ten of them would mean ten rebuilds; under the flag they only set
    // m_Changed.
    m_SuppressRegeneration = true;
    BroadcastTo(*transform, message);
    m_SuppressRegeneration = false;
}

const SubCollider* CompositeCollider2D::FindSubCollider(InstanceID collider) const
{
    for (const SubCollider& entry : m_ColliderPaths)
        if (entry.m_Collider.GetInstanceID() == collider)
            return &entry;
    return nullptr;
}

// The returned reference points into the table, so it holds only until the next entry is added or
// erased. Searching first keeps one entry per collider.
SubCollider& CompositeCollider2D::FindOrAddSubCollider(InstanceID collider)
{
    for (SubCollider& entry : m_ColliderPaths)
        if (entry.m_Collider.GetInstanceID() == collider)
            return entry;
    m_ColliderPaths.emplace_back();
    m_ColliderPaths.back().m_Collider.SetInstanceID(collider);
    return m_ColliderPaths.back();
}

bool CompositeCollider2D::EraseSubCollider(InstanceID collider)
{
    for (size_t i = 0; i < m_ColliderPaths.size(); ++i)
        if (m_ColliderPaths[i].m_Collider.GetInstanceID() == collider)
        {
            m_ColliderPaths.erase(m_ColliderPaths.begin() + (ptrdiff_t)i);
            return true;
        }
    return false;
}

void CompositeCollider2D::OnMemberChanged()
{
    // Set even when the rebuild is held back or generation is manual, so the next build that does
    // run sees the change.
    m_Changed = true;
    if (!m_SuppressRegeneration)
        RecreateShapes(nullptr);
}

void Collider2D::AddCompositePolygons(CompositeCollider2D& composite, Collider2D& collider, const ColliderShapeList2D& shapes)
{
    SubCollider& entry = composite.FindOrAddSubCollider(collider.GetInstanceID());
    // Emptied first, so a member whose shapes are unusable ends with no outline instead of its
    // previous one.
    entry.m_ColliderPaths.clear();
    ClipperLib::Clipper clipper;
    bool any = false;
    for (size_t i = 0; i < shapes.size(); ++i)
    {
        const ColliderShape2D& shape = shapes[i];
        if (shape.kind != kPhysicsShapePolygon)
            continue;
        CompositeIntegerPath path;
        bool usable = true;
        for (int k = 0; k < shape.pointCount && usable; ++k)
        {
            CompositeIntPoint point;
            usable = ToIntegerPoint(shape.points[k].x, shape.points[k].y, point);
            path.push_back(point);
        }
        // The call has to stand left of the ||: the other way round, the first success would
        // short-circuit and later polygons would not be added.
        if (usable)
            any = AddClipperPath(clipper, path, ClipperLib::ptSubject) || any;
    }
    ClipperLib::Paths solution;
    // Non-zero filling merges overlapping pieces that wind the same way: where two overlap, the
    // winding is 2 and still filled, while even-odd would cut a hole there.
    if (any && UnitePaths(clipper, ClipperLib::pftNonZero, solution))
        FromClipperPaths(solution, entry.m_ColliderPaths);
    composite.OnMemberChanged();
}

void Collider2D::AddCompositePaths(CompositeCollider2D& composite, Collider2D& collider, const CompositeIntegerPaths2D& paths)
{
    SubCollider& entry = composite.FindOrAddSubCollider(collider.GetInstanceID());
    entry.m_ColliderPaths.clear();
    // A single path is stored unchanged, without a union; crossings in it are left for the union
    // in BuildShapes to resolve.
    if (paths.paths.size() == 1)
        entry.m_ColliderPaths = paths.paths;
    else if (paths.paths.size() > 1)
    {
        ClipperLib::Clipper clipper;
        bool any = false;
        for (const CompositeIntegerPath& path : paths.paths)
            if (path.size() >= 3)
                any = AddClipperPath(clipper, path, ClipperLib::ptSubject) || any;
        ClipperLib::Paths solution;
        // Even-odd filling makes a path inside another a hole whichever way it was drawn: a point
        // within both counts twice, which is even. The clipper returns the outer path and the hole
        // with opposite directions, so in the non-zero union of BuildShapes the hole sums to 1 - 1
        // = 0 and stays open unless another member covers it.
        if (any && UnitePaths(clipper, ClipperLib::pftEvenOdd, solution))
            FromClipperPaths(solution, entry.m_ColliderPaths);
    }
    composite.OnMemberChanged();
}

void Collider2D::RemoveFromComposite(CompositeCollider2D& composite, Collider2D& collider)
{
    // A collider without an entry causes no rebuild, so removing one twice costs only the search.
    if (composite.EraseSubCollider(collider.GetInstanceID()))
        composite.OnMemberChanged();
}

// [SECTION] Collider overrides
void CompositeCollider2D::RecreateShapes(Rigidbody2D* ignoredRigidbody)
{
    if (m_GenerationType == kCompositeGenerationManual)
        return;
    Super::RecreateShapes(ignoredRigidbody);
}

void CompositeCollider2D::GenerateGeometry()
{
    // Calls the base directly, past the manual check in this class's RecreateShapes, which is what
    // lets a manual composite build on request.
    Super::RecreateShapes(nullptr);
}

void CompositeCollider2D::SetOffset(const Vector2f& offset)
{
    const float dx = offset.x - m_Offset.x, dy = offset.y - m_Offset.y;
    // Compares squared length: the tolerance of 1e-10 means that moves of up to 0.00001 are
    // ignored.
    if (dx * dx + dy * dy <= kCompositeOffsetTolerance)
        return;
    // BuildShapes adds the offset into the stored points, so without this the rebuild would reuse
    // paths at the old offset.
    m_Changed = true;
    Super::SetOffset(offset);
}

void CompositeCollider2D::SetGeometryType(CompositeGeometryType2D type)
{
    m_GeometryType = (uint32_t)type > (uint32_t)kCompositeGeometryPolygons ? kCompositeGeometryOutlines : type;
    RecreateShapes(nullptr);
}

void CompositeCollider2D::SetGenerationType(CompositeGenerationType2D type)
{
    // Starts no rebuild: changes held back under manual generation wait for the next
    // RecreateShapes or GenerateGeometry.
    m_GenerationType = (uint32_t)type > (uint32_t)kCompositeGenerationManual ? kCompositeGenerationSynchronous : type;
}

void CompositeCollider2D::SetVertexDistance(float distance)
{
    m_VertexDistance = !(distance >= kCompositeDefaultVertexDistance) ? kCompositeDefaultVertexDistance
                       : distance > kCompositeMaximumValue          ? kCompositeMaximumValue
                                                                    : distance;
    RecreateShapes(nullptr);
}

void CompositeCollider2D::SetEdgeRadius(float radius)
{
    m_EdgeRadius = !isfinite(radius) || radius < 0.0f ? 0.0f : (radius > kCompositeMaximumValue ? kCompositeMaximumValue : radius);
    RecreateShapes(nullptr);
}

bool CompositeCollider2D::BuildShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody)
{
    if (!IsGameObjectActive())
        return false;
    if (m_Changed)
    {
        m_CompositePaths.Clear();
        if (!m_ColliderPaths.empty())
        {
            ClipperLib::Clipper clipper;
            for (const SubCollider& entry : m_ColliderPaths)
                for (const CompositeIntegerPath& path : entry.m_ColliderPaths)
                    AddClipperPath(clipper, path, ClipperLib::ptClip);
            ClipperLib::Paths solution;
            UnitePaths(clipper, ClipperLib::pftNonZero, solution);
            // Cleared before the empty check, so a union without result is not repeated until
            // something changes; m_CompositePaths is already empty by then.
            m_Changed = false;
            if (solution.empty())
                return false;
            const Vector2f o = TransformPoint2D(colliderToBody, m_Offset);
            m_CompositePaths.SetPathCount(solution.size());
            Polygon2D::Path points(kMemTempAlloc);
            for (size_t i = 0; i < solution.size(); ++i)
            {
                points.resize_without_fill(solution[i].size());
                for (size_t k = 0; k < solution[i].size(); ++k)
                    points[k] = Vector2f((float)solution[i][k].X * kCompositeIntegerToFloat + o.x,
                                         (float)solution[i][k].Y * kCompositeIntegerToFloat + o.y);
                m_CompositePaths.SetPath((int)i, points);
            }
        }
    }
    // The stored points already have the offset applied, hence the identity matrix and zero
    // offset. The default distance of 0.0005 is raised to 0.005 here.
    if (m_GeometryType == kCompositeGeometryPolygons)
        return PolygonCollider2D::DecomposePaths(shapes, m_CompositePaths, Matrix4x4f::identity, Vector2f(0.0f, 0.0f),
                                                 fmaxf(m_VertexDistance, kCompositeMinimumSpacing));
    if (m_GeometryType == kCompositeGeometryOutlines)
        return BuildOutlines(shapes);
    return false;
}

bool CompositeCollider2D::BuildOutlines(ColliderShapeList2D& shapes)
{
    // Works on squared distances: a distance of 0.01 gives 0.0001, while the default 0.0005
    // squares to 0.00000025 and is raised to 0.000025. Box2D asserts that neighbouring chain
    // vertices are not too close together.
    const float spacing = fmaxf(m_VertexDistance * m_VertexDistance, kCompositeMinimumSpacingSquared);
    dynamic_array<b2Vec2> kept(kMemTempAlloc);
    for (size_t i = 0; i < m_CompositePaths.GetPathCount(); ++i)
    {
        const Polygon2D::Path& path = m_CompositePaths.GetPath(i);
        if (path.size() < 3)
            continue;
        kept.clear();
        for (const Vector2f& p : path)
        {
            const b2Vec2 point(p.x, p.y);
            // Compares with the last kept point, not the last one read, so a run of tiny steps
            // cannot vanish: at 0, 0.004 and 0.008 with a spacing of 0.005, the middle point goes
            // and the third stays.
            if (kept.empty() || b2DistanceSquared(point, kept.back()) > spacing)
                kept.push_back(point);
        }
        size_t count = kept.size();
        // The chain is closed, so the last point also neighbours the first. Trailing points too
        // near it are dropped, and a path worn down to two points is skipped below.
        while (count >= 3 && !(b2DistanceSquared(kept[0], kept[count - 1]) > spacing))
            --count;
        if (count < 3)
            continue;
        shapes.AddChain(kept.data(), (int)count, true, m_EdgeRadius);
    }
    return !shapes.empty();
}

// [SECTION] Path operations
void CompositeCollider2D::PathsToIntegerPaths(const Polygon2D& paths, const Vector2f& offset, const Matrix4x4f& matrix,
                                              CompositeIntegerPaths2D& output)
{
    for (size_t i = 0; i < paths.GetPathCount(); ++i)
    {
        const Polygon2D::Path& path = paths.GetPath(i);
        CompositeIntegerPath integer;
        integer.reserve(path.size());
        for (const Vector2f& vertex : path)
        {
            const Vector2f q = TransformPoint2D(matrix, Vector2f(vertex.x + offset.x, vertex.y + offset.y));
            CompositeIntPoint point;
            if (!ToIntegerPoint(q.x, q.y, point))
            {
                integer.clear();
                break;
            }
            integer.push_back(point);
        }
        // An unusable path is still appended, as an empty one, so the output gains one path per
        // input path in the same order.
        output.paths.push_back(std::move(integer));
    }
}

void CompositeCollider2D::UnionAndCleanPaths(const CompositeIntegerPaths2D& input, CompositeIntegerPaths2D& output)
{
    ClipperLib::Clipper clipper(0);
    bool any = false;
    for (const CompositeIntegerPath& path : input.paths)
        if (path.size() >= 3)
            any = AddClipperPath(clipper, path, ClipperLib::ptSubject) || any;
    ClipperLib::Paths solution;
    // Leaves the output untouched when nothing could be united; otherwise results are appended to
    // what it already holds.
    if (!any || !UnitePaths(clipper, ClipperLib::pftNonZero, solution))
        return;
    // The distance is in integer units, as cleaning happens before any scaling back. Cleaning can
    // reduce a path to nothing, and the loop below drops such paths.
    ClipperLib::CleanPolygons(solution, kCompositeCleanDistance);
    std::vector<CompositeIntegerPath> cleaned;
    FromClipperPaths(solution, cleaned);
    for (CompositeIntegerPath& path : cleaned)
        if (!path.empty())
            output.paths.push_back(std::move(path));
}

void CompositeCollider2D::IntegerPathsToPolygon2D(const CompositeIntegerPaths2D& input, Polygon2D& output, float scale)
{
    // Replaces the old content, unlike PathsToIntegerPaths and UnionAndCleanPaths, which append.
    output.Clear();
    output.SetPathCount(input.paths.size());
    Polygon2D::Path points(kMemTempAlloc);
    for (size_t i = 0; i < input.paths.size(); ++i)
    {
        const CompositeIntegerPath& path = input.paths[i];
        points.resize_without_fill(path.size());
        for (size_t k = 0; k < path.size(); ++k)
            points[k] = Vector2f((float)path[k].X * scale, (float)path[k].Y * scale);
        output.SetPath((int)i, points);
    }
}
