// Shape input (points, radii, the matrix that takes them into body space) through the 2D
// shape layer into fixtures of a live world, which is stepped and queried: nothing the
// library asserts on may reach it, and the queries' answers stay in range.
//
// The input is a list of records, each:
//   byte kind (circle, capsule, polygon, open chain, closed chain; bit 3: static body;
//   bit 4: sensor), byte point count, six floats of a 2 x 3 matrix, a float radius, then
//   the points as float pairs. Floats are raw bytes, so any value (NaN, infinities) occurs.
#include <math.h>
#include <string.h>

#include <memory>
#include <vector>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "Runtime/Physics2D/Library/PhysicsShape2D.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    constexpr int kMaxShapes = 24;
    constexpr int kMaxPoints = 20;
    constexpr int kSteps = 8;

    float ReadFloat(fuzz::Input& input)
    {
        const uint32_t bits = input.U32();
        float value;
        memcpy(&value, &bits, sizeof(value));
        return value;
    }

    void CheckRay(const PhysicsShape2D& shape, const b2RayCastInput& ray)
    {
        b2RayCastOutput output;
        if (RayCast(shape, ray, output) && !(output.fraction >= 0.0f && output.fraction <= ray.maxFraction))
            fuzz::Fail("physics2d: a ray hit outside its length");
        const b2Fixture& fixture = *shape.GetPrimaryFixture();
        if (ShapeRayCastGrown(*fixture.GetShape(), fixture.GetBody()->GetTransform(), 0, 0.25f, ray, output) &&
            !(output.fraction >= 0.0f && output.fraction <= ray.maxFraction))
            fuzz::Fail("physics2d: a grown ray hit outside its length");
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    std::unique_ptr<b2World> world = std::make_unique<b2World>(b2Vec2(0.0f, -10.0f));
    b2BodyDef staticDef;
    b2Body* ground = world->CreateBody(&staticDef);
    std::vector<PhysicsShape2D*> shapes;
    while (input.Left() > 0 && (int)shapes.size() < kMaxShapes)
    {
        const uint8_t kind = input.Byte();
        const int count = input.Byte() % (kMaxPoints + 1);
        float m[6];
        for (float& value : m)
            value = ReadFloat(input);
        const float radius = ReadFloat(input);
        b2Vec2 points[kMaxPoints];
        for (int i = 0; i < count; ++i)
        {
            const float x = ReadFloat(input);
            const float y = ReadFloat(input);
            points[i] = b2Vec2(m[0] * x + m[1] * y + m[2], m[3] * x + m[4] * y + m[5]);
        }
        b2Body* body = ground;
        if ((kind & 8) == 0)
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = b2Vec2((float)(shapes.size() % 5), 2.0f + (float)shapes.size());
            body = world->CreateBody(&def);
        }
        PhysicsShapeDef2D def;
        def.isSensor = (kind & 16) != 0;
        def.density = radius;
        PhysicsShape2D* shape = nullptr;
        switch (kind % 5)
        {
        case 0: shape = CreateCircleShape2D(*body, count > 0 ? points[0] : b2Vec2(0.0f, 0.0f), radius, def); break;
        case 1:
            shape = CreateCapsuleShape2D(*body, count > 0 ? points[0] : b2Vec2(0.0f, 0.0f),
                                         count > 1 ? points[1] : b2Vec2(0.0f, 0.0f), radius, def);
            break;
        case 2: shape = CreatePolygonShape2D(*body, points, count, radius, def); break;
        case 3: shape = CreateChainShape2D(*body, points, count, false, radius, def); break;
        default: shape = CreateChainShape2D(*body, points, count, true, radius, def); break;
        }
        if (shape == nullptr)
            continue;
        const ShapeMass2D& mass = shape->GetMass();
        if (!(mass.mass >= 0.0f) || !(mass.area >= 0.0f))
            fuzz::Fail("physics2d: a shape of negative or no-number mass");
        if (body != ground)
        {
            b2MassData data{1.0f, b2Vec2(0.0f, 0.0f), 1.0f};
            body->SetMassData(&data);
        }
        shapes.push_back(shape);
    }

    b2RayCastInput ray;
    ray.p1 = b2Vec2(-50.0f, 3.0f);
    ray.p2 = b2Vec2(50.0f, -3.0f);
    ray.maxFraction = 1.0f;
    for (int step = 0; step < kSteps; ++step)
    {
        world->Step(1.0f / 60.0f, 8, 3);
        for (const PhysicsShape2D* shape : shapes)
        {
            TestPoint(*shape, b2Vec2(0.0f, 1.0f));
            ComputeAABB(*shape, step % 2 == 0);
            CheckRay(*shape, ray);
        }
    }
    // Half the shapes go before the world, the rest with it.
    for (size_t i = 0; i < shapes.size(); i += 2)
        if (!DestroyShape2D(shapes[i]))
            fuzz::Fail("physics2d: a shape refused destruction outside a step");
    for (size_t i = 1; i < shapes.size(); i += 2)
        DestroyShape2D(shapes[i]);
    world.reset();
    return 0;
}
