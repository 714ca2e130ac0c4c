// The per-instance property layout a pass's programs give, block compatibility, instance
// sheets, and the instancing flag that follows the capabilities.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/InstancingProps.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace instancing_props_tests
{

namespace
{
    // One program's parameters: per-instance arrays in an instancing buffer, plain values.
    struct Program
    {
        // Done hands out a pointer to this member, so a Program must outlive the Build call that
        // reads it.
        GpuProgramParameters params;
        int instancing = -1;
        int plainBuffer = -1;

        // The buffer is made on first use and its index kept, so all per-instance arrays of a
        // program share one buffer, and a program without any has no instancing buffer at all.
        int Instancing()
        {
            if (instancing < 0)
                instancing = params.AddConstantBuffer(PropertyNameToIndex("MorvaInstancingProps"), 0, 0, 1);
            return instancing;
        }
        // Differs from Vector only in the component count, 1 against 4, which is what the layout
        // tells the two kinds apart by. Returning the program lets calls be chained.
        Program& Float(const char* name, int arraySize)
        {
            params.AddVectorParam(name, 0, arraySize, kGpuParamFloat, 1, Instancing(), nullptr);
            return *this;
        }
        Program& Vector(const char* name, int arraySize)
        {
            params.AddVectorParam(name, 0, arraySize, kGpuParamFloat, 4, Instancing(), nullptr);
            return *this;
        }
        Program& Matrix(const char* name, int arraySize)
        {
            params.AddMatrixParam(name, 0, arraySize, kGpuParamFloat, 4, 4, Instancing(), kGpuParamMatrix, nullptr);
            return *this;
        }
        // Buffer index -1 and array size 0: a value outside any constant buffer, which can never
        // be per instance.
        Program& Plain(const char* name)
        {
            params.AddVectorParam(name, 0, 0, kGpuParamFloat, 4, -1, nullptr);
            return *this;
        }
        // Puts the value in a constant buffer whose name is not an instancing one, to show that
        // being in a buffer is not enough to become per instance.
        Program& InPlainBuffer(const char* name, int arraySize)
        {
            if (plainBuffer < 0)
                plainBuffer = params.AddConstantBuffer(PropertyNameToIndex("Globals"), 0, 1, 0);
            params.AddVectorParam(name, 0, arraySize, kGpuParamFloat, 4, plainBuffer, nullptr);
            return *this;
        }
        // Call it once, after the last parameter has been added, because it finalizes the
        // parameters before the layout reads them.
        const GpuProgramParameters* Done()
        {
            params.Finalize();
            return &params;
        }
    };

    struct Stages
    {
        // Slots a test does not fill stay null, and Build has to skip them.
        const GpuProgramParameters* programs[kInstancingStageCount] = {};
    };

    int32_t Id(const char* name) { return PropertyNameToIndex(name); }
}

TEST(InstancedPropertyLayout, TheSmallestArrayLimitsTheInstancesAndIsClampedToTheSheetLimit)
{
    Program vertex, fragment;
    vertex.Matrix("morva_ObjectToWorldArray", 500);
    fragment.Vector("_Tint", 250);
    Stages stages;
    stages.programs[1] = vertex.Done();
    stages.programs[2] = fragment.Done();
    InstancedPropertyLayout layout;
    layout.Build(stages.programs);
    // The smaller of 500 and 250: an instance index must be valid in the arrays of both stages.
    EXPECT_EQ(layout.m_MaxInstanceCount, 250u);
    EXPECT_TRUE(layout.m_HasObjectToWorld);
    EXPECT_EQ(layout.m_InstancedPropertyCount, 2);
    // A matrix of 4 x 4 floats takes 64 bytes and a vector of 4 floats takes 16, so one instance
    // needs 80.
    EXPECT_EQ(layout.m_BytesPerInstance, 64 + 16);

    Program big;
    big.Float("_Big", 2000);
    Stages bigStages;
    bigStages.programs[1] = big.Done();
    // The same layout is built again on purpose. If Build kept its old result, the limit would
    // stay at 250; instead the 2000 elements are cut to 1023.
    layout.Build(bigStages.programs);
    EXPECT_EQ(layout.m_MaxInstanceCount, 1023u);
}

TEST(InstancedPropertyLayout, InstancingBufferNames)
{
    EXPECT_TRUE(IsInstancingConstantBufferName("MorvaDrawCallInfo"));
    EXPECT_TRUE(IsInstancingConstantBufferName("MorvaInstancingProps"));
    // The bare prefix is accepted as well, so a name may end right after "MorvaInstancing".
    EXPECT_TRUE(IsInstancingConstantBufferName("MorvaInstancing"));
    // One character short of the prefix.
    EXPECT_FALSE(IsInstancingConstantBufferName("MorvaInstancin"));
    // "MorvaDrawCallInfo" has to match as a whole, while "MorvaInstancing" may be followed by more
    // text.
    EXPECT_FALSE(IsInstancingConstantBufferName("MorvaDrawCallInfo2"));
    EXPECT_FALSE(IsInstancingConstantBufferName(nullptr));
}

TEST(InstancedPropertyLayout, BuiltinsAreRecognisedOnlyInTheirKind)
{
    Program program;
    // Each built-in name is given the other's kind: the matrix name holds floats and the fade name
    // holds matrices. Name and kind must both fit before a built-in flag is set.
    program.Float("morva_ObjectToWorldArray", 100).Matrix("morva_LODFadeArray", 100);
    Stages stages;
    stages.programs[1] = program.Done();
    InstancedPropertyLayout layout;
    layout.Build(stages.programs);
    EXPECT_FALSE(layout.m_HasObjectToWorld);
    EXPECT_FALSE(layout.m_HasLODFade);
    // A built-in name of the wrong kind is not dropped. It stays in the layout as an ordinary
    // per-instance property of the kind it was declared with.
    const InstancedPropertyLayout::Property* asFloat = layout.FindProperty(Id("morva_ObjectToWorldArray"));
    ASSERT_NE(asFloat, nullptr);
    EXPECT_EQ(asFloat->kind, kInstancedPropertyFloat);
    ASSERT_NE(layout.FindProperty(Id("morva_LODFadeArray")), nullptr);
    EXPECT_EQ(layout.FindProperty(Id("morva_LODFadeArray"))->kind, kInstancedPropertyMatrix);
}

TEST(InstancedPropertyLayout, ANameInTwoStagesIsListedOnceAndPerInstanceWins)
{
    Program vertex, fragment;
    // The three names cover the three cases: _Color is per instance in the fragment stage only,
    // _Offset in both stages, and _Scale in neither, since its buffer is a plain one.
    vertex.Plain("_Color").Vector("_Offset", 100).InPlainBuffer("_Scale", 0);
    fragment.Vector("_Color", 100).Vector("_Offset", 100).Plain("_Scale");
    Stages stages;
    stages.programs[1] = vertex.Done();
    stages.programs[2] = fragment.Done();
    InstancedPropertyLayout layout;
    layout.Build(stages.programs);
    // Counted by hand, because FindProperty returns a single entry and would hide a duplicate.
    int colors = 0;
    for (const InstancedPropertyLayout::Property& property : layout.m_Properties)
        colors += property.nameID == Id("_Color");
    EXPECT_EQ(colors, 1);
    EXPECT_EQ(layout.FindProperty(Id("_Color"))->kind, kInstancedPropertyVector);
    // The name is still listed, with the kind that marks it as used by the shader but not per
    // instance. Block compatibility depends on this difference.
    EXPECT_EQ(layout.FindProperty(Id("_Scale"))->kind, kInstancedPropertyNone);
    // _Color and _Offset. The second _Offset adds nothing, and _Scale is listed without being
    // counted.
    EXPECT_EQ(layout.m_InstancedPropertyCount, 2);
    // The list is sorted by name id. The strict comparison also proves that no id occurs twice.
    for (size_t i = 1; i < layout.m_Properties.size(); ++i)
        EXPECT_LT(layout.m_Properties[i - 1].nameID, layout.m_Properties[i].nameID);
}

TEST(InstancedPropertyLayout, BlockCompatibility)
{
    Program program;
    program.Float("_Glow", 100).Vector("_Tint", 100).Plain("_Plain");
    Stages stages;
    stages.programs[1] = program.Done();
    InstancedPropertyLayout layout;
    layout.Build(stages.programs);

    ShaderPropertySheet empty;
    EXPECT_TRUE(layout.IsCompatibleBlock(empty));

    // A value the shader never reads cannot change the result, so it does not stop instancing.
    ShaderPropertySheet unused;
    unused.SetFloat(Id("_NotInTheShader"), 0, 1.0f);
    EXPECT_TRUE(layout.IsCompatibleBlock(unused));

    // Both values have the kind of their per-instance arrays, so each can become one element of
    // its array.
    ShaderPropertySheet fits;
    fits.SetFloat(Id("_Glow"), 0, 1.0f);
    fits.SetVector(Id("_Tint"), Vector4f(1, 0, 0, 1), 0);
    EXPECT_TRUE(layout.IsCompatibleBlock(fits));

    ShaderPropertySheet wrongKind;  // a vector under a per-instance float's name
    wrongKind.SetVector(Id("_Glow"), Vector4f(1, 0, 0, 1), 0);
    EXPECT_FALSE(layout.IsCompatibleBlock(wrongKind));

    // A plain value is shared by the whole draw, so instances with different blocks could not each
    // have their own.
    ShaderPropertySheet plain;  // used, but not per instance
    plain.SetVector(Id("_Plain"), Vector4f(1, 0, 0, 1), 0);
    EXPECT_FALSE(layout.IsCompatibleBlock(plain));

    // The element type fits _Glow, yet the block is refused: an instance supplies one value, not
    // an array.
    ShaderPropertySheet array;
    const float values[2] = {1, 2};
    array.SetArray(Id("_Glow"), kShaderPropFloat, values, 2);
    EXPECT_FALSE(layout.IsCompatibleBlock(array));

    // The program declares no _MainTex, and still the block is refused. Unlike an unused float, a
    // texture rules a block out even when its name is not in the layout.
    ShaderPropertySheet texture;
    texture.SetTextureID(Id("_MainTex"), 5, 2, 0);
    EXPECT_FALSE(layout.IsCompatibleBlock(texture));
}

TEST(InstancedPropertyLayout, InstanceSheetsHoldEveryArrayInOrderAndResetClearsAll)
{
    Program program;
    // The declaration order differs from the order checked in the sheet below, so the test shows
    // that the layout decides the order, not the program.
    program.Matrix("morva_WorldToObjectArray", 64)
        .Matrix("morva_ObjectToWorldArray", 64)
        .Vector("morva_SpriteFlipArray", 64)
        .Vector("morva_SpriteRendererColorArray", 64)
        .Float("morva_LODFadeArray", 64)
        .Float("_Glow", 64);
    Stages stages;
    stages.programs[1] = program.Done();
    InstancedPropertyLayout layout;
    layout.Build(stages.programs);
    EXPECT_EQ(layout.m_InstancedPropertyCount, 6);
    // Two floats, two matrices and two vectors: 8 + 128 + 32 = 168 bytes.
    EXPECT_EQ(layout.m_BytesPerInstance, 4 + 64 + 64 + 4 + 16 + 16);

    // The arrays get 10 elements, the number of instances asked for, and not the 64 the shader has
    // room for.
    ShaderPropertySheet* sheet = layout.CreateInstanceSheet(10);
    EXPECT_EQ(sheet->GetMemoryLabel(), kMemTempJobAlloc);
    EXPECT_EQ(sheet->GetPropertyCount(), 6);
    // _Glow comes first among the floats although morva_LODFadeArray was declared before it.
    EXPECT_EQ(sheet->GetNameID(sheet->GetKindBegin(kShaderPropFloat)), Id("_Glow"));
    // Properties of one kind lie next to each other, so the second matrix is at the next index.
    // Object-to-world comes first, the reverse of the declaration order.
    const int matrices = sheet->GetKindBegin(kShaderPropMatrix);
    EXPECT_EQ(sheet->GetNameID(matrices), Id("morva_ObjectToWorldArray"));
    EXPECT_EQ(sheet->GetNameID(matrices + 1), Id("morva_WorldToObjectArray"));
    EXPECT_EQ(sheet->GetArraySize(matrices), 10);
    // 10 instances of 168 bytes make 1680, so the arrays are packed without padding between them.
    EXPECT_EQ(sheet->GetValueBufferSize(), 10u * (size_t)layout.m_BytesPerInstance);
    // The caller owns the sheet and has to release it.
    sheet->Release();

    // After Reset the layout looks like that of a shader without instancing, with an instance
    // limit of 0 and no flag left from the build before.
    layout.Reset();
    EXPECT_EQ(layout.m_MaxInstanceCount, 0u);
    EXPECT_FALSE(layout.m_HasSpriteFlip || layout.m_HasSpriteRendererColor || layout.m_HasObjectToWorld ||
                 layout.m_HasWorldToObject || layout.m_HasLODFade);
    EXPECT_TRUE(layout.m_Properties.empty());
    EXPECT_EQ(layout.m_BytesPerInstance, 0);
}

TEST(InstancedPropertyLayout, ProgramsWithoutArraysAreNotInstanceable)
{
    Program program;
    // _NotAnArray lies in the instancing buffer but has array size 0, so it holds one value and
    // not one per instance.
    program.Plain("_Color").Vector("_NotAnArray", 0);
    Stages stages;
    stages.programs[2] = program.Done();
    InstancedPropertyLayout layout;
    layout.Build(stages.programs);
    EXPECT_EQ(layout.m_MaxInstanceCount, 0u);
    // Without a per-instance array even the plain _Color is not listed; the list is only filled
    // for shaders that can be instanced.
    EXPECT_TRUE(layout.m_Properties.empty());
}

TEST(InstancingSupport, FollowsTheCapabilitiesWhenTheyAreComputed)
{
    // The capabilities are shared by the whole process, so the old value is kept and put back at
    // the end.
    GraphicsCaps& caps = GetGraphicsCaps();
    const bool previous = caps.hasInstancing;
    caps.hasInstancing = true;
    // FinishSetup is what carries the capability over to g_InstancingSupported, so each change of
    // hasInstancing is followed by a call before the flag is read.
    caps.FinishSetup(512);
    EXPECT_TRUE(g_InstancingSupported.load());
    caps.hasInstancing = false;
    caps.FinishSetup(512);
    EXPECT_FALSE(g_InstancingSupported.load());
    caps.hasInstancing = previous;
}

}  // namespace instancing_props_tests
