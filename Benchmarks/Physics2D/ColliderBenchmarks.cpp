// The 2D colliders' heavy paths against the libraries they stand on:
//   composite union   a composite over 1,000 overlapping boxes regenerated, against the
//                     clipper's union of the same integer paths (aim: within 1.2x)
//   decomposition     a 200-point concave outline cut into convex pieces, against the GLU
//                     tessellator's plain triangulation of the same points (aim: within 1.5x)
//   flush             the contact listener's flush of 5,000 staying pairs with their
//                     messages sent, against a plain loop over the same records copied
//                     (aim: within 2x)
// Quick run: morva_physics2d_bench --benchmark_filter=Collider

#include <benchmark/benchmark.h>

#include <GL/glu.h>
#include <math.h>

#include <vector>

#include <polyclipping/clipper.hpp>

#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/Colliders/BoxCollider2D.h"
#include "Runtime/Physics2D/Colliders/CircleCollider2D.h"
#include "Runtime/Physics2D/Colliders/ColliderShapeList2D.h"
#include "Runtime/Physics2D/Colliders/CompositeCollider2D.h"
#include "Runtime/Physics2D/Colliders/PolygonCollider2D.h"
#include "Runtime/Physics2D/Contacts/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace collider_benchmarks
{
    // Three pairs of benchmarks run an engine path and a plain counterpart on the same input. The
    // scene structs build their objects in the constructor and destroy them in the destructor,
    // both outside the timed loop. The union pair shares CompositeScene, and the clipper side
    // takes its integer paths from the composite itself. The decomposition pair shares
    // StarOutline. The flush pair shares StayingScene, whose simulated steps fill the contact
    // listener's pair table that both then read.
    constexpr int kCompositeBoxes = 1000;
    // Keep this even: the radii alternate by index, so an odd count would put two outer points
    // side by side where the outline closes.
    constexpr int kOutlinePoints = 200;
    // The floor in StayingScene limits this: ball 6333 sits at x = 9999, and the next would be
    // centred past the floor's edge at 10000.
    constexpr int kStayingPairs = 5000;

    GameObject* MakeObject(const char* name, const Vector3f& position, GameObject* parent)
    {
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
        Transform* transform = go->QueryComponent<Transform>();
        if (parent != nullptr)
            transform->SetParent(parent->QueryComponent<Transform>(), false);
        // Set after parenting, so the position given is the final world position whatever the
        // parent's own transform is.
        transform->SetPosition(position);
        return go;
    }

    // [SECTION] Composite union
    struct CompositeScene
    {
        GameObject* root = nullptr;
        CompositeCollider2D* composite = nullptr;

        CompositeScene()
        {
            root = MakeObject("Composite", Vector3f(0.0f, 0.0f, 0.0f), nullptr);
            static_cast<Rigidbody2D*>(AddComponent(*root, TypeOf<Rigidbody2D>()))->SetBodyType(kRigidbodyStatic);
            // A staggered grid of overlapping boxes: one outline with holes between them.
            for (int i = 0; i < kCompositeBoxes; ++i)
            {
                // Box 41 is column 1 of row 1: x = 0.8 + 0.4 = 1.2, y = 0.8. At 0.9 wide and 0.8
                // apart, neighbours in a row overlap by 0.1; at 0.5 high and 0.8 apart, rows have
                // 0.3 between them.
                const float x = 0.8f * (float)(i % 40) + ((i / 40) % 2 == 0 ? 0.0f : 0.4f);
                const float y = 0.8f * (float)(i / 40);
                GameObject* go = MakeObject("Box", Vector3f(x, y, 0.0f), root);
                BoxCollider2D* box = static_cast<BoxCollider2D*>(AddComponent(*go, TypeOf<BoxCollider2D>()));
                box->SetSize(Vector2f(0.9f, 0.5f));
                box->SetUsedByComposite(true);
            }
            // Added last, when all the boxes are in place and flagged. The clipper benchmark reads
            // the sub-colliders straight after this without generating geometry, so it relies on
            // their paths being gathered by then.
            composite = static_cast<CompositeCollider2D*>(AddComponent(*root, TypeOf<CompositeCollider2D>()));
        }
        // Destroying the root is enough, as the boxes are its children.
        ~CompositeScene() { DestroyObjectImmediate(root); }
    };

    void BM_ColliderCompositeUnion(benchmark::State& state)
    {
        CompositeScene scene;
        for (auto _ : state)
        {
            // Marked again in each iteration, so that every call has a change to rebuild for.
            scene.composite->MarkChanged();
            scene.composite->GenerateGeometry();
        }
        state.counters["outlines"] = (double)scene.composite->GetShapeCount();
        state.SetItemsProcessed(state.iterations() * kCompositeBoxes);
    }

    void BM_ColliderClipperUnion(benchmark::State& state)
    {
        CompositeScene scene;
        ClipperLib::Paths paths;
        // The paths are converted to the clipper's own types before timing, so the loop measures
        // the union and not the copying.
        for (const SubCollider& entry : scene.composite->GetSubColliders())
            for (const CompositeIntegerPath& path : entry.m_ColliderPaths)
            {
                ClipperLib::Path copy;
                for (const CompositeIntPoint& p : path)
                    copy.push_back(ClipperLib::IntPoint(p.X, p.Y));
                paths.push_back(copy);
            }
        for (auto _ : state)
        {
            // A clipper keeps the paths added to it, so each iteration starts with a new one and
            // pays for AddPaths as well.
            ClipperLib::Clipper clipper;
            clipper.AddPaths(paths, ClipperLib::ptClip, true);
            ClipperLib::Paths solution;
            // With non-zero filling, an area covered by two boxes of the same orientation has
            // winding 2 and stays solid; even-odd filling would turn it into a hole.
            clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            benchmark::DoNotOptimize(solution.data());
        }
        state.SetItemsProcessed(state.iterations() * kCompositeBoxes);
    }

    // [SECTION] Decomposition
    // A star of 200 points: concave at every other point.
    Polygon2D::Path StarOutline()
    {
        Polygon2D::Path path;
        for (int i = 0; i < kOutlinePoints; ++i)
        {
            const float angle = 6.2831855f * (float)i / (float)kOutlinePoints;
            // Point 0 is (10, 0) and point 1 about (8.00, 0.25). The first point is not repeated
            // at the end; both users close the outline themselves.
            const float radius = (i % 2 == 0) ? 10.0f : 8.0f;
            path.push_back(Vector2f(radius * cosf(angle), radius * sinf(angle)));
        }
        return path;
    }

    void BM_ColliderDecomposition(benchmark::State& state)
    {
        Polygon2D outline;
        outline.SetPath(0, StarOutline());
        size_t pieces = 0;
        for (auto _ : state)
        {
            // Made anew in each iteration, so pieces holds one decomposition's count, not a
            // running total.
            ColliderShapeList2D shapes;
            PolygonCollider2D::DecomposePaths(shapes, outline, Matrix4x4f::identity, Vector2f(0.0f, 0.0f), 0.0025f);
            pieces = shapes.size();
            benchmark::DoNotOptimize(pieces);
        }
        state.counters["pieces"] = (double)pieces;
    }

    // The user pointer is the one given to gluTessBeginPolygon, here the vertex counter.
    void GLAPIENTRY CountVertex(void*, void* user) { ++*static_cast<size_t*>(user); }
    // It does nothing, but must be registered: with an edge flag callback set, GLU emits separate
    // triangles only, never fans or strips, and the division by 3 below depends on that.
    void GLAPIENTRY NoEdgeFlag(GLboolean, void*) {}
    // GLU calls this where it has to merge or create a vertex, and fails with an error if no
    // callback is set. Any vertex data will do, since vertices are only counted.
    void GLAPIENTRY KeepCombined(GLdouble[3], void* data[4], GLfloat[4], void** out, void*) { *out = data[0]; }

    void BM_ColliderPlainTriangulation(benchmark::State& state)
    {
        const Polygon2D::Path star = StarOutline();
        std::vector<double> coordinates;
        // Filled completely before the loop, because GLU is handed pointers into this array and
        // growth would move them.
        for (const Vector2f& p : star)
            coordinates.insert(coordinates.end(), {(double)p.x, (double)p.y, 0.0});
        size_t vertices = 0;
        for (auto _ : state)
        {
            vertices = 0;
            GLUtesselator* tess = gluNewTess();
            gluTessCallback(tess, GLU_TESS_VERTEX_DATA, (_GLUfuncptr)&CountVertex);
            gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, (_GLUfuncptr)&NoEdgeFlag);
            gluTessCallback(tess, GLU_TESS_COMBINE_DATA, (_GLUfuncptr)&KeepCombined);
            gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
            // A given normal spares GLU from working out the plane from the points.
            gluTessNormal(tess, 0.0, 0.0, 1.0);
            gluTessBeginPolygon(tess, &vertices);
            gluTessBeginContour(tess);
            // The same address serves as the position and as the data passed to the vertex
            // callback.
            for (size_t i = 0; i < star.size(); ++i)
                gluTessVertex(tess, &coordinates[i * 3], &coordinates[i * 3]);
            gluTessEndContour(tess);
            gluTessEndPolygon(tess);
            gluDeleteTess(tess);
            benchmark::DoNotOptimize(vertices);
        }
        // A simple outline of n points gives n - 2 triangles, so 200 points should show 198, from
        // 594 vertices.
        state.counters["triangles"] = (double)(vertices / 3);
    }

    // [SECTION] Flush
    // 5,000 awake balls resting in a wide static floor: one staying pair each.
    struct StayingScene
    {
        GameObject* floor = nullptr;
        std::vector<GameObject*> balls;

        StayingScene()
        {
            floor = MakeObject("Floor", Vector3f(0.0f, 0.0f, 0.0f), nullptr);
            // Centred on the origin, the floor spans x from -10000 to 10000 and its top is at y =
            // 0.5.
            static_cast<BoxCollider2D*>(AddComponent(*floor, TypeOf<BoxCollider2D>()))->SetSize(Vector2f(20000.0f, 1.0f));
            for (int i = 0; i < kStayingPairs; ++i)
            {
                // The balls run from x = -9000 to 5997. The spacing of 3 keeps neighbours apart,
                // so each touches only the floor.
                GameObject* go = MakeObject("Ball", Vector3f(-9000.0f + 3.0f * (float)i, 0.9f, 0.0f), nullptr);
                Rigidbody2D* body = static_cast<Rigidbody2D*>(AddComponent(*go, TypeOf<Rigidbody2D>()));
                body->SetSleepMode(kRigidbodyNeverSleep);
                AddComponent(*go, TypeOf<CircleCollider2D>());
                balls.push_back(go);
            }
            // The first step begins the contacts and the second finds them still there, which
            // makes the pairs staying ones instead of new ones.
            GetPhysics2DManager()->Simulate();
            GetPhysics2DManager()->Simulate();
        }
        ~StayingScene()
        {
            for (GameObject* go : balls)
                DestroyObjectImmediate(go);
            DestroyObjectImmediate(floor);
        }
    };

    void BM_ColliderFlushStaying(benchmark::State& state)
    {
        StayingScene scene;
        CollisionListener2D& listener = *Physics2DState::Get()->GetContactListener();
        // No step runs between flushes, so every iteration goes over the pairs left by the scene's
        // constructor.
        for (auto _ : state)
            listener.FlushCallbacks(nullptr, true);
        // Read after the loop, so it also shows whether the pairs outlasted the repeated flushes.
        state.counters["pairs"] = (double)listener.GetPairs().GetLiveCount();
        state.SetItemsProcessed(state.iterations() * kStayingPairs);
    }

    void BM_ColliderPlainRecordLoop(benchmark::State& state)
    {
        StayingScene scene;
        const ColliderPairTable2D<Collision2DRecord>& pairs = Physics2DState::Get()->GetContactListener()->GetPairs();
        for (auto _ : state)
        {
            std::vector<Collision2DRecord> copies;
            copies.reserve(pairs.GetLiveCount());
            // The table is walked by bucket, and buckets without a live entry must be skipped
            // before their value is read.
            for (uint32_t i = 0; i < pairs.GetBucketCount(); ++i)
                if (pairs.IsLive(i))
                    copies.push_back(pairs.GetBucket(i).GetValue());
            int32_t sum = 0;
            // Summing fields from every copy keeps the compiler from dropping the copies as
            // unused.
            for (const Collision2DRecord& record : copies)
                sum += record.state + record.touchingCount + (int32_t)record.contacts.size();
            benchmark::DoNotOptimize(sum);
        }
        state.SetItemsProcessed(state.iterations() * kStayingPairs);
    }

    // Both halves of a pair report in the same unit, so their times can be compared directly.
    BENCHMARK(BM_ColliderCompositeUnion)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_ColliderClipperUnion)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_ColliderDecomposition)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_ColliderPlainTriangulation)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_ColliderFlushStaying)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_ColliderPlainRecordLoop)->Unit(benchmark::kMicrosecond);
}
