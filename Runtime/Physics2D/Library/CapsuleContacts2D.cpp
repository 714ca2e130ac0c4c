// The shape layer's contacts of capsules with polygons and with each other: the library's
// polygon contact, whose routine separates on face normals only and so rounds a capsule's
// ends like a rectangle's corners, is replaced in the library's contact registry by one that
// meets a capsule's ends as circles.

#include <box2d/b2_block_allocator.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_distance.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include "Runtime/Physics2D/Library/PhysicsShape2D.h"

namespace
{
    // Cores nearer than this overlap (the library's polygon routine then holds).
    constexpr float kCapsuleContactCoreSlop = 10.0f * 1.1920929e-7f;

    // The polygon-polygon contact of the library's registry with the capsule routine. It
    // holds no more than the library's own contact (same size: either one's blocks fit).
    class CapsuleAwarePolygonContact2D final : public b2Contact
    {
    public:
        CapsuleAwarePolygonContact2D(b2Fixture* fixtureA, b2Fixture* fixtureB) : b2Contact(fixtureA, 0, fixtureB, 0) {}

        void Evaluate(b2Manifold* manifold, const b2Transform& xfA, const b2Transform& xfB) override
        {
            CollideCapsulesAndPolygons2D(*manifold, *static_cast<const b2PolygonShape*>(m_fixtureA->GetShape()), xfA,
                                         *static_cast<const b2PolygonShape*>(m_fixtureB->GetShape()), xfB);
        }

        static b2Contact* Create(b2Fixture* fixtureA, int32, b2Fixture* fixtureB, int32, b2BlockAllocator* allocator)
        {
            void* memory = allocator->Allocate(sizeof(CapsuleAwarePolygonContact2D));
            return new (memory) CapsuleAwarePolygonContact2D(fixtureA, fixtureB);
        }

        static void Destroy(b2Contact* contact, b2BlockAllocator* allocator)
        {
            static_cast<CapsuleAwarePolygonContact2D*>(contact)->~CapsuleAwarePolygonContact2D();
            allocator->Free(contact, sizeof(CapsuleAwarePolygonContact2D));
        }

        // The registry is the library's, reached as its contacts reach it.
        static void Register()
        {
            if (!s_initialized)
            {
                InitializeRegisters();
                s_initialized = true;
            }
            AddType(&Create, &Destroy, b2Shape::e_polygon, b2Shape::e_polygon);
        }
    };
    static_assert(sizeof(CapsuleAwarePolygonContact2D) == sizeof(b2Contact), "the library's polygon contact adds nothing either");
}

void CollideCapsulesAndPolygons2D(b2Manifold& manifold, const b2PolygonShape& a, const b2Transform& xfA, const b2PolygonShape& b,
                                  const b2Transform& xfB)
{
    if (a.m_count != 2 && b.m_count != 2)
    {
        b2CollidePolygons(&manifold, &a, xfA, &b, xfB);
        return;
    }
    manifold.pointCount = 0;
    b2DistanceInput input;
    input.proxyA.Set(a.m_vertices, a.m_count, 0.0f);
    input.proxyB.Set(b.m_vertices, b.m_count, 0.0f);
    input.transformA = xfA;
    input.transformB = xfB;
    input.useRadii = false;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput nearest;
    b2Distance(&nearest, &cache, &input);
    // The rounded shapes are their cores grown by the radii: apart when the cores are.
    if (nearest.distance > a.m_radius + b.m_radius)
        return;
    if (nearest.distance > kCapsuleContactCoreSlop && cache.count == 1)
    {
        // The nearest features are a corner of each (a capsule's end): they meet as circles.
        manifold.type = b2Manifold::e_circles;
        manifold.localPoint = a.m_vertices[cache.indexA[0]];
        manifold.localNormal.SetZero();
        manifold.pointCount = 1;
        b2ManifoldPoint& point = manifold.points[0];
        point.localPoint = b.m_vertices[cache.indexB[0]];
        point.normalImpulse = 0.0f;
        point.tangentImpulse = 0.0f;
        point.id.cf.indexA = cache.indexA[0];
        point.id.cf.indexB = cache.indexB[0];
        point.id.cf.typeA = b2ContactFeature::e_vertex;
        point.id.cf.typeB = b2ContactFeature::e_vertex;
        return;
    }
    // A face is nearest (or the cores overlap): the face normals separate exactly.
    b2CollidePolygons(&manifold, &a, xfA, &b, xfB);
}

void InstallCapsuleContacts2D()
{
    static const bool s_Installed = (CapsuleAwarePolygonContact2D::Register(), true);
    (void)s_Installed;
}
