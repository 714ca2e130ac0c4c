// The built-in shader parameters' initial values and name registry.
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <string.h>

#include <algorithm>
#include <atomic>

#include "Runtime/Core/Threads/Mutex.h"

void InitBuiltinParamValues(BuiltinShaderParamValues& values)
{
    // Has to come first, as it wipes the whole structure, including the values set below. It also
    // requires BuiltinShaderParamValues to stay a plain structure that may be filled bytewise.
    memset(&values, 0, sizeof(values));
    // Only x is set; y, z and w stay 0 from the memset, so each of the eight entries starts as (1,
    // 0, 0, 0).
    for (int i = 0; i < 8; ++i)
        values.vectors[kShaderVecLightPosition0 + i].x = 1.0f;
    values.vectors[kShaderVecStereoScaleOffset] = BuiltinVector{1.0f, 1.0f, 0.0f, 0.0f};
    // The record has non-zero fields, so the memset alone can't produce it and every binding is
    // written out.
    for (BuiltinTextureBinding& binding : values.textures)
        binding = BuiltinTextureBinding{{0, 0, 1, 0, -1}};
}

namespace
{
    // What the name getters answer for an index outside their table, so callers get a printable
    // string rather than null.
    const char* const kNoName = "<noninit>";

    // [SECTION] Names, each group in position order
    const char* const kObjectMatrixNames[] = {
        "morva_ObjectToWorld",        // 0
        "morva_WorldToObject",        // 1
        "morva_MatrixV",              // 2
        "morva_MatrixInvV",           // 3
        "glstate_matrix_projection",  // 4
        "morva_MatrixVP",             // 5
    };
    // The array takes its length from its initialisers, so adding a name without raising the
    // count, or the reverse, stops the build. Only the length is checked: two swapped names still
    // compile and would silently exchange their indices.
    static_assert(sizeof(kObjectMatrixNames) / sizeof(kObjectMatrixNames[0]) == kBuiltinObjectMatrixCount);

    // A name's position is its parameter index. The number at a line's end is the index of the
    // first name in that group, so _ShadowOffsets0 to 3 take 47 to 50 and _LightShadowData follows
    // at 51. Inserting a name shifts all later ones, and with them the literal indices in
    // kVectorAliases.
    const char* const kVectorNames[] = {
        "morva_LightColor0", "morva_LightColor1", "morva_LightColor2", "morva_LightColor3",  // 0
        "morva_LightColor4", "morva_LightColor5", "morva_LightColor6", "morva_LightColor7",  // 4
        "morva_LightPosition0", "morva_LightPosition1", "morva_LightPosition2", "morva_LightPosition3",  // 8
        "morva_LightPosition4", "morva_LightPosition5", "morva_LightPosition6", "morva_LightPosition7",  // 12
        "morva_SpotDirection0", "morva_SpotDirection1", "morva_SpotDirection2", "morva_SpotDirection3",  // 16
        "morva_SpotDirection4", "morva_SpotDirection5", "morva_SpotDirection6", "morva_SpotDirection7",  // 20
        "morva_LightAtten0", "morva_LightAtten1", "morva_LightAtten2", "morva_LightAtten3",  // 24
        "morva_LightAtten4", "morva_LightAtten5", "morva_LightAtten6", "morva_LightAtten7",  // 28
        "morva_VertexLightParams",        // 32
        "glstate_lightmodel_ambient",     // 33
        "_WorldSpaceLightPos0",           // 34
        "_LightColor0",                   // 35
        "_WorldSpaceCameraPos",           // 36
        "morva_WorldTransformParams",     // 37
        "_ProjectionParams",              // 38
        "_ScreenParams",                  // 39
        "_ZBufferParams",                 // 40
        "morva_OrthoParams",              // 41
        "_LightPositionRange",            // 42
        "morva_Ambient",                  // 43
        "morva_LightmapFade",             // 44
        "morva_OcclusionMaskSelector",    // 45
        "morva_ProbesOcclusion",          // 46
        "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3",  // 47
        "_LightShadowData",               // 51
        "morva_LightShadowBias",          // 52
        "_LightSplitsNear",               // 53
        "_LightSplitsFar",                // 54
        "morva_ShadowSplitSpheres0", "morva_ShadowSplitSpheres1", "morva_ShadowSplitSpheres2",
        "morva_ShadowSplitSpheres3",      // 55
        "morva_ShadowSplitSqRadii",       // 59
        "morva_ShadowCascadeScales",      // 60
        "morva_ShadowFadeCenterAndType",  // 61
        "morva_ShadowColor",              // 62
        "morva_LODFade",                  // 63
        "morva_LightmapST",               // 64
        "morva_DynamicLightmapST",        // 65
        "morva_SHAr", "morva_SHAg", "morva_SHAb", "morva_SHBr", "morva_SHBg", "morva_SHBb", "morva_SHC",  // 66
        "_Time", "_SinTime", "_CosTime", "_PiTime", "morva_DeltaTime",  // 73
        "morva_4LightPosX0", "morva_4LightPosY0", "morva_4LightPosZ0", "morva_4LightAtten0",  // 78
        "morva_FogStart", "morva_FogEnd", "morva_FogDensity", "morva_FogColor", "morva_FogParams",  // 82
        "morva_CameraWorldClipPlanes0", "morva_CameraWorldClipPlanes1", "morva_CameraWorldClipPlanes2",
        "morva_CameraWorldClipPlanes3", "morva_CameraWorldClipPlanes4", "morva_CameraWorldClipPlanes5",  // 87
        "morva_AmbientSky", "morva_AmbientEquator", "morva_AmbientGround",  // 93
        "morva_IndirectSpecColor",        // 96
        "morva_SpecCube0_HDR", "morva_SpecCube0_BoxMax", "morva_SpecCube0_BoxMin",
        "morva_SpecCube0_ProbePosition",  // 97
        "morva_SpecCube1_HDR", "morva_SpecCube1_BoxMax", "morva_SpecCube1_BoxMin",
        "morva_SpecCube1_ProbePosition",  // 101
        "morva_BillboardNormal", "morva_BillboardTangent", "morva_BillboardCameraParams",  // 105
        "morva_ProbeVolumeMin", "morva_ProbeVolumeSizeInv", "morva_ProbeVolumeParams",  // 108
        "morva_StereoEyeIndex",           // 111
        "morva_StereoScaleOffset",        // 112
        "morva LightIndicesOffsetAndCount",  // 113: the blank is in compiled shaders' data too
    };
    static_assert(sizeof(kVectorNames) / sizeof(kVectorNames[0]) == kBuiltinVectorCount);

    // Some names, such as glstate_matrix_projection, are in kObjectMatrixNames as well, with
    // another index: 4 there, 0 here. That works because each group is searched separately, so an
    // index means something only together with the group it came from.
    const char* const kMatrixNames[] = {
        "glstate_matrix_projection",  // 0
        "morva_MatrixV",              // 1
        "morva_MatrixInvV",           // 2
        "morva_MatrixVP",             // 3
        "morva_WorldToCamera",        // 4
        "morva_CameraToWorld",        // 5
        "morva_WorldToShadow0", "morva_WorldToShadow1", "morva_WorldToShadow2", "morva_WorldToShadow3",  // 6
        "morva_LightmapMatrix",       // 10
        "morva_Projector",            // 11
        "morva_ProjectorDistance",    // 12
        "morva_ProjectorClip",        // 13
        "morva_GUIClipTextureMatrix", // 14
        "morva_WorldToLight",         // 15
        "morva_CameraProjection",     // 16
        "morva_CameraInvProjection",  // 17
        "morva_ProbeVolumeWorldToObject",  // 18
    };
    static_assert(sizeof(kMatrixNames) / sizeof(kMatrixNames[0]) == kBuiltinMatrixCount);

    // Both spellings of grey have entries of their own, 3 and 4, and the ramps 5 and 6. They are
    // separate parameters, not aliases, and the texture group has no alias table.
    const char* const kTextureNames[] = {
        "white", "black", "red", "gray", "grey", "grayscaleRamp", "greyscaleRamp", "bump", "blackCube",  // 0
        "lightmap",                     // 9
        "morva_Lightmap",               // 10
        "morva_LightmapInd",            // 11
        "morva_ShadowMask",             // 12
        "morva_DynamicLightmap",        // 13
        "morva_DynamicDirectionality",  // 14
        "morva_DynamicNormal",          // 15
        "_DitherMaskLOD",               // 16
        "_DitherMaskLOD2D",             // 17
        "morva_RandomRotation16",       // 18
        "morva_NHxRoughness",           // 19
        "morva_SpecCube0",              // 20
        "morva_SpecCube1",              // 21
        "morva_ProbeVolumeSH",          // 22
    };
    static_assert(sizeof(kTextureNames) / sizeof(kTextureNames[0]) == kBuiltinTextureCount);

    // [SECTION] Aliases: older spellings and array names
    struct Alias
    {
        const char* name;
        int index;
        int arraySize;  // 1: a plain alias; more: an array name starting at index
    };

    const Alias kObjectMatrixAliases[] = {
        {"_Object2World", kShaderObjectMatObjectToWorld, 1},
        {"_World2Object", kShaderObjectMatWorldToObject, 1},
    };

    // The indices are literals into kVectorNames and must be changed along with it. An array alias
    // needs its elements next to each other there: morva_CameraWorldClipPlanes starts at 87 with 6
    // elements, ending at 92, just before morva_AmbientSky.
    const Alias kVectorAliases[] = {
        {"glstate_light0_diffuse", 0, 1},        {"glstate_light1_diffuse", 1, 1},
        {"glstate_light2_diffuse", 2, 1},        {"glstate_light3_diffuse", 3, 1},
        {"glstate_light0_position", 8, 1},       {"glstate_light1_position", 9, 1},
        {"glstate_light2_position", 10, 1},      {"glstate_light3_position", 11, 1},
        {"glstate_light0_attenuation", 24, 1},   {"glstate_light1_attenuation", 25, 1},
        {"glstate_light2_attenuation", 26, 1},   {"glstate_light3_attenuation", 27, 1},
        {"glstate_light0_spotDirection", 16, 1}, {"glstate_light1_spotDirection", 17, 1},
        {"glstate_light2_spotDirection", 18, 1}, {"glstate_light3_spotDirection", 19, 1},
        {"morva_LightColor", 0, 8},              {"morva_LightPosition", 8, 8},
        {"morva_SpotDirection", 16, 8},          {"morva_LightAtten", 24, 8},
        {"_ShadowOffsets", 47, 4},               {"morva_ShadowSplitSpheres", 55, 4},
        {"morva_CameraWorldClipPlanes", 87, 6},
    };

    // Several spellings may lead to one index. Just morva_WorldToShadow carries the array size 4,
    // for indices 6 to 9, yet _World2Shadow reports 4 as well, because sizes are kept by index and
    // not by name.
    const Alias kMatrixAliases[] = {
        {"_World2Shadow", 6, 1},        {"_World2Shadow0", 6, 1},      {"_World2Shadow1", 7, 1},
        {"_World2Shadow2", 8, 1},       {"_World2Shadow3", 9, 1},      {"morva_World2Shadow", 6, 1},
        {"morva_World2Shadow0", 6, 1},  {"morva_World2Shadow1", 7, 1}, {"morva_World2Shadow2", 8, 1},
        {"morva_World2Shadow3", 9, 1},  {"_WorldToCamera", 4, 1},      {"_CameraToWorld", 5, 1},
        {"_GUIClipTextureMatrix", 14, 1}, {"_LightMatrix0", 15, 1},    {"_Projector", 11, 1},
        {"_ProjectorDistance", 12, 1},  {"_ProjectorClip", 13, 1},     {"morva_WorldToShadow", 6, 4},
    };

    // Yields the length as a constant usable as a template argument. It accepts real arrays only;
    // a pointer fails to compile instead of giving a wrong count.
    template<class T, size_t N>
    constexpr int CountOf(const T (&)[N])
    {
        return (int)N;
    }

    // [SECTION] Groups
    struct Entry
    {
        // Points at the string literals of the tables above, which live as long as the program, so
        // nothing is copied or freed.
        const char* name;
        int index;
    };

    // A sorted list of (name, index) with the array sizes by index; capacities fixed by
    // the tables above, so building allocates nothing.
    template<int kNames, int kAliases, int kIndices>
    struct Group
    {
        Entry entries[kNames + kAliases];
        // Indexed by parameter index, not by position in entries, so sorting the names leaves it
        // valid.
        int16_t arraySizes[kIndices];
        int count;

        // Adds the table names first, then the aliases, and sorts them together, so Find treats
        // both alike. aliasCount must not exceed kAliases, and kNames must not exceed kIndices, or
        // the fixed arrays overflow. Starting again from count 0 makes a repeated call rebuild the
        // group.
        void Build(const char* const* names, const Alias* aliases, int aliasCount)
        {
            count = 0;
            for (int i = 0; i < kNames; ++i)
            {
                entries[count++] = Entry{names[i], i};
                arraySizes[i] = 1;
            }
            for (int i = 0; i < aliasCount; ++i)
            {
                entries[count++] = Entry{aliases[i].name, aliases[i].index};
                // A plain alias leaves the size alone, so the order of aliases in a table doesn't
                // matter. After morva_LightColor, index 0 has size 8 while indices 1 to 7 keep 1.
                if (aliases[i].arraySize > 1)
                    arraySizes[aliases[i].index] = (int16_t)aliases[i].arraySize;
            }
            // Find depends on this strcmp order. A name must occur once per group: the sort
            // doesn't keep equal names in their original order, so which index a duplicate would
            // give is not defined.
            std::sort(entries, entries + count, [](const Entry& a, const Entry& b) { return strcmp(a.name, b.name) < 0; });
        }

        // Matches the whole name, case included. index is written only on success, so a caller's
        // earlier value survives a miss.
        bool Find(const char* name, int& index) const
        {
            if (name == nullptr)
                return false;
            // Narrows down to the first entry not below name. Among bump, grey, white, looking for
            // grey tries 1 and sets high to 1, then tries 0 and sets low to 1, where the search
            // ends.
            int low = 0, high = count;  // lower bound
            while (low < high)
            {
                const int middle = (low + high) / 2;
                if (strcmp(entries[middle].name, name) < 0)
                    low = middle + 1;
                else
                    high = middle;
            }
            // For a name behind all entries low equals count, so this test must precede the string
            // comparison, which would otherwise read past the filled entries. An empty group ends
            // here as well.
            if (low == count || strcmp(entries[low].name, name) != 0)
                return false;
            index = entries[low].index;
            return true;
        }

        // Answers 1 for a single parameter, the element count at the first index of an array, and
        // 0 for an index out of range.
        int ArraySize(int index) const { return index >= 0 && index < kIndices ? arraySizes[index] : 0; }
    };

    struct Registry
    {
        Group<kBuiltinObjectMatrixCount, CountOf(kObjectMatrixAliases), kBuiltinObjectMatrixCount> objectMatrices;
        Group<kBuiltinVectorCount, CountOf(kVectorAliases), kBuiltinVectorCount> vectors;
        Group<kBuiltinMatrixCount, CountOf(kMatrixAliases), kBuiltinMatrixCount> matrices;
        Group<kBuiltinTextureCount, 0, kBuiltinTextureCount> textures;
    };

    // constinit makes the compiler reject any initialisation at run time, so these objects are
    // usable from other files' static constructors, whatever order those run in.
    constinit Registry s_Registry{};
    constinit std::atomic<bool> s_Built{false};
    constinit Mutex s_BuildMutex;

    // The acquire load pairs with the release store in InitBuiltinShaderParamNames: a thread that
    // sees true also sees the finished tables. That lets lookups go without the mutex. Null means
    // not built, and each caller turns it into false or 0.
    const Registry* GetRegistry()
    {
        return s_Built.load(std::memory_order_acquire) ? &s_Registry : nullptr;
    }

    const char* NameAt(const char* const* names, int count, int index)
    {
        return index >= 0 && index < count ? names[index] : kNoName;
    }
}

void InitBuiltinShaderParamNames()
{
    Mutex::AutoLock lock(s_BuildMutex);
    // Repeated calls do nothing. Relaxed order is enough, since s_Built is only ever written with
    // this mutex held.
    if (s_Built.load(std::memory_order_relaxed))
        return;
    s_Registry.objectMatrices.Build(kObjectMatrixNames, kObjectMatrixAliases, CountOf(kObjectMatrixAliases));
    s_Registry.vectors.Build(kVectorNames, kVectorAliases, CountOf(kVectorAliases));
    s_Registry.matrices.Build(kMatrixNames, kMatrixAliases, CountOf(kMatrixAliases));
    s_Registry.textures.Build(kTextureNames, nullptr, 0);
    // Must stay behind the last Build; set earlier, it would let other threads search half-sorted
    // groups.
    s_Built.store(true, std::memory_order_release);
}

// The mutex orders this against InitBuiltinShaderParamNames only. Lookups don't take it, so they
// must have finished on other threads before the tables are reset. Afterwards the names can be
// built again.
void CleanupBuiltinShaderParamNames()
{
    Mutex::AutoLock lock(s_BuildMutex);
    // Cleared before the tables, so that lookups starting from here on answer not found instead of
    // reading a registry being wiped.
    s_Built.store(false, std::memory_order_release);
    s_Registry = Registry{};
}

bool AreBuiltinShaderParamNamesInitialized()
{
    return GetRegistry() != nullptr;
}

// Before the names are built this answers false, the same as for an unknown name;
// AreBuiltinShaderParamNamesInitialized tells the two apart. The other Find functions behave
// alike.
bool FindBuiltinObjectMatrixParam(const char* name, int& index)
{
    const Registry* registry = GetRegistry();
    return registry != nullptr && registry->objectMatrices.Find(name, index);
}

bool FindBuiltinVectorParam(const char* name, int& index)
{
    const Registry* registry = GetRegistry();
    return registry != nullptr && registry->vectors.Find(name, index);
}

bool FindBuiltinMatrixParam(const char* name, int& index)
{
    const Registry* registry = GetRegistry();
    return registry != nullptr && registry->matrices.Find(name, index);
}

bool FindBuiltinTextureParam(const char* name, int& index)
{
    const Registry* registry = GetRegistry();
    return registry != nullptr && registry->textures.Find(name, index);
}

// Needs the built registry, since array sizes come from the aliases. 0 therefore means either a
// bad index or names not yet built.
int GetBuiltinVectorArraySize(int index)
{
    const Registry* registry = GetRegistry();
    return registry != nullptr ? registry->vectors.ArraySize(index) : 0;
}

int GetBuiltinMatrixArraySize(int index)
{
    const Registry* registry = GetRegistry();
    return registry != nullptr ? registry->matrices.ArraySize(index) : 0;
}

// Reads the constant table directly, so it works before initialisation and after cleanup, unlike
// the lookups by name. It gives the table's spelling, not the alias searched for:
// glstate_light0_diffuse finds index 0, whose name is morva_LightColor0.
const char* GetBuiltinVectorName(int index)
{
    return NameAt(kVectorNames, kBuiltinVectorCount, index);
}

const char* GetBuiltinMatrixName(int index)
{
    return NameAt(kMatrixNames, kBuiltinMatrixCount, index);
}

const char* GetBuiltinTextureName(int index)
{
    return NameAt(kTextureNames, kBuiltinTextureCount, index);
}
