// BuoyancyEffector2D: the submerged parts of circles, polygons and capsules, and the step.

#include "Runtime/Physics2D/Effectors/BuoyancyEffector2D.h"

#include <float.h>
#include <math.h>

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/Joints/Joint2D.h"
#include "Runtime/Physics2D/Library/PhysicsShape2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

// Finds how much of each recorded fixture lies under a horizontal level and turns that area and
// its centroid into forces. FixedUpdateEffector works out the flow and the surface height once,
// then walks the contact records kept by the base class and asks SubmergedPart for each slice.
// SubmergedPart solves circles in closed form and hands polygons and capsules to SubmergedPolygon,
// which clips them in body space and returns a world centroid. The area scales the flow, the lift
// and, up to their caps, both drags.
MORVA_ATTACH_CLASS(BuoyancyEffector2D, 253);

namespace
{
    constexpr float kBuoyancyLargestValue = 1000000.0f;
    constexpr float kBuoyancyLargestAngle = 359.9999f;
    constexpr float kBuoyancyDefaultDensity = 2.0f;
    constexpr float kBuoyancyDefaultDrag = 5.0f;
    // A slice smaller than this gets no force. The test also catches a polygon slice of zero area,
    // whose centroid is never computed.
    constexpr float kBuoyancySmallestArea = 1.1920929e-7f;
    constexpr float kBuoyancyPi = 3.1415927f;
    constexpr double kBuoyancyHalfPi = 1.5707963705062866;
    constexpr float kBuoyancyTwoThirds = 2.0f / 3.0f;

    // The fixture's area and centroid kept with its shape's mass; 0 for a sensor or a shape
    // of density 0.
    float StoredArea(const b2Fixture& fixture, b2Vec2& localCentroid)
    {
        const PhysicsShape2D* shape = GetShapeOfFixture(fixture);
        // localCentroid is left untouched on this path, so a caller must set it beforehand or
        // ignore it.
        if (shape == nullptr || shape->GetDensity() == 0.0f || fixture.IsSensor())
            return 0.0f;
        localCentroid = shape->GetMass().center;
        return shape->GetMass().area;
    }

    // The part of a convex polygon (body-space points) under the level.
    bool SubmergedPolygon(const b2Fixture& fixture, const b2Vec2* v, int n, float level, float& area, b2Vec2& centroid)
    {
        const b2Transform& xf = fixture.GetBody()->GetTransform();
        // World up turned into body space, so the vertices need no transforming: for a body turned
        // by t it is (sin t, cos t).
        const b2Vec2 normal(xf.q.s, xf.q.c);
        const float offset = level - xf.p.y;
        float depths[b2_maxPolygonVertices + 2];
        int into = -1, out = -1, dives = 0;
        bool lastSubmerged = false;
        for (int i = 0; i < n; ++i)
        {
            // Height above the surface, negative when under. For an unrotated body at y = 3 and a
            // level of 5, offset is 2, and a vertex at local height 0.5 gets -1.5.
            depths[i] = b2Dot(normal, v[i]) - offset;
            const bool submerged = depths[i] < -FLT_EPSILON;
            // into becomes the last dry vertex before the outline goes under, out the last wet one
            // before it comes up. A convex outline has at most one of each.
            if (i > 0 && submerged != lastSubmerged)
            {
                (submerged ? into : out) = i - 1;
                ++dives;
            }
            lastSubmerged = submerged;
        }
        if (dives == 0)
        {
            if (!lastSubmerged)
                return false;
            // Wholly under, so the values stored with the mass serve without clipping. A stored
            // area of 0 still returns true, and the step skips it as too small.
            b2Vec2 local(0.0f, 0.0f);
            area = StoredArea(fixture, local);
            centroid = b2Mul(xf, local);
            return true;
        }
        // The loop doesn't compare vertex n - 1 with vertex 0, so a single change means that the
        // other crossing is on that closing edge.
        if (dives == 1)
            (into == -1 ? into : out) = n - 1;
        const int into2 = (into + 1) % n, out2 = (out + 1) % n;
        // The fraction of each crossing edge at which the height is 0. The edge's ends lie on
        // different sides of the threshold, so the divisor can't be 0. Going in from 1 to -3 gives
        // 0.25, a quarter of the way to the wet vertex.
        const float lambdaIn = -depths[into] / (depths[into2] - depths[into]);
        const float lambdaOut = -depths[out] / (depths[out2] - depths[out]);
        const b2Vec2 p = (1.0f - lambdaIn) * v[into] + lambdaIn * v[into2];
        const b2Vec2 q = (1.0f - lambdaOut) * v[out] + lambdaOut * v[out2];
        area = 0.0f;
        b2Vec2 center(0.0f, 0.0f);
        b2Vec2 q2 = v[into2];
        // Sums a fan of triangles from p over the wet vertices and finally q. For the square
        // (-1,-1), (1,-1), (1,1), (-1,1) with the surface through its middle, p is (-1,0) and q is
        // (1,0); the two triangles have area 1 each, and the centroid is (0,-0.5). The vertices
        // must run counter-clockwise for the area to be positive.
        for (int i = into2; i != out2;)
        {
            i = (i + 1) % n;
            const b2Vec2 q3 = i == out2 ? q : v[i];
            const float t = 0.5f * b2Cross(q2 - p, q3 - p);
            area += t;
            center += (t * (1.0f / 3.0f)) * (p + q2 + q3);
            q2 = q3;
        }
        if (area == 0.0f)
            return true;  // the caller skips it as too small
        centroid = b2Mul(xf, (1.0f / area) * center);
        return true;
    }
}

bool BuoyancyEffector2D::SubmergedPart(const b2Fixture& fixture, float level, float& area, b2Vec2& centroid)
{
    const b2Shape& shape = *fixture.GetShape();
    const b2Transform& xf = fixture.GetBody()->GetTransform();
    area = 0.0f;
    switch (GetShapeKind(shape))
    {
        case kPhysicsShapeCircle:
        {
            const b2CircleShape& circle = static_cast<const b2CircleShape&>(shape);
            const b2Vec2 p = b2Mul(xf, circle.m_p);
            const float r = circle.m_radius;
            const float l = level - p.y;
            // l is the surface's height above the centre. With r = 0 and l = 0 the FLT_MIN term
            // ends the case here, before l / r could divide by zero.
            if (l < -r + FLT_MIN)
                return false;
            if (r < l)
            {
                area = kBuoyancyPi * r * r;
                centroid = p;
                return true;
            }
            const float r2 = r * r;
            // Area of the circular segment under the surface; here l is within -r and r, so the
            // asin argument and the root are valid. For r = 1 and l = 0 the area is about 1.571,
            // half the disc, and k is about -0.424, so the centroid sits that far below the
            // centre.
            area = (float)((double)r2 * (asin((double)(l / r)) + kBuoyancyHalfPi)) + l * sqrtf(r2 - l * l);
            const float k = -kBuoyancyTwoThirds * powf(r2 - l * l, 1.5f) / area;
            centroid = b2Vec2(p.x, p.y + k);
            return true;
        }
        case kPhysicsShapePolygon:
        {
            const b2PolygonShape& polygon = static_cast<const b2PolygonShape&>(shape);
            return SubmergedPolygon(fixture, polygon.m_vertices, polygon.m_count, level, area, centroid);
        }
        case kPhysicsShapeCapsule:
        {
            const b2PolygonShape& capsule = static_cast<const b2PolygonShape&>(shape);
            // The two vertices are the centres of the end caps. The box reaches one radius beyond
            // each and one radius to either side, and its corners run counter-clockwise as the
            // clipping needs. A partly submerged capsule is measured by this box, a wholly
            // submerged one by its stored area.
            const b2Vec2 v1 = capsule.m_vertices[0], v2 = capsule.m_vertices[1];
            const b2Vec2 d = v2 - v1;
            const float length = d.Length();
            const b2Vec2 u = length >= FLT_EPSILON ? (1.0f / length) * d : d;
            const b2Vec2 a = capsule.m_radius * u;
            const b2Vec2 n(-a.y, a.x);
            const b2Vec2 e1 = v1 - a, e2 = v2 + a;
            const b2Vec2 box[4] = {e1 + n, e1 - n, e2 - n, e2 + n};
            return SubmergedPolygon(fixture, box, 4, level, area, centroid);
        }
        default:
            return false;
    }
}

BuoyancyEffector2D::BuoyancyEffector2D(MemLabelIdentifier label, CreationMode mode)
    : Effector2D(label, mode), m_SurfaceLevel(0.0f), m_Density(kBuoyancyDefaultDensity), m_LinearDrag(kBuoyancyDefaultDrag),
      m_AngularDrag(kBuoyancyDefaultDrag), m_FlowAngle(0.0f), m_FlowMagnitude(0.0f), m_FlowVariation(0.0f)
{
}

void BuoyancyEffector2D::Reset()
{
    Super::Reset();
    m_SurfaceLevel = 0.0f;
    m_Density = kBuoyancyDefaultDensity;
    m_LinearDrag = m_AngularDrag = kBuoyancyDefaultDrag;
    m_FlowAngle = m_FlowMagnitude = m_FlowVariation = 0.0f;
}

void BuoyancyEffector2D::CheckConsistency()
{
    // Strengths may be negative, which reverses the flow, but density and drags stop at 0. The
    // angle stays short of a full turn either way.
    Super::CheckConsistency();
    m_SurfaceLevel = ClampJointValue(m_SurfaceLevel, -kBuoyancyLargestValue, kBuoyancyLargestValue);
    m_FlowMagnitude = ClampJointValue(m_FlowMagnitude, -kBuoyancyLargestValue, kBuoyancyLargestValue);
    m_FlowVariation = ClampJointValue(m_FlowVariation, -kBuoyancyLargestValue, kBuoyancyLargestValue);
    m_Density = ClampJointValue(m_Density, 0.0f, kBuoyancyLargestValue);
    m_LinearDrag = ClampJointValue(m_LinearDrag, 0.0f, kBuoyancyLargestValue);
    m_AngularDrag = ClampJointValue(m_AngularDrag, 0.0f, kBuoyancyLargestValue);
    m_FlowAngle = ClampJointValue(m_FlowAngle, -kBuoyancyLargestAngle, kBuoyancyLargestAngle);
}

void BuoyancyEffector2D::FixedUpdateEffector(float deltaTime)
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const Vector2f gravity = settings != nullptr ? settings->GetGravity() : Vector2f(0.0f, 0.0f);
    const float linearTolerance = settings != nullptr ? settings->GetLinearSleepTolerance() : 0.0f;
    const float angularTolerance = settings != nullptr ? settings->GetAngularSleepTolerance() : 0.0f;
    // Drawn once before the loop, so one step pushes every fixture with the same flow.
    const float flowMagnitude = Vary(m_Random, m_FlowMagnitude, m_FlowVariation);
    const float flowAngle = m_FlowAngle * kJointDegreesToRadians;
    const b2Vec2 flow(flowMagnitude * cosf(flowAngle), flowMagnitude * sinf(flowAngle));

    const GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    // Only height and Y scale count; the effector's rotation doesn't tilt the surface. Position 3,
    // scale 2 and a level of 0.5 put it at 4. Without a transform the level is a world height.
    const float level = transform != nullptr ? transform->GetPosition().y + transform->GetLossyScale().y * m_SurfaceLevel : m_SurfaceLevel;

    for (const EffectorContact& record : GetContactRecords())
    {
        b2Body* body = record.targetBody;
        const b2Fixture* fixture = record.targetFixture;
        if (body == nullptr || fixture == nullptr || body->GetType() != b2_dynamicBody || fixture->IsSensor())
            continue;
        b2Vec2 unused;
        if (StoredArea(*fixture, unused) == 0.0f)
            continue;
        const Rigidbody2D* rigidbody = reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer);
        const PhysicsShape2D* shape = GetShapeOfFixture(*fixture);
        if (rigidbody != nullptr && rigidbody->GetUseAutoMass() && rigidbody->GetBodyType() == kRigidbodyDynamic &&
            shape != nullptr && shape->GetDensity() == 0.0f)
            continue;
        float area = 0.0f;
        b2Vec2 c(0.0f, 0.0f);
        if (!SubmergedPart(*fixture, level, area, c) || area < kBuoyancySmallestArea)
            continue;

        const float gravityScale = rigidbody != nullptr ? rigidbody->GetGravityScale() : 1.0f;
        b2Vec2 relative = body->GetLinearVelocityFromWorldPoint(c);
        if (record.effectorBody != nullptr)
            relative -= record.effectorBody->GetLinearVelocityFromWorldPoint(c);
        // Mass over deltaTime is the coefficient whose impulse equals mass times the relative
        // velocity, so a larger one would push past rest. With mass 2 and a step of 0.02 the cap
        // is 100; an area of 4 with drag 5 gives 20 and stays below it.
        const float k = b2Min(body->GetMass() / deltaTime, area * m_LinearDrag);
        // The lift is the displaced area's weight with its sign turned: area 0.5, density 2 and
        // gravity -9.81 give 9.81 upwards. The body's gravity scale applies to the lift as well,
        // so a scale of 0 removes it.
        const b2Vec2 force = area * flow - (m_Density * area * gravityScale) * b2Vec2(gravity.x, gravity.y) - k * relative;
        // Applying a force wakes the body, so one within the sleep tolerance is dropped to let a
        // body at rest fall asleep.
        if (force.LengthSquared() > linearTolerance * linearTolerance)
            ApplyForceAtPoint(*body, force, c);

        // The damping uses the body's own spin, not its spin relative to the effector's body, and
        // is applied per record.
        const float kAngular = b2Min(body->GetInertia() / deltaTime, area * m_AngularDrag);
        const float torque = body->GetAngularVelocity() * kAngular;
        if (torque * torque > angularTolerance * angularTolerance)
            body->ApplyTorque(-torque, true);
    }
}

template<class TransferFunction>
void BuoyancyEffector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // m_Random isn't transferred, so the sequence of draws isn't kept with the object.
    transfer.Transfer(m_SurfaceLevel, "m_SurfaceLevel");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_LinearDrag, "m_LinearDrag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_FlowAngle, "m_FlowAngle");
    transfer.Transfer(m_FlowMagnitude, "m_FlowMagnitude");
    transfer.Transfer(m_FlowVariation, "m_FlowVariation");
}
MORVA_IMPLEMENT_TRANSFERS(BuoyancyEffector2D)
