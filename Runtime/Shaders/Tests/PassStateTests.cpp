// Pass render state and application: property lookups through two sheets, the built-in
// block and defaults; device state descriptions with their clamps and stencil faces; the
// state cache, property references and keys; capability checks; ApplyPass on a device
// double that counts what it is asked; the parameter packing of a pass's stages.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertyLookup.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/GrabPasses.h"
#include "Runtime/Shaders/PictrixPass.h"
#include "Runtime/Shaders/PictrixProgram.h"

namespace pass_state_tests
{

namespace
{
    int32_t Id(const char* name) { return PropertyNameToIndex(name); }
    // A built-in texture is named by this tag plus its slot, so kBuiltinTexture0 + 8 names
    // textures[8] of the device's built-in block.
    const int32_t kBuiltinTexture0 = (int32_t)FastPropertyName::kBuiltinTextureTag;

    // The reference carries untyped data, so this is valid only for a result of GetFloatValue;
    // nothing here checks the type.
    float FloatOf(const ShaderPropertyValueRef& ref) { return *static_cast<const float*>(ref.data); }

    // A null device that remembers what it was asked. Blend creations are counted and still
    // forwarded, while the setters only store their arguments and do not call the base. The stored
    // pointers are not owned and are meant for comparison while the pass and sheets of the test
    // are alive.
    class CountingDevice : public GfxDeviceNull
    {
    public:
        DeviceBlendState* CreateBlendState(const GfxBlendState& state) override
        {
            // The base call has to stay: the state cache keeps the returned object, and a test
            // reads its sourceState back to tell which values an entry was built from.
            ++blendCreations;
            return GfxDeviceNull::CreateBlendState(state);
        }
        void SetBlendState(const DeviceBlendState* state) override { lastBlend = state; }
        void SetStencilState(const DeviceStencilState* state, int reference) override
        {
            lastStencil = state;
            lastReference = reference;
            ++stencilSets;
        }
        // The stages are indexed by program slot, with the vertex program in slot 1, the same slot
        // the tests pass to SetStateProgram. The array must therefore hold at least two entries,
        // and a null entry is fine because it is only stored.
        void SetShadersMainThread(const Pictrix::SubProgram* const* stages, const ShaderPropertySheet* properties,
                                  const void* source) override
        {
            ++shaderSets;
            lastVertex = stages[1];
            lastProperties = properties;
            lastSource = source;
        }
        void AddSetPassCall() override { ++setPassCalls; }

        // The reference starts at -1 so that a call that never came cannot be mistaken for a real
        // reference such as the 3 one test expects.
        int blendCreations = 0, stencilSets = 0, shaderSets = 0, setPassCalls = 0, lastReference = -1;
        const DeviceBlendState* lastBlend = nullptr;
        const DeviceStencilState* lastStencil = nullptr;
        const Pictrix::SubProgram* lastVertex = nullptr;
        const ShaderPropertySheet* lastProperties = nullptr;
        const void* lastSource = nullptr;
    };

    // Installs the counting device as the global one for the length of a test. Lookups of built-in
    // names, state creation and ApplyPass reach the device through that global, so tests that
    // check them on this device need this fixture; tests that only build descriptions or keys use
    // plain TEST.
    class DeviceTest : public ::testing::Test
    {
    protected:
        void SetUp() override { SetGfxDevice(&m_Device); }
        void TearDown() override
        {
            // The device is a member of the fixture and is destroyed after TearDown, so the global
            // pointer must be cleared here or it would dangle into the next test.
            SetGfxDevice(nullptr);
            // Tests set default textures through free functions, so values such as 31 for 2D or 55
            // for 3D would otherwise outlive the test that set them.
            ResetDefaultTextures();
        }
        CountingDevice m_Device;
    };

    // Builds the descriptions directly from the state, with the sheet in the first (material)
    // position and no second one. No state cache entry or device object is involved, so clamps can
    // be checked on plain numbers.
    Pictrix::DeviceStateDescriptions Describe(const Pictrix::ShaderState& state, const ShaderPropertySheet* sheet)
    {
        Pictrix::DeviceStateDescriptions out;
        Pictrix::BuildStateDescriptions(state, sheet, nullptr, out);
        return out;
    }
}

// [SECTION] Lookups
TEST_F(DeviceTest, LookupsReadTheMaterialThenTheContextThenDefaults)
{
    ShaderPropertySheet material, context;
    material.SetFloat(Id("_PsBoth"), 0, 1.0f);
    context.SetFloat(Id("_PsBoth"), 0, 2.0f);
    // Only the second sheet holds this name, so finding 3 proves that the search goes on past a
    // material that lacks it.
    context.SetFloat(Id("_PsContext"), 0, 3.0f);

    const ShaderPropertyValueRef both = GetFloatValue(&material, &context, Id("_PsBoth"));
    EXPECT_EQ(FloatOf(both), 1.0f);
    EXPECT_EQ(both.source, kPropertySourceMaterial);
    const ShaderPropertyValueRef second = GetFloatValue(&material, &context, Id("_PsContext"));
    EXPECT_EQ(FloatOf(second), 3.0f);
    EXPECT_EQ(second.source, kPropertySourceContext);

    // A miss still returns readable data: one value of zero, with position -1 and the default
    // source. Callers can therefore read through the reference without a null check.
    const ShaderPropertyValueRef missing = GetFloatValue(&material, &context, Id("_PsMissing"));
    EXPECT_EQ(FloatOf(missing), 0.0f);
    EXPECT_EQ(missing.position, -1);
    EXPECT_EQ(missing.count, 1);
    EXPECT_EQ(missing.source, kPropertySourceDefault);
    // Neither sheets nor a valid name are required: two null sheets and the index -1 still give a
    // readable zero.
    EXPECT_EQ(FloatOf(GetFloatValue(nullptr, nullptr, -1)), 0.0f);

    const float* matrix = static_cast<const float*>(GetMatrixValue(&material, nullptr, Id("_PsMatrix")).data);
    // A missing matrix reads as identity, not zero. Elements 0, 5, 10 and 15 are the diagonal of a
    // 4x4 matrix, which are the indices with i % 5 == 0.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(matrix[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    const float* vector = static_cast<const float*>(GetVectorValue(nullptr, &context, Id("_PsVector")).data);
    EXPECT_EQ(vector[0] + vector[1] + vector[2] + vector[3], 0.0f);
}

TEST_F(DeviceTest, TaggedNamesReadTheDevicesBuiltinBlock)
{
    m_Device.GetBuiltinParamValues().vectors[3] = BuiltinVector{1, 2, 3, 4};
    // The name is the vector tag plus the slot, so tag + 3 must come back as position 3 with no
    // sheet at all. The count comes from the size of the built-in array starting at that slot, not
    // from a fixed 1.
    const ShaderPropertyValueRef v = GetVectorValue(nullptr, nullptr, (int32_t)FastPropertyName::kBuiltinVectorTag + 3);
    EXPECT_EQ(v.source, kPropertySourceBuiltin);
    EXPECT_EQ(v.position, 3);
    EXPECT_EQ(static_cast<const float*>(v.data)[2], 3.0f);
    EXPECT_EQ(v.count, GetBuiltinVectorArraySize(3));

    const ShaderPropertyValueRef m = GetMatrixValue(nullptr, nullptr, (int32_t)FastPropertyName::kBuiltinMatrixTag + 1);
    EXPECT_EQ(m.source, kPropertySourceBuiltin);
    // Comparing addresses shows that the reference points straight into the device's block. The
    // data is not a copy, so a later write to the block shows through it.
    EXPECT_EQ(m.data, &m_Device.GetBuiltinParamValues().matrices[1]);
}

TEST_F(DeviceTest, AWrongDimensionTextureFallsBackToItsDefaultNameThenTheNextSheet)
{
    const int32_t name = Id("_PsTex");
    ShaderPropertySheet material, context;
    // The declaration fixes the wanted dimension as cube and gives no built-in default name, which
    // makes the 2D texture set below a mismatch for a cube lookup.
    const TexturePropertyDeclaration declaration = {kTexPropDimCube, nullptr};
    material.AddTextureProperty(name, &declaration);
    material.SetTextureID(name, 7, kTexPropDim2D, 0);  // a 2D texture where a cube map is wanted
    context.SetTextureID(name, 9, kTexPropDimCube, 0);

    // The default name is not a built-in: the context's cube map is used.
    ShaderPropertyValueRef found = GetTextureValue(&material, &context, name, kTexPropDimCube);
    EXPECT_EQ(found.source, kPropertySourceContext);
    EXPECT_EQ(static_cast<const TexturePropertyValue*>(found.data)->textureID, 9);

    // With a built-in default name whose slot holds a cube map, the slot wins.
    TexturePropertyValue value = *material.FindTextureValue(name);
    // The value is a local copy, so changing its default name has no effect until SetTextureValue
    // writes it back. The name now resolves to slot 8, which is filled with cube texture 42 below.
    value.defaultTextureName = kBuiltinTexture0 + 8;
    material.SetTextureValue(name, value);
    m_Device.GetBuiltinParamValues().textures[8] = BuiltinTextureBinding{{42, kTexPropDimCube, 1, 0, -1}};
    found = GetTextureValue(&material, &context, name, kTexPropDimCube);
    // The order for a mismatched material texture is its built-in default name first, then the
    // next sheet. Texture 9 of the context still matches, but 42 wins.
    EXPECT_EQ(found.source, kPropertySourceBuiltin);
    EXPECT_EQ(static_cast<const TexturePropertyValue*>(found.data)->textureID, 42);

    // Any dimension takes the material's own texture.
    found = GetTextureValue(&material, &context, name, kTexPropDimAny);
    EXPECT_EQ(static_cast<const TexturePropertyValue*>(found.data)->textureID, 7);

    // Nothing anywhere: the default environment of the dimension.
    SetDefaultTexEnv(kTexPropDim3D, 55, kTexPropDim3D);
    found = GetTextureValue(&material, nullptr, Id("_PsNoTex"), kTexPropDim3D);
    EXPECT_EQ(found.source, kPropertySourceDefault);
    EXPECT_EQ(static_cast<const TexturePropertyValue*>(found.data)->textureID, 55);
}

TEST_F(DeviceTest, BuffersHoldingZeroAndTexturesWithoutIDsUseTheDefaults)
{
    ShaderPropertySheet material, context;
    // A buffer ID of zero counts as unset, even though the material does hold the name. The lookup
    // therefore moves on to the context's 12, and with no context the result is 0.
    material.SetBuffer(Id("_PsBuf"), 0, 0);
    context.SetBuffer(Id("_PsBuf"), 12, 0);
    const ShaderPropertyValueRef buffer = GetBufferValue(&material, &context, Id("_PsBuf"));
    EXPECT_EQ(*static_cast<const int32_t*>(buffer.data), 12);
    EXPECT_EQ(buffer.source, kPropertySourceContext);
    EXPECT_EQ(*static_cast<const int32_t*>(GetBufferValue(&material, nullptr, Id("_PsBuf")).data), 0);

    SetDefaultTextureIDForDimension(kTexPropDim2D, 31);
    EXPECT_EQ(GetDefaultTextureIDForDimension(kTexPropDim2D), 31);
    // Dimensions outside the known ones, here 7 and -1, must answer 0 and not index past the table
    // of defaults.
    EXPECT_EQ(GetDefaultTextureIDForDimension(7), 0);
    EXPECT_EQ(GetDefaultTextureIDForDimension(-1), 0);
    TexturePropertyValue value = {0, kTexPropDim2D, 1, 0, -1, -1, -1, -1};
    // A texture ID of zero is replaced by the default of the value's own dimension, so 0 with 2D
    // becomes 31. A nonzero ID such as 8 is kept, and unit and sampler pass through unchanged.
    EXPECT_EQ(ResolveTextureBinding(&value, 3, 4).texture, 31);
    value.textureID = 8;
    const GfxTextureBinding binding = ResolveTextureBinding(&value, 3, 4);
    EXPECT_EQ(binding.texture, 8);
    EXPECT_EQ(binding.unit, 3);
    EXPECT_EQ(binding.sampler, 4);
    // Dimension 1 was given no default here, yet its entry still reports its own dimension, with
    // texture 0.
    EXPECT_EQ(GetDefaultTexEnv(1).expectedDimension, 1);
    EXPECT_EQ(GetDefaultTexEnv(1).textureID, 0);
}

// [SECTION] Device state descriptions
TEST(PassStateValues, TruncationSaturatesAndNaNIsZero)
{
    EXPECT_EQ(Pictrix::TruncateStateValue(12.7f), 12);
    // Truncation goes toward zero: -3.9 gives -3, where rounding down would give -4.
    EXPECT_EQ(Pictrix::TruncateStateValue(-3.9f), -3);
    // Converting NaN or an out-of-range float to int is undefined in C++, so these inputs need
    // explicit handling before the cast: NaN becomes 0 and large values stop at the ends of the
    // int range.
    EXPECT_EQ(Pictrix::TruncateStateValue(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(Pictrix::TruncateStateValue(1e30f), INT32_MAX);
    EXPECT_EQ(Pictrix::TruncateStateValue(-1e30f), INT32_MIN);
    EXPECT_EQ(Pictrix::TruncateStateValue(std::numeric_limits<float>::infinity()), INT32_MAX);
}

TEST(PassStateValues, PropertyDrivenValuesAreClampedIntoTheirRanges)
{
    // One float drives three fields that have different ranges: 0 to 10 for the blend factor, 0 to
    // 15 for the write mask and 0 to 8 for the depth test. For example 12.7 truncates to 12, which
    // the factor clamps to 10, the mask keeps and the depth test clamps to 8.
    struct Case { float value; int factor, mask, depthTest; };
    const Case cases[] = {
        {12.7f, 10, 12, 8}, {-3.0f, 0, 0, 0}, {31.0f, 10, 15, 8}, {5.5f, 5, 5, 5},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0, 0}, {1e30f, 10, 15, 8}, {-1e30f, 0, 0, 0},
    };
    const int32_t name = Id("_PsDriven");
    for (const Case& c : cases)
    {
        Pictrix::ShaderState state;
        Pictrix::RenderStateValues& values = state.GetRenderState();
        // Giving a value a property name makes it read from the sheet in place of its constant.
        values.blendTargets[0].sourceFactor.name = name;
        values.blendTargets[0].writeMask.name = name;
        values.depthTest.name = name;
        ShaderPropertySheet sheet;
        sheet.SetFloat(name, 0, c.value);
        const Pictrix::DeviceStateDescriptions d = Describe(state, &sheet);
        EXPECT_EQ(d.blend.targets[0].srcColor, c.factor) << c.value;
        EXPECT_EQ(d.blend.targets[0].writeMask, c.mask) << c.value;
        EXPECT_EQ(d.depth.func, c.depthTest) << c.value;
    }
}

TEST(PassStateValues, InitialStateDescribesTheDefaults)
{
    Pictrix::ShaderState state;
    state.GetRenderState().stencilReadMask.constant = 7;  // masks alone enable nothing
    const Pictrix::DeviceStateDescriptions d = Describe(state, nullptr);
    // Target 0 is described from the state's own values, which start at zero. The other targets do
    // not copy it while separateTargetBlend is off: they get source 1, destination 0 and the full
    // mask 15.
    EXPECT_EQ(d.blend.targets[0].srcColor, 0);
    EXPECT_EQ(d.blend.targets[0].writeMask, 0);
    for (int t = 1; t < kGfxMaxRenderTargets; ++t)
    {
        EXPECT_EQ(d.blend.targets[t].writeMask, 15) << t;
        EXPECT_EQ(d.blend.targets[t].srcColor, 1) << t;
        EXPECT_EQ(d.blend.targets[t].dstColor, 0) << t;
    }
    EXPECT_EQ(d.blend.flags, 0u);
    EXPECT_EQ(d.stencil.enabled, 0);
    // The read mask is still carried into the description although the stencil stays disabled.
    EXPECT_EQ(d.stencil.readMask, 7);
    EXPECT_EQ(d.stencil.writeMask, 255);
    EXPECT_EQ(d.stencil.frontFunc, 8);
    EXPECT_EQ(d.stencil.backFunc, 8);
}

TEST(PassStateValues, CullingChoosesTheStencilBlockOfEachFace)
{
    // With culling 0 both faces take the both-faces block. With 1 the front takes its own block
    // (4) and the back keeps the shared 3; with 2 it is the other way round, giving 3 and 5.
    struct Case { int culling; int frontFunc, backFunc; };
    // Both-faces block comparison 3, front 4, back 5.
    const Case cases[] = {{0, 3, 3}, {1, 4, 3}, {2, 3, 5}};
    for (const Case& c : cases)
    {
        Pictrix::ShaderState state;
        Pictrix::RenderStateValues& values = state.GetRenderState();
        values.culling.constant = (float)c.culling;
        values.stencilFaces[Pictrix::kStencilBothFaces].comparison.constant = 3;
        values.stencilFaces[Pictrix::kStencilBothFaces].passOperation.constant = 9;  // clamped to 7
        values.stencilFaces[Pictrix::kStencilFront].comparison.constant = 4;
        values.stencilFaces[Pictrix::kStencilBack].comparison.constant = 5;
        const Pictrix::DeviceStateDescriptions d = Describe(state, nullptr);
        EXPECT_EQ(d.stencil.enabled, 1) << c.culling;
        EXPECT_EQ(d.stencil.frontFunc, c.frontFunc) << c.culling;
        EXPECT_EQ(d.stencil.backFunc, c.backFunc) << c.culling;
        EXPECT_EQ(d.raster.cullMode, c.culling);
    }
    // Without a both-faces block the front and back blocks hold whatever the culling.
    Pictrix::ShaderState state;
    state.GetRenderState().culling.constant = 1;
    // One changed operation on one face is enough to enable the stencil. The comparisons were not
    // touched, so both stay at their initial 8.
    state.GetRenderState().stencilFaces[Pictrix::kStencilBack].failOperation.constant = 2;
    const Pictrix::DeviceStateDescriptions d = Describe(state, nullptr);
    EXPECT_EQ(d.stencil.enabled, 1);
    EXPECT_EQ(d.stencil.frontFunc, 8);
    EXPECT_EQ(d.stencil.backFailOp, 2);
    EXPECT_EQ(d.stencil.backFunc, 8);
}

TEST(PassStateValues, SeparateTargetBlendingFillsEveryTargetAndTheFlags)
{
    Pictrix::ShaderState state;
    Pictrix::RenderStateValues& values = state.GetRenderState();
    values.separateTargetBlend = true;
    values.alphaToMask.constant = 1;
    for (int t = 0; t < kGfxMaxRenderTargets; ++t)
        values.blendTargets[t].destinationFactor.constant = (float)t;
    values.offsetUnits.constant = -2.5f;
    values.offsetFactor.constant = 1.5f;
    values.depthWrite.constant = 0.5f;
    const Pictrix::DeviceStateDescriptions d = Describe(state, nullptr);
    for (int t = 0; t < kGfxMaxRenderTargets; ++t)
        EXPECT_EQ(d.blend.targets[t].dstColor, t);
    // Separate blending and alpha-to-mask each contribute to the flags, which were 0 for the
    // initial state; with both set the value is 3.
    EXPECT_EQ(d.blend.flags, 3u);
    // The units are truncated to an integer, -2.5 to -2, while the slope factor stays a float.
    // Depth write does not truncate: 0.5 would become 0 that way, but it switches writing on.
    EXPECT_EQ(d.raster.depthBias, -2);
    EXPECT_EQ(d.raster.slopeScaledDepthBias, 1.5f);
    EXPECT_EQ(d.depth.write, 1);
}

// [SECTION] Cache, references and keys
TEST_F(DeviceTest, UndeclaredPropertiesMakeTheStateDependentAndRebuildEachApplication)
{
    const int32_t declared = Id("_PsDeclared"), undeclared = Id("_PsUndeclared");
    // This sheet plays the shader's declared defaults. Whether a name is in it decides if the
    // state can be prepared ahead or counts as property dependent.
    ShaderPropertySheet defaults;
    defaults.SetFloat(declared, 0, 1.0f);

    Pictrix::Pass pass;
    Pictrix::RenderStateValues& values = pass.GetState().GetRenderState();
    values.blendTargets[0].sourceFactor.name = declared;
    values.depthTest.name = declared;
    values.stencilReference.name = Id("_PsRef");  // not among the references
    values.culling.name = (int32_t)FastPropertyName::kBuiltinVectorTag;  // a built-in adds nothing

    dynamic_array<int32_t> shaderList(kMemTempAlloc);
    Pictrix::CollectStatePropertyReferences(pass.GetState(), &defaults, shaderList);
    // Two fields use the same declared name and it is listed once. The stencil reference and the
    // built-in name must not appear, otherwise the size would not be 1.
    ASSERT_EQ(pass.GetState().GetReferencedProperties().size(), 1u);
    EXPECT_FALSE(pass.GetState().IsPropertyDependent());
    // The return value tells whether an entry was built: 1 for a new key, 0 when the key already
    // has one.
    EXPECT_EQ(Pictrix::EnsureStateCacheEntry(pass.GetState(), 0, &defaults, nullptr), 1);
    EXPECT_EQ(Pictrix::EnsureStateCacheEntry(pass.GetState(), 0, &defaults, nullptr), 0);
    // The entry above has already created blend state, so later checks compare against this
    // baseline and not against zero.
    const int built = m_Device.blendCreations;

    ShaderPassContext context;
    Pictrix::ApplyPass(pass, 0, &defaults, context, nullptr, 0, nullptr, nullptr);
    Pictrix::ApplyPass(pass, 0, &defaults, context, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(m_Device.blendCreations, built) << "a declared property reads a prepared entry";

    values.blendTargets[0].destinationFactor.name = undeclared;
    // The references have to be collected again after a field changes its name, since the
    // dependent flag is worked out here. The shared list still holds the declared name from the
    // first call and gains only the new one, giving 2.
    Pictrix::CollectStatePropertyReferences(pass.GetState(), &defaults, shaderList);
    EXPECT_TRUE(pass.GetState().IsPropertyDependent());
    EXPECT_EQ(shaderList.size(), 2u) << "each name once";
    Pictrix::ApplyPass(pass, 0, &defaults, context, nullptr, 0, nullptr, nullptr);
    Pictrix::ApplyPass(pass, 0, &defaults, context, nullptr, 0, nullptr, nullptr);
    // A dependent state has no prepared entry it can rely on, so each of the two applications
    // creates its blend state anew, even with unchanged values.
    EXPECT_EQ(m_Device.blendCreations, built + 2);
    EXPECT_EQ(m_Device.setPassCalls, 4);
}

TEST_F(DeviceTest, AnUnknownKeyTakesTheFirstEntry)
{
    const int32_t name = Id("_PsKeyed");
    Pictrix::ShaderState state;
    state.GetRenderState().blendTargets[0].sourceFactor.name = name;
    ShaderPropertySheet one, two;
    one.SetFloat(name, 0, 1.0f);
    two.SetFloat(name, 0, 2.0f);
    dynamic_array<int32_t> list(kMemTempAlloc);
    Pictrix::CollectStatePropertyReferences(state, &one, list);
    // The key comes from the values of the listed properties, so the list must be collected from
    // the state first. Values 1 and 2 must give different keys for the two entries built below.
    const int32_t keyOne = Pictrix::ComputeStateKey(list, &one, nullptr);
    const int32_t keyTwo = Pictrix::ComputeStateKey(list, &two, nullptr);
    EXPECT_NE(keyOne, keyTwo);
    EXPECT_EQ(keyOne, Pictrix::ComputeStateKey(list, nullptr, &one)) << "the value, not its sheet";
    // With no properties there is nothing to hash and the key is 0, which is why states without
    // references are cached under key 0 in the other tests.
    EXPECT_EQ(Pictrix::ComputeStateKey(dynamic_array<int32_t>(kMemTempAlloc), &one, nullptr), 0);

    // The fallback to the first entry needs an entry to exist: an empty cache answers null, so
    // callers must handle that.
    EXPECT_EQ(Pictrix::FindStateCacheEntry(state, keyOne), nullptr);
    Pictrix::EnsureStateCacheEntry(state, keyOne, &one, nullptr);
    Pictrix::EnsureStateCacheEntry(state, keyTwo, &two, nullptr);
    EXPECT_EQ(Pictrix::FindStateCacheEntry(state, keyTwo)->blend->sourceState.targets[0].srcColor, 2);
    // The key 12345 was never added. The lookup returns the entry built first, keyOne, and not the
    // latest one.
    EXPECT_EQ(Pictrix::FindStateCacheEntry(state, 12345)->key, keyOne);
}

TEST(PassStateValues, StateKeysOfManyPropertiesHashEveryValue)
{
    ShaderPropertySheet sheet;
    dynamic_array<int32_t> list(kMemTempAlloc);
    for (int i = 0; i < 600; ++i)  // past the stack gathering
    {
        char name[32];
        snprintf(name, sizeof(name), "_PsMany%d", i);
        list.PushBack(Id(name));
        sheet.SetFloat(list.back(), 0, (float)i);
    }
    const int32_t before = Pictrix::ComputeStateKey(list, &sheet, nullptr);
    // Only the last of the 600 values changes, from 599 to -1. A hash that stopped at a fixed
    // number of properties would miss it and return the same key.
    sheet.SetFloat(list.back(), 0, -1.0f);
    EXPECT_NE(Pictrix::ComputeStateKey(list, &sheet, nullptr), before);
}

TEST_F(DeviceTest, CapabilitiesDecideWhetherTheStateIsSupported)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are global and are changed by each row, so they are copied here and put back at the
    // end. Keep to EXPECT in between: a failing ASSERT would return early and leave the last row's
    // caps to later tests.
    const GraphicsCaps saved = caps;
    // Operations 1 and 2 need subtract, 3 and 4 min/max, 7 logic operations and 22 the extended
    // equations. An extended operation must also be the same for colour and alpha, so 22 with 0
    // fails with everything available. Alpha that differs from colour, in factor or operation,
    // needs separate alpha blending.
    struct Case { int colorOp, alphaOp, srcAlpha; bool separateAlpha, subtract, minMax, logic, extended; bool supported; };
    const Case cases[] = {
        {0, 0, 0, false, false, false, false, false, true},
        {0, 0, 2, false, false, false, false, false, false},  // alpha factor apart, no separate alpha
        {0, 0, 2, true, false, false, false, false, true},
        {1, 1, 0, true, false, false, false, false, false},
        {0, 2, 0, true, true, false, false, false, true},
        {3, 0, 0, true, true, false, false, false, false},
        {3, 4, 0, true, true, true, false, false, true},
        {7, 7, 0, true, true, true, false, false, false},
        {7, 7, 0, true, true, true, true, false, true},
        {22, 22, 0, true, true, true, true, true, true},
        {22, 0, 0, true, true, true, true, true, false},
        {0, 22, 0, true, true, true, true, true, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        caps.hasSeparateAlphaBlend = c.separateAlpha;
        caps.hasBlendSubtract = c.subtract;
        caps.hasBlendMinMax = c.minMax;
        caps.hasBlendLogicOps = c.logic;
        caps.hasExtendedBlendEquations = c.extended;
        Pictrix::ShaderState state;
        Pictrix::BlendTargetValues& target = state.GetRenderState().blendTargets[0];
        target.colorOperation.constant = (float)c.colorOp;
        target.alphaOperation.constant = (float)c.alphaOp;
        target.sourceAlphaFactor.constant = (float)c.srcAlpha;
        Pictrix::EnsureStateCacheEntry(state, 0, nullptr, nullptr);
        EXPECT_EQ(Pictrix::IsStateSupported(state), c.supported) << "case " << i;
    }
    Pictrix::ShaderState separate;
    separate.GetRenderState().separateTargetBlend = true;
    caps.hasPerRenderTargetBlend = false;
    EXPECT_FALSE(Pictrix::IsStateSupported(separate));
    caps.hasPerRenderTargetBlend = true;
    EXPECT_TRUE(Pictrix::IsStateSupported(separate));
    // The explicit mark overrides the capabilities, which accepted this same state one line
    // earlier.
    separate.SetUnsupported();
    EXPECT_FALSE(Pictrix::IsStateSupported(separate));
    caps = saved;
}

// [SECTION] Application
namespace
{
    // The hooks are plain function pointers with no user data, so they can only report through
    // statics. A test that uses them must reset both counters first.
    int s_PreparedGrabs = 0, s_ImmediateGrabs = 0;
    void ApplyPrepared(Pictrix::Pass&, ShaderPassContext&, GrabMap&) { ++s_PreparedGrabs; }
    void GrabNow(Pictrix::Pass&, ShaderPassContext&) { ++s_ImmediateGrabs; }
}

TEST_F(DeviceTest, GrabAndUsePassesDrawNothingAndGrabThroughTheHooks)
{
    Pictrix::Pass grab(Pictrix::kPassGrab), use(Pictrix::kPassUse);
    ShaderPassContext context;
    Pictrix::SubProgram* out[Pictrix::kProgramSlotCount];
    for (Pictrix::SubProgram*& s : out)
        s = reinterpret_cast<Pictrix::SubProgram*>(0x10);
    EXPECT_EQ(Pictrix::ApplyPass(grab, 0, nullptr, context, nullptr, 0, nullptr, out), Pictrix::kNoChannels);
    for (Pictrix::SubProgram* s : out)
        EXPECT_EQ(s, nullptr);

    s_PreparedGrabs = s_ImmediateGrabs = 0;
    const Pictrix::GrabPassHooks hooks = {ApplyPrepared, GrabNow};
    Pictrix::SetGrabPassHooks(&hooks);
    GrabMap map(kMemTempAlloc);
    // A grab map selects the prepared hook, and a null map the immediate one. The use pass calls
    // neither, so both counters end at 1.
    Pictrix::ApplyPass(grab, 0, nullptr, context, nullptr, 0, &map, nullptr);
    Pictrix::ApplyPass(grab, 0, nullptr, context, nullptr, 0, nullptr, nullptr);
    Pictrix::ApplyPass(use, 0, nullptr, context, nullptr, 0, nullptr, nullptr);
    // The hooks live in a local struct, so they are removed before it goes out of scope.
    Pictrix::SetGrabPassHooks(nullptr);
    EXPECT_EQ(s_PreparedGrabs, 1);
    EXPECT_EQ(s_ImmediateGrabs, 1);
    EXPECT_EQ(m_Device.shaderSets, 0);
    // All four applications count as set-pass calls, including the first one made without hooks,
    // although no shaders were set.
    EXPECT_EQ(m_Device.setPassCalls, 4);
}

TEST_F(DeviceTest, ANormalPassSetsProgramsStatesAndAnswersTheVertexChannels)
{
    Pictrix::Program* vertex = MORVA_NEW(Pictrix::Program, kMemShader)(1, 1);
    const uint8_t code = 1;
    Pictrix::SubProgram* variant = MORVA_NEW(Pictrix::SubProgram, kMemShader)("Test", kGpuProgramGLFirst, &code, 1, ShaderKeywordSet());
    variant->SetChannelMask(0x13);
    vertex->AddSubProgram(variant);

    Pictrix::Pass pass;
    Pictrix::SetStateProgram(pass.GetState(), 1, vertex);
    // The test drops its own reference once the state holds the program. The state's reference
    // must keep both program and variant alive, because the variant is compared further down.
    vertex->Release();
    pass.GetState().GetRenderState().stencilReference.constant = 3.9f;
    // The entry is built ahead under key 0, so that ApplyPass takes its states from the cache and
    // the blend pointer can be compared with the first entry.
    Pictrix::EnsureStateCacheEntry(pass.GetState(), 0, nullptr, nullptr);

    ShaderPropertySheet material;
    ShaderPassContext context;
    Pictrix::SubProgram* out[Pictrix::kProgramSlotCount];
    // The result is the channel mask of the chosen vertex variant, 0x13, passed through unchanged.
    EXPECT_EQ(Pictrix::ApplyPass(pass, 0, &material, context, nullptr, 0, nullptr, out), 0x13u);
    EXPECT_EQ(out[1], variant);
    EXPECT_EQ(out[0], nullptr);
    EXPECT_EQ(m_Device.lastVertex, variant);
    EXPECT_EQ(m_Device.lastProperties, &material);
    ASSERT_NE(m_Device.lastSource, nullptr);
    EXPECT_EQ(m_Device.lastBlend, pass.GetState().GetStateCache()[0].blend);
    // The constant 3.9 reaches the device truncated to 3.
    EXPECT_EQ(m_Device.lastReference, 3);
    EXPECT_EQ(m_Device.stencilSets, 1);

    // Without stencil state allowed the stencil state is left alone.
    context.stencilStateAllowed = false;
    Pictrix::ApplyPass(pass, 0, &material, context, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(m_Device.stencilSets, 1);

    // A pass without a vertex program has no channels.
    Pictrix::Pass empty;
    EXPECT_EQ(Pictrix::ApplyPass(empty, 0, &material, context, nullptr, 0, nullptr, nullptr), Pictrix::kNoChannels);
}

TEST(PassApplication, TheRecordingDeviceReadsTheSubProgramsHead)
{
    const uint8_t code = 1;
    Pictrix::SubProgram variant("Test", kGpuProgramGLFirst, &code, 1, ShaderKeywordSet());
    // The recording device reads a sub-program through this smaller struct, so SubProgram must
    // begin with the same fields in the same order: its parameters, then its GPU program. Moving
    // or inserting members at its start would break this cast without any compile error.
    const SubProgramHead* head = reinterpret_cast<const SubProgramHead*>(&variant);
    EXPECT_EQ(head->parameters, &variant.GetParameters());
    EXPECT_EQ(head->program, variant.GetGpuProgram());
}

// [SECTION] Program parameters
TEST_F(DeviceTest, PreparedParametersPointIntoTheFinalBuffer)
{
    const int32_t name = Id("_PsParam");
    GpuProgramParameters layout;
    layout.AddVectorParam("_PsParam", 0, 0, kGpuParamFloat, 4, -1, nullptr);
    layout.Finalize();
    GpuProgram programA, programB;
    GpuProgram* programs[kProgramParameterStageCount] = {nullptr, &programA, nullptr, &programB, nullptr, nullptr};
    // Stage 0 has a layout but no program, stages 1 and 3 have both, and the rest have neither.
    // Only 1 and 3 should produce a value block.
    const GpuProgramParameters* layouts[kProgramParameterStageCount] = {&layout, &layout, nullptr, &layout, nullptr, nullptr};

    ShaderPropertySheet material;
    material.SetVector(name, Vector4f(1, 2, 3, 4), 0);
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    const GpuProgramParameters* outLayouts[kProgramParameterStageCount];
    GpuProgram* outPrograms[kProgramParameterStageCount];
    const uint8_t* values[kProgramParameterStageCount];
    // The value pointers refer into the buffer. Packing the second stage may grow and move it, so
    // the pointers must be fixed up after the last block is written, and they hold only until the
    // buffer is next resized.
    PrepareProgramParameters(buffer, outLayouts, outPrograms, values, programs, layouts, &material, nullptr);

    EXPECT_EQ(outPrograms[0], nullptr) << "a layout without a program is no stage";
    EXPECT_EQ(values[0], nullptr);
    EXPECT_EQ(outPrograms[1], &programA);
    EXPECT_EQ(outLayouts[3], &layout);
    ASSERT_NE(values[1], nullptr);
    EXPECT_EQ(values[1], buffer.data());
    // Both stages share one layout, so their blocks are equally long and the second starts exactly
    // halfway through the buffer.
    EXPECT_EQ((size_t)(values[3] - values[1]) * 2, buffer.size());
    // Each block opens with the vector's record: header, then its four floats.
    float stored[4];
    // The 4 bytes skipped are the record's header. Copying the bytes out avoids reading floats
    // through a byte pointer.
    memcpy(stored, values[3] + 4, sizeof(stored));
    EXPECT_EQ(stored[2], 3.0f);
}

TEST_F(DeviceTest, TheProgramValuesHashFollowsTheValuesTheChosenVariantsRead)
{
    const int32_t read = Id("_PsHashed"), unread = Id("_PsNotRead");
    Pictrix::Program* vertex = MORVA_NEW(Pictrix::Program, kMemShader)(1, 1);
    const uint8_t code = 1;
    Pictrix::SubProgram* variant = MORVA_NEW(Pictrix::SubProgram, kMemShader)("Test", kGpuProgramGLFirst, &code, 1, ShaderKeywordSet());
    // The variant's own parameter list defines what the hash reads. Only _PsHashed is added, so
    // _PsNotRead stays outside it although the sheet holds both.
    variant->GetParameters().AddVectorParam("_PsHashed", 0, 0, kGpuParamFloat, 4, -1, nullptr);
    variant->GetParameters().Finalize();
    vertex->AddSubProgram(variant);
    Pictrix::ShaderState state;
    Pictrix::SetStateProgram(state, 1, vertex);
    vertex->Release();

    ShaderPropertySheet sheet;
    sheet.SetVector(read, Vector4f(1, 2, 3, 4), 0);
    sheet.SetFloat(unread, 0, 1.0f);
    // An empty keyword set selects the program's only variant, which was made with an empty set
    // too.
    const ShaderKeywordSet keywords;
    const uint32_t first = Pictrix::ComputeProgramValuesHash(state, keywords, &sheet, nullptr);
    EXPECT_EQ(Pictrix::ComputeProgramValuesHash(state, keywords, nullptr, &sheet), first) << "the values, not their sheet";
    sheet.SetFloat(unread, 0, 2.0f);
    EXPECT_EQ(Pictrix::ComputeProgramValuesHash(state, keywords, &sheet, nullptr), first) << "a value no variant reads";
    // A change in one component, 4 to 5, must be enough to change the hash.
    sheet.SetVector(read, Vector4f(1, 2, 3, 5), 0);
    EXPECT_NE(Pictrix::ComputeProgramValuesHash(state, keywords, &sheet, nullptr), first);
}

}  // namespace pass_state_tests
