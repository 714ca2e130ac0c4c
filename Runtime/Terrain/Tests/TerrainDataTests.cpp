// The terrain asset: its field tree, its defaults and a filled asset against streams laid
// out by hand, the other byte order and the converting read, the old-version conversions,
// user notification and the shut-down deletion.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

// Records every "OnTerrainChanged" it hears, and whether the asset still held its samples.
class TerrainChangeListener : public Morva::Component
{
    MORVA_OBJECT_CLASS(TerrainChangeListener, Morva::Component)
public:
    enum { kClassID = 902420 };
    TerrainChangeListener(MemLabelIdentifier label, CreationMode mode) : Morva::Component(label, mode) {}

    // Runs as a hook of the class row below and binds the handler to this class with an int
    // payload, the same type the handler unpacks with GetData<int>(). Without this binding no
    // message would reach s_Heard.
    static void InitializeClass()
    {
        GetMessageHandler().RegisterMessageCallback(*::TypeOf<TerrainChangeListener>(), EngineMessages::OnTerrainChanged,
                                                    &OnTerrainChanged, ::TypeOf<int>());
    }

    // Shared by all listeners, so the order of its entries is the order of delivery across
    // different game objects. Each pair holds the listener component's own instance ID, not that
    // of its game object, and the flags it was sent. It outlives a single test, so SetUp empties
    // it.
    static inline std::vector<std::pair<InstanceID, int>> s_Heard;
    // Not owned. A test sets it for as long as it wants the samples inspected and must put it back
    // to null once the asset is deleted, because the pointer would then dangle.
    static inline TerrainData* s_Watched = nullptr;
    // Each destruction message overwrites this while s_Watched is set, so with several listeners
    // it tells what the last one to be notified saw.
    static inline bool s_SamplesWhenDestroyed = false;

private:
    static void OnTerrainChanged(Object* receiver, int, MessageData& data)
    {
        const int flags = data.GetData<int>();
        s_Heard.push_back({receiver->GetInstanceID(), flags});
        // The samples are looked at inside the callback because after the deletion there is no
        // asset left to ask. The flags are compared for equality, so a value combined with other
        // bits would not count.
        if (flags == kTerrainChangedWillBeDestroyed && s_Watched != nullptr)
            s_SamplesWhenDestroyed = !s_Watched->GetHeightmap().GetHeights().empty();
    }

protected:
    ~TerrainChangeListener() override {}
};

// The first hook is what ties InitializeClass to the registration of the class; the other two are
// not needed here.
MORVA_ADD_CLASS_ROW_WITH_HOOKS(TerrainChangeListener, "", TerrainChangeListener::kClassID, 2, false,
                               &TerrainChangeListener::InitializeClass, nullptr, nullptr);

namespace terrain_data_tests
{
using terraintest::ByteBuilder;

// [SECTION] The field tree, written out from the stored form's description
const unsigned kHide = 0x1, kAligned = 0x4000, kChildAligned = 0x8000, kFlow = 0x200000;

// Gives one line of the tree dump. The "%*s" with an empty string pads to depth * 2 spaces, so
// Line(1, "int", "n", 4, 0x1) gives "  int n size=4 flags=0x1" and a newline. The extra text goes
// between size and flags and must bring its own leading space, as " array" and " version=2" do.
std::string Line(int depth, const std::string& type, const std::string& name, int size, unsigned flags, const char* extra = "")
{
    // snprintf cuts a line longer than 255 characters instead of overrunning the array; the
    // newline would then be lost and the comparison would fail.
    char text[256];
    snprintf(text, sizeof(text), "%*s%s %s size=%d%s flags=0x%x\n", depth * 2, "", type.c_str(), name.c_str(), size, extra, flags);
    return text;
}

// The names become siblings at one depth, in the order given, which has to be the order of the
// stored fields.
std::string Floats(int depth, std::initializer_list<const char*> names, unsigned flags)
{
    std::string out;
    for (const char* name : names)
        out += Line(depth, "float", name, 4, flags);
    return out;
}

// A vector is a node around an "Array" node, which holds the element count and one description of
// the element. The element therefore has to be built two levels deeper than the vector: Vector(2,
// ...) takes a Line(4, ...). The sizes are -1 since the length varies. Vector and array take
// separate flags because alignment can sit on either of them.
std::string Vector(int depth, const char* name, const std::string& element, unsigned vectorFlags, unsigned arrayFlags)
{
    return Line(depth, "vector", name, -1, vectorFlags) + Line(depth + 1, "Array", "Array", -1, arrayFlags, " array") +
           Line(depth + 2, "int", "size", 4, kHide) + element;
}

// A reference takes 12 bytes, a 4-byte file ID followed directly by an 8-byte path ID with no
// padding between them.
std::string Ref(int depth, const char* type, const char* name)
{
    return Line(depth, type, name, 12, kHide) + Line(depth + 1, "int", "m_FileID", 4, kHide) +
           Line(depth + 1, "SInt64", "m_PathID", 8, kHide);
}

std::string Vec3(int depth, const char* name, unsigned flags)
{
    return Line(depth, "Vector3f", name, 12, flags) + Floats(depth + 1, {"x", "y", "z"}, flags);
}

// This is the colour of four floats, 16 bytes. The tree instances use the same type name for a
// packed colour of 4 bytes, which ExpectedTree writes out itself.
std::string Color(int depth, const char* name)
{
    return Line(depth, "ColorRGBA", name, 16, kHide) + Floats(depth + 1, {"r", "g", "b", "a"}, kHide);
}

// Builds the innermost elements first and joins them in stored order: name, splats, details,
// heightmap. Fixed sizes are the sums of their parts, so a changed field must also change the size
// of its parent. The child-aligned flag climbs from an aligned field through its parents up to the
// root.
std::string ExpectedTree()
{
    const unsigned h = kHide;
    // 60 bytes: two references of 12, two pairs of floats of 8, one vector of 16 and the
    // smoothness of 4.
    const std::string splat = Line(4, "SplatPrototype", "data", 60, h) + Ref(5, "PPtr<Texture2D>", "texture") +
                              Ref(5, "PPtr<Texture2D>", "normalMap") + Line(5, "Vector2f", "tileSize", 8, h | kFlow) +
                              Floats(6, {"x", "y"}, h | kFlow) + Line(5, "Vector2f", "tileOffset", 8, h | kFlow) +
                              Floats(6, {"x", "y"}, h | kFlow) + Line(5, "Vector4f", "specularMetallic", 16, h | kFlow) +
                              Floats(6, {"x", "y", "z", "w"}, h | kFlow) + Line(5, "float", "smoothness", 4, h);
    // The two bools take one byte each, and the aligned flag on the second stands for the two
    // padding bytes that bring the stream back to a multiple of four.
    const std::string splats =
        Line(1, "SplatDatabase", "m_SplatDatabase", -1, h | kChildAligned) + Vector(2, "m_Splats", splat, h, h) +
        Vector(2, "m_AlphaTextures", Ref(4, "PPtr<Texture2D>", "data"), h, h) +
        Line(2, "int", "m_AlphamapResolution", 4, h) + Line(2, "int", "m_BaseMapResolution", 4, h) +
        Line(2, "int", "m_ColorSpace", 4, h) + Line(2, "bool", "m_MaterialRequiresMetallic", 1, h) +
        Line(2, "bool", "m_MaterialRequiresSmoothness", 1, h | kAligned);

    const std::string bytes = Line(7, "UInt8", "data", 1, h);
    // For these byte lists the aligned flag is on the inner array and the vector is marked
    // child-aligned. The height samples further down have it the other way round, with the flag on
    // the vector and a plain array.
    const std::string patch = Line(4, "DetailPatch", "data", -1, h | kChildAligned) + Line(5, "AABB", "bounds", 24, h) +
                              Vec3(6, "m_Center", h) + Vec3(6, "m_Extent", h) +
                              Vector(5, "layerIndices", bytes, h | kChildAligned, h | kAligned) +
                              Vector(5, "numberOfObjects", bytes, h | kChildAligned, h | kAligned);
    // 92 bytes: two references make 24, six floats 24, two float colours 32, and the last three
    // fields 12.
    const std::string prototype =
        Line(4, "DetailPrototype", "data", 92, h, " version=2") + Ref(5, "PPtr<GameObject>", "prototype") +
        Ref(5, "PPtr<Texture2D>", "prototypeTexture") +
        Floats(5, {"minWidth", "maxWidth", "minHeight", "maxHeight", "noiseSpread", "bendFactor"}, h) +
        Color(5, "healthyColor") + Color(5, "dryColor") + Line(5, "float", "lightmapFactor", 4, h) +
        Line(5, "int", "renderMode", 4, h) + Line(5, "int", "usePrototypeMesh", 4, h);
    // A packed colour is stored as one unsigned int, not as four bytes. Code that swaps byte order
    // by the tree therefore reverses its channels, which the byte order test has to undo.
    const std::string word = Line(6, "unsigned int", "rgba", 4, h);
    // 36 bytes: position 12, three floats 12, two packed colours 8 and the index 4. FilledStream
    // checks the same number against its own bytes.
    const std::string tree = Line(4, "TreeInstance", "data", 36, h) + Vec3(5, "position", h | kFlow) +
                             Floats(5, {"widthScale", "heightScale", "rotation"}, h) +
                             Line(5, "ColorRGBA", "color", 4, h, " version=2") + word +
                             Line(5, "ColorRGBA", "lightmapColor", 4, h, " version=2") + word + Line(5, "int", "index", 4, h);
    const std::string treePrototype = Line(4, "TreePrototype", "data", 16, h) + Ref(5, "PPtr<GameObject>", "prefab") +
                                      Line(5, "float", "bendFactor", 4, h);
    const std::string details =
        Line(1, "DetailDatabase", "m_DetailDatabase", -1, h | kChildAligned, " version=2") +
        Vector(2, "m_Patches", patch, h | kChildAligned, h | kChildAligned) + Vector(2, "m_DetailPrototypes", prototype, h, h) +
        Line(2, "int", "m_PatchCount", 4, h) + Line(2, "int", "m_PatchSamples", 4, h) +
        Vector(2, "m_RandomRotations", Vec3(4, "data", h), h, h) + Color(2, "WavingGrassTint") +
        Floats(2, {"m_WavingGrassStrength", "m_WavingGrassAmount", "m_WavingGrassSpeed"}, h) +
        Vector(2, "m_TreeInstances", tree, h, h) + Vector(2, "m_TreePrototypes", treePrototype, h, h) +
        Vector(2, "m_PreloadTextureAtlasData", Ref(4, "PPtr<Texture2D>", "data"), h, h);

    // Two-byte samples can end off a four-byte boundary, so the vector carries the aligned flag.
    // The float arrays after it cannot, and carry none.
    const std::string heightmap =
        Line(1, "Heightmap", "m_Heightmap", -1, h | kChildAligned, " version=2") +
        Vector(2, "m_Heights", Line(4, "SInt16", "data", 2, h), h | kAligned, h) +
        Vector(2, "m_PrecomputedError", Line(4, "float", "data", 4, h), h, h) +
        Vector(2, "m_MinMaxPatchHeights", Line(4, "float", "data", 4, h), h, h) + Line(2, "int", "m_Width", 4, h) +
        Line(2, "int", "m_Height", 4, h) + Line(2, "float", "m_Thickness", 4, h) + Line(2, "int", "m_Levels", 4, h) +
        Vec3(2, "m_Scale", h);

    return Line(0, "TerrainData", "Base", -1, kChildAligned) + Line(1, "string", "m_Name", -1, kAligned) +
           Line(2, "Array", "Array", -1, 1, " array") + Line(3, "int", "size", 4, 1) + Line(3, "char", "data", 1, 1) + splats +
           details + heightmap;
}

// [SECTION] Streams by hand
void DefaultPrototypeBytes(ByteBuilder& b, int32_t prototype)
{
    // Writes the 92 bytes of a prototype in field order: the given mesh reference, a null texture,
    // four size limits, noise spread and bend factor, the healthy and the dry colour, then
    // lightmap factor 1, render mode 2 and no prototype mesh.
    b.Ref(prototype), b.Ref(0);
    b.F32(1), b.F32(2), b.F32(1), b.F32(2), b.F32(10), b.F32(1);
    b.F32(67.0f / 255.0f), b.F32(249.0f / 255.0f), b.F32(42.0f / 255.0f), b.F32(1);
    b.F32(205.0f / 255.0f), b.F32(188.0f / 255.0f), b.F32(26.0f / 255.0f), b.F32(1);
    b.F32(1), b.U32(2), b.U32(0);
}

// A fresh asset: every default.
std::vector<uint8_t> DefaultStream()
{
    ByteBuilder b;
    b.Name("");
    // Splat block: no splats, no alpha textures, two resolutions of 512, a colour space of -1 and
    // both bools set, then padding for the two single bytes.
    b.U32(0), b.U32(0), b.U32(512), b.U32(512), b.U32((uint32_t)-1), b.Byte(1), b.Byte(1), b.Align();
    // Detail block up to the rotations: no patches, no prototypes, patch count 0, 8 samples per
    // patch, no rotations. The next lines add the grass tint with its three wave values and three
    // empty lists.
    b.U32(0), b.U32(0), b.U32(0), b.U32(8), b.U32(0);
    b.F32(0.7f), b.F32(0.6f), b.F32(0.5f), b.F32(0), b.F32(0.5f), b.F32(0.5f), b.F32(0.5f);
    b.U32(0), b.U32(0), b.U32(0);
    // Heightmap: three empty arrays, width and height 0, thickness 1, levels 0 and a scale of one.
    // Thickness comes before levels in the stream.
    b.U32(0), b.U32(0), b.U32(0), b.U32(0), b.U32(0), b.F32(1), b.U32(0), b.Vec(1, 1, 1);
    return b.bytes;
}

// Four different values, so that a reversed or shifted colour shows, and so that the byte order
// test can find the colour by searching the stream for its bytes.
const uint8_t kTreeColor[4] = {0x11, 0x22, 0x33, 0x44};

// One of everything; odd sample count, unaligned patch byte lists.
void Fill(TerrainData& data)
{
    data.SetName("hill");
    SplatPrototype splat;
    // The IDs need no live texture behind them, because these tests compare the references
    // themselves and do not follow them.
    splat.texture = PPtr<Texture2D>::FromInstanceID(4242);
    splat.tileOffset = Vector2f(1, 2);
    splat.specularMetallic = Vector4f(0.1f, 0.2f, 0.3f, 0.4f);
    splat.smoothness = 0.5f;
    data.GetSplatDatabase().GetSplatPrototypes().push_back(splat);
    data.GetSplatDatabase().GetAlphaTextures().push_back(PPtr<Texture2D>::FromInstanceID(4343));
    data.GetSplatDatabase().SetAlphamapResolution(256);
    DetailPatch patch;
    patch.bounds = AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    // Three bytes here and one in the next list need one and three padding bytes, so both lists
    // show whether the padding is written.
    for (uint8_t v : {0, 1, 2})
        patch.layerIndices.push_back(v);
    patch.numberOfObjects.push_back(7);
    data.GetDetailDatabase().GetPatches().push_back(patch);
    data.GetDetailDatabase().GetDetailPrototypes().push_back(DetailPrototype());
    data.GetDetailDatabase().GetRandomRotations().push_back(Vector3f(1, 0, 0));
    TreeInstance tree;
    tree.position = Vector3f(1, 2, 3);
    tree.widthScale = 0.5f, tree.heightScale = 0.75f, tree.rotation = 1.25f;
    tree.color = ColorRGBA32(kTreeColor[0], kTreeColor[1], kTreeColor[2], kTreeColor[3]);
    tree.lightmapColor = ColorRGBA32(5, 6, 7, 8);
    tree.index = 2;
    // A value other than zero in a field that must stay out of the stream; a copy read back has to
    // show 0 here.
    tree.temporaryDistance = 99.0f;
    data.GetTreeDatabase().GetInstances().push_back(tree);
    data.GetTreeDatabase().GetTreePrototypes().push_back(TreePrototype());
    Heightmap& map = data.GetHeightmap();
    // Five samples take 10 bytes, so two padding bytes must follow. The signs alternate to show
    // that negative samples survive.
    for (int16_t v : {1, -2, 3, -4, 5})
        map.GetHeightsForWriting().push_back(v);
    map.GetPrecomputedErrorsForWriting().push_back(0.25f);
    map.GetMinMaxPatchHeightsForWriting().push_back(0.0f);
    map.GetMinMaxPatchHeightsForWriting().push_back(1.0f);
    // The size does not follow from the five samples above. It is stored as a field of its own, so
    // the layout can be tested without a full grid.
    map.SetStoredSize(17, 17, 0);
    map.SetThickness(2.0f);
    map.SetScale(Vector3f(1, 2, 3));
}

std::vector<uint8_t> FilledStream()
{
    ByteBuilder b;
    b.Name("hill");
    // Fill leaves the normal map and the tile size alone, so a null reference and the default of
    // 15 by 15 stand between the values it sets.
    b.U32(1), b.Ref(4242), b.Ref(0), b.F32(15), b.F32(15), b.F32(1), b.F32(2);
    b.F32(0.1f), b.F32(0.2f), b.F32(0.3f), b.F32(0.4f), b.F32(0.5f);
    b.U32(1), b.Ref(4343);
    b.U32(256), b.U32(512), b.U32((uint32_t)-1), b.Byte(1), b.Byte(1), b.Align();
    b.U32(1), b.Vec(1, 2, 3), b.Vec(4, 5, 6);
    b.U32(3), b.Byte(0), b.Byte(1), b.Byte(2), b.Align();
    b.U32(1), b.Byte(7), b.Align();
    b.U32(1), DefaultPrototypeBytes(b, 0);
    b.U32(0), b.U32(8), b.U32(1), b.Vec(1, 0, 0);
    b.F32(0.7f), b.F32(0.6f), b.F32(0.5f), b.F32(0), b.F32(0.5f), b.F32(0.5f), b.F32(0.5f);
    // The 4 skips the instance count, so the difference taken below covers the one tree instance
    // alone.
    const size_t treeStart = b.bytes.size() + 4;
    b.U32(1), b.Vec(1, 2, 3), b.F32(0.5f), b.F32(0.75f), b.F32(1.25f);
    // Channel by channel in memory order, although the tree describes the colour as one integer.
    for (uint8_t c : kTreeColor)
        b.Byte(c);
    b.Byte(5), b.Byte(6), b.Byte(7), b.Byte(8), b.U32(2);
    EXPECT_EQ(b.bytes.size() - treeStart, 36u) << "a tree instance takes 36 bytes";
    b.U32(1), b.Ref(0), b.F32(1);
    b.U32(0);
    // The two zero bytes are written out here instead of using Align(), which pins both the number
    // and the value of the padding bytes.
    b.U32(5), b.I16(1), b.I16(-2), b.I16(3), b.I16(-4), b.I16(5), b.Byte(0), b.Byte(0);
    b.U32(1), b.F32(0.25f), b.U32(2), b.F32(0), b.F32(1);
    b.U32(17), b.U32(17), b.F32(2), b.U32(0), b.Vec(1, 2, 3);
    return b.bytes;
}

class TerrainDataTest : public terraintest::TerrainFixture
{
protected:
    // The records are static and would otherwise carry messages from one test into the next.
    void SetUp() override
    {
        TerrainChangeListener::s_Heard.clear();
        TerrainChangeListener::s_Watched = nullptr;
    }

    static std::vector<uint8_t> Bytes(const void* data, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(p, p + size);
    }

    // Compares the stored bytes first, which covers each serialized field at once, then the tree
    // colours as values. The size check must be fatal, since the loop indexes both lists by the
    // length of the first; it ends this helper, not the calling test.
    static void ExpectSame(TerrainData& a, TerrainData& b)
    {
        EXPECT_EQ(serializetest::WriteObject(a), serializetest::WriteObject(b));
        ASSERT_EQ(a.GetTreeDatabase().GetInstances().size(), b.GetTreeDatabase().GetInstances().size());
        for (size_t i = 0; i < a.GetTreeDatabase().GetInstances().size(); ++i)
            EXPECT_EQ(a.GetTreeDatabase().GetInstances()[i].color, b.GetTreeDatabase().GetInstances()[i].color);
    }
};

TEST_F(TerrainDataTest, TheTreeIsTheStoredFormsFieldTree)
{
    TerrainData* data = Make<TerrainData>();
    EXPECT_EQ(std::string(DumpTypeTree(serializetest::TreeOf(*data)).c_str()), ExpectedTree());
}

TEST_F(TerrainDataTest, AFreshAssetHoldsTheDefaults)
{
    TerrainData* data = Make<TerrainData>();
    EXPECT_EQ(serializetest::WriteObject(*data), DefaultStream());
    const uint32_t* random = data->GetDetailDatabase().GetRandomState();
    // Each word follows from the one before as previous * 1812433253 + 1 modulo 2^32, starting at
    // 0: first 1, then 1812433254, then 1900727103. The state is not part of the stream, so it has
    // to be checked apart from it.
    EXPECT_EQ(std::vector<uint32_t>(random, random + 4), (std::vector<uint32_t>{0u, 1u, 1812433254u, 1900727103u}));
    const Heightmap& map = data->GetHeightmap();
    EXPECT_EQ(map.GetWidth(), 0);
    EXPECT_EQ(map.GetLevels(), 0);
    EXPECT_EQ(map.GetThickness(), 1.0f);
    EXPECT_EQ(map.GetScale(), Vector3f(1, 1, 1));
    EXPECT_EQ(map.GetPhysicsHeightField(), nullptr);
    EXPECT_FALSE(data->GetTreeDatabase().GetIgnorePrefabScale());
}

// Checks the writer against the hand-made stream and then reads that same stream back, so an error
// made equally in writing and reading cannot hide.
TEST_F(TerrainDataTest, EveryFieldLiesWhereTheStoredFormPutsIt)
{
    TerrainData* data = Make<TerrainData>();
    Fill(*data);
    const std::vector<uint8_t> expected = FilledStream();
    EXPECT_EQ(serializetest::WriteObject(*data), expected);

    TerrainData* back = Make<TerrainData>();
    ASSERT_TRUE(serializetest::ReadObject(*back, expected));
    ExpectSame(*data, *back);
    EXPECT_EQ(back->GetTreeDatabase().GetInstances()[0].temporaryDistance, 0.0f) << "the run-time float is not stored";
}

TEST_F(TerrainDataTest, TheOtherByteOrderAndTheConvertingReadAgree)
{
    TerrainData* data = Make<TerrainData>();
    Fill(*data);
    const TypeTree tree = serializetest::TreeOf(*data);
    std::vector<uint8_t> bytes = serializetest::WriteObject(*data);
    // Reverses each value by the size the tree gives it. Both packed colours count as integers
    // here and come out with their channels reversed.
    serializetest::ByteOrderFlipper(tree, bytes).Run();
    // The other byte order keeps a colour's bytes in channel order.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (bytes[i] == kTreeColor[3] && bytes[i + 1] == kTreeColor[2] && bytes[i + 2] == kTreeColor[1] && bytes[i + 3] == kTreeColor[0])
        {
            // The colour was found as 44 33 22 11 and is put back to 11 22 33 44. The lightmap
            // colour follows it directly, as 8 7 6 5; swapping its outer and inner pairs gives 5 6
            // 7 8. One tree was written, so the search can stop.
            memcpy(&bytes[i], kTreeColor, 4);
            std::swap(bytes[i + 4], bytes[i + 7]), std::swap(bytes[i + 5], bytes[i + 6]);
            break;
        }

    // Opened before the first read, so that the empty log at the end speaks for all three ways of
    // reading.
    serializetest::LogCapture log;
    TerrainData* swapped = Make<TerrainData>();
    ASSERT_TRUE(serializetest::ReadObject(*swapped, bytes, true));
    ExpectSame(*data, *swapped);

    TerrainData* converted = Make<TerrainData>();
    const dynamic_array<uint8_t> source = serializetest::ToDynamicArray(bytes);
    MemoryCacheReader cacher(source);
    // Built by hand so that the swap flag can be passed: this read matches fields by the tree and
    // turns the byte order in the same pass.
    ConvertingReadTransfer transfer(tree.Root(), cacher, 0, source.size(), kSwapEndianess, converted->GetMemoryLabel());
    converted->TransferConvertingRead(transfer);
    transfer.End();
    ExpectSame(*data, *converted);

    TerrainData* byName = Make<TerrainData>();
    // The third read takes the bytes in native order, which separates a fault in matching fields
    // from one in swapping.
    serializetest::ConvertingRead(*byName, tree, serializetest::WriteObject(*data));
    ExpectSame(*data, *byName);
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(TerrainDataTest, TheRemapVisitsEveryReferenceInOrder)
{
    TerrainData* data = Make<TerrainData>();
    Fill(*data);
    // Fill leaves these references null. Distinct IDs are needed to tell from the collected list
    // which one was visited when.
    data->GetDetailDatabase().GetDetailPrototypes()[0].prototype = PPtr<GameObject>::FromInstanceID(11);
    data->GetDetailDatabase().GetDetailPrototypes()[0].prototypeTexture = PPtr<Texture2D>::FromInstanceID(12);
    data->GetTreeDatabase().GetTreePrototypes()[0].prefab = PPtr<GameObject>::FromInstanceID(13);
    data->GetDetailDatabase().GetPreloadTextureAtlasData().push_back(PPtr<Texture2D>::FromInstanceID(14));
    struct Collector : GenerateIDFunctor
    {
        std::vector<InstanceID> seen;
        // Returns the ID it was given, so the visit records the references and leaves the asset as
        // it was.
        InstanceID GenerateInstanceID(InstanceID id, uint32_t) override
        {
            seen.push_back(id);
            return id;
        }
    } collector;
    RemapPPtrTransfer remap(kNoTransferFlags, false, &collector);
    data->TransferRemapPPtr(remap);
    // The 0 is the splat's normal map: null references are visited too. The rest is field order,
    // with the tree prefab 13 before the atlas texture 14.
    EXPECT_EQ(collector.seen, (std::vector<InstanceID>{4242, 0, 4343, 11, 12, 13, 14}));
}

// [SECTION] Old versions
struct OldPrototype
{
    PPtr<GameObject> prototype;
    static const char* GetTypeString() { return "DetailPrototype"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(prototype, "prototype");
    }
};

struct OldDetails
{
    // Held as a value, so the same struct can be written as version 1 or 2 and a test can compare
    // the two with nothing else changed.
    int version;
    std::vector<OldPrototype> prototypes;
    static const char* GetTypeString() { return "DetailDatabase"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(prototypes, "m_DetailPrototypes");
    }
};

struct OldHeightmap
{
    int version;
    dynamic_array<int16_t> heights{kMemTempAlloc};
    dynamic_array<float> errors{kMemTempAlloc};
    dynamic_array<float> minMax{kMemTempAlloc};
    int width = 17, height = 17, levels = 0;
    static const char* GetTypeString() { return "Heightmap"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(heights, "m_Heights");
        // 17 * 17 samples take 578 bytes, so two padding bytes are needed before the error array.
        transfer.Align();
        transfer.Transfer(errors, "m_PrecomputedError");
        transfer.Transfer(minMax, "m_MinMaxPatchHeights");
        transfer.Transfer(width, "m_Width");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(levels, "m_Levels");
    }
};

// Wraps one old block in an asset with an empty name. The field name is chosen at run time, so one
// template serves both the detail and the heightmap tests.
template<class Block>
struct OldAsset
{
    Block block;
    const char* name;
    static const char* GetTypeString() { return "TerrainData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        core::string none;
        transfer.Transfer(none, "m_Name");
        transfer.Align();
        transfer.Transfer(block, name);
    }
};

// Tree and bytes come from the same Transfer method and so agree with each other. The block is
// taken by value and moved on, which spares copying the sample arrays.
template<class Block>
void ReadOld(TerrainData& data, Block block, const char* name)
{
    OldAsset<Block> asset{std::move(block), name};
    TypeTree tree;
    GenerateTypeTree(asset, "Base", tree);
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteValueToMemory(asset, bytes);
    serializetest::ConvertingRead(data, tree, serializetest::ToVector(bytes));
}

TEST_F(TerrainDataTest, Version1DetailPrototypesUseTheirMeshExactlyWhenItExists)
{
    GameObject* existing = MakeGameObject("grass");
    TerrainData* data = Make<TerrainData>();
    // The three cases are a live object, an ID with no object behind it and a null reference.
    // Version 1 stores no mesh flag, so the flag has to be worked out from whether the reference
    // resolves.
    ReadOld(*data, OldDetails{1, {{PPtr<GameObject>(existing)}, {PPtr<GameObject>::FromInstanceID(-999998)}, {}}},
            "m_DetailDatabase");
    const DetailDatabase::PrototypeList& prototypes = data->GetDetailDatabase().GetDetailPrototypes();
    ASSERT_EQ(prototypes.size(), 3u);
    EXPECT_EQ(prototypes[0].usePrototypeMesh, 1);
    EXPECT_EQ(prototypes[1].usePrototypeMesh, 0) << "a reference to nothing alive";
    EXPECT_EQ(prototypes[2].usePrototypeMesh, 0);
    EXPECT_EQ(prototypes[0].maxWidth, 2.0f) << "missing fields keep their defaults";
}

TEST_F(TerrainDataTest, Version1DetailDataIgnoresPrefabScales)
{
    for (int version : {1, 2})
    {
        TerrainData* data = Make<TerrainData>();
        // No prototypes are needed: the version of the detail block alone decides a flag that is
        // then read through the tree database.
        ReadOld(*data, OldDetails{version, {}}, "m_DetailDatabase");
        EXPECT_EQ(data->GetTreeDatabase().GetIgnorePrefabScale(), version == 1) << version;
    }
}

TEST_F(TerrainDataTest, Version1HeightmapsRecomputeTheirPatchData)
{
    for (int version : {1, 2})
    {
        OldHeightmap old{version};
        old.heights.resize(17 * 17, 0, true);
        // One high and one low sample give the patch a range that can be predicted: -32766 / 32766
        // is -1, and 16383 / 32766 is just under one half.
        old.heights[3 * 17 + 5] = 16383;
        old.heights[0] = -32766;
        // The stored 7 and 8 cannot result from these samples, so finding them later means that
        // the stored data was kept, and finding others means it was recomputed.
        old.errors.push_back(7.0f);
        old.minMax.push_back(7.0f), old.minMax.push_back(8.0f);
        TerrainData* data = Make<TerrainData>();
        ReadOld(*data, std::move(old), "m_Heightmap");
        const dynamic_array<float>& minMax = data->GetHeightmap().GetMinMaxPatchHeights();
        // One 17 by 17 patch has one minimum and one maximum. The check is fatal because both are
        // indexed below.
        ASSERT_EQ(minMax.size(), 2u);
        if (version == 1)
        {
            EXPECT_EQ(data->GetHeightmap().GetPrecomputedErrors()[0], 0.0f);
            EXPECT_EQ(minMax[0], -1.0f);
            EXPECT_EQ(minMax[1], 16383.0f / 32766.0f);
        }
        else
            EXPECT_EQ(minMax[0], 7.0f) << "the current version keeps what it stored";
    }
}

// [SECTION] Users and destruction
TEST_F(TerrainDataTest, UsersHearChangesInOrderAndDestroyedOnesAreSkippedAndKept)
{
    TerrainData* data = Make<TerrainData>();
    GameObject* first = MakeGameObject("first", "TerrainChangeListener");
    GameObject* gone = MakeGameObject("gone", "TerrainChangeListener");
    GameObject* last = MakeGameObject("last", "TerrainChangeListener");
    data->AddUser(first), data->AddUser(gone), data->AddUser(last);
    // Added a second time on purpose; the size of 3 checked below shows that the list holds no
    // duplicates.
    data->AddUser(first);
    DestroyObjectImmediate(gone, true);
    data->UpdateUsers(kTerrainChangedFlushEverythingImmediately);
    // The list runs in instance-ID order: newer run-time objects first.
    const InstanceID a = first->QueryComponent<TerrainChangeListener>()->GetInstanceID();
    const InstanceID c = last->QueryComponent<TerrainChangeListener>()->GetInstanceID();
    EXPECT_EQ(TerrainChangeListener::s_Heard,
              (std::vector<std::pair<InstanceID, int>>{{c, kTerrainChangedFlushEverythingImmediately},
                                                       {a, kTerrainChangedFlushEverythingImmediately}}));
    EXPECT_EQ(data->GetUsers().size(), 3u) << "the destroyed user is kept, the added twice once";
    data->RemoveUser(last);
    ASSERT_EQ(data->GetUsers().size(), 2u);
    // The order was last, gone, first. Removing last leaves the destroyed user at index 0 and
    // moves first to index 1.
    EXPECT_EQ(data->GetUsers()[1].Get(), first);
}

TEST_F(TerrainDataTest, DestructionReachesEveryUserBeforeAnythingIsReleased)
{
    TerrainData* data = MakeData(0, [](int, int) { return 0; });
    GameObject* first = MakeGameObject("first", "TerrainChangeListener");
    GameObject* second = MakeGameObject("second", "TerrainChangeListener");
    data->AddUser(first), data->AddUser(second);
    // Set just before the deletion, so the listeners look into this asset while it is being
    // destroyed, and cleared right after, when the pointer is no longer valid.
    TerrainChangeListener::s_Watched = data;
    DeleteObjectInternal(data);
    TerrainChangeListener::s_Watched = nullptr;
    ASSERT_EQ(TerrainChangeListener::s_Heard.size(), 2u);
    EXPECT_EQ(TerrainChangeListener::s_Heard[0].second, kTerrainChangedWillBeDestroyed);
    EXPECT_EQ(TerrainChangeListener::s_Heard[1].second, kTerrainChangedWillBeDestroyed);
    EXPECT_TRUE(TerrainChangeListener::s_SamplesWhenDestroyed);
}

TEST_F(TerrainDataTest, LoadingTellsTheUsersToFlush)
{
    TerrainData* data = Make<TerrainData>();
    // The user has to be on the list before the load steps run, or it would miss their messages.
    data->AddUser(MakeGameObject("user", "TerrainChangeListener"));
    data->CheckConsistency();
    data->AwakeAfterLoad(0);
    // The tree refresh's flush, then the load's own.
    ASSERT_EQ(TerrainChangeListener::s_Heard.size(), 2u);
    EXPECT_EQ(TerrainChangeListener::s_Heard[0].second, kTerrainChangedFlushEverythingImmediately);
    EXPECT_EQ(TerrainChangeListener::s_Heard[1].second, kTerrainChangedFlushEverythingImmediately);
}

TEST_F(TerrainDataTest, ShutDownDeletesEveryTerrainData)
{
    // IDs are kept instead of pointers, because the objects are gone by the time they are looked
    // up.
    const InstanceID a = Make<TerrainData>()->GetInstanceID();
    const InstanceID b = Make<TerrainData>()->GetInstanceID();
    // Checks that the callback is registered, then calls it directly, so that the rest of the
    // shut-down clean-up does not run inside the test.
    EXPECT_TRUE(GetEngineCallbacks().cleanupAllObjectsMiddle.IsRegistered(&TerrainData::DestroyAllOnShutdown));
    TerrainData::DestroyAllOnShutdown();
    EXPECT_EQ(Object::IDToPointer(a), nullptr);
    EXPECT_EQ(Object::IDToPointer(b), nullptr);
    dynamic_array<Object*> left(kMemTempAlloc);
    // Also catches terrain assets other than the two made here.
    Object::FindObjectsOfType(::TypeOf<TerrainData>(), left);
    EXPECT_TRUE(left.empty());
}
}  // namespace terrain_data_tests
