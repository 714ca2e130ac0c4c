/*
 * Checks a terrain's detail database on small hand-made layers: the seeded generator, the dithered
 * object counts and the meshes built from them, the vertex limit, validation, and the preparation
 * of quad and mesh prototypes with their texture atlas. The mesh tests write finished geometry
 * straight into a prototype and one patch, so they can build without a refresh. The preparation
 * tests go the other way and read what RefreshPrototypes leaves in the layers. In the atlas tests
 * SetupPreloadedAtlas has to run before the refresh, which either finishes its atlas or packs one
 * itself.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <thread>
#include <vector>

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/Tests/TerrainSceneSupport.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Textures/Texture2D.h"

namespace detailmeshtests
{
    // Looked up in the captured log, so the text has to stay the same as the message the database
    // logs.
    const char* const kTooManyVertices =
        "The combined number of detail object vertices in one single patch is exceeding the limit (65k). Try "
        "decreasing detail density or detail resolution per patch.";

    // Holds one flat terrain and a shortcut to its detail database. The shortcut points into the
    // terrain data and must not be used after the base fixture has taken that down.
    class DetailMeshTest : public terraintest::TerrainFixture
    {
    protected:
        void SetUp() override
        {
            // Height 0 everywhere puts every detail object at y 0, which the bounds test relies
            // on.
            data = MakeData(0, [](int, int) { return 0; });
            details = &data->GetDetailDatabase();
        }
        void TearDown() override
        {
            // Meshes from BuildMesh belong to the caller. Build collects them, so a test that
            // stops early at a failed ASSERT still gets them deleted here.
            for (Mesh* mesh : meshes)
                DeleteObjectInternal(mesh);
            terraintest::TerrainFixture::TearDown();
        }
        // One quad layer of the mode; one patch of 8 x 8 samples all holding count.
        void OneLayer(int mode, uint8_t count, int samples = 8)
        {
            DetailPrototype layer;
            layer.renderMode = mode;
            // A quad one unit wide and one high, with its origin at the middle of the lower edge.
            // The two triangles share the diagonal from corner 0 to corner 2, so an object costs 4
            // vertices and 6 indices, the factors used in the count checks.
            const Vector3f positions[4] = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0),
                                           Vector3f(0.5f, 0, 0)};
            const uint16_t triangles[6] = {0, 1, 2, 2, 3, 0};
            for (int i = 0; i < 4; ++i)
            {
                layer.vertices.push_back(positions[i]);
                layer.normals.push_back(Vector3f(0, 0, 1));
                layer.uvs.push_back(Vector2f(0.25f, 0.5f));
                layer.colors.push_back(ColorRGBA32(255, 255, 255, 255));
            }
            for (uint16_t t : triangles)
                layer.triangles.push_back(t);
            details->GetDetailPrototypes().push_back(layer);
            // The layout and the patch list have to agree: 1 patch per side needs 1 x 1 = 1 entry
            // in the list.
            details->SetPatchLayout(1, samples);
            details->GetPatches().resize(1);
            DetailPatch& patch = details->GetPatches()[0];
            // Refers to the prototype that was just appended, so the index is the list's size
            // minus one.
            patch.layerIndices.push_back((uint8_t)(details->GetDetailPrototypes().size() - 1));
            // The counts are stored as one block of samples x samples values per layer, in the
            // order of layerIndices. Growing the array by one block keeps earlier blocks and fills
            // only the new one; with 8 samples a block has 64 values.
            patch.numberOfObjects.resize(patch.numberOfObjects.size() + (size_t)samples * samples, count);
        }
        Mesh* Build(int mode, float density)
        {
            Mesh* mesh = details->BuildMesh(0, 0, details->GetTerrainSize(), mode, density);
            // A null result means that the patch has nothing to draw in this mode. It is handed on
            // to the test but not kept for deletion.
            if (mesh != nullptr)
                meshes.push_back(mesh);
            return mesh;
        }
        TerrainData* data = nullptr;
        DetailDatabase* details = nullptr;
        std::vector<Mesh*> meshes;
    };

    TEST_F(DetailMeshTest, TheGeneratorIsTheSeededXorshift)
    {
        details->SeedRandom(1);
        // s1 = 1 * 1812433253 + 1, s2 and s3 likewise; the draw follows the shifts 11, 8, 19.
        uint32_t s[4] = {1u, 0, 0, 0};
        // The multiplication is meant to wrap at 32 bits: the second word is 1812433254, and from
        // the third on the product no longer fits.
        for (int i = 1; i < 4; ++i)
            s[i] = s[i - 1] * 1812433253u + 1u;
        EXPECT_EQ(memcmp(details->GetRandomState(), s, sizeof(s)), 0);
        // With the first word 1 this is 1 ^ 2048 = 2049. The shift by 8 in the next line then
        // gives 8, so the part that comes from t is 2049 ^ 8 = 2057.
        const uint32_t t = s[0] ^ (s[0] << 11);
        const uint32_t expected = s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8);
        EXPECT_EQ(details->NextRandom(), expected);
        details->SeedRandom(5);
        for (int i = 0; i < 100; ++i)
        {
            const float f = details->NextRandomFloat();
            // Both ends of the range are allowed, so code that turns a draw into an index has to
            // cope with exactly 1.
            EXPECT_GE(f, 0.0f);
            EXPECT_LE(f, 1.0f);
        }
    }

    TEST_F(DetailMeshTest, DensityScalesTheStoredCountsThroughTheDither)
    {
        // With a stored count of 1, the density and the dither can only decide between one object
        // and none for each sample.
        OneLayer(DetailPrototype::kVertexLit, 1);
        int vertices, indices;
        details->ComputeVertexAndIndexCount(details->GetPatches()[0], DetailPrototype::kVertexLit, 0.0f, vertices, indices);
        EXPECT_EQ(vertices, 0);
        // An empty patch gives no mesh at all rather than a mesh without vertices.
        EXPECT_EQ(Build(DetailPrototype::kVertexLit, 0.0f), nullptr);
        details->ComputeVertexAndIndexCount(details->GetPatches()[0], DetailPrototype::kVertexLit, 1.0f, vertices, indices);
        // At full density the dither drops nothing: 64 samples with one quad each make 256
        // vertices and 384 indices.
        EXPECT_EQ(vertices, 64 * 4);
        EXPECT_EQ(indices, 64 * 6);
        // Half density: the samples whose dither entry is 33 or more, half of the block.
        details->ComputeVertexAndIndexCount(details->GetPatches()[0], DetailPrototype::kVertexLit, 0.5f, vertices, indices);
        EXPECT_EQ(vertices, 32 * 4);
        Mesh* half = Build(DetailPrototype::kVertexLit, 0.5f);
        ASSERT_NE(half, nullptr);
        ASSERT_EQ(half->GetVertexCount(), 32u * 4u);
        // Each instance's second coordinate names its sample; dither column 0 is row sx = 1, 3, 5, 7.
        std::vector<Vector2f> uv1(half->GetVertexCount());
        // The second coordinate set holds the object's place within the patch from 0 to 1, which
        // is how the test finds the sample an object came from.
        half->GetChannel(kShaderChannelTexCoord1, {kChannelFormatFloat, 2}, uv1.data(), half->GetVertexCount());
        // Steps by four because one corner is enough to identify its quad.
        for (size_t v = 0; v < uv1.size(); v += 4)
        {
            // Scaling by the 8 samples and cutting off the fraction gives the sample: 0.4 becomes
            // 3.2 and then 3.
            const int sx = (int)(uv1[v].x * 8.0f), sy = (int)(uv1[v].y * 8.0f);
            // Indexed by sx first. The entries of 33 and more form a checkerboard, the samples
            // where sx + sy is odd: (0, 1) holds 49 and (1, 0) holds 33, while (0, 0) holds 1 and
            // (1, 1) holds 17.
            const int dither[8][8] = {{1, 49, 13, 61, 4, 52, 16, 64},  {33, 17, 45, 29, 36, 20, 48, 32},
                                      {9, 57, 5, 53, 12, 60, 8, 56},   {41, 25, 37, 21, 44, 28, 40, 24},
                                      {3, 51, 15, 63, 2, 50, 14, 62},  {35, 19, 47, 31, 34, 18, 46, 30},
                                      {11, 59, 7, 55, 10, 58, 6, 54},  {43, 27, 39, 23, 42, 26, 38, 22}};
            EXPECT_GE(dither[sx][sy], 33) << sx << ", " << sy;
        }
        EXPECT_EQ(Build(DetailPrototype::kGrass, 1.0f), nullptr) << "another mode has nothing";
    }

    TEST_F(DetailMeshTest, ThePatchBudgetStopsAtSixtyFiveThousandVertices)
    {
        // 64 samples of 255 quads would need 64 x 255 x 4 = 65280 vertices, just 280 more than the
        // limit, so the cut falls inside the last sample.
        OneLayer(DetailPrototype::kGrassBillboard, 255);
        serializetest::LogCapture log;
        Mesh* mesh = Build(DetailPrototype::kGrassBillboard, 1.0f);
        ASSERT_NE(mesh, nullptr);
        // One message for the whole patch, however many objects are left out.
        EXPECT_EQ(log.Count(kTooManyVertices), 1);
        // The mesh is cut, not refused: it holds 65000 / 4 = 16250 whole quads.
        ASSERT_EQ(mesh->GetVertexCount(), 65000u);
        std::vector<Vector2f> uv1(65000);
        mesh->GetChannel(kShaderChannelTexCoord1, {kChannelFormatFloat, 2}, uv1.data(), 65000);
        int last = 0;
        // Counts the quads in sample (7, 7), which comes last whichever axis is the outer one. The
        // 63 samples before it take 63 x 255 = 16065 quads, and 16250 - 16065 = 185 remain.
        for (size_t v = 0; v < uv1.size(); v += 4)
            last += (int)(uv1[v].x * 8.0f) == 7 && (int)(uv1[v].y * 8.0f) == 7;
        EXPECT_EQ(last, 185) << "63 samples whole, 185 of the last";
    }

    TEST_F(DetailMeshTest, BuildsAreDeterministicAndBillboardBoundsGrow)
    {
        OneLayer(DetailPrototype::kGrassBillboard, 3);
        // With equal minimum and maximum the random draws can't change the size, so each object is
        // 2 high and 1 wide and the bounds can be computed by hand.
        details->GetDetailPrototypes()[0].minHeight = details->GetDetailPrototypes()[0].maxHeight = 2.0f;
        details->GetDetailPrototypes()[0].minWidth = details->GetDetailPrototypes()[0].maxWidth = 1.0f;
        Mesh* a = Build(DetailPrototype::kGrassBillboard, 1.0f);
        details->SeedRandom(77);  // the generator's state between builds does not matter
        Mesh* b = Build(DetailPrototype::kGrassBillboard, 1.0f);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        const uint32_t n = a->GetVertexCount();
        // Has to hold before the copies below, since the buffers for both meshes are sized by the
        // first one's count.
        ASSERT_EQ(n, b->GetVertexCount());
        std::vector<Vector3f> pa(n), pb(n);
        a->GetChannel(kShaderChannelVertex, {kChannelFormatFloat, 3}, pa.data(), n);
        b->GetChannel(kShaderChannelVertex, {kChannelFormatFloat, 3}, pb.data(), n);
        // Compared byte for byte, without tolerance: a rebuilt patch has to put its objects in
        // exactly the same places.
        EXPECT_EQ(memcmp(pa.data(), pb.data(), n * sizeof(Vector3f)), 0);
        std::vector<ColorRGBA32> ca(n), cb(n);
        a->GetColors32(ca.data());
        b->GetColors32(cb.data());
        EXPECT_EQ(memcmp(ca.data(), cb.data(), n * sizeof(ColorRGBA32)), 0);

        // Positions lie on the flat terrain (y 0); the bounds reach the height 2 above and
        // max(half width 0.5, height 2) = 2 beyond the positions sideways.
        float minX = 1e9f, maxX = -1e9f;
        for (const Vector3f& p : pa)
            minX = p.x < minX ? p.x : minX, maxX = p.x > maxX ? p.x : maxX;
        // The box is stored as centre and half size, so its faces are centre minus and plus
        // extent.
        const AABB& bounds = a->GetBounds();
        EXPECT_FLOAT_EQ(bounds.GetCenter().y - bounds.GetExtent().y, 0.0f);
        EXPECT_FLOAT_EQ(bounds.GetCenter().y + bounds.GetExtent().y, 2.0f);
        EXPECT_FLOAT_EQ(bounds.GetCenter().x - bounds.GetExtent().x, minX - 2.0f);
        EXPECT_FLOAT_EQ(bounds.GetCenter().x + bounds.GetExtent().x, maxX + 2.0f);
    }

    TEST_F(DetailMeshTest, ValidationRemovesMissingLayersAndMendsShortData)
    {
        // Five layers make the indices 0 to 4 valid: of the two used below, 2 exists and 7 does
        // not.
        for (int i = 0; i < 5; ++i)
            details->GetDetailPrototypes().push_back(DetailPrototype());
        details->SetPatchLayout(2, 8);
        details->GetPatches().resize(4);
        for (DetailPatch& patch : details->GetPatches())
        {
            // The missing layer comes first, so its block is values 0 to 63 and layer 2's block is
            // 64 to 127. Removing the layer without its block would leave layer 2 with the wrong
            // counts.
            patch.layerIndices.push_back(7);
            patch.layerIndices.push_back(2);
            patch.numberOfObjects.resize(128, 0);
            patch.numberOfObjects[64] = 9;  // layer 2's first sample
        }
        // Only 10 of the 128 values are left, so this patch has lost its 9 at index 64. That is
        // why the loop over the contents stops at three patches and this one is checked for its
        // size alone.
        details->GetPatches()[3].numberOfObjects.resize(10, 0);  // short
        serializetest::LogCapture log;
        details->ValidateDetails();
        // Logged once although all four patches name layer 7.
        EXPECT_EQ(log.Count("Detail removed: invalid detail layer 7"), 1);
        for (int i = 0; i < 3; ++i)
        {
            const DetailPatch& patch = details->GetPatches()[(size_t)i];
            ASSERT_EQ(patch.layerIndices.size(), 1u);
            EXPECT_EQ(patch.layerIndices[0], 2);
            ASSERT_EQ(patch.numberOfObjects.size(), 64u);
            // The marker has moved from index 64 to 0, which shows that the first block was taken
            // out and not the last.
            EXPECT_EQ(patch.numberOfObjects[0], 9);
        }
        EXPECT_EQ(details->GetPatches()[3].numberOfObjects.size(), 64u) << "padded, then cut with its layer";

        // A patch list that does not hold patch count^2 entries clears the data.
        details->SetPatchLayout(3, 8);
        details->ValidateDetails();
        EXPECT_EQ(log.Count("Detail data does not match its patch count 3."), 1);
        EXPECT_EQ(details->GetPatchCount(), 0);
        EXPECT_TRUE(details->GetPatches().empty());
        // With the patch count at 0 even patch (0, 0) does not exist, and a build must return null
        // instead of reading the empty list.
        EXPECT_EQ(Build(DetailPrototype::kGrass, 1.0f), nullptr);
    }

    TEST_F(DetailMeshTest, QuadLayersAndMeshLayersArePrepared)
    {
        Texture2D* grass = Make<Texture2D>();
        grass->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, 0);
        DetailPrototype quad;
        quad.prototypeTexture = PPtr<Texture2D>(grass);
        // Chooses the texture path: the refresh makes the quad itself and needs no game object.
        quad.usePrototypeMesh = 0;
        details->GetDetailPrototypes().push_back(quad);

        // A prototype with two materials empties its layer.
        GameObject* twoMaterials = MakeGameObject("bush", "MeshFilter", "MeshRenderer");
        MeshRenderer* renderer = twoMaterials->QueryComponent<MeshRenderer>();
        renderer->SetMaterialCount(2);
        renderer->SetMaterial(Make<Material>()->GetInstanceID(), 0);
        renderer->SetMaterial(Make<Material>()->GetInstanceID(), 1);
        DetailPrototype bush;
        bush.prototype = PPtr<GameObject>(twoMaterials);
        bush.usePrototypeMesh = 1;
        // A leftover vertex, so that the empty list at the end proves the refresh cleared the
        // layer.
        bush.vertices.push_back(Vector3f(1, 2, 3));
        details->GetDetailPrototypes().push_back(bush);

        details->SetDirty(true);
        details->RefreshPrototypes();
        EXPECT_FALSE(details->IsDirty());
        const DetailPrototype& q = details->GetDetailPrototypes()[0];
        ASSERT_EQ(q.vertices.size(), 4u);
        // Corners 0 and 3 get a darker grey with alpha 0, while corner 1 is white with alpha 255.
        EXPECT_EQ(q.colors[0], ColorRGBA32(160, 160, 160, 0));
        EXPECT_EQ(q.colors[1], ColorRGBA32(255, 255, 255, 255));
        EXPECT_EQ(q.colors[3], ColorRGBA32(160, 160, 160, 0));
        EXPECT_EQ(q.triangles.size(), 6u);
        // Nothing was preloaded here, so the refresh itself has packed the atlas.
        EXPECT_NE(details->AtlasTexture(), nullptr);
        EXPECT_TRUE(details->GetDetailPrototypes()[1].vertices.empty());
    }

    TEST_F(DetailMeshTest, AMeshLayerWithoutTextureColoursOrNormals)
    {
        // The source mesh has positions, one coordinate set and a triangle, but no colours or
        // normals. The refresh has to fill those in: white, and a normal pointing up.
        Mesh* source = Make<Mesh>();
        const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
        const float uvs[6] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
        const uint16_t triangle[3] = {0, 1, 2};
        source->SetVertices(positions, 3);
        source->SetUv(0, uvs, 2, 3);
        source->SetIndices(triangle, 3, 0, kMeshTopologyTriangles, kSetIndices16Bit);
        GameObject* rock = MakeGameObject("rock", "MeshFilter", "MeshRenderer");
        rock->QueryComponent<MeshFilter>()->SetSharedMesh(source->GetInstanceID());
        MeshRenderer* renderer = rock->QueryComponent<MeshRenderer>();
        // Exactly one material, because a prototype with two has its layer emptied.
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(Make<Material>()->GetInstanceID(), 0);
        DetailPrototype layer;
        layer.prototype = PPtr<GameObject>(rock);
        layer.usePrototypeMesh = 1;
        layer.renderMode = DetailPrototype::kVertexLit;
        details->GetDetailPrototypes().push_back(layer);

        details->RefreshPrototypes();
        const DetailPrototype& prepared = details->GetDetailPrototypes()[0];
        ASSERT_EQ(prepared.vertices.size(), 3u);
        EXPECT_EQ(prepared.vertices[1].x, 1.0f);
        ASSERT_EQ(prepared.triangles.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(prepared.colors[i], ColorRGBA32(255, 255, 255, 255));
            EXPECT_EQ(prepared.normals[i].y, 1.0f);
            // The source gave vertex 1 the coordinate (1, 0), so a 0 here means the coordinates
            // were replaced and not copied.
            EXPECT_EQ(prepared.uvs[i].x, 0.0f) << "no _MainTex: every coordinate at (0, 0)";
            EXPECT_EQ(prepared.uvs[i].y, 0.0f);
        }
    }

    // Two quad layers on a red and a green texture, preloaded: the loading thread packs the
    // atlas without instance ID; the refresh gives it one, remaps each layer into its own
    // texture's rectangle and clamps; a third layer without a rectangle keeps its coordinates.
    TEST_F(DetailMeshTest, APreloadedAtlasIsPackedOnTheLoadingThreadAndFinishedByTheRefresh)
    {
        // Solid, clearly different colours, so that one texel read from the atlas tells whose
        // rectangle a layer was mapped into.
        const uint8_t red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255};
        Texture2D* textures[2] = {terrainscene::MakeSolidTexture(red), terrainscene::MakeSolidTexture(green)};
        for (Texture2D* texture : textures)
        {
            ASSERT_NE(texture, nullptr);
            DetailPrototype layer;
            layer.prototypeTexture = PPtr<Texture2D>(texture);
            details->GetDetailPrototypes().push_back(layer);
            // Added in the same order as the layers, since rectangle i is applied to layer i.
            details->GetPreloadTextureAtlasData().push_back(PPtr<Texture2D>(texture));
        }
        // This layer uses the first texture, which is in the atlas, but has no entry of its own in
        // the preload list. It stays unmapped because rectangles are matched by position and not
        // by texture.
        DetailPrototype third;
        third.prototypeTexture = PPtr<Texture2D>(textures[0]);
        details->GetDetailPrototypes().push_back(third);

        std::thread loading([this] { details->SetupPreloadedAtlas(); });
        // Joined at once: the test needs the call to run on another thread, not alongside the main
        // one.
        loading.join();
        Texture2D* atlas = details->AtlasTexture();
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->GetInstanceID(), kInstanceIDNone) << "made off the main thread";
        ASSERT_EQ(details->GetPreloadedAtlasRects().size(), 2u);
        // Copied now because the refresh empties the list.
        const Rectf rects[2] = {details->GetPreloadedAtlasRects()[0], details->GetPreloadedAtlasRects()[1]};

        details->RefreshPrototypes();
        EXPECT_EQ(details->AtlasTexture(), atlas) << "the same atlas, finished";
        EXPECT_NE(atlas->GetInstanceID(), kInstanceIDNone);
        EXPECT_EQ(atlas->GetWrapMode(), 1);
        EXPECT_TRUE(details->GetPreloadedAtlasRects().empty());
        EXPECT_FALSE(details->IsDirty());
        const uint8_t* colors[2] = {red, green};
        for (int i = 0; i < 2; ++i)
        {
            const DetailPrototype& layer = details->GetDetailPrototypes()[(size_t)i];
            ASSERT_EQ(layer.uvs.size(), 4u);
            // The quad's (1, 1) corner lands on the rectangle's far corner.
            EXPECT_FLOAT_EQ(layer.uvs[2].x, rects[i].x + rects[i].width) << i;
            EXPECT_FLOAT_EQ(layer.uvs[2].y, rects[i].y + rects[i].height) << i;
            // Corners 0 and 2 are opposite, so their mean is the middle of the rectangle, away
            // from the neighbouring texture's texels.
            const Vector2f middle = (layer.uvs[0] + layer.uvs[2]) * 0.5f;
            const ColorRGBAf texel = atlas->GetPixelBilinear(0, middle.x, middle.y);
            EXPECT_NEAR(texel.r * 255.0f, colors[i][0], 1.0f) << i;
            EXPECT_NEAR(texel.g * 255.0f, colors[i][1], 1.0f) << i;
        }
        const DetailPrototype& unmapped = details->GetDetailPrototypes()[2];
        ASSERT_EQ(unmapped.uvs.size(), 4u);
        EXPECT_EQ(unmapped.uvs[2].x, 1.0f) << "the quad's own coordinates";
        EXPECT_EQ(unmapped.uvs[2].y, 1.0f);
        for (Texture2D* texture : textures)
            DeleteObjectInternal(texture);
    }

    // A preloaded entry that is not a texture: nothing is packed on the loading thread, and
    // the refresh packs the layers itself.
    TEST_F(DetailMeshTest, APreloadedEntryThatDoesNotResolveLeavesThePackingToTheRefresh)
    {
        const uint8_t blue[4] = {0, 0, 255, 255};
        Texture2D* texture = terrainscene::MakeSolidTexture(blue);
        ASSERT_NE(texture, nullptr);
        DetailPrototype layer;
        layer.prototypeTexture = PPtr<Texture2D>(texture);
        details->GetDetailPrototypes().push_back(layer);
        details->GetPreloadTextureAtlasData().push_back(PPtr<Texture2D>(texture));
        // An empty reference after a valid one: a single entry that does not resolve is enough to
        // stop the packing of the whole list.
        details->GetPreloadTextureAtlasData().push_back(PPtr<Texture2D>());
        details->SetupPreloadedAtlas();
        EXPECT_EQ(details->AtlasTexture(), nullptr);
        EXPECT_TRUE(details->GetPreloadedAtlasRects().empty());
        details->RefreshPrototypes();
        ASSERT_NE(details->AtlasTexture(), nullptr);
        EXPECT_NE(details->AtlasTexture()->GetInstanceID(), kInstanceIDNone);
        // The blue texture is the only one packed, so the middle of the atlas has to be blue.
        const ColorRGBAf texel = details->AtlasTexture()->GetPixelBilinear(0, 0.5f, 0.5f);
        EXPECT_NEAR(texel.b * 255.0f, 255.0f, 1.0f);
        DeleteObjectInternal(texture);
    }
}
