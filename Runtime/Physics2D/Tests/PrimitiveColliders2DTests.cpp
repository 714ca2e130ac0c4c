// The box, circle, capsule and edge colliders: sizes and scales, repaired data, degenerate
// geometry, auto-tiling and the setters.

#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>

#include "Runtime/Core/Geometry/Polygon2D.h"
#include "Runtime/Mesh/Renderers/SpriteRenderer.h"
#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"
#include "Runtime/Physics2D/Colliders/BoxCollider2D.h"
#include "Runtime/Physics2D/Colliders/CapsuleCollider2D.h"
#include "Runtime/Physics2D/Colliders/CircleCollider2D.h"
#include "Runtime/Physics2D/Colliders/EdgeCollider2D.h"

namespace primitive_colliders2d_tests
{
    using physics2dtest::Physics2DFixture;

    // Builds colliders on fresh objects, or feeds them hand-written stored data, and checks the
    // property values and Box2D shapes that come out. The small Stored structs describe such data
    // by field name and class version; a converting read brings it into the real component, and
    // CheckConsistency then pulls bad values into range. The other tests set scales and properties
    // and read the result from the collider's shapes, down to the library's own vertices, counts
    // and radii. A setter can replace a shape, so a pointer from GetShape is good only until the
    // next change.
    struct StoredBox
    {
        Vector2f size;
        float edgeRadius = 0.0f;
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.SetVersion(2);
            transfer.Transfer(size, "m_Size");
            transfer.Transfer(edgeRadius, "m_EdgeRadius");
        }
        static const char* GetTypeString() { return "BoxCollider2D"; }
    };

    // A box of the first version kept its offset as m_Center.
    struct StoredOldBox
    {
        // The only field: the read has nothing but this and the version to go by, so the offset it
        // yields must come from the upgrade.
        Vector2f center;
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.SetVersion(1);
            transfer.Transfer(center, "m_Center");
        }
        static const char* GetTypeString() { return "BoxCollider2D"; }
    };

    // Keeps the direction as a plain integer, so that a test can store values that the enum does
    // not have.
    struct StoredCapsule
    {
        int32_t direction;
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(direction, "m_Direction");
        }
        static const char* GetTypeString() { return "CapsuleCollider2D"; }
    };

    class PrimitiveCollidersTest : public Physics2DFixture
    {
    protected:
        // The scale is set before the collider is added, so the first shapes are already built
        // with it and no later transform change is involved.
        GameObject* Scaled(const char* name, const Vector3f& scale)
        {
            GameObject* go = MakeObject(name);
            go->QueryTransform()->SetLocalScale(scale);
            return go;
        }
        // A capsule is built as a polygon of two vertices, the centres of its end caps, with the
        // cap radius as the polygon's radius. The cast is unchecked: pass only the shape of a
        // capsule collider, as a circle or chain would be read with the wrong layout.
        static const b2PolygonShape& Capsule(const PhysicsShape2D& shape)
        {
            return *static_cast<const b2PolygonShape*>(shape.GetPrimaryFixture()->GetShape());
        }
        // A 1 x 1 sprite drawn tiled over 2.5 x 1: two whole tiles and a half one in a row.
        SpriteTilingProperties Tiled()
        {
            SpriteTilingProperties p;
            // Has to come before the assignments, which it would wipe out. It gives the fields not
            // named below a known value.
            memset(&p, 0, sizeof(p));
            p.pivot = Vector2f(0.5f, 0.5f);
            p.spriteSize = Vector2f(1.0f, 1.0f);
            p.drawSize = Vector2f(2.5f, 1.0f);
            p.drawMode = kSpriteDrawModeTiled;
            p.threshold = 0.5f;
            return p;
        }
    };

    // [SECTION] Box
    TEST_F(PrimitiveCollidersTest, BoxSizesAndScales)
    {
        managertest::ScopedObject<BoxCollider2D> loaded;
        loaded->Reset();
        // Both values lie outside the allowed range: the width is half of the smallest size,
        // 0.0001, and the radius is negative. The height is valid and has to come through
        // unchanged, as each component is limited by itself.
        StoredBox stored{Vector2f(0.00005f, 2.0f), -1.0f};
        managertest::ConvertingReadFrom(*loaded, stored);
        loaded->CheckConsistency();
        EXPECT_EQ(Vector2f(0.0001f, 2.0f), loaded->GetSize());
        EXPECT_EQ(0.0f, loaded->GetEdgeRadius());
        StoredOldBox old{Vector2f(2.0f, -1.0f)};
        // Reads into the same object again. The old data has no m_Offset, so (2, -1) can only have
        // come from m_Center.
        managertest::ConvertingReadFrom(*loaded, old);
        EXPECT_EQ(Vector2f(2.0f, -1.0f), loaded->GetOffset()) << "the first version's centre is the offset";

        // A zero x scale leaves the box without area, so no shape is made; the collider itself
        // still exists.
        EXPECT_EQ(0u, AddCollider<BoxCollider2D>(Scaled("Flat", Vector3f(0.0f, 1.0f, 1.0f)))->GetShapeCount());
        // A negative scale on one axis reverses the winding of the corners. The box still has to
        // give one polygon with its four vertices.
        BoxCollider2D* mirrored = AddCollider<BoxCollider2D>(Scaled("Mirrored", Vector3f(-1.0f, 1.0f, 1.0f)));
        ASSERT_EQ(1u, mirrored->GetShapeCount());
        EXPECT_EQ(4u, PolygonVertices(*mirrored->GetShape(0)).size());

        BoxCollider2D* rounded = AddCollider<BoxCollider2D>(MakeObject("Rounded"));
        rounded->SetEdgeRadius(0.5f);
        // The shape's radius is the edge radius plus 0.01: 0.5 + 0.01 = 0.51.
        EXPECT_FLOAT_EQ(0.51f, ShapeRadius(*rounded->GetShape(0)));
        EXPECT_NEAR(0.5f, PolygonBounds(*rounded->GetShape(0)).upperBound.x, 1e-6f) << "the corners stay where they are";
    }

    TEST_F(PrimitiveCollidersTest, BoxSetSizeAndPolygon)
    {
        BoxCollider2D* box = AddCollider<BoxCollider2D>(MakeObject("Box"));
        // Zero is raised to 0.0001 on each axis, so the stored size is valid though the area,
        // 1e-8, gives no shape. The next SetSize shows that the collider recovers from having
        // none.
        box->SetSize(Vector2f(0.0f, 0.0f));
        EXPECT_EQ(Vector2f(0.0001f, 0.0001f), box->GetSize());
        EXPECT_EQ(0u, box->GetShapeCount()) << "too small an area for the library";
        box->SetSize(Vector2f(2.0f, 2.0f));
        ASSERT_EQ(1u, box->GetShapeCount());
        const PhysicsShape2D* built = box->GetShape(0);
        // 2.000001 is a different float from 2, by a few steps, so this needs a comparison with a
        // tolerance. Neither the shape nor the stored height may change: a rebuild for such noise
        // would cost the collider its contacts.
        box->SetSize(Vector2f(2.0f, 2.000001f));
        EXPECT_EQ(built, box->GetShape(0)) << "the same size again does nothing";
        EXPECT_EQ(Vector2f(2.0f, 2.0f), box->GetSize());

        Polygon2D polygon;
        Polygon2D::Path path;
        // The box takes the bounds of the points, not their outline. Here x runs from -1 to 3 and
        // y from 0 to 2, so the size is (4, 2) and the middle, (1, 1), becomes the offset.
        path.push_back(Vector2f(-1.0f, 0.0f));
        path.push_back(Vector2f(3.0f, 0.0f));
        path.push_back(Vector2f(3.0f, 2.0f));
        polygon.SetPath(0, path);
        box->SetFromPolygon2D(polygon);
        EXPECT_EQ(Vector2f(1.0f, 1.0f), box->GetOffset());
        EXPECT_EQ(Vector2f(4.0f, 2.0f), box->GetSize());
        Polygon2D empty;
        box->SetFromPolygon2D(empty);
        EXPECT_EQ(Vector2f(4.0f, 2.0f), box->GetSize()) << "no point: unchanged";
    }

    TEST_F(PrimitiveCollidersTest, BoxAutoTiling)
    {
        BoxCollider2D* box = AddCollider<BoxCollider2D>(MakeObject("Tiled"));
        box->SetSize(Vector2f(0.5f, 1.0f));
        box->SetAutoTiling(true);
        SpriteTilingProperties tiled = Tiled();
        // The box, 0.5 wide, is repeated for the tiles in the snapshot: a drawn width of 2.5 over
        // tiles of 1 touches three, the last of them only by half.
        box->OnSpriteTilingPropertyChange(&tiled);
        EXPECT_EQ(3u, box->GetShapeCount()) << "one piece per drawn tile";
        box->OnSpriteTilingPropertyChange(nullptr);
        EXPECT_EQ(1u, box->GetShapeCount()) << "no snapshot: one rectangle";
        // Auto-tiling is still on and the sizes are the same; the draw mode alone brings back the
        // single rectangle.
        tiled.drawMode = kSpriteDrawModeSimple;
        box->OnSpriteTilingPropertyChange(&tiled);
        EXPECT_EQ(1u, box->GetShapeCount());
    }

    TEST_F(PrimitiveCollidersTest, BoxResetToContextOnASpritelessRenderer)
    {
        GameObject* go = MakeObject("Sprite");
        // The renderer has to be there before the collider is added, because the collider takes
        // its first size from it. With no sprite that size is zero, and it is kept as it is,
        // without the minimum of 0.0001 that SetSize applies.
        AddComponent(*go, TypeOf<SpriteRenderer>());
        BoxCollider2D* box = AddCollider<BoxCollider2D>(go);
        EXPECT_EQ(Vector2f(0.0f, 0.0f), box->GetSize());
        EXPECT_EQ(Vector2f(0.0f, 0.0f), box->GetOffset());
        EXPECT_EQ(0u, box->GetShapeCount());
    }

    // [SECTION] Circle and capsule
    TEST_F(PrimitiveCollidersTest, CircleRadiusFollowsTheLargerScale)
    {
        // A circle cannot be stretched, so one factor scales it: the larger of the x and y scales
        // by absolute value. The default radius of 0.5 times |-3| gives 1.5; the sign has no
        // effect.
        CircleCollider2D* circle = AddCollider<CircleCollider2D>(Scaled("Circle", Vector3f(2.0f, -3.0f, 1.0f)));
        ASSERT_EQ(1u, circle->GetShapeCount());
        EXPECT_FLOAT_EQ(1.5f, ShapeRadius(*circle->GetShape(0)));
        CircleCollider2D* point = AddCollider<CircleCollider2D>(Scaled("Point", Vector3f(0.0f, 0.0f, 1.0f)));
        ASSERT_EQ(1u, point->GetShapeCount()) << "a circle always builds";
        // With both scales at zero the radius would be 0; it is held at 0.0001 instead, which is
        // why the shape exists.
        EXPECT_FLOAT_EQ(0.0001f, ShapeRadius(*point->GetShape(0)));
    }

    TEST_F(PrimitiveCollidersTest, CapsuleCentresAndRadius)
    {
        struct Case
        {
            const char* what;
            Vector2f size;
            CapsuleDirection2D direction;
            float radius;
            // The cap centres in the body's space, the lower or left one first, in the order of
            // the polygon's vertices.
            b2Vec2 first, second;
        };
        // The radius is half the size across the direction, and the centres lie half of (length -
        // width) either side of the offset (2, 1). For (1, 3) that is (3 - 1) / 2 = 1, so y is 0
        // and 2; for (4, 1) it is 1.5, so x is 0.5 and 3.5. In the second case the length is less
        // than the width, so the centres are kept 0.0001 apart to leave a segment: 1 - 0.00005 and
        // 1 + 0.00005.
        const Case cases[] = {
            {"vertical (1, 3)", Vector2f(1.0f, 3.0f), kCapsuleVertical, 0.5f, b2Vec2(2.0f, 0.0f), b2Vec2(2.0f, 2.0f)},
            {"vertical (2, 1)", Vector2f(2.0f, 1.0f), kCapsuleVertical, 1.0f, b2Vec2(2.0f, 0.99995f), b2Vec2(2.0f, 1.00005f)},
            {"horizontal (4, 1)", Vector2f(4.0f, 1.0f), kCapsuleHorizontal, 0.5f, b2Vec2(0.5f, 1.0f), b2Vec2(3.5f, 1.0f)},
        };
        for (const Case& c : cases)
        {
            GameObject* go = MakeObject(c.what);
            CapsuleCollider2D* capsule = AddCollider<CapsuleCollider2D>(go);
            capsule->SetDirection(c.direction);
            capsule->SetSize(c.size);
            capsule->SetOffset(Vector2f(2.0f, 1.0f));
            ASSERT_EQ(1u, capsule->GetShapeCount()) << c.what;
            // Taken after the last setter, because the shape built for an earlier size or offset
            // does not outlive the change.
            const b2PolygonShape& shape = Capsule(*capsule->GetShape(0));
            ASSERT_EQ(2, shape.m_count) << c.what;
            EXPECT_FLOAT_EQ(c.radius, shape.m_radius) << c.what;
            EXPECT_NEAR(c.first.x, shape.m_vertices[0].x, 1e-6f) << c.what;
            EXPECT_NEAR(c.first.y, shape.m_vertices[0].y, 1e-6f) << c.what;
            EXPECT_NEAR(c.second.x, shape.m_vertices[1].x, 1e-6f) << c.what;
            EXPECT_NEAR(c.second.y, shape.m_vertices[1].y, 1e-6f) << c.what;
        }
        CapsuleCollider2D* thin = AddCollider<CapsuleCollider2D>(MakeObject("Thin"));
        // The direction matters here: as a vertical capsule, 4 would be the width and the radius
        // 2, which does build.
        thin->SetDirection(kCapsuleHorizontal);
        thin->SetSize(Vector2f(4.0f, 0.004f));
        EXPECT_EQ(0u, thin->GetShapeCount()) << "radius 0.002 builds nothing";
    }

    TEST_F(PrimitiveCollidersTest, CapsuleTurnedOnItsBodyKeepsItsRadius)
    {
        Rigidbody2D* body = MakeBody("Body");
        GameObject* child = MakeObject("Child", Vector3f(0.0f, 0.0f, 0.0f), &body->GetGameObject());
        // A quaternion holds the sine and cosine of half the angle, hence the factor 0.5 after the
        // degrees are turned into radians.
        const float half = 45.0f * 0.017453292f * 0.5f;
        child->QueryTransform()->SetLocalRotation(Quaternionf(0.0f, 0.0f, sinf(half), cosf(half)));
        CapsuleCollider2D* capsule = AddCollider<CapsuleCollider2D>(child);
        capsule->SetSize(Vector2f(1.0f, 3.0f));
        ASSERT_EQ(1u, capsule->GetShapeCount());
        const b2PolygonShape& shape = Capsule(*capsule->GetShape(0));
        // Half of the width of 1, measured along the capsule's own axes. Measured from the turned
        // outline it would come out larger.
        EXPECT_FLOAT_EQ(0.5f, shape.m_radius);
        const b2Vec2 axis = shape.m_vertices[1] - shape.m_vertices[0];
        // The centres stay 3 - 1 = 2 apart. Up, turned by 45 degrees, points to (-0.707, 0.707),
        // so the axis is about (-1.414, 1.414) and its y is the negative of its x.
        EXPECT_NEAR(2.0f, axis.Length(), 1e-5f);
        EXPECT_NEAR(-axis.x, axis.y, 1e-5f) << "along the turned height";
    }

    TEST_F(PrimitiveCollidersTest, CapsuleDirectionIsRepaired)
    {
        // Unknown values fall back to vertical, even 7, which clamping would have made horizontal.
        // The valid 1 guards against a repair that resets everything.
        for (int32_t direction : {-1, 7, 1})
        {
            managertest::ScopedObject<CapsuleCollider2D> capsule;
            capsule->Reset();
            StoredCapsule stored{direction};
            managertest::ConvertingReadFrom(*capsule, stored);
            capsule->CheckConsistency();
            EXPECT_EQ(direction == 1 ? kCapsuleHorizontal : kCapsuleVertical, capsule->GetDirection()) << direction;
        }
    }

    // [SECTION] Edge
    TEST_F(PrimitiveCollidersTest, EdgeWeldsNearPointsAndStaysOpen)
    {
        EdgeCollider2D* edge = AddCollider<EdgeCollider2D>(MakeObject("Edge"));
        // The first two points are 0.001 apart and become one, so the chain has two vertices.
        // Points this close would give the library a segment too short to use.
        const Vector2f three[] = {Vector2f(0.0f, 0.0f), Vector2f(0.001f, 0.0f), Vector2f(1.0f, 0.0f)};
        ASSERT_TRUE(edge->SetPoints(three, 3));
        ASSERT_EQ(1u, edge->GetShapeCount());
        const b2ChainShape& chain = *static_cast<const b2ChainShape*>(edge->GetShape(0)->GetPrimaryFixture()->GetShape());
        EXPECT_EQ(2, chain.m_count);

        // Welding compares neighbours along the line, so the last point is not checked against the
        // first and all four vertices remain.
        const Vector2f loop[] = {Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f)};
        ASSERT_TRUE(edge->SetPoints(loop, 4));
        const b2ChainShape& open = *static_cast<const b2ChainShape*>(edge->GetShape(0)->GetPrimaryFixture()->GetShape());
        EXPECT_EQ(4, open.m_count) << "a last point on the first is kept: the chain stays open";

        // An edge needs two points. A shorter list is refused and the four earlier points stay.
        EXPECT_FALSE(edge->SetPoints(three, 1));
        EXPECT_EQ(4u, edge->GetPoints().size());
        // One infinite coordinate turns the whole point into (0, 0), its finite 3 included, and
        // the call still succeeds.
        const Vector2f bad[] = {Vector2f(INFINITY, 3.0f), Vector2f(1.0f, 0.0f)};
        ASSERT_TRUE(edge->SetPoints(bad, 2));
        EXPECT_EQ(Vector2f(0.0f, 0.0f), edge->GetPoints()[0]);

        // Welding works on scaled points: two points 1 apart end up 0.001 apart, merge into one,
        // and one vertex makes no chain.
        EdgeCollider2D* squeezed = AddCollider<EdgeCollider2D>(Scaled("Squeezed", Vector3f(0.001f, 1.0f, 1.0f)));
        const Vector2f two[] = {Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f)};
        squeezed->SetPoints(two, 2);
        EXPECT_EQ(0u, squeezed->GetShapeCount());
    }

    TEST_F(PrimitiveCollidersTest, EdgeRadiusAboveTheContactOffset)
    {
        EdgeCollider2D* edge = AddCollider<EdgeCollider2D>(MakeObject("Edge"));
        edge->SetEdgeRadius(0.2f);
        ASSERT_EQ(1u, edge->GetShapeCount());
        EXPECT_FLOAT_EQ(0.21f, ShapeRadius(*edge->GetShape(0)));
        // Point tests use a capsule of 0.2 around each segment.
        EXPECT_TRUE(edge->OverlapPoint(Vector2f(0.0f, 0.19f)));
        // 0.205 lies between the edge radius of 0.2 and the shape's 0.21, so this fails if the
        // point test uses the shape's radius.
        EXPECT_FALSE(edge->OverlapPoint(Vector2f(0.0f, 0.205f)));
    }
}
