// The built-in shader parameter names: lookups, aliases, array sizes and the registry's life.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"

namespace builtin_shader_params_tests
{

namespace
{
    class BuiltinShaderParamNames : public ::testing::Test
    {
    protected:
        void SetUp() override { InitBuiltinShaderParamNames(); }
    };

    enum Group
    {
        kObjectMatrices,
        kVectors,
        kMatrices,
        kTextures,
    };

    struct LookupCase
    {
        const char* name;
        Group group;
        int index;  // -1: not found
        int arraySize;  // 0: not checked
    };

    bool Find(Group group, const char* name, int& index)
    {
        switch (group)
        {
            case kObjectMatrices: return FindBuiltinObjectMatrixParam(name, index);
            case kVectors: return FindBuiltinVectorParam(name, index);
            case kMatrices: return FindBuiltinMatrixParam(name, index);
            default: return FindBuiltinTextureParam(name, index);
        }
    }

    const LookupCase kLookups[] = {
        {"morva_LightColor", kVectors, 0, 8},
        {"morva_LightColor0", kVectors, 0, 8},
        {"morva_LightColor7", kVectors, 7, 1},
        {"glstate_light2_position", kVectors, 10, 1},
        {"glstate_light3_spotDirection", kVectors, 19, 1},
        {"morva_LightPosition", kVectors, 8, 8},
        {"_ShadowOffsets", kVectors, 47, 4},
        {"morva_CameraWorldClipPlanes", kVectors, 87, 6},
        {"_ProjectionParams", kVectors, 38, 1},
        {"_projectionparams", kVectors, -1, 0},  // case matters
        {"morva LightIndicesOffsetAndCount", kVectors, 113, 1},
        {"morva_LightIndicesOffsetAndCount", kVectors, -1, 0},
        {"_World2Shadow", kMatrices, 6, 4},
        {"morva_World2Shadow3", kMatrices, 9, 1},
        {"morva_WorldToShadow", kMatrices, 6, 4},
        {"_LightMatrix0", kMatrices, 15, 1},
        {"morva_ProbeVolumeWorldToObject", kMatrices, 18, 1},
        {"morva_ObjectToWorld", kMatrices, -1, 0},
        {"_Object2World", kObjectMatrices, 0, 0},
        {"_World2Object", kObjectMatrices, 1, 0},
        {"morva_MatrixVP", kObjectMatrices, 5, 0},
        {"morva_WorldToCamera", kObjectMatrices, -1, 0},
        {"white", kTextures, 0, 0},
        {"greyscaleRamp", kTextures, 6, 0},
        {"morva_ProbeVolumeSH", kTextures, 22, 0},
        {"", kTextures, -1, 0},
    };
}

class BuiltinShaderParamLookup : public BuiltinShaderParamNames, public ::testing::WithParamInterface<LookupCase>
{
};

TEST_P(BuiltinShaderParamLookup, FindsTheIndexOfEveryNameAndAlias)
{
    const LookupCase& lookup = GetParam();
    int index = -100;
    const bool found = Find(lookup.group, lookup.name, index);
    if (lookup.index < 0)
    {
        EXPECT_FALSE(found) << lookup.name;
        EXPECT_EQ(index, -100) << "a failed lookup leaves the index alone";
        return;
    }
    ASSERT_TRUE(found) << lookup.name;
    EXPECT_EQ(index, lookup.index) << lookup.name;
    if (lookup.arraySize != 0)
    {
        const int size = lookup.group == kVectors ? GetBuiltinVectorArraySize(index) : GetBuiltinMatrixArraySize(index);
        EXPECT_EQ(size, lookup.arraySize) << lookup.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Names, BuiltinShaderParamLookup, ::testing::ValuesIn(kLookups));

TEST_F(BuiltinShaderParamNames, EveryOwnNameFindsItsPositionAndReadsBack)
{
    for (int i = 0; i < kBuiltinVectorCount; ++i)
    {
        int index = -1;
        ASSERT_TRUE(FindBuiltinVectorParam(GetBuiltinVectorName(i), index)) << i;
        EXPECT_EQ(index, i);
    }
    for (int i = 0; i < kBuiltinMatrixCount; ++i)
    {
        int index = -1;
        ASSERT_TRUE(FindBuiltinMatrixParam(GetBuiltinMatrixName(i), index)) << i;
        EXPECT_EQ(index, i);
    }
    for (int i = 0; i < kBuiltinTextureCount; ++i)
    {
        int index = -1;
        ASSERT_TRUE(FindBuiltinTextureParam(GetBuiltinTextureName(i), index)) << i;
        EXPECT_EQ(index, i);
    }
}

TEST_F(BuiltinShaderParamNames, NamesOutsideTheGroupsAreNotInitialised)
{
    EXPECT_STREQ(GetBuiltinVectorName(114), "<noninit>");
    EXPECT_STREQ(GetBuiltinVectorName(-1), "<noninit>");
    EXPECT_STREQ(GetBuiltinMatrixName(19), "<noninit>");
    EXPECT_STREQ(GetBuiltinTextureName(23), "<noninit>");
    EXPECT_STREQ(GetBuiltinVectorName(113), "morva LightIndicesOffsetAndCount");
    EXPECT_STREQ(GetBuiltinMatrixName(0), "glstate_matrix_projection");
    EXPECT_EQ(GetBuiltinVectorArraySize(114), 0);
    EXPECT_EQ(GetBuiltinMatrixArraySize(-1), 0);
}

TEST_F(BuiltinShaderParamNames, CleanupFreesTheRegistryUntilItIsBuiltAgain)
{
    int index = -1;
    CleanupBuiltinShaderParamNames();
    EXPECT_FALSE(AreBuiltinShaderParamNamesInitialized());
    EXPECT_FALSE(FindBuiltinVectorParam("_Time", index));
    EXPECT_EQ(GetBuiltinVectorArraySize(0), 0);
    InitBuiltinShaderParamNames();
    InitBuiltinShaderParamNames();  // a second call does nothing
    ASSERT_TRUE(FindBuiltinVectorParam("_Time", index));
    EXPECT_EQ(index, 73);
    EXPECT_EQ(GetBuiltinVectorArraySize(0), 8);
}

}  // namespace builtin_shader_params_tests
