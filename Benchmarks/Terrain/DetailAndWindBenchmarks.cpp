// Detail patch meshes and the tree-wind frame.
// - BuildMesh of one 64 x 64-sample patch with four vertex-lit quad layers (about 59k
//   vertices) beside a plain loop that places the same instances into arrays (aim: within 2x).
// - One tree-wind frame: 1 000 registered winds and 100 local winds asked for by their
//   renderers, then SpeedTreeWindManager::Update (reported).

#include <benchmark/benchmark.h>

#include <math.h>

#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Wind/PerlinNoise.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"
#include "Runtime/Terrain/Wind/WindZone.h"

namespace
{
// Times two kinds of terrain work: building detail patch meshes and advancing tree wind by a
// frame. The two detail benchmarks draw on one terrain that is made at the first call and kept for
// the rest of the process, so they place the same layers over the same heights. One hands the
// patch to the database and gets a mesh back, while the other repeats the placement by hand into
// vectors. The wind benchmark builds its own zones and assets around the shared wind manager, runs
// its frames and then takes them all out again.
constexpr int kDetailSamples = 64;
constexpr int kDetailLayers = 4;
constexpr float kDetailDensity = 0.9f;

template<class T>
T* MakeObject()
{
    return static_cast<T*>(Object::CreateInstanceOfType(::TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

TerrainData& DetailTerrain()
{
    // The lambda runs once, when the static is initialised, so later calls and the second detail
    // benchmark get the same object and the set-up stays out of the timed loops. The terrain is
    // not deleted here.
    static TerrainData* data = [] {
        TerrainData* terrain = MakeObject<TerrainData>();
        Heightmap& map = terrain->GetHeightmap();
        const int size = 33;
        // One level means 16 * 2^1 + 1 = 33 samples a side, which must agree with the size used
        // for the height array below.
        map.SetStoredSize(size, size, 1);
        map.SetScale(Vector3f(2, 0.5f, 2));
        dynamic_array<int16_t>& heights = map.GetHeightsForWriting();
        heights.resize((size_t)size * size, 0, true);
        // A sawtooth of heights from 0 to 1999, well inside int16_t: sample 54 gets 1998 and
        // sample 55 wraps to 35. Neighbouring samples differ, so the height lookups have real
        // slopes to interpolate.
        for (int i = 0; i < size * size; ++i)
            heights[(size_t)i] = (int16_t)((i * 37) % 2000);
        map.CheckConsistency();
        DetailDatabase& details = terrain->GetDetailDatabase();
        for (int l = 0; l < kDetailLayers; ++l)
        {
            DetailPrototype layer;
            layer.renderMode = DetailPrototype::kVertexLit;
            // An upright quad one unit wide and one high, centred on x with its foot at y = 0, so
            // an instance turns about its middle and stands on the ground. The same corners give
            // the uvs by adding 0.5 to x.
            const Vector3f corners[4] = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0),
                                         Vector3f(0.5f, 0, 0)};
            for (const Vector3f& c : corners)
            {
                layer.vertices.push_back(c);
                layer.normals.push_back(Vector3f(0, 0, 1));
                layer.uvs.push_back(Vector2f(c.x + 0.5f, c.y));
                layer.colors.push_back(ColorRGBA32(200, 220, 180, 255));
            }
            // Two triangles, 0-1-2 and 2-3-0, share the diagonal between corners 0 and 2.
            for (uint16_t t : {0, 1, 2, 2, 3, 0})
                layer.triangles.push_back(t);
            details.GetDetailPrototypes().push_back(layer);
        }
        details.SetPatchLayout(1, kDetailSamples);
        details.GetPatches().resize(1);
        DetailPatch& patch = details.GetPatches()[0];
        for (int l = 0; l < kDetailLayers; ++l)
            patch.layerIndices.push_back((uint8_t)l);
        // One object in each of the 64 x 64 samples of each of the four layers: 16 384 entries,
        // laid out for the layers pushed just above.
        patch.numberOfObjects.resize((size_t)kDetailLayers * kDetailSamples * kDetailSamples, 1);
        return terrain;
    }();
    return *data;
}

void BM_DetailBuildMesh(benchmark::State& state)
{
    TerrainData& terrain = DetailTerrain();
    DetailDatabase& details = terrain.GetDetailDatabase();
    const Vector3f size = details.GetTerrainSize();
    size_t vertices = 0;
    for (auto _ : state)
    {
        // The mesh is made and deleted in each iteration, so the time includes both. Without the
        // deletion, every iteration would leave one more mesh behind.
        Mesh* mesh = details.BuildMesh(0, 0, size, DetailPrototype::kVertexLit, kDetailDensity);
        vertices = mesh != nullptr ? mesh->GetVertexCount() : 0;
        DeleteObjectInternal(mesh);
    }
    state.counters["vertices"] = (double)vertices;
}
BENCHMARK(BM_DetailBuildMesh)->Unit(benchmark::kMillisecond);

// The same placement written into plain arrays: no mesh, no channel copies.
void BM_DetailPlainLoop(benchmark::State& state)
{
    TerrainData& terrain = DetailTerrain();
    DetailDatabase& details = terrain.GetDetailDatabase();
    const Heightmap& map = terrain.GetHeightmap();
    const Vector3f size = details.GetTerrainSize();
    std::vector<Vector3f> positions, normals;
    std::vector<ColorRGBA32> colors;
    std::vector<Vector2f> uv0, uv1;
    std::vector<uint16_t> indices;
    for (auto _ : state)
    {
        // Clearing keeps the capacity, so after the first iteration the vectors no longer grow and
        // the loop measures placement, not allocation.
        positions.clear(), normals.clear(), colors.clear(), uv0.clear(), uv1.clear(), indices.clear();
        const float delta = 1.0f / kDetailSamples;
        for (int l = 0; l < kDetailLayers; ++l)
        {
            const DetailPrototype& layer = details.GetDetailPrototypes()[(size_t)l];
            for (int sy = 0; sy < kDetailSamples; ++sy)
                for (int sx = 0; sx < kDetailSamples; ++sx)
                {
                    // Each sample of each layer has its own seed, as 4096 is 64 * 64: layer 1, row
                    // 2, column 3 gives 4096 + 128 + 3 = 4227. Seeding again for each sample makes
                    // a placement independent of the samples skipped before it and equal in every
                    // iteration.
                    details.SeedRandom((uint32_t)(l * 4096 + sy * 64 + sx));
                    // The test holds exactly when sx and sy have the same last digit, such as 3
                    // and 13. That drops 412 of a layer's 4096 samples and leaves 3684, so four
                    // layers give 14 736 instances and 58 944 vertices.
                    if (((sx * 7 + sy * 3) % 10) == 0)
                        continue;  // about the density's share
                    // The draw moves the instance within its own sample: column 32 with a draw of
                    // 0.5 lands at 32.5 / 64, about 0.508 of the terrain's width. The draws come
                    // in a fixed order, u, w and then the angle, so swapping them changes the
                    // placement.
                    const float u = sx * delta + delta * details.NextRandomFloat();
                    const float w = sy * delta + delta * details.NextRandomFloat();
                    const Vector3f p(u * size.x, map.GetInterpolatedHeight(u, w), w * size.z);
                    // Shifts and scales the noise so that -0.69 becomes 0 and 0.793 becomes 1,
                    // then uses the result as a grey tint.
                    const float t = (PerlinNoise2D(layer.noiseSpread * p.x, layer.noiseSpread * p.z) + 0.69f) / 1.483f;
                    const ColorRGBA32 tint = ColorRGBA32::FromFloatColor(ColorRGBAf(t, t, t, 1));
                    const float angle = details.NextRandomFloat() * 6.283185f;
                    const float c = cosf(angle), s = sinf(angle);
                    // Taken before this instance's vertices are pushed, so it is the index of its
                    // first corner. The highest index in this scene is 58 943, which still fits 16
                    // bits.
                    const uint16_t base = (uint16_t)positions.size();
                    for (size_t v = 0; v < layer.vertices.size(); ++v)
                    {
                        const Vector3f& q = layer.vertices[v];
                        // Turns the corner about the vertical axis through the instance, leaving
                        // its height alone. With a quarter turn (c = 0, s = 1) the corner at x =
                        // 0.5 ends up at p.x and p.z - 0.5.
                        positions.push_back(Vector3f(p.x + c * q.x + s * q.z, p.y + q.y, p.z - s * q.x + c * q.z));
                        normals.push_back(layer.normals[v]);
                        colors.push_back(tint);
                        uv0.push_back(layer.uvs[v]);
                        // All corners of an instance carry the same second uv, its place on the
                        // terrain from 0 to 1.
                        uv1.push_back(Vector2f(u, w));
                    }
                    for (uint16_t index : layer.triangles)
                        indices.push_back((uint16_t)(index + base));
                }
        }
        benchmark::DoNotOptimize(positions.data());
    }
    state.counters["vertices"] = (double)positions.size();
}
BENCHMARK(BM_DetailPlainLoop)->Unit(benchmark::kMillisecond);

void BM_SpeedTreeWindFrame(benchmark::State& state)
{
    constexpr int kWinds = 1000, kLocal = 100;
    SpeedTreeWindManager& manager = SpeedTreeWindManager::GetInstance();
    WindZone* directional = MakeObject<WindZone>();
    directional->AddToManager();
    WindZone* sphere = MakeObject<WindZone>();
    sphere->GetSettingsForWriting().m_Mode = kWindZoneSpherical;
    sphere->GetSettingsForWriting().m_Radius = 50.0f;
    sphere->AddToManager();
    std::vector<SpeedTreeWindAsset*> assets;
    for (int i = 0; i < kWinds; ++i)
    {
        SpeedTreeWindAsset* asset = MakeObject<SpeedTreeWindAsset>();
        // The oscillation points are filled before AwakeAfterLoad, so the asset already holds them
        // when it wakes.
        for (auto& row : asset->GetWind().m_sParams.m_afOscillation)
            for (float& point : row)
                point = 1.0f;
        asset->AwakeAfterLoad(0);
        assets.push_back(asset);
    }
    // Trees far from the sphere share their asset's wind; the first 100 stand inside it.
    std::vector<SpeedTreeLocalWind*> handles(kWinds, nullptr);
    std::vector<SpeedTreeWindState> states(kWinds);
    const AABB inside(Vector3f(10, 0, 0), Vector3f(1, 1, 1)), outside(Vector3f(1000, 0, 0), Vector3f(1, 1, 1));
    // The manager is a singleton that outlives this function, and the library may enter the
    // function several times. Starting from the manager's own time keeps the clock from jumping
    // back between runs.
    float time = manager.GetTime();
    for (auto _ : state)
    {
        // All winds are asked for before the manager's Update, the order of one frame. A tree
        // keeps its own state and handle slot from frame to frame.
        for (int i = 0; i < kWinds; ++i)
            manager.UpdateWindState(states[(size_t)i], handles[(size_t)i], i < kLocal ? inside : outside, assets[(size_t)i]);
        // A fixed step of a 60th of a second makes the simulated time depend on the iteration
        // count and not on the machine's speed.
        time += 1.0f / 60.0f;
        manager.Update(time);
    }
    // Read before the handles are released below, while the local winds of the last frame are
    // still held.
    state.counters["local"] = (double)manager.GetLocalWindCount();
    // The handles go back before the assets they were requested with are deleted.
    for (SpeedTreeLocalWind*& handle : handles)
        manager.ReleaseLocalWind(handle), handle = nullptr;
    for (SpeedTreeWindAsset* asset : assets)
        DeleteObjectInternal(asset);
    // The zones leave the shared manager before they are deleted, so a later run starts without
    // them.
    directional->RemoveFromManager();
    sphere->RemoveFromManager();
    DeleteObjectInternal(directional);
    DeleteObjectInternal(sphere);
}
BENCHMARK(BM_SpeedTreeWindFrame)->Unit(benchmark::kMicrosecond);
}
