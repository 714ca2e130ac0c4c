// The per-camera tree pass: 10 000 mesh trees on a 2000-unit terrain seen by a camera that
// circles over it (tree distance 400, billboards from 100, a cross-fade of 10), against a
// plain pass that tests every tree's distance and sorts the near ones. Aim: 4x.

#include <benchmark/benchmark.h>

#include <math.h>

#include <algorithm>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Trees/TreeRenderer.h"

namespace tree_pass_bench
{
// Compares the tree renderer's per-camera work with a brute-force distance test and sort. Each
// benchmark builds its own copy of the same scene, and both move the camera one step along the
// same circle per iteration, inside the timed part. The renderer must run Render for the camera
// before its scene nodes are collected. The plain pass reads the tree instances directly and uses
// just the camera position that the step returns.
constexpr int kSide = 100;  // 10 000 trees
constexpr float kTreeDistance = 400.0f, kBillboardDistance = 100.0f, kCrossFade = 10.0f;
constexpr int kPathSteps = 360;

// Owns the terrain data, the mesh and the camera object through raw pointers and destroys them at
// the end of its scope. A copy would destroy them twice, so it is used as a plain local.
struct Scene
{
    TerrainData* data = nullptr;
    Mesh* mesh = nullptr;
    GameObject* camera = nullptr;

    Scene()
    {
        data = static_cast<TerrainData*>(
            Object::CreateInstanceOfType(::TypeOf<TerrainData>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        data->Reset();
        Heightmap& map = data->GetHeightmap();
        // 17 samples make 16 cells of 125 units, which gives the 2000-unit side whose middle,
        // 1000, the camera circles.
        map.SetStoredSize(17, 17, 0);
        map.SetScale(Vector3f(125, 50, 125));
        map.GetHeightsForWriting().resize(17 * 17, 0, true);
        map.CheckConsistency();
        mesh = static_cast<Mesh*>(
            Object::CreateInstanceOfType(::TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        TreeDatabase& trees = data->GetTreeDatabase();
        trees.GetTreePrototypes().resize(1);
        // The prepared entry is filled in by hand to match the single prototype. Its numbers must
        // agree: the bounds are centred at 4 with a half-height of 4, so they reach from 0 to 8,
        // and 3.8 / 8 is the ratio 0.475.
        TreeDatabase::PreparedPrototype prototype;
        prototype.kind = TreeDatabase::kPrototypeMesh;
        prototype.mesh = mesh->GetInstanceID();
        prototype.bounds = AABB(Vector3f(0, 4, 0), Vector3f(2, 4, 2));
        prototype.boundsHeight = 8.0f;
        prototype.top = 8.0f;
        prototype.billboardWidth = 3.8f;
        prototype.widthToHeightRatio = 0.475f;
        trees.GetPreparedPrototypes().push_back(prototype);
        for (int i = 0; i < kSide * kSide; ++i)
        {
            TreeInstance tree;
            // The half step puts each tree in the middle of its grid square, so trees stand 20
            // units apart and 10 from the edge. Tree 250 is at (0.505, 0.025), which is 1010 and
            // 50 units.
            tree.position = Vector3f(((float)(i % kSide) + 0.5f) / kSide, 0.0f, ((float)(i / kSide) + 0.5f) / kSide);
            tree.widthScale = tree.heightScale = 1.0f;
            tree.color = tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
            trees.GetInstances().push_back(tree);
        }
        camera = CreateGameObjectWithComponents("camera", "Transform", "Camera", nullptr);
    }
    ~Scene()
    {
        DestroyObjectImmediate(camera, true);
        DeleteObjectInternal(mesh);
        DeleteObjectInternal(data);
    }
    // Step k of a circle of radius 600 about the centre, 20 units up, looking along the path.
    Vector3f Place(int k) const
    {
        // One degree per step, wrapping after 360. Step 90 is a quarter turn and puts the camera
        // at (1000, 20, 1600).
        const float a = 2.0f * 3.14159265f * (float)(k % kPathSteps) / kPathSteps;
        const Vector3f position(1000.0f + 600.0f * cosf(a), 20.0f, 1000.0f + 600.0f * sinf(a));
        Transform* transform = camera->QueryTransform();
        transform->SetPosition(position);
        // A rotation by -a about the vertical axis, written with half angles. At a = 0 it is the
        // identity, facing +z, and the circle also starts out towards +z, so the view stays on the
        // tangent.
        transform->SetRotation(Quaternionf(0.0f, sinf(-a * 0.5f), 0.0f, cosf(-a * 0.5f)));
        return position;
    }
};

void BM_TreeRendererPass(benchmark::State& state)
{
    Scene scene;
    // The renderer is built on the scene's tree database. Declared after the scene, it is
    // destroyed first.
    TreeRenderer renderer(scene.data->GetTreeDatabase(), Vector3f(0, 0, 0));
    Camera& camera = *scene.camera->QueryComponent<Camera>();
    const dynamic_array<Light*> lights(kMemTempAlloc);
    dynamic_array<SceneNode> nodes(kMemTempAlloc);
    dynamic_array<AABB> bounds(kMemTempAlloc);
    int step = 0;
    size_t meshes = 0;
    for (auto _ : state)
    {
        scene.Place(step++);
        renderer.Render(camera, lights, 0, kTreeDistance, kBillboardDistance, kCrossFade);
        // Both lists are emptied before collecting so that the size added below counts this step's
        // trees and not those of earlier steps.
        nodes.clear();
        bounds.clear();
        renderer.CollectSceneNodes(nodes, bounds);
        meshes += nodes.size();
        benchmark::DoNotOptimize(nodes.data());
    }
    // The sum is divided by the number of iterations, giving the mean per step, as the count
    // changes along the circle.
    state.counters["mesh trees"] = benchmark::Counter((double)meshes, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TreeRendererPass)->Unit(benchmark::kMicrosecond);

// Every tree's squared distance against the tree distance, the near ones sorted by it.
void BM_PlainTreeDistanceSort(benchmark::State& state)
{
    Scene scene;
    const TreeDatabase::InstanceList& instances = scene.data->GetTreeDatabase().GetInstances();
    const Vector3f size = scene.data->GetHeightmap().GetSize();
    std::vector<std::pair<float, uint32_t>> near;
    // Room for every tree, so the list does not reallocate inside the timed loop.
    near.reserve(instances.size());
    int step = 0;
    for (auto _ : state)
    {
        const Vector3f camera = scene.Place(step++);
        near.clear();
        for (size_t i = 0; i < instances.size(); ++i)
        {
            // Instance positions are fractions, so they are scaled to units first. Height is left
            // out: the distance is horizontal.
            const float dx = instances[i].position.x * size.x - camera.x;
            const float dz = instances[i].position.z * size.z - camera.z;
            const float d2 = dx * dx + dz * dz;
            // Comparing squares saves a root per tree. The limit is 160 000 and is itself
            // excluded: offsets of 240 and 320 give exactly that and fail. With one tree per 400
            // square units, roughly 1250 trees pass.
            if (d2 < kTreeDistance * kTreeDistance)
                near.emplace_back(d2, (uint32_t)i);
        }
        // Pairs compare by distance and then by index, so trees at equal distances still come out
        // in a fixed order.
        std::sort(near.begin(), near.end());
        benchmark::DoNotOptimize(near.data());
    }
}
BENCHMARK(BM_PlainTreeDistanceSort)->Unit(benchmark::kMicrosecond);
}  // namespace tree_pass_bench
