// The splat layers' run time: missing alphamaps, the weights and their checks, and the base
// map and second base texture against a direct evaluation of the blend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

namespace splat_database_tests
{
// MakeTexture writes pixel memory directly and Pixel reads it the same way, so a test can compare
// the base map byte for byte with its own evaluation of the blend. The terrain is 16 units wide,
// so at a map size of 16 one pixel covers one unit.
class SplatDatabaseTest : public terraintest::TerrainFixture
{
protected:
    // A texture of size x size RGBA32 pixels from the function, no mips.
    template<class PixelAt>
    Texture2D* MakeTexture(int size, PixelAt pixelAt)
    {
        Texture2D* texture = NewTexture2D(kMemTexture, 0);
        m_Made.push_back(texture->GetInstanceID());
        texture->Resize(size, size, kTexFormatRGBA32, false);
        uint8_t* bytes = texture->GetPixelData()->GetImageData(0);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const ColorRGBA32 c = pixelAt(x, y);
                // Rows are packed, 4 * size bytes each, and the colour's bytes are copied as they
                // lie in memory. The cast widens the index before the multiplication.
                memcpy(bytes + 4 * ((size_t)y * size + x), &c, 4);
            }
        return texture;
    }

    // Terrain data of 17 x 17 samples at scale 1: 16 world units per side.
    TerrainData* Data(int alphamapResolution, int baseMapResolution)
    {
        TerrainData* data = MakeData(0, [](int, int) { return 0; });
        data->GetSplatDatabase().SetAlphamapResolution(alphamapResolution);
        data->GetSplatDatabase().SetBaseMapResolution(baseMapResolution);
        return data;
    }

    static ColorRGBA32 Pixel(Texture2D& texture, int x, int y)
    {
        ColorRGBA32 c;
        // This reads four bytes per pixel in the order of ColorRGBA32, so it fits RGBA32 textures.
        // The ARGB32 alphamaps that the database makes are read through GetPixels32 instead.
        memcpy(&c, texture.GetPixelData()->GetImageData(0) + 4 * ((size_t)y * texture.GetDataWidth() + x), 4);
        return c;
    }
};

TEST_F(SplatDatabaseTest, TwoLayersBlendAsTheFixedPointRuleSays)
{
    TerrainData* data = Data(16, 16);
    SplatDatabase& splats = data->GetSplatDatabase();
    const auto first = [](int x, int y) { return ColorRGBA32((uint8_t)(x * 60), (uint8_t)(y * 60), 10, 255); };
    const auto second = [](int x, int y) { return ColorRGBA32(200, (uint8_t)(x * 30 + y), (uint8_t)(y * 50), 128); };
    SplatPrototype a, b;
    a.texture = PPtr<Texture2D>(MakeTexture(4, first));
    b.texture = PPtr<Texture2D>(MakeTexture(4, second));
    a.tileSize = Vector2f(16, 16);  // one tile across the terrain
    b.tileSize = Vector2f(8, 8);    // two tiles
    splats.GetSplatPrototypes().push_back(a);
    splats.GetSplatPrototypes().push_back(b);
    // The weight wraps at 256, so it jumps within the map: pixel (15, 15) gives 285 & 255 = 29.
    // The second layer takes the rest up to 255.
    const auto weightOf = [](int x, int y) { return (uint8_t)((x * 16 + y * 3) & 0xFF); };
    splats.GetAlphaTextures().push_back(PPtr<Texture2D>(MakeTexture(16, [&](int x, int y) {
        return ColorRGBA32(weightOf(x, y), (uint8_t)(255 - weightOf(x, y)), 0, 0);
    })));
    serializetest::LogCapture log;
    splats.GenerateBaseMap(false);
    // The message is evaluated when the check fails, so entries[0] is not touched while the log is
    // empty.
    EXPECT_TRUE(log.entries.empty()) << log.entries[0].message;
    Texture2D* base = splats.GetBaseMap();
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(base->GetDataWidth(), 16);
    // Layer texel (column, row): nearest to the pixel centre, tiles times across.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // A layer has 4 texels per tile, so one tile across 16 pixels steps through 4 texels
            // and two tiles through 8, wrapped by % 4. For x = 9 the second layer reads 9.5 * 8 /
            // 16 = 4.75, texel 4, which wraps to 0.
            const ColorRGBA32 t0 = first((int)((x + 0.5) * 4 / 16) % 4, (int)((y + 0.5) * 4 / 16) % 4);
            const ColorRGBA32 t1 = second((int)((x + 0.5) * 8 / 16) % 4, (int)((y + 0.5) * 8 / 16) % 4);
            const int w0 = weightOf(x, y), w1 = 255 - weightOf(x, y);
            const uint8_t* c0 = &t0.r;
            const uint8_t* c1 = &t1.r;
            const ColorRGBA32 got = Pixel(*base, x, y);
            const uint8_t* g = &got.r;
            // Each product is shifted before the sum, so each layer rounds down by itself. At
            // pixel (8, 0) the weights are 128 and 127, and alpha is (255 * 128 >> 8) + (128 * 127
            // >> 8) = 127 + 63 = 190; one shift of the whole sum would give 191.
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(g[c], (uint8_t)((c0[c] * w0 >> 8) + (c1[c] * w1 >> 8))) << x << " " << y << " " << c;
        }
    EXPECT_FALSE(splats.IsBaseMapDirty());
    EXPECT_EQ(base->GetHideFlags(), 61);
}

TEST_F(SplatDatabaseTest, WithoutLayersTheBaseMapIsWhite)
{
    // The two sizes differ on purpose of the check: the white map has the base map's 32 pixels per
    // side, not the alphamap's 16.
    TerrainData* data = Data(16, 32);
    data->GetSplatDatabase().GenerateBaseMap(false);
    Texture2D* base = data->GetSplatDatabase().GetBaseMap();
    ASSERT_NE(base, nullptr);
    const uint8_t* bytes = base->GetPixelData()->GetImageData(0);
    for (size_t i = 0; i < 32u * 32u * 4u; ++i)
        ASSERT_EQ(bytes[i], 255);
}

TEST_F(SplatDatabaseTest, TheSecondTextureIsAQuarterWithinTheAlphamap)
{
    struct Case
    {
        // The second size is a quarter of the base map, but no larger than the alphamap: 1024 / 4
        // = 256 fits in 512, while 512 / 4 = 128 is cut to 64. Settings of 0 still give a texture
        // of 4.
        int baseMap, alphamap, second;
    } cases[] = {{1024, 512, 256}, {512, 64, 64}, {16, 2048, 4}, {0, 0, 4}};
    for (const Case& c : cases)
    {
        TerrainData* data = Data(c.alphamap, c.baseMap);
        data->GetSplatDatabase().GenerateBaseMap(false);
        Texture2D* second = data->GetSplatDatabase().GetSecondBaseMap();
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->GetDataWidth(), c.second) << c.baseMap << " " << c.alphamap;
    }
}

TEST_F(SplatDatabaseTest, MissingAlphamapsAreMadeInTheirPlace)
{
    TerrainData* data = Data(16, 16);
    SplatDatabase& splats = data->GetSplatDatabase();
    // An alphamap holds the weights of four layers in its channels, so five layers need two maps.
    for (int i = 0; i < 5; ++i)
        splats.GetSplatPrototypes().push_back(SplatPrototype());
    // Both kinds of missing entry are covered: a null reference, and an id that no object has.
    // Each is filled in its own slot, and the list does not grow.
    splats.GetAlphaTextures().push_back(PPtr<Texture2D>());
    splats.GetAlphaTextures().push_back(PPtr<Texture2D>::FromInstanceID(-999998));
    // Making the base map first clears the dirty flag, so the flag seen below comes from
    // CreateMissingAlphamaps.
    splats.GenerateBaseMap(false);
    ASSERT_FALSE(splats.IsBaseMapDirty());
    splats.CreateMissingAlphamaps();
    EXPECT_TRUE(splats.IsBaseMapDirty()) << "the next cull makes the base map again";
    ASSERT_EQ(splats.GetAlphaTextures().size(), 2u);
    Texture2D* firstMap = splats.GetAlphaTextures()[0].Get();
    Texture2D* secondMap = splats.GetAlphaTextures()[1].Get();
    ASSERT_NE(firstMap, nullptr);
    ASSERT_NE(secondMap, nullptr);
    m_Made.push_back(firstMap->GetInstanceID());
    m_Made.push_back(secondMap->GetInstanceID());
    EXPECT_STREQ(secondMap->GetName(), "SplatAlpha 2");
    EXPECT_EQ(firstMap->GetTextureFormat(), kTexFormatARGB32);
    ColorRGBA32 pixels[16 * 16];
    ASSERT_TRUE(firstMap->GetPixels32(0, pixels, 16 * 16));
    EXPECT_EQ(pixels[37], ColorRGBA32(255, 0, 0, 0)) << "layer 0 full weight";
    // The second map stays zero in all channels. Weight in it would add to layer 0's full weight,
    // and the layers together would exceed 255.
    ASSERT_TRUE(secondMap->GetPixels32(0, pixels, 16 * 16));
    EXPECT_EQ(pixels[200], ColorRGBA32(0, 0, 0, 0));
}

TEST_F(SplatDatabaseTest, AShortListGrowsWithMissingEntries)
{
    TerrainData* data = Data(16, 16);
    SplatDatabase& splats = data->GetSplatDatabase();
    // Six layers round up to two maps. The list starts empty here, so both entries have to be
    // added, not just replaced.
    for (int i = 0; i < 6; ++i)
        splats.GetSplatPrototypes().push_back(SplatPrototype());
    splats.CreateMissingAlphamaps();
    ASSERT_EQ(splats.GetAlphaTextures().size(), 2u);
    for (const PPtr<Texture2D>& map : splats.GetAlphaTextures())
    {
        ASSERT_NE(map.Get(), nullptr);
        m_Made.push_back(map.GetInstanceID());
    }
}

// A stored terrain whose layers have no alphamaps gets them when it loads; its destruction
// takes them again with its base maps, and leaves an alphamap it was given: a hundred loads
// leave no texture behind.
TEST_F(SplatDatabaseTest, LoadedTerrainsTakeTheAlphamapsTheyMadeWithThem)
{
    // Counts the Texture2D objects alive at the moment, whoever made them, so the difference
    // between two calls shows what a terrain left behind.
    const auto liveTextures = [] {
        dynamic_array<Object*> found(kMemTempAlloc);
        Object::FindObjectsOfType(::TypeOf<Texture2D>(), found);
        return found.size();
    };
    TerrainData* source = Data(16, 16);
    for (int i = 0; i < 6; ++i)
        source->GetSplatDatabase().GetSplatPrototypes().push_back(SplatPrototype());
    // The same terrain is stored twice: first with no alphamap, so that loading has to make both,
    // and then with the first one given, so that loading makes just the second.
    const std::vector<uint8_t> bare = serializetest::WriteObject(*source);
    Texture2D* given = MakeTexture(16, [](int, int) { return ColorRGBA32(255, 0, 0, 0); });
    source->GetSplatDatabase().GetAlphaTextures().push_back(PPtr<Texture2D>(given));
    const std::vector<uint8_t> withFirst = serializetest::WriteObject(*source);
    // Counted after the given alphamap was made, so that texture is part of both the first and the
    // last count.
    const size_t before = liveTextures();
    serializetest::LogCapture log;  // the layers' textures are missing
    for (int cycle = 0; cycle < 100; ++cycle)
    {
        TerrainData* loaded = static_cast<TerrainData*>(
            Object::CreateInstanceOfType(::TypeOf<TerrainData>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        ASSERT_TRUE(serializetest::ReadObject(*loaded, cycle % 2 ? withFirst : bare));
        loaded->CheckConsistency();
        loaded->AwakeAfterLoad(0);
        const SplatDatabase::TextureList& maps = loaded->GetSplatDatabase().GetAlphaTextures();
        ASSERT_EQ(maps.size(), 2u);
        ASSERT_NE(maps[1].Get(), nullptr);
        // Odd cycles load the form with the given map, and slot 0 must resolve to that very
        // object. Even cycles must get a map of their own.
        EXPECT_EQ(maps[0].Get() == given, cycle % 2 == 1);
        EXPECT_GT(liveTextures(), before) << "alphamaps and base maps made";
        DestroyObjectImmediate(loaded, true);
        ASSERT_EQ(Object::IDToPointer(given->GetInstanceID()), given) << "a given alphamap stays";
    }
    // One texture left per load would raise the count by 100 here, and a given map destroyed by
    // mistake would lower it.
    EXPECT_EQ(liveTextures(), before);
}

TEST_F(SplatDatabaseTest, AnAlphamapOfAnotherWidthCorrectsTheSettingWithAWarning)
{
    TerrainData* data = Data(512, 16);
    SplatDatabase& splats = data->GetSplatDatabase();
    splats.GetSplatPrototypes().push_back(SplatPrototype());
    splats.GetAlphaTextures().push_back(PPtr<Texture2D>(MakeTexture(256, [](int, int) { return ColorRGBA32(255, 0, 0, 0); })));
    serializetest::LogCapture log;
    splats.GenerateBaseMap(false);
    // The setting says 512 and the map is 256 wide. The existing map wins: the setting is changed
    // to fit it, and one message reports this.
    EXPECT_EQ(log.Count("splatdatabase alphamap 0 texture size doesn't match alphamap resolution setting: please resave the "
                        "terrain asset."),
              1);
    EXPECT_EQ(log.Count("TerrainData is missing splat texture 0."), 1);
    EXPECT_EQ(splats.GetAlphamapResolution(), 256);
    // The missing texture samples white at full weight.
    EXPECT_EQ(Pixel(*splats.GetBaseMap(), 3, 3), ColorRGBA32(254, 254, 254, 254));
}

TEST_F(SplatDatabaseTest, AChangedColourSpaceRegenerates)
{
    TerrainData* data = Data(16, 16);
    SplatDatabase& splats = data->GetSplatDatabase();
    splats.GenerateBaseMap(false);
    ASSERT_NE(splats.GetBaseMap(), nullptr);
    uint8_t* bytes = splats.GetBaseMap()->GetPixelData()->GetImageData(0);
    // A mark written into the finished map. It survives as long as GetBaseMap returns the existing
    // pixels, and regeneration overwrites it with white, since there are no layers.
    bytes[0] = 7;
    splats.GetBaseMap();
    EXPECT_EQ(bytes[0], 7) << "the same colour space keeps it";
    splats.SetColorSpace(12345);
    splats.GetBaseMap();
    // The pixels are fetched again because regeneration may have replaced the memory that bytes
    // points to.
    EXPECT_EQ(splats.GetBaseMap()->GetPixelData()->GetImageData(0)[0], 255);
}

TEST_F(SplatDatabaseTest, ATileOfSizeZeroCountsAsOneTile)
{
    // Builds a fresh terrain for each tile size and returns a copy of its base map's bytes, so the
    // results can be compared after the next terrain is made.
    const auto baseWithTile = [&](float tile) {
        TerrainData* data = Data(16, 16);
        SplatDatabase& splats = data->GetSplatDatabase();
        SplatPrototype layer;
        layer.texture =
            PPtr<Texture2D>(MakeTexture(4, [](int x, int y) { return ColorRGBA32((uint8_t)(x * 60), (uint8_t)(y * 60), 0, 255); }));
        layer.tileSize = Vector2f(tile, tile);
        // The offset is the same for all sizes and not zero, so the equality below also covers how
        // an offset is applied when the tile size is replaced.
        layer.tileOffset = Vector2f(3, -5);
        splats.GetSplatPrototypes().push_back(layer);
        splats.GetAlphaTextures().push_back(PPtr<Texture2D>(MakeTexture(16, [](int, int) { return ColorRGBA32(255, 0, 0, 0); })));
        splats.GenerateBaseMap(false);
        const uint8_t* bytes = splats.GetBaseMap()->GetPixelData()->GetImageData(0);
        return std::vector<uint8_t>(bytes, bytes + 16 * 16 * 4);
    };
    // Dividing the terrain's width by 0 gives no usable tile count, so sizes of 0 and below count
    // as the full 16 units, which is one tile.
    const std::vector<uint8_t> zero = baseWithTile(0.0f);
    EXPECT_EQ(zero, baseWithTile(16.0f)) << "as one tile across the terrain";
    EXPECT_EQ(baseWithTile(-1.0f), zero);
}
}  // namespace splat_database_tests
