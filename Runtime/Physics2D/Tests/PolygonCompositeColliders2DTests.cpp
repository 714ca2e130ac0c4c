// The polygon collider's convex decomposition (odd winding, far and degenerate paths, the
// pentagon of ResetToContext) and the composite collider's union, outlines, generation
// modes, membership and stored form.

#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include <box2d/b2_chain_shape.h>

#include "Runtime/Core/Geometry/Polygon2D.h"
#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"
#include "Runtime/Physics2D/Colliders/BoxCollider2D.h"
#include "Runtime/Physics2D/Colliders/CircleCollider2D.h"
#include "Runtime/Physics2D/Colliders/CompositeCollider2D.h"
#include "Runtime/Physics2D/Colliders/PolygonCollider2D.h"

namespace polygon_composite_colliders2d_tests
{
    using physics2dtest::Physics2DFixture;

    // Checks collider geometry by measuring the Box2D shapes that come out: summed areas, point
    // overlaps, bounds and vertex counts. MakePolygon feeds paths to a polygon collider, while
    // MakeComposite and MakeMember build a static parent whose child boxes hand their outlines to
    // the composite. Members keep a path table in the composite, and its own shapes are generated
    // from that table, at once or on request. This struct stands in for stored composite data, so
    // that a converting read can bring in values out of range.
    struct StoredComposite
    {
        int32_t geometryType;
        int32_t generationType;
        float vertexDistance;
        template<class T>
        void Transfer(T& transfer)
        {
            // The field names and the type string tie these values to the composite's own stored
            // fields, so they have to change together with them.
            transfer.Transfer(geometryType, "m_GeometryType");
            transfer.Transfer(generationType, "m_GenerationType");
            transfer.Transfer(vertexDistance, "m_VertexDistance");
        }
        static const char* GetTypeString() { return "CompositeCollider2D"; }
    };

    Polygon2D::Path PathOf(std::initializer_list<Vector2f> points)
    {
        Polygon2D::Path path;
        for (const Vector2f& p : points)
            path.push_back(p);
        return path;
    }

    // Runs counter-clockwise from the lower left when x0 < x1 and y0 < y1. The first corner is not
    // repeated, as paths close by themselves.
    Polygon2D::Path Square(float x0, float y0, float x1, float y1)
    {
        return PathOf({Vector2f(x0, y0), Vector2f(x1, y0), Vector2f(x1, y1), Vector2f(x0, y1)});
    }

    class PolygonCompositeTest : public Physics2DFixture
    {
    protected:
        PolygonCollider2D* MakePolygon(std::initializer_list<Polygon2D::Path> paths)
        {
            PolygonCollider2D* polygon = AddCollider<PolygonCollider2D>(MakeObject("Polygon"));
            Polygon2D set;
            // The count is set first so that each index written below lies within it.
            set.SetPathCount(paths.size());
            int i = 0;
            for (const Polygon2D::Path& path : paths)
                set.SetPath(i++, path);
            polygon->SetPaths(set);
            return polygon;
        }

        // Shoelace sum, positive for counter-clockwise vertices; the modulo joins the last vertex
        // to the first. A unit square from the origin gives crosses 0, 1, 1, 0, so 2 × 0.5 = 1. An
        // empty list gives 0.
        static float Area(const std::vector<b2Vec2>& v)
        {
            float area = 0.0f;
            for (size_t i = 0; i < v.size(); ++i)
                area += b2Cross(v[i], v[(i + 1) % v.size()]) * 0.5f;
            return area;
        }

        // Holds for polygon shapes only, since PolygonVertices casts without a check; a composite
        // must be in polygon mode first. Pieces that overlapped would be counted twice, so a
        // matching total speaks against both gaps and overlaps.
        static float TotalArea(const Collider2D& collider)
        {
            float area = 0.0f;
            for (size_t i = 0; i < collider.GetShapeCount(); ++i)
                area += Area(PolygonVertices(*collider.GetShape(i)));
            return area;
        }

        // A parent with a static rigidbody and the composite; the members are its children.
        CompositeCollider2D* MakeComposite(GameObject*& parent)
        {
            Rigidbody2D* body = MakeBody("Composite");
            body->SetBodyType(kRigidbodyStatic);
            parent = &body->GetGameObject();
            return AddCollider<CompositeCollider2D>(parent);
        }

        // The position is in world space, because MakeObject sets it after parenting. Membership
        // is set last, when the size is final; with a synchronous composite above, the shapes are
        // up to date on return.
        BoxCollider2D* MakeMember(GameObject* parent, const Vector3f& position, const Vector2f& size, bool member = true)
        {
            BoxCollider2D* box = AddCollider<BoxCollider2D>(MakeObject("Member", position, parent));
            box->SetSize(size);
            box->SetUsedByComposite(member);
            return box;
        }

        // The cast is unchecked, so the shape must be a chain, which a composite makes in outline
        // mode but not in polygon mode.
        static const b2ChainShape& Chain(const PhysicsShape2D& shape)
        {
            return *static_cast<const b2ChainShape*>(shape.GetPrimaryFixture()->GetShape());
        }
    };

    // [SECTION] Polygon
    TEST_F(PolygonCompositeTest, ConcaveOutlineBecomesConvexPiecesCoveringIt)
    {
        PolygonCollider2D* l = MakePolygon({PathOf({Vector2f(0, 0), Vector2f(2, 0), Vector2f(2, 1), Vector2f(1, 1),
                                                    Vector2f(1, 2), Vector2f(0, 2)})});
        ASSERT_GE(l->GetShapeCount(), 2u);
        // The L is a 2 by 2 square less a 1 by 1 notch, so 3; a convex hull would give 3.5 and
        // fill part of the notch.
        EXPECT_NEAR(3.0f, TotalArea(*l), 1e-4f);
        EXPECT_TRUE(l->OverlapPoint(Vector2f(0.5f, 1.5f)));
        EXPECT_TRUE(l->OverlapPoint(Vector2f(1.5f, 0.5f)));
        EXPECT_FALSE(l->OverlapPoint(Vector2f(1.5f, 1.5f))) << "the notch stays empty";
        EXPECT_NEAR(0.01f, ShapeRadius(*l->GetShape(0)), 1e-7f) << "the contact offset, no edge radius";
    }

    TEST_F(PolygonCompositeTest, OddWindingMakesHolesAndOverlapsEmpty)
    {
        // Both squares wind the same way, so the hole comes from counting and not from direction:
        // the origin lies in two paths, an even number, and is empty. The area is 16 - 4 = 12.
        PolygonCollider2D* ring = MakePolygon({Square(-2, -2, 2, 2), Square(-1, -1, 1, 1)});
        EXPECT_NEAR(12.0f, TotalArea(*ring), 1e-4f);
        EXPECT_FALSE(ring->OverlapPoint(Vector2f(0.0f, 0.0f)));
        EXPECT_TRUE(ring->OverlapPoint(Vector2f(1.5f, 0.0f)));

        PolygonCollider2D* overlap = MakePolygon({Square(0, 0, 2, 2), Square(1, 1, 3, 3)});
        // The squares share the unit square from (1, 1) to (2, 2), which is taken out of both: 4 +
        // 4 - 2 × 1 = 6. A plain union would give 7.
        EXPECT_NEAR(6.0f, TotalArea(*overlap), 1e-4f);
        EXPECT_FALSE(overlap->OverlapPoint(Vector2f(1.5f, 1.5f)));
        EXPECT_TRUE(overlap->OverlapPoint(Vector2f(0.5f, 0.5f)));
        EXPECT_TRUE(overlap->OverlapPoint(Vector2f(2.5f, 2.5f)));
    }

    TEST_F(PolygonCompositeTest, ManyPointsMakeSeveralPiecesOfAtMostEight)
    {
        Polygon2D::Path circle;
        // Twelve points 30 degrees apart on a radius of 2. The outline is convex already, so it is
        // split only because a Box2D polygon holds at most eight vertices.
        for (int i = 0; i < 12; ++i)
            circle.push_back(Vector2f(2.0f * cosf(i * 0.5235988f), 2.0f * sinf(i * 0.5235988f)));
        PolygonCollider2D* polygon = MakePolygon({circle});
        ASSERT_GE(polygon->GetShapeCount(), 2u);
        for (size_t i = 0; i < polygon->GetShapeCount(); ++i)
            EXPECT_LE(PolygonVertices(*polygon->GetShape(i)).size(), 8u);
        EXPECT_NEAR(12.0f, TotalArea(*polygon), 1e-3f) << "the dodecagon's area, 3 r squared";
    }

    TEST_F(PolygonCompositeTest, DegenerateAndFarPaths)
    {
        PolygonCollider2D* far = MakePolygon({Square(0, 0, 1, 1), PathOf({Vector2f(2e6f, 0), Vector2f(2e6f, 1), Vector2f(2e6f - 1, 1)})});
        // Had the far triangle survived, its area of about 0.5 would show in the total.
        EXPECT_NEAR(1.0f, TotalArea(*far), 1e-4f) << "only the far path is dropped";
        PolygonCollider2D* tiny = MakePolygon({PathOf({Vector2f(0, 0), Vector2f(0.001f, 0), Vector2f(0.001f, 0.001f)})});
        EXPECT_EQ(0u, tiny->GetShapeCount());
        PolygonCollider2D* shortFirst = MakePolygon({PathOf({Vector2f(0, 0), Vector2f(1, 0)}), Square(0, 0, 1, 1)});
        // The valid square in second place does not help: unlike a far path, a first path that is
        // too short leaves the collider without shapes.
        EXPECT_EQ(0u, shortFirst->GetShapeCount()) << "a first path of two points disables the collider";
        shortFirst->Reset();
        // Reset alone leaves no path, whereas a collider just added to an object has the pentagon
        // checked in the next test.
        EXPECT_EQ(0u, shortFirst->GetPoints().GetPathCount());
    }

    TEST_F(PolygonCompositeTest, PolygonSetFromPolygon2DAndResetToContext)
    {
        PolygonCollider2D* polygon = AddCollider<PolygonCollider2D>(MakeObject("Pentagon"));
        ASSERT_EQ(1u, polygon->GetPoints().GetPathCount());
        const Polygon2D::Path& pentagon = polygon->GetPoints().GetPath(0);
        ASSERT_EQ(5u, pentagon.size());
        EXPECT_NEAR(0.0f, pentagon[0].x, 1e-6f);
        EXPECT_NEAR(1.0f, pentagon[0].y, 1e-6f);
        EXPECT_LT(pentagon[1].x, 0.0f) << "counter-clockwise from the top";
        polygon->RecreateShapes(nullptr);
        EXPECT_GE(polygon->GetShapeCount(), 1u);

        Polygon2D none;
        polygon->SetFromPolygon2D(none);
        EXPECT_EQ(5u, polygon->GetPoints().GetPath(0).size()) << "no source path: unchanged";
        Polygon2D triangle;
        triangle.SetPath(0, PathOf({Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)}));
        polygon->SetFromPolygon2D(triangle);
        EXPECT_EQ(3u, polygon->GetPoints().GetPath(0).size());
        // The area is read with no explicit rebuild in between, so SetFromPolygon2D must renew the
        // shapes as well as the points.
        EXPECT_NEAR(0.5f, TotalArea(*polygon), 1e-4f);

        const std::vector<uint8_t> bytes = managertest::WriteObject(*polygon);
        managertest::ScopedObject<PolygonCollider2D> converted;
        managertest::ConvertingRead(*converted, managertest::TreeOf(*polygon), bytes);
        ASSERT_EQ(1u, converted->GetPoints().GetPathCount());
        EXPECT_EQ(3u, converted->GetPoints().GetPath(0).size());
        // Writing the converted object again and comparing bytes covers every stored field, not
        // just the path counts checked above.
        EXPECT_EQ(bytes, managertest::WriteObject(*converted));
    }

    // [SECTION] Composite
    TEST_F(PolygonCompositeTest, OverlappingBoxesBecomeOneOutline)
    {
        GameObject* parent = nullptr;
        BoxCollider2D* first = nullptr;
        BoxCollider2D* second = nullptr;
        {
            // Built by hand instead of with MakeComposite, because the members must exist before
            // the composite to show that adding it gathers them and takes their shapes away.
            Rigidbody2D* body = MakeBody("Composite");
            body->SetBodyType(kRigidbodyStatic);
            parent = &body->GetGameObject();
            first = MakeMember(parent, Vector3f(0, 0, 0), Vector2f(2, 1));
            second = MakeMember(parent, Vector3f(1, 0, 0), Vector2f(2, 1));
            EXPECT_EQ(1u, first->GetShapeCount()) << "no composite yet: its own shape";
        }
        CompositeCollider2D* composite = AddCollider<CompositeCollider2D>(parent);
        EXPECT_EQ(0u, first->GetShapeCount());
        EXPECT_EQ(0u, second->GetShapeCount());
        ASSERT_EQ(2u, composite->GetSubColliders().size()) << "one entry per member, each its own union";
        ASSERT_EQ(1u, composite->GetShapeCount());
        ASSERT_EQ(kPhysicsShapeChain, composite->GetShape(0)->GetKind());
        // The boxes span x from -1 to 1 and from 0 to 2, so the union runs from -1 to 2. These
        // bounds leave out the shape's radius, which would otherwise exceed the tolerance.
        const b2AABB bounds = ComputeAABB(*composite->GetShape(0), false);
        EXPECT_NEAR(-1.0f, bounds.lowerBound.x, 1e-5f);
        EXPECT_NEAR(2.0f, bounds.upperBound.x, 1e-5f);
        EXPECT_NEAR(0.5f, bounds.upperBound.y, 1e-5f);
        // Box2D stores a loop with its first vertex repeated at the end, so four corners count as
        // 5. Points where the two boxes meet along the straight sides are gone.
        EXPECT_EQ(5, Chain(*composite->GetShape(0)).m_count) << "a closed loop of four corners";

        composite->SetEdgeRadius(0.1f);
        // The edge radius is added to the contact offset: 0.1 + 0.01.
        EXPECT_FLOAT_EQ(0.11f, ShapeRadius(*composite->GetShape(0)));

        // Changing the type rebuilds at once, so shapes fetched earlier must not be used after it.
        // The area is 2 + 2 less the shared 1, so 3.
        composite->SetGeometryType(kCompositeGeometryPolygons);
        ASSERT_GE(composite->GetShapeCount(), 1u);
        EXPECT_NEAR(3.0f, TotalArea(*composite), 1e-4f);
    }

    TEST_F(PolygonCompositeTest, CompositeOutlineSpacing)
    {
        GameObject* parent = nullptr;
        CompositeCollider2D* composite = MakeComposite(parent);
        BoxCollider2D* tiny = MakeMember(parent, Vector3f(0, 0, 0), Vector2f(0.004f, 0.004f));
        // The box has given up its own shape although the composite makes nothing from it, so a
        // member this small does not collide at all.
        EXPECT_EQ(0u, tiny->GetShapeCount());
        EXPECT_EQ(0u, composite->GetShapeCount()) << "a square of side 0.004 is below the spacing";

        // Points near the first at the loop's end are dropped so the loop does not close on
        // a duplicate.
        PolygonCollider2D* polygon = AddCollider<PolygonCollider2D>(MakeObject("Outline", Vector3f(0, 0, 0), parent));
        Polygon2D set;
        // The last point lies about 0.0036 from the first. If it were kept the chain would count 6
        // and not 5. The tiny box is still a member, centred on that first corner, and adds no
        // corner either.
        set.SetPath(0, PathOf({Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1), Vector2f(0.002f, 0.003f)}));
        polygon->SetPaths(set);
        polygon->SetUsedByComposite(true);
        ASSERT_EQ(1u, composite->GetShapeCount());
        EXPECT_EQ(5, Chain(*composite->GetShape(0)).m_count);
    }

    TEST_F(PolygonCompositeTest, ManualGenerationAndOffset)
    {
        GameObject* parent = nullptr;
        CompositeCollider2D* composite = MakeComposite(parent);
        BoxCollider2D* member = MakeMember(parent, Vector3f(0, 0, 0), Vector2f(1, 1));
        ASSERT_EQ(1u, composite->GetShapeCount());
        // The pointer serves as the mark of a rebuild: while it stays the same the shapes were
        // left alone. It must be fetched again after each change that rebuilds.
        const PhysicsShape2D* built = composite->GetShape(0);

        // A move of 0.000005 is too small to count and neither rebuilds nor marks the composite as
        // changed, while 0.001 below does.
        composite->SetOffset(Vector2f(0.000005f, 0.0f));
        EXPECT_EQ(built, composite->GetShape(0));
        EXPECT_FALSE(composite->IsChanged());
        composite->SetOffset(Vector2f(0.001f, 0.0f));
        ASSERT_EQ(1u, composite->GetShapeCount());
        EXPECT_NEAR(0.501f, ComputeAABB(*composite->GetShape(0), false).upperBound.x, 1e-5f) << "rebuilt at the new offset";

        composite->SetGenerationType(kCompositeGenerationManual);
        built = composite->GetShape(0);
        member->SetSize(Vector2f(3, 3));
        EXPECT_TRUE(composite->IsChanged()) << "the table follows the member";
        EXPECT_EQ(built, composite->GetShape(0)) << "the shapes stay until something rebuilds them";
        // The reference points into the composite's table, so it is read before GenerateGeometry
        // runs.
        const CompositeIntegerPath& path = composite->FindSubCollider(member->GetInstanceID())->m_ColliderPaths[0];
        int64_t maxX = 0;
        for (const CompositeIntPoint& p : path)
            maxX = p.X > maxX ? p.X : maxX;
        // One unit is 10,000,000 integer steps. The composite's offset of 0.001 is not in the
        // member's path, which would then reach 15,010,000; it appears in the generated shape, at
        // 1.5 + 0.001 = 1.501.
        EXPECT_EQ(15000000, maxX) << "1.5 in integer units";
        composite->GenerateGeometry();
        EXPECT_NEAR(1.501f, ComputeAABB(*composite->GetShape(0), false).upperBound.x, 1e-5f);
    }

    TEST_F(PolygonCompositeTest, MembershipRules)
    {
        GameObject* parent = nullptr;
        CompositeCollider2D* composite = MakeComposite(parent);
        CircleCollider2D* circle = AddCollider<CircleCollider2D>(MakeObject("Circle", Vector3f(0, 0, 0), parent));
        circle->SetUsedByComposite(true);
        // The request is refused and not merely ignored later: the flag itself reads back false.
        EXPECT_FALSE(circle->GetUsedByComposite());
        EXPECT_EQ(1u, circle->GetShapeCount()) << "a circle keeps its own shape";

        // A nested composite owns its subtree: neither it nor anything below is gathered.
        Rigidbody2D* nestedBody = MakeBody("Nested", Vector3f(0, 0, 0), parent);
        nestedBody->SetBodyType(kRigidbodyStatic);
        // This box asks to join while the nested object has no composite yet, so the outer one is
        // the only composite above it. The nested composite added next has to take it over.
        BoxCollider2D* below = MakeMember(&nestedBody->GetGameObject(), Vector3f(0, 0, 0), Vector2f(1, 1));
        AddCollider<CompositeCollider2D>(&nestedBody->GetGameObject());
        BoxCollider2D* direct = MakeMember(parent, Vector3f(3, 0, 0), Vector2f(1, 1));

        // Membership is checked after the parent has been off and on, with the whole hierarchy in
        // place. Only the direct box may remain, though three boxes and circles lie below the
        // parent.
        parent->SetActive(false);
        parent->SetActive(true);
        ASSERT_EQ(1u, composite->GetSubColliders().size());
        EXPECT_EQ(direct->GetInstanceID(), composite->GetSubColliders()[0].m_Collider.GetInstanceID());
        EXPECT_EQ(nullptr, composite->FindSubCollider(below->GetInstanceID()));
    }

    TEST_F(PolygonCompositeTest, StoredFormRoundTripsAndIsRepaired)
    {
        GameObject* parent = nullptr;
        CompositeCollider2D* composite = MakeComposite(parent);
        MakeMember(parent, Vector3f(0, 0, 0), Vector2f(1, 2));
        const std::string tree = managertest::DumpTreeOf(*composite);
        EXPECT_NE(std::string::npos, tree.find("  vector m_ColliderPaths size=-1 flags=0x800000\n"));
        // Sixteen bytes hold the two 64-bit coordinates of a point.
        EXPECT_NE(std::string::npos, tree.find("IntPoint data size=16"));
        const size_t paths = tree.find("  Polygon2D m_CompositePaths size=");
        ASSERT_NE(std::string::npos, paths);
        // The search starts at the composite paths; from the beginning it could match an earlier
        // part of the tree. The size in front is left open.
        EXPECT_NE(std::string::npos, tree.find(" flags=0x800000\n    vector m_Paths", paths));
        EXPECT_LT(tree.find("m_CompositePaths"), tree.find("float m_VertexDistance")) << "the vertex distance comes last";
        const std::vector<uint8_t> bytes = managertest::WriteObject(*composite);
        managertest::ScopedObject<CompositeCollider2D> read;
        ASSERT_TRUE(managertest::ReadObject(*read, bytes));
        // No members are made for this object, so its entry can only come from the bytes.
        ASSERT_EQ(1u, read->GetSubColliders().size());
        EXPECT_EQ(composite->GetSubColliders()[0].m_ColliderPaths.size(), read->GetSubColliders()[0].m_ColliderPaths.size());
        EXPECT_EQ(1u, read->GetCompositePaths().GetPathCount());
        EXPECT_EQ(bytes, managertest::WriteObject(*read));
        // Read by the stored tree into a composite that holds nothing: the tree describes
        // arrays, not this object's counts.
        managertest::ScopedObject<CompositeCollider2D> converted;
        managertest::ConvertingRead(*converted, managertest::TreeOf(*composite), bytes);
        EXPECT_EQ(bytes, managertest::WriteObject(*converted));

        managertest::ScopedObject<CompositeCollider2D> repaired;
        // The stored struct carries just three fields, so Reset gives the others their defaults
        // before the read.
        repaired->Reset();
        StoredComposite stored{3, -2, 0.0f};
        managertest::ConvertingReadFrom(*repaired, stored);
        // The bad values arrive through the read, as stored data would, and not through the
        // setters. Types 3 and -2 fall back to outlines and synchronous, and the distance of 0
        // rises to 0.0005.
        repaired->CheckConsistency();
        EXPECT_EQ(kCompositeGeometryOutlines, repaired->GetGeometryType());
        EXPECT_EQ(kCompositeGenerationSynchronous, repaired->GetGenerationType());
        EXPECT_FLOAT_EQ(0.0005f, repaired->GetVertexDistance());
    }

    TEST_F(PolygonCompositeTest, IntegerPathsTruncateTowardZero)
    {
        Polygon2D paths;
        paths.SetPath(0, PathOf({Vector2f(-0.25f, 1.5f), Vector2f(2.0f, -3.0f), Vector2f(0.0f, 0.0f)}));
        // Raising the count keeps path 0, which is checked below.
        paths.SetPathCount(2);
        paths.SetPath(1, PathOf({Vector2f(NAN, 0.0f), Vector2f(1.0f, 0.0f), Vector2f(0.0f, 1.0f)}));
        CompositeIntegerPaths2D integer;
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(1.0f, 0.0f, 0.0f));
        CompositeCollider2D::PathsToIntegerPaths(paths, Vector2f(0.0f, 0.5f), matrix, integer);
        ASSERT_EQ(2u, integer.paths.size());
        ASSERT_EQ(3u, integer.paths[0].size());
        // Offset and matrix both apply before scaling: x is -0.25 + 0 + 1 = 0.75, giving
        // 7,500,000, and y is 1.5 + 0.5 = 2, giving 20,000,000. The second point's y is -3 + 0.5 =
        // -2.5.
        EXPECT_EQ(7500000, integer.paths[0][0].X);
        EXPECT_EQ(20000000, integer.paths[0][0].Y);
        EXPECT_EQ(-25000000, integer.paths[0][1].Y);
        // One NaN coordinate empties the whole path, yet its slot stays, so the integer paths keep
        // the same indices as the source paths.
        EXPECT_TRUE(integer.paths[1].empty()) << "a path the clipper cannot hold comes out empty";
    }
}
