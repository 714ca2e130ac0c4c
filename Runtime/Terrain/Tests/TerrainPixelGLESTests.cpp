// Terrains drawn by a camera on Mesa through the OpenGL ES back end, ES 3 and ES 2, with the
// authoring kit's terrain shaders: two flat neighbouring terrains of one splat layer each,
// seen from above, against an analytic image of their layer colours; beyond the splat
// distance the base map is drawn instead. And the terrain's detail objects: billboard grass
// within the detail distance only, and a detail mesh in its vertex colour. And the mesh
// trees: near ones as their mesh, far ones as billboards of the imposter atlas.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/ParticleSystem/Tests/ParticleLevelsGLESFixture.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Rendering/TerrainPatchRenderer.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/Tests/TerrainSceneSupport.h"
#include "Runtime/Terrain/Trees/TreeImposterAtlas.h"
#include "Runtime/Terrain/Trees/TreeRenderer.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/ShaderAuthoring/Builtin/BuiltinShaders.h"

namespace terrain_pixel_gles_tests
{

namespace
{
    typedef uint8_t Rgba[4];
    const Rgba kBackground = {0, 0, 255, 255};

    // Only an ambient probe of constant term 1: the lit shaders show their colours as they are.
    class WhiteAmbient : public ILighting
    {
    public:
        bool HasRealtimeGI() const override { return false; }
        void DynamicEmissionChanged(Renderer&, const ColorRGBAf&) override {}
        void GetAmbientProbe(float coefficients[27]) const override
        {
            memset(coefficients, 0, sizeof(float) * 27);
            coefficients[0] = coefficients[9] = coefficients[18] = 1.0f;
        }
    };

    class TerrainPixelGLES : public particletest::LevelDeviceGLESFixture
    {
    protected:
        void SetUp() override
        {
            LevelDeviceGLESFixture::SetUp();
            if (IsSkipped())
                return;
            m_SavedLighting = GetILighting();
            SetILighting(&m_Lighting);
            m_Mapper = cameratest::InstallScriptMapper(objects, m_SavedMapper);
            for (int kind = shaderkit::kBuiltinErrorShader; kind < shaderkit::kBuiltinShaderCount; ++kind)
                if (kind == shaderkit::kBuiltinErrorShader || kind >= shaderkit::kBuiltinTerrainStandard)
                    ASSERT_NE(cameratest::AddBuiltinShader(*m_Mapper, kind, objects), nullptr) << kind;
        }
        void TearDown() override
        {
            if (m_Mapper != nullptr)
            {
                DestroyGameObjects();
                SetGameManager(kScriptMapperSlot, m_SavedMapper);
                SetILighting(m_SavedLighting);
            }
            LevelDeviceGLESFixture::TearDown();
        }

        // A solid layer texture, uploaded.
        Texture2D* SolidTexture(const Rgba color)
        {
            Texture2D* texture = terrainscene::MakeSolidTexture(color);
            EXPECT_NE(texture, nullptr);
            if (texture == nullptr)
                return nullptr;
            texture->Apply(false, false);
            objects.push_back(texture->GetInstanceID());
            return texture;
        }

        // Flat data of one layer of that colour at x0 along x (32 world units a side), its
        // alpha map and base map made.
        Terrain* FlatTerrain(float x0, const Rgba color)
        {
            TerrainData* data = terrainscene::MakeFlatData(SolidTexture(color));
            objects.push_back(data->GetInstanceID());
            data->AwakeAfterLoad(0);
            for (const PPtr<Texture2D>& alpha : data->GetSplatDatabase().GetAlphaTextures())
                objects.push_back(alpha.GetInstanceID());
            GameObject* go = MakeObjectAt("Terrain", Vector3f(x0, 0, 0));
            Terrain* terrain = static_cast<Terrain*>(AddComponentUnchecked(*go, TypeOf<Terrain>()));
            terrain->SetTerrainData(data->GetInstanceID());
            return terrain;
        }

        // Orthographic, straight down from above (32, 50, 16): x in [0, 64] left to right and
        // z in [-16, 48] bottom to top, one world unit a pixel; blue background.
        Camera* TopView()
        {
            Camera* camera = MakeCamera("View");
            camera->SetOrthographic(true);
            camera->SetOrthographicSize(kSize / 2);
            camera->SetClearFlags(2);
            camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
            camera->SetHDR(false);
            camera->SetAllowMSAA(false);
            camera->SetFar(200);
            Transform* transform = camera->GetGameObjectPtr()->QueryComponent<Transform>();
            transform->SetPosition(Vector3f(32, 50, 16));
            transform->SetRotation(Quaternionf(0.70710678f, 0, 0, 0.70710678f));
            return camera;
        }

        pixel_test::Image Frame(Camera& camera)
        {
            camera.StandaloneRender(kCameraRenderSetTargets, nullptr, "", &Camera::GetDefaultPerformRenderFunction());
            RenderTexture::SetActive(nullptr);
            return cameratest::ReadActiveTarget(*device, kSize, kSize);
        }

        // The left terrain's colour where x < 32, the right one's beyond, in z [0, 32].
        static pixel_test::Image Expected(const Rgba left, const Rgba right)
        {
            pixel_test::Image image(kSize, kSize);
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                {
                    const float wz = y + 0.5f - 16.0f;
                    const bool inside = wz > 0 && wz < 32;
                    memcpy(image.At(x, y), !inside ? kBackground : x < 32 ? left : right, 4);
                }
            return image;
        }

        // One detail layer on every sample of the terrain's data: 4 x 4 patches of 8 x 8
        // samples (one world unit a sample), perSample objects each, colour tint white.
        static void FillDetails(Terrain& terrain, const DetailPrototype& layer, uint8_t perSample)
        {
            DetailDatabase& details = terrain.GetTerrainData()->GetDetailDatabase();
            details.GetDetailPrototypes().push_back(layer);
            details.SetPatchLayout(4, 8);
            details.GetPatches().resize(16);
            for (DetailPatch& patch : details.GetPatches())
            {
                patch.layerIndices.push_back(0);
                patch.numberOfObjects.resize(64, perSample);
            }
            details.SetDirty(true);
        }
        static DetailPrototype WhiteLayer(int mode, float width, float height)
        {
            DetailPrototype layer;
            layer.renderMode = mode;
            layer.minWidth = layer.maxWidth = width;
            layer.minHeight = layer.maxHeight = height;
            layer.healthyColor = layer.dryColor = ColorRGBAf(1, 1, 1, 1);
            return layer;
        }

        WhiteAmbient m_Lighting;
        ILighting* m_SavedLighting = nullptr;
        ScriptMapper* m_Mapper = nullptr;
        GameManager* m_SavedMapper = nullptr;
    };
}

TEST_P(TerrainPixelGLES, TwoNeighbouringTerrainsShowTheirLayerColoursWithoutSeams)
{
    const Rgba red = {200, 40, 0, 255}, green = {20, 180, 60, 255};
    Terrain* left = FlatTerrain(0, red);
    Terrain* right = FlatTerrain(32, green);
    left->SetNeighbors(nullptr, nullptr, right, nullptr);
    right->SetNeighbors(left, nullptr, nullptr, nullptr);
    Camera* camera = TopView();
    std::string message;
    EXPECT_TRUE(pixel_test::Compare(Frame(*camera), Expected(red, green), 3, "terrain-neighbours-" + std::to_string(GetParam()),
                                    message))
        << message;
}

// Beyond the splat distance (the camera is 50 units above) the base map is drawn: painted
// yellow here so that it differs from the layers.
TEST_P(TerrainPixelGLES, BeyondTheSplatDistanceTheBaseMapIsDrawn)
{
    const Rgba red = {200, 40, 0, 255}, green = {20, 180, 60, 255}, yellow = {230, 210, 20, 255};
    Terrain* left = FlatTerrain(0, red);
    Terrain* right = FlatTerrain(32, green);
    Camera* camera = TopView();
    std::string message;
    for (Terrain* terrain : {left, right})
    {
        Texture2D* baseMap = terrain->GetTerrainData()->GetSplatDatabase().GetBaseMap();
        ASSERT_NE(baseMap, nullptr);
        ASSERT_TRUE(terrainscene::FillTexture(*baseMap, yellow));
        baseMap->Apply(false, false);
    }
    EXPECT_TRUE(pixel_test::Compare(Frame(*camera), Expected(red, green), 3, "terrain-near-" + std::to_string(GetParam()), message))
        << message;
    left->SetSplatMapDistance(10);
    EXPECT_TRUE(pixel_test::Compare(Frame(*camera), Expected(yellow, green), 3, "terrain-far-" + std::to_string(GetParam()), message))
        << message;
}

// A hilly terrain seen from just above one side splits its near patches finer than the far
// ones; straight down, its outline is still the square, and no background shows through
// the stitched edges between the levels (ambient light alone: one colour whatever the slope).
TEST_P(TerrainPixelGLES, NoBackgroundShowsBetweenPatchesOfDifferentLevels)
{
    const Rgba red = {200, 40, 0, 255};
    TerrainData* data = terrainscene::MakeFlatData(SolidTexture(red));
    objects.push_back(data->GetInstanceID());
    Heightmap& map = data->GetHeightmap();
    map.SetStoredSize(65, 65, 2);
    map.SetScale(Vector3f(0.5f, 10, 0.5f));
    dynamic_array<int16_t>& heights = map.GetHeightsForWriting();
    heights.resize(65 * 65, 0, true);
    for (int x = 0; x < 65; ++x)
        for (int z = 0; z < 65; ++z)
            heights[(size_t)x * 65 + z] = (int16_t)(16000 + 15000 * sinf(x * 0.7f) * cosf(z * 0.45f));
    map.CheckConsistency();
    data->AwakeAfterLoad(0);
    for (const PPtr<Texture2D>& alpha : data->GetSplatDatabase().GetAlphaTextures())
        objects.push_back(alpha.GetInstanceID());
    GameObject* go = MakeObjectAt("Terrain", Vector3f(16, 0, 16));
    Terrain* terrain = static_cast<Terrain*>(AddComponentUnchecked(*go, TypeOf<Terrain>()));
    terrain->SetTerrainData(data->GetInstanceID());
    terrain->SetHeightmapPixelError(5);
    // Straight down from (48, 14, 16): the terrain's x [16, 48], z [16, 48] against
    // the view's x [16, 80], z [-16, 48]; its near side (x = 48) is right below the camera.
    Camera* camera = TopView();
    camera->GetGameObjectPtr()->QueryComponent<Transform>()->SetPosition(Vector3f(48, 14, 16));
    const pixel_test::Image frame = Frame(*camera);

    TerrainCameraRenderers* set = terrain->GetCameraRenderers(*camera, false);
    ASSERT_TRUE(set != nullptr && set->patchRenderer != nullptr);
    int drawnLevels = 0;
    for (int level = 0; level <= 2; ++level)
    {
        bool drawn = false;
        for (int x = 0; x < (1 << (2 - level)); ++x)
            for (int y = 0; y < (1 << (2 - level)); ++y)
            {
                const TerrainPatchNode* node = set->patchRenderer->NodeAt(x, y, level);
                drawn |= node != nullptr && node->state == TerrainPatchNode::kDrawn;
            }
        drawnLevels += drawn ? 1 : 0;
    }
    EXPECT_GE(drawnLevels, 2) << "patches of at least two levels";

    pixel_test::Image expected(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            // The view's x runs from 16 to 80 here, z from -16 to 48.
            const float wx = x + 0.5f + 16.0f, wz = y + 0.5f - 16.0f;
            const bool inside = wx > 16 && wx < 48 && wz > 16 && wz < 48;
            memcpy(expected.At(x, y), inside ? red : kBackground, 4);
        }
    std::string message;
    EXPECT_TRUE(pixel_test::Compare(frame, expected, 3, "terrain-levels-" + std::to_string(GetParam()), message)) << message;
}

namespace
{
    bool IsGrass(const uint8_t* p) { return p[1] > 60 && p[1] > 2 * p[0] && p[1] > 2 * p[2]; }
}

// Billboard grass seen from above at a slant (billboards face the camera): every ground
// point of the terrain is classed by its distance to the camera, and its pixel found on the
// orthographic view (one unit a pixel along the camera's right and up). Within the detail
// distance the grass covers the ground; well beyond it, no grass pixel, which a far detail
// distance then fills.
TEST_P(TerrainPixelGLES, BillboardGrassShowsWithinTheDetailDistanceOnly)
{
    const Rgba red = {200, 40, 0, 255}, green = {20, 200, 40, 255};
    Terrain* terrain = FlatTerrain(0, red);
    DetailPrototype layer = WhiteLayer(DetailPrototype::kGrassBillboard, 1.0f, 2.0f);
    layer.prototypeTexture = PPtr<Texture2D>(SolidTexture(green));
    FillDetails(*terrain, layer, 3);
    const float distance = 20.0f;
    terrain->SetDetailObjectDistance(distance);

    // Turned 80 degrees down about x: up is mostly +z, so the billboards stand up on screen.
    const Vector3f eye(4, 10, 4);
    Camera* camera = TopView();
    Transform* transform = camera->GetGameObjectPtr()->QueryComponent<Transform>();
    transform->SetPosition(eye);
    const float half = 40.0f * 3.14159265f / 180.0f;
    transform->SetRotation(Quaternionf(sinf(half), 0, 0, cosf(half)));
    const Vector3f up(0, cosf(2 * half), sinf(2 * half));

    for (const float far : {distance, 200.0f})
    {
        terrain->SetDetailObjectDistance(far);
        const pixel_test::Image frame = Frame(*camera);
        int near = 0, nearGrass = 0, beyond = 0, beyondGrass = 0;
        for (float z = 0.25f; z < 32; z += 0.5f)
            for (float x = 0.25f; x < 32; x += 0.5f)
            {
                const Vector3f ground(x, 0, z), rel = ground - eye;
                const int px = (int)floorf(rel.x + kSize / 2), py = (int)floorf(Dot(rel, up) + kSize / 2);
                if (px < 0 || py < 0 || px >= kSize || py >= kSize)
                    continue;
                const float d = sqrtf(SqrMagnitude(rel));
                const bool grass = IsGrass(frame.At(px, py));
                if (d < 0.6f * distance)
                {
                    ++near;
                    nearGrass += grass ? 1 : 0;
                }
                else if (d > distance + 2.0f)
                {
                    ++beyond;
                    beyondGrass += grass ? 1 : 0;
                }
            }
        ASSERT_GT(near, 100);
        ASSERT_GT(beyond, 100);
        EXPECT_GT(nearGrass, near * 6 / 10) << "grass near the camera, distance " << far;
        if (far == distance)
            EXPECT_EQ(beyondGrass, 0) << "no grass beyond the detail distance";
        else
            EXPECT_GT(beyondGrass, beyond * 6 / 10) << "grass everywhere within a far detail distance";
    }
}

// A vertex-lit detail mesh, a level square with yellow vertex colours on a white texture,
// seen straight down: every terrain pixel is either the terrain's layer or the mesh colour,
// and the meshes cover much of it.
TEST_P(TerrainPixelGLES, AMeshDetailLayerDrawsItsMeshColour)
{
    const Rgba red = {200, 40, 0, 255}, white = {255, 255, 255, 255};
    const ColorRGBA32 yellow(230, 210, 20, 255);
    Terrain* terrain = FlatTerrain(0, red);

    Mesh* square = static_cast<Mesh*>(
        Object::CreateInstanceOfType(TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    square->Reset();
    square->AwakeAfterLoad(0);
    objects.push_back(square->GetInstanceID());
    const Vector3f positions[4] = {Vector3f(-0.5f, 0.5f, -0.5f), Vector3f(-0.5f, 0.5f, 0.5f), Vector3f(0.5f, 0.5f, 0.5f),
                                   Vector3f(0.5f, 0.5f, -0.5f)};
    const Vector3f normals[4] = {Vector3f(0, 1, 0), Vector3f(0, 1, 0), Vector3f(0, 1, 0), Vector3f(0, 1, 0)};
    const ColorRGBA32 colors[4] = {yellow, yellow, yellow, yellow};
    const float uvs[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    // Both windings: seen from either side.
    const uint16_t triangles[12] = {0, 1, 2, 2, 3, 0, 0, 2, 1, 2, 0, 3};
    square->SetVertices(positions, 4);
    square->SetNormals(normals, 4);
    square->SetColors32(colors, 4);
    square->SetUv(0, uvs, 2, 4);
    square->SetIndices(triangles, 12, 0, kMeshTopologyTriangles, kSetIndices16Bit);

    // A shader that declares "_MainTex": the layer's texture is read through it.
    Material* material = Material::CreateMaterial(m_Mapper->FindShader("Diffuse"), 0);
    objects.push_back(material->GetInstanceID());
    material->SetTexture(PropertyNameToIndex("_MainTex"), SolidTexture(white));
    GameObject* rock = MakeObjectAt("Rock", Vector3f(0, -100, 0));
    static_cast<MeshFilter*>(AddComponentUnchecked(*rock, TypeOf<MeshFilter>()))->SetSharedMesh(square->GetInstanceID());
    MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponentUnchecked(*rock, TypeOf<MeshRenderer>()));
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material->GetInstanceID(), 0);
    renderer->SetEnabled(false);  // the prototype itself stays out of the picture

    DetailPrototype layer = WhiteLayer(DetailPrototype::kVertexLit, 1.0f, 1.0f);
    layer.prototype = PPtr<GameObject>(rock);
    layer.usePrototypeMesh = 1;
    FillDetails(*terrain, layer, 2);
    terrain->SetDetailObjectDistance(200);

    const pixel_test::Image frame = Frame(*TopView());
    int inside = 0, mesh = 0, other = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            // The top view: x in [0, 64], z in [-16, 48]; the terrain's inner pixels only.
            const float wx = x + 0.5f, wz = y + 0.5f - 16.0f;
            if (!(wx > 1 && wx < 31 && wz > 1 && wz < 31))
                continue;
            ++inside;
            const uint8_t* p = frame.At(x, y);
            const auto close = [p](const uint8_t* c) {
                return abs(p[0] - c[0]) <= 3 && abs(p[1] - c[1]) <= 3 && abs(p[2] - c[2]) <= 3;
            };
            const uint8_t mine[3] = {yellow.r, yellow.g, yellow.b};
            if (close(mine))
                ++mesh;
            else if (!close(red))
                ++other;
        }
    EXPECT_EQ(other, 0) << "every pixel is the layer or the mesh colour";
    EXPECT_GT(mesh, inside / 2) << "the detail meshes cover much of the terrain";
}

// [SECTION] Trees
// A mesh tree as a box standing on the terrain, x and z in [-1, 1], y in [0, 8], textured
// in two bands (the lower half of its height one colour, the upper half another), seen by
// an orthographic camera pitched down 60 degrees. Every pixel's colour is worked out from
// the scene: a ray along the view through the box for mesh trees, and for billboards the
// atlas texel that the quad's texture coordinates reach, from the atlas as read back.
namespace
{
    const Rgba kBarkLow = {240, 200, 40, 255}, kBarkHigh = {220, 60, 30, 255}, kGround = {40, 110, 50, 255};
    const Vector3f kBoxLow(-1, 0, -1), kBoxHigh(1, 8, 1);
    const float kPitch = 60.0f * 3.14159265f / 180.0f;
    const float kPixelsPerUnit = 4.0f;
    // Where a pixel's sample point is this close to an edge it is not checked (filtering).
    const float kEdgeMargin = 0.3f;
    enum { kBarkRows = 16, kSplit = kBarkRows / 2 };

    // The entry point of the ray into the box; false when it misses.
    bool HitBox(const Vector3f& origin, const Vector3f& direction, const Vector3f& low, const Vector3f& high, Vector3f& hit)
    {
        float enter = -INFINITY, leave = INFINITY;
        for (int i = 0; i < 3; ++i)
        {
            const float o = origin.GetPtr()[i], d = direction.GetPtr()[i];
            if (fabsf(d) < 1e-6f)
            {
                if (o < low.GetPtr()[i] || o > high.GetPtr()[i])
                    return false;
                continue;
            }
            float a = (low.GetPtr()[i] - o) / d, b = (high.GetPtr()[i] - o) / d;
            if (a > b)
                std::swap(a, b);
            enter = std::max(enter, a);
            leave = std::min(leave, b);
        }
        if (enter > leave)
            return false;
        hit = origin + direction * enter;
        return true;
    }

    // What a pixel must show: not checked, or a colour.
    struct Expectation
    {
        bool checked = false;
        uint8_t rgba[4] = {0, 0, 0, 0};
        void Set(const uint8_t* c)
        {
            checked = true;
            memcpy(rgba, c, 4);
        }
    };

    // The box seen along direction from origin (in the box's own space): the band colour at
    // the ray's entry, unchecked near the box's outline and the bands' border; false when the
    // ray clearly misses.
    bool BoxExpectation(const Vector3f& origin, const Vector3f& direction, const uint8_t low[4], const uint8_t high[4],
                        Expectation& out)
    {
        const Vector3f margin(kEdgeMargin, kEdgeMargin, kEdgeMargin);
        Vector3f hit;
        if (!HitBox(origin, direction, kBoxLow - margin, kBoxHigh + margin, hit))
            return false;
        Vector3f inner;
        if (!HitBox(origin, direction, kBoxLow + margin, kBoxHigh - margin, inner) ||
            !HitBox(origin, direction, kBoxLow, kBoxHigh, hit))
            return true;
        const float share = hit.y / kBoxHigh.y;
        if (share < 0.45f)
            out.Set(low);
        else if (share > 0.55f)
            out.Set(high);
        return true;
    }

    // The texel nearest (u, v) when it and its eight neighbours agree; false otherwise.
    bool UniformTexel(const pixel_test::Image& image, float u, float v, uint8_t out[4])
    {
        const int x = (int)floorf(u * image.width), y = (int)floorf(v * image.height);
        if (x < 1 || y < 1 || x + 1 >= image.width || y + 1 >= image.height)
            return false;
        const uint8_t* centre = image.At(x, y);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                for (int c = 0; c < 4; ++c)
                    if (abs(image.At(x + dx, y + dy)[c] - centre[c]) > 2)
                        return false;
        memcpy(out, centre, 4);
        return true;
    }

    class TreePixelGLES : public TerrainPixelGLES
    {
    protected:
        // The box mesh, its faces' v running up its height over the texture's rows' centres.
        Mesh* BoxMesh()
        {
            Mesh* mesh = static_cast<Mesh*>(
                Object::CreateInstanceOfType(TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            mesh->Reset();
            mesh->AwakeAfterLoad(0);
            objects.push_back(mesh->GetInstanceID());
            const Vector3f& l = kBoxLow;
            const Vector3f& h = kBoxHigh;
            // Four corners a face: -x, +x, -z, +z, top, bottom.
            const Vector3f faces[6][4] = {
                {Vector3f(l.x, l.y, l.z), Vector3f(l.x, l.y, h.z), Vector3f(l.x, h.y, h.z), Vector3f(l.x, h.y, l.z)},
                {Vector3f(h.x, l.y, l.z), Vector3f(h.x, h.y, l.z), Vector3f(h.x, h.y, h.z), Vector3f(h.x, l.y, h.z)},
                {Vector3f(l.x, l.y, l.z), Vector3f(l.x, h.y, l.z), Vector3f(h.x, h.y, l.z), Vector3f(h.x, l.y, l.z)},
                {Vector3f(l.x, l.y, h.z), Vector3f(h.x, l.y, h.z), Vector3f(h.x, h.y, h.z), Vector3f(l.x, h.y, h.z)},
                {Vector3f(l.x, h.y, l.z), Vector3f(l.x, h.y, h.z), Vector3f(h.x, h.y, h.z), Vector3f(h.x, h.y, l.z)},
                {Vector3f(l.x, l.y, l.z), Vector3f(h.x, l.y, l.z), Vector3f(h.x, l.y, h.z), Vector3f(l.x, l.y, h.z)}};
            const Vector3f normals[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1),
                                         Vector3f(0, 0, 1),  Vector3f(0, 1, 0), Vector3f(0, -1, 0)};
            Vector3f positions[24], vertexNormals[24];
            float uvs[48];
            uint16_t triangles[36];
            for (int f = 0; f < 6; ++f)
            {
                for (int k = 0; k < 4; ++k)
                {
                    const int v = f * 4 + k;
                    positions[v] = faces[f][k];
                    vertexNormals[v] = normals[f];
                    const float share = (faces[f][k].y - l.y) / (h.y - l.y);
                    uvs[2 * v] = 0.5f;
                    uvs[2 * v + 1] = (0.5f + (float)(kBarkRows - 1) * share) / (float)kBarkRows;
                }
                const uint16_t first = (uint16_t)(f * 4);
                const uint16_t quad[6] = {first, (uint16_t)(first + 1), (uint16_t)(first + 2),
                                          (uint16_t)(first + 2), (uint16_t)(first + 3), first};
                memcpy(triangles + f * 6, quad, sizeof(quad));
            }
            mesh->SetVertices(positions, 24);
            mesh->SetNormals(vertexNormals, 24);
            mesh->SetUv(0, uvs, 2, 24);
            mesh->SetIndices(triangles, 36, 0, kMeshTopologyTriangles, kSetIndices16Bit);
            return mesh;
        }

        // 4 x 16 texels without mip maps: the lower rows one colour, the upper another.
        Texture2D* BarkTexture()
        {
            Texture2D* texture = static_cast<Texture2D*>(
                Object::CreateInstanceOfType(TypeOf<Texture2D>(), kInstanceIDNone, kMemTexture, kCreateObjectDefault));
            texture->Reset();
            EXPECT_TRUE(texture->InitTexture(4, kBarkRows, kTexFormatRGBA32, 0, 1, -1, 0));
            ImageView image;
            EXPECT_TRUE(texture->GetWritableImage(image, 0, 0));
            for (int y = 0; y < image.GetHeight(); ++y)
                for (int x = 0; x < image.GetWidth(); ++x)
                    memcpy(image.GetRowPtr(y) + 4 * x, y < kSplit ? kBarkLow : kBarkHigh, 4);
            texture->Apply(false, false);
            objects.push_back(texture->GetInstanceID());
            return texture;
        }

        // A mesh-tree prototype of the box in "Nature/Soft Occlusion" with that main colour,
        // the prefab kept out of the picture; then instances at the world positions given
        // (x, z on the terrain at the origin, 32 units a side).
        void PlantTrees(Terrain& terrain, const ColorRGBAf& color, std::initializer_list<Vector2f> places)
        {
            Material* material = Material::CreateMaterial(m_Mapper->FindShader("Nature/Soft Occlusion"), 0);
            ASSERT_NE(material, nullptr);
            objects.push_back(material->GetInstanceID());
            material->SetTexture(PropertyNameToIndex("_MainTex"), BarkTexture());
            material->SetColor(PropertyNameToIndex("_Color"), color);
            GameObject* prefab = MakeObjectAt("Tree", Vector3f(0, -100, 0));
            static_cast<MeshFilter*>(AddComponentUnchecked(*prefab, TypeOf<MeshFilter>()))->SetSharedMesh(BoxMesh()->GetInstanceID());
            MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponentUnchecked(*prefab, TypeOf<MeshRenderer>()));
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material->GetInstanceID(), 0);
            renderer->SetEnabled(false);

            TreeDatabase& trees = terrain.GetTerrainData()->GetTreeDatabase();
            TreePrototype prototype;
            prototype.prefab = PPtr<GameObject>(prefab);
            trees.GetTreePrototypes().push_back(prototype);
            for (const Vector2f& place : places)
            {
                TreeInstance tree;
                tree.position = Vector3f(place.x / 32.0f, 0.0f, place.y / 32.0f);
                tree.widthScale = tree.heightScale = 1.0f;
                tree.color = tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
                trees.GetInstances().push_back(tree);
            }
            trees.RefreshPrototypes();
            ASSERT_EQ(trees.GetPreparedPrototypes().size(), 1u);
            ASSERT_EQ(trees.GetPreparedPrototypes()[0].kind, TreeDatabase::kPrototypeMesh);
        }

        // Pitched down about x, one world unit four pixels, its centre on the ground at
        // (16, 0, 16), 40 units back along the view.
        Camera* SlantView()
        {
            Camera* camera = TopView();
            camera->SetOrthographicSize((float)(kSize / 2) / kPixelsPerUnit);
            m_Right = Vector3f(1, 0, 0);
            m_Up = Vector3f(0, cosf(kPitch), sinf(kPitch));
            m_Forward = Vector3f(0, -sinf(kPitch), cosf(kPitch));
            m_Eye = Vector3f(16, 0, 16) - m_Forward * 40.0f;
            Transform* transform = camera->GetGameObjectPtr()->QueryComponent<Transform>();
            transform->SetPosition(m_Eye);
            transform->SetRotation(Quaternionf(sinf(kPitch / 2), 0, 0, cosf(kPitch / 2)));
            return camera;
        }

        // The pixel's centre on the camera's plane and a world point's pixel coordinates.
        Vector3f PixelOrigin(int x, int y) const
        {
            return m_Eye + m_Right * ((x + 0.5f - kSize / 2) / kPixelsPerUnit) + m_Up * ((y + 0.5f - kSize / 2) / kPixelsPerUnit);
        }
        Vector2f ToScreen(const Vector3f& world) const
        {
            const Vector3f rel = world - m_Eye;
            return Vector2f(kSize / 2 + Dot(rel, m_Right) * kPixelsPerUnit, kSize / 2 + Dot(rel, m_Up) * kPixelsPerUnit);
        }
        float HorizontalDistance(const Vector2f& place) const
        {
            return sqrtf((place.x - m_Eye.x) * (place.x - m_Eye.x) + (place.y - m_Eye.z) * (place.y - m_Eye.z));
        }

        Vector3f m_Eye, m_Right, m_Up, m_Forward;
    };

    // The colours of the bands through the material's colour, as the shaders multiply them.
    void Tinted(const uint8_t in[4], const ColorRGBAf& color, uint8_t out[4])
    {
        const float factors[4] = {color.r, color.g, color.b, color.a};
        for (int c = 0; c < 4; ++c)
            out[c] = (uint8_t)std::min(255.0f, floorf(in[c] * factors[c] + 0.5f));
    }
}

// One mesh tree nearer than the billboard distance and one beyond it (the fade end: no
// cross-fade). The near one shows the box in its material's colours; the far one the
// imposter atlas's texels on its camera-facing quad; and the atlas's strip holds the box as
// its camera sees it, on the atlas camera's background. Then with a short billboard
// distance both are billboards, the near one from the batch of the whole leaf.
TEST_P(TreePixelGLES, NearTreesShowTheirMeshAndFarOnesTheImposterAtlas)
{
    const ColorRGBAf material(1.0f, 0.8f, 0.6f, 1.0f);
    uint8_t low[4], high[4];
    Tinted(kBarkLow, material, low);
    Tinted(kBarkHigh, material, high);
    Terrain* terrain = FlatTerrain(0, kGround);
    const Vector2f nearPlace(11, 14), farPlace(21, 16);
    PlantTrees(*terrain, material, {nearPlace, farPlace});
    if (HasFatalFailure())
        return;
    Camera* camera = SlantView();
    const float nearDistance = HorizontalDistance(nearPlace), farDistance = HorizontalDistance(farPlace);
    ASSERT_LT(nearDistance + 0.5f, farDistance);
    terrain->SetTreeCrossFadeLength(0);
    terrain->SetTreeBillboardDistance((nearDistance + farDistance) / 2);

    const pixel_test::Image frame = Frame(*camera);
    TerrainCameraRenderers* set = terrain->GetCameraRenderers(*camera, false);
    ASSERT_TRUE(set != nullptr && set->treeRenderer != nullptr);
    const TreeRenderer& trees = *set->treeRenderer;
    ASSERT_EQ(trees.GetMeshList().size(), 1u);
    EXPECT_EQ(trees.GetMeshList()[0], 0u) << "the near tree is drawn as a mesh";
    ASSERT_EQ(trees.GetNearBillboards().size(), 1u);
    EXPECT_EQ(trees.GetNearBillboards()[0], 1u) << "the far tree as a billboard";
    TreeImposterAtlas* atlas = trees.GetImposterAtlas();
    ASSERT_NE(atlas, nullptr);
    RenderTexture* texture = atlas->GetCurrentTexture();
    ASSERT_NE(texture, nullptr);
    RenderTexture::SetActive(texture);
    const pixel_test::Image atlasImage = cameratest::ReadActiveTarget(*device, texture->GetWidth(), texture->GetHeight());
    RenderTexture::SetActive(nullptr);

    // The atlas camera looks as the view does.
    const Matrix4x4f& atlasCamera = atlas->GetCameraMatrix();
    const Vector3f atlasRight(atlasCamera.Get(0, 0), atlasCamera.Get(1, 0), atlasCamera.Get(2, 0));
    const Vector3f atlasUp(atlasCamera.Get(0, 1), atlasCamera.Get(1, 1), atlasCamera.Get(2, 1));
    const Vector3f atlasForward(-atlasCamera.Get(0, 2), -atlasCamera.Get(1, 2), -atlasCamera.Get(2, 2));
    ASSERT_LT(SqrMagnitude(atlasRight - m_Right), 1e-6f);
    ASSERT_LT(SqrMagnitude(atlasUp - m_Up), 1e-6f);

    // The strip: the box from the atlas camera, orthographic over the prototype's height
    // (half of it each way about its middle) and its billboard width across.
    const TreeDatabase::PreparedPrototype& prototype = terrain->GetTerrainData()->GetTreeDatabase().GetPreparedPrototypes()[0];
    const float height = kBoxHigh.y - kBoxLow.y;
    EXPECT_FLOAT_EQ(prototype.boundsHeight, height);
    const float width = prototype.billboardWidth;
    ASSERT_LT(width, height);  // the strip is as tall as the tree
    const Vector4f strip = atlas->GetStrips()[0];
    const ColorRGBAf background = atlas->GetCamera()->GetBackgroundColor();
    uint8_t backgroundBytes[4];
    for (int c = 0; c < 4; ++c)
        backgroundBytes[c] = (uint8_t)floorf(255.0f * (&background.r)[c] + 0.5f);
    // Unchecked texels and pixels keep their own values in the expected images.
    pixel_test::Image expectedStrip = atlasImage;
    int stripTree = 0, stripBackground = 0;
    const Vector3f middle(0, prototype.top - height / 2, 0);
    for (int y = 0; y < atlasImage.height; ++y)
        for (int x = 0; x < atlasImage.width; ++x)
        {
            const float u = (x + 0.5f) / atlasImage.width, v = (y + 0.5f) / atlasImage.height;
            const float across = (u - strip.x) / strip.z;  // 0 to 1 over the strip
            Expectation e;
            if (across < -0.02f || across > 1.02f)
                e.Set(backgroundBytes);
            else if (across > 0.02f && across < 0.98f)
            {
                const Vector3f point = middle + atlasRight * ((across - 0.5f) * width) + atlasUp * ((v - 0.5f) * height);
                if (!BoxExpectation(point - atlasForward * 50.0f, atlasForward, low, high, e))
                    e.Set(backgroundBytes);
            }
            if (!e.checked)
                continue;
            memcpy(expectedStrip.At(x, y), e.rgba, 4);
            ++(memcmp(e.rgba, backgroundBytes, 4) == 0 ? stripBackground : stripTree);
        }
    EXPECT_GT(stripTree, 1000);
    EXPECT_GT(stripBackground, 1000);
    std::string message;
    EXPECT_TRUE(pixel_test::Compare(atlasImage, expectedStrip, 3, "tree-atlas-" + std::to_string(GetParam()), message))
        << message;

    // The quad of a billboard: the second texture coordinates along the atlas camera's right
    // and up from the tree's base; its texels across the strip and up the whole height.
    const float r = width / 2;
    const float pad = (std::max(height, width) - height) / 2;
    const float bottom = -(height - prototype.top + pad), top = prototype.top + pad;
    const auto billboard = [&](const Vector2f& place, int x, int y, Expectation& e) {
        const Vector2f base = ToScreen(Vector3f(place.x, 0, place.y));
        const float qx = (x + 0.5f - base.x) / kPixelsPerUnit, qy = (y + 0.5f - base.y) / kPixelsPerUnit;
        if (fabsf(qx) > r + kEdgeMargin || qy < bottom - kEdgeMargin || qy > top + kEdgeMargin)
            return false;
        if (fabsf(qx) > r - kEdgeMargin || qy < bottom + kEdgeMargin || qy > top - kEdgeMargin)
            return true;
        uint8_t texel[4];
        const float u = strip.x + (qx + r) / (2 * r) * strip.z, v = (qy - bottom) / (top - bottom);
        if (!UniformTexel(atlasImage, u, v, texel))
            return true;
        // Cut below half alpha: the ground behind shows.
        if (texel[3] >= 128)
            e.Set(texel);
        else
            e.Set(kGround);
        return true;
    };
    const auto mesh = [&](const Vector2f& place, int x, int y, Expectation& e) {
        return BoxExpectation(PixelOrigin(x, y) - Vector3f(place.x, 0, place.y), m_Forward, low, high, e);
    };
    // A frame against the trees as given (the near one as a mesh or a billboard, the far
    // one a billboard) on the ground, with enough checked pixels of each tree.
    const auto check = [&](const pixel_test::Image& actual, bool nearIsMesh, const char* name) {
        pixel_test::Image expected = actual;
        int treePixels[2] = {0, 0}, ground = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                Expectation e;
                const bool onNear = nearIsMesh ? mesh(nearPlace, x, y, e) : billboard(nearPlace, x, y, e);
                const bool onFar = !onNear && billboard(farPlace, x, y, e);
                if (!onNear && !onFar)
                    e.Set(kGround);
                if (!e.checked)
                    continue;
                memcpy(expected.At(x, y), e.rgba, 4);
                if (memcmp(e.rgba, kGround, 4) == 0)
                    ++ground;
                else
                    ++treePixels[onNear ? 0 : 1];
            }
        EXPECT_GT(treePixels[0], 40) << name << ": the near tree's pixels";
        EXPECT_GT(treePixels[1], 40) << name << ": the far tree's pixels";
        EXPECT_GT(ground, 1000) << name;
        std::string text;
        EXPECT_TRUE(pixel_test::Compare(actual, expected, 3, std::string(name) + "-" + std::to_string(GetParam()), text))
            << text;
    };
    check(frame, true, "tree-mesh-and-billboard");

    // Every tree beyond a short billboard distance: the leaf is drawn as one batch.
    terrain->SetTreeBillboardDistance(nearDistance / 2);
    const pixel_test::Image far = Frame(*camera);
    EXPECT_TRUE(trees.GetMeshList().empty());
    EXPECT_TRUE(trees.GetNearBillboards().empty());
    EXPECT_EQ(trees.GetNodesInUse().size(), 1u);
    check(far, false, "tree-billboards");
}

INSTANTIATE_TEST_SUITE_P(ES3AndES2, TreePixelGLES,
                         ::testing::Values((uint32_t)kGLContextLevelES30, (uint32_t)kGLContextLevelES20));

INSTANTIATE_TEST_SUITE_P(ES3AndES2, TerrainPixelGLES,
                         ::testing::Values((uint32_t)kGLContextLevelES30, (uint32_t)kGLContextLevelES20));

}  // namespace terrain_pixel_gles_tests
