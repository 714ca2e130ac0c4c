// The tree database's run time: validation of the instance list, prepared prototypes from
// mesh and LODGroup prefabs with their warnings, sizes, material copies and scale, and the
// instance matrices.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/Billboards/BillboardRenderer.h"
#include "Runtime/Renderers/LODGroup.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ParsedShaderTestSupport.h"
#include "Runtime/Terrain/Data/TreeDatabase.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Tools/ShaderAuthoring/Builtin/BuiltinShaders.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace tree_database_tests
{
const char* const kNoSoftOcclusion =
    "The tree %s must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will not work correctly.";

// Replaces only the first "%s", and the format must contain one: without it, find gives npos and
// replace throws. The name is inserted as plain text, so a percent sign in it has no effect.
std::string Named(const char* format, const char* name)
{
    std::string text = format;
    text.replace(text.find("%s"), 2, name);
    return text;
}

// Gives each test a recording graphics device, a script mapper of its own and three small shaders.
// The mapper matters because a shader names its billboard shader by string, and the database has
// to find it from that name.
class TreeDatabaseTest : public terraintest::TerrainFixture
{
protected:
    void SetUp() override
    {
        // The order counts: the device is in place before a shader wakes, and the mapper exists
        // before MakeShader adds to it. The billboard shader is registered before the soft
        // occlusion one that names it.
        m_Previous = GetUncheckedGraphicsDevice();
        SetGfxDevice(&m_Device);
        m_SavedMapper = GetGameManagerIfExists(kScriptMapperSlot);
        m_Mapper = Make<ScriptMapper>();
        SetGameManager(kScriptMapperSlot, m_Mapper);
        data = MakeData(0, [](int, int) { return 0; });
        trees = &data->GetTreeDatabase();
        m_Billboard = MakeShader("Test/TreeBillboard", nullptr);
        m_SoftOcclusion = MakeShader("Test/SoftOcclusion", "Test/TreeBillboard");
        m_Plain = MakeShader("Test/Plain", nullptr);
    }
    void TearDown() override
    {
        // The database belongs to data, so its prototype copies are released before the base
        // fixture takes its objects down. The shaders come after that, since materials refer to
        // them, and the previous device returns last.
        trees->ReleasePrototypes();
        TerrainFixture::TearDown();
        // The list also holds shaders that a test made itself and added, so they are deleted here
        // as well.
        for (InstanceID id : m_Shaders)
            DeleteObjectInternal(Object::IDToPointer(id));
        SetGameManager(kScriptMapperSlot, m_SavedMapper);
        SetGfxDevice(m_Previous);
    }

    // "_Color" and "_Cutoff" declared, the billboard dependency when given.
    Shader* MakeShader(const char* name, const char* billboardShader)
    {
        using namespace ParsedShaderTest;
        SerializedShader form = Form(name, {Sub({Pass("P0", "ALWAYS")})});
        AddProperty(form, "_Color", 0, 1, 1, 1, 1);
        AddProperty(form, "_Cutoff", 2, 0.5f);
        // The dependency is a pair of strings, a key and a shader name. It leads somewhere only if
        // a shader of that name is in the mapper.
        if (billboardShader != nullptr)
            form.m_Dependencies.push_back({"BillboardShader", billboardShader});
        threads_test::LogCapture quiet;  // no device makes programs here
        // The shader is built by hand in the steps of a load. It needs its instance ID before the
        // mapper can refer to it, and its parsed form before the threaded and then the main wake
        // read it.
        Shader* shader = MORVA_NEW(Shader, kMemShader)(kMemShader, kCreateObjectDefault);
        shader->AssignNewInstanceID();
        *shader->GetParsedForm() = form;
        shader->SetName(name);
        m_Mapper->GetShaders().Add(PPtr<Shader>(shader), form.m_Name);
        shader->AwakeAfterLoadThreaded();
        shader->AwakeAfterLoad(0);
        m_Shaders.push_back(shader->GetInstanceID());
        return shader;
    }

    // A null shader is allowed and gives a material that declares no properties. The ID goes into
    // the base fixture's list, not into m_Shaders.
    Material* MakeMaterial(Shader* shader)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        m_Made.push_back(material->GetInstanceID());
        return material;
    }

    // A mesh spanning low to high.
    Mesh* MakeMesh(const Vector3f& low, const Vector3f& high)
    {
        Mesh* mesh = Make<Mesh>();
        // The third corner mixes coordinates of the other two, so it never widens the box. For
        // (-1, 0, -0.5) to (1, 4, 0.5) it is (-1, 4, -0.5), which lies on an edge of that box.
        const Vector3f corners[3] = {low, high, Vector3f(low.x, high.y, low.z)};
        const uint16_t triangle[3] = {0, 1, 2};
        mesh->SetVertices(corners, 3);
        mesh->SetIndices(triangle, 3, 0, kMeshTopologyTriangles, kSetIndices16Bit);
        return mesh;
    }

    // A mesh-tree prefab: filter, renderer and the materials.
    GameObject* MeshPrefab(const char* name, Mesh* mesh, std::vector<Material*> materials)
    {
        // Broken prefabs can be made on purpose. A null mesh leaves the filter empty, an empty
        // list gives a renderer without slots, and a null entry keeps its slot but refers to no
        // material.
        GameObject* prefab = MakeGameObject(name, "MeshFilter", "MeshRenderer");
        if (mesh != nullptr)
            prefab->QueryComponent<MeshFilter>()->SetSharedMesh(mesh->GetInstanceID());
        MeshRenderer* renderer = prefab->QueryComponent<MeshRenderer>();
        renderer->SetMaterialCount((int)materials.size());
        for (size_t i = 0; i < materials.size(); ++i)
            renderer->SetMaterial(materials[i] != nullptr ? materials[i]->GetInstanceID() : kInstanceIDNone, (int)i);
        return prefab;
    }

    // Only appends the prototype. The prepared record that the tests read appears when
    // RefreshPrototypes is called afterwards.
    void AddPrototype(GameObject* prefab, float bend = 1.0f)
    {
        TreePrototype prototype;
        prototype.prefab = PPtr<GameObject>(prefab);
        prototype.bendFactor = bend;
        trees->GetTreePrototypes().push_back(prototype);
    }

    // The index is the order in which prototypes were added. A prototype that can't be drawn still
    // has a record, of kind none, so later ones keep their places.
    const TreeDatabase::PreparedPrototype& Prepared(size_t i) const { return trees->GetPreparedPrototypes()[i]; }

    // A LODGroup prefab of levels renderers (each a child: mesh renderers on a unit cube, or a
    // billboard renderer where billboardLevel says).
    GameObject* LODPrefab(int levels, int billboardLevel)
    {
        GameObject* prefab = MakeGameObject("lod tree", "LODGroup");
        LODGroup* group = prefab->QueryComponent<LODGroup>();
        group->GetLODs().resize((size_t)levels);
        // One mesh serves all mesh levels. It is 3 high, and half of that is the 1.5 expected
        // later as the group's y extent.
        Mesh* mesh = MakeMesh(Vector3f(-1, 0, -1), Vector3f(1, 3, 1));
        for (int i = 0; i < levels; ++i)
        {
            Renderer* renderer = nullptr;
            // A billboardLevel that matches no level, such as -1, gives a prefab of mesh levels
            // only.
            if (i == billboardLevel)
                renderer = MakeGameObject("billboard", "BillboardRenderer")->QueryComponent<BillboardRenderer>();
            else
                renderer = MeshPrefab("level", mesh, {MakeMaterial(m_SoftOcclusion)})->QueryComponent<MeshRenderer>();
            group->GetLODs()[(size_t)i].renderers.push_back(LODRenderer{PPtr<Renderer>(renderer)});
        }
        return prefab;
    }

    RecordingGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    // This may be null if no mapper was registered before the test, and TearDown puts back
    // whatever it holds.
    GameManager* m_SavedMapper = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    std::vector<InstanceID> m_Shaders;
    Shader* m_Billboard = nullptr;
    Shader* m_SoftOcclusion = nullptr;
    Shader* m_Plain = nullptr;
    TerrainData* data = nullptr;
    TreeDatabase* trees = nullptr;
};

TEST_F(TreeDatabaseTest, ValidationClampsPositionsAndRemovesInstancesOfNoPrototype)
{
    trees->GetTreePrototypes().resize(2);
    // With two prototypes only 0 and 1 are valid. They stand second and last among the invalid
    // ones, so the removal has to close gaps without changing their order.
    const int indices[5] = {5, 0, 5, -1, 1};
    for (int index : indices)
    {
        TreeInstance instance;
        instance.index = index;
        // x = -0.5 is below the range and comes back as 0, and z = 1.7 is above it and comes back
        // as 1. y = 0.3 is inside and must return unchanged.
        instance.position = Vector3f(-0.5f, 0.3f, 1.7f);
        trees->GetInstances().push_back(instance);
    }
    serializetest::LogCapture log;
    trees->ValidateTrees();
    ASSERT_EQ(trees->GetInstances().size(), 2u);
    EXPECT_EQ(trees->GetInstances()[0].index, 0) << "order kept";
    EXPECT_EQ(trees->GetInstances()[1].index, 1);
    const Vector3f& p = trees->GetInstances()[0].position;
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.3f);
    EXPECT_EQ(p.z, 1.0f);
    EXPECT_EQ(log.Count("Tree removed: invalid prototype 5"), 1) << "once per index";
    EXPECT_EQ(log.Count("Tree removed: invalid prototype -1"), 1);
    // Makes sure there is an entry before the first one is read.
    ASSERT_GE(log.entries.size(), 2u);
    // The 5 comes first in the instance list, yet -1 is reported first, so the messages follow the
    // index and not the list.
    EXPECT_EQ(log.entries[0].message, "Tree removed: invalid prototype -1") << "ascending";
}

TEST_F(TreeDatabaseTest, MissingPrefabsLeaveDefaultRecordsAndKeepTheirInstances)
{
    // Prototypes made by resize have no prefab, which is the missing case under test.
    trees->GetTreePrototypes().resize(2);
    trees->GetInstances().resize(1, TreeInstance());
    serializetest::LogCapture log;
    trees->RefreshPrototypes();
    EXPECT_EQ(log.Count("A tree couldn't be loaded because the prefab is missing."), 2);
    ASSERT_EQ(trees->GetPreparedPrototypes().size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        // The record is the default one: unit scale, height 1 and no bend. Code that reads sizes
        // therefore finds usable numbers even for a tree that isn't drawn.
        EXPECT_EQ(Prepared(i).kind, TreeDatabase::kPrototypeNone);
        EXPECT_EQ(Prepared(i).scale.x, 1.0f);
        EXPECT_EQ(Prepared(i).boundsHeight, 1.0f);
        EXPECT_EQ(Prepared(i).bendFactor, 0.0f);
    }
    // The instance stays because its prototype still exists. Only an index outside the prototype
    // list gets an instance removed, not a prototype that failed to load.
    EXPECT_EQ(trees->GetInstances().size(), 1u);
}

// Center (0, 2, 0), extent (1, 2, 0.5): height 4, top 4, width 1.9, ratio 0.475. A
// cutoff of 0.25 gives the factor 2; the billboard copy takes the dependency with the
// material's colour and factor.
TEST_F(TreeDatabaseTest, AMeshTreeTakesItsSizesAndMaterialCopies)
{
    Material* material = MakeMaterial(m_SoftOcclusion);
    // The factor is 0.5 divided by the cutoff, here 0.5 / 0.25 = 2. It is checked twice below, in
    // the record and as "_HalfOverCutoff" on the billboard copy.
    material->SetFloat(PropertyNameToIndex("_Cutoff"), 0.25f);
    material->SetColor(PropertyNameToIndex("_Color"), ColorRGBAf(0.5f, 0.25f, 1, 1));
    GameObject* prefab = MeshPrefab("oak", MakeMesh(Vector3f(-1, 0, -0.5f), Vector3f(1, 4, 0.5f)), {material});
    AddPrototype(prefab, 0.75f);
    serializetest::LogCapture log;
    trees->RefreshPrototypes();
    EXPECT_TRUE(log.entries.empty());
    const TreeDatabase::PreparedPrototype& tree = Prepared(0);
    ASSERT_EQ(tree.kind, TreeDatabase::kPrototypeMesh);
    EXPECT_EQ(tree.prefab, prefab->GetInstanceID());
    EXPECT_FLOAT_EQ(tree.boundsHeight, 4.0f);
    EXPECT_FLOAT_EQ(tree.top, 4.0f);
    EXPECT_FLOAT_EQ(tree.billboardWidth, 1.9f);
    // The ratio is the billboard's width over the height: 1.9 / 4 = 0.475.
    EXPECT_FLOAT_EQ(tree.widthToHeightRatio, 0.475f);
    EXPECT_EQ(tree.bendFactor, 0.75f);
    ASSERT_EQ(tree.materials.size(), 1u);
    EXPECT_FLOAT_EQ(tree.alphaCutoffFactors[0], 2.0f);
    EXPECT_EQ(tree.materialColors[0].g, 0.25f);
    ASSERT_NE(tree.materials[0], nullptr);
    // The database works on its own copy, so the prefab's material is not the one it holds. This
    // copy keeps the shader, whereas the billboard copy changes to the dependency's.
    EXPECT_NE(tree.materials[0], material) << "a copy";
    EXPECT_EQ(tree.materials[0]->GetHideFlags(), 61u);
    EXPECT_EQ(tree.materials[0]->GetShader(), m_SoftOcclusion);
    Material* billboard = tree.billboardMaterials[0];
    ASSERT_NE(billboard, nullptr);
    EXPECT_EQ(billboard->GetShader(), m_Billboard);
    EXPECT_FLOAT_EQ(billboard->GetFloat(PropertyNameToIndex("_HalfOverCutoff")), 2.0f);
    EXPECT_EQ(billboard->GetColor(PropertyNameToIndex("_Color")).r, 0.5f);

    // Released: both copies go.
    const InstanceID copies[2] = {tree.materials[0]->GetInstanceID(), billboard->GetInstanceID()};
    // The IDs were taken beforehand because the record and its material pointers must not be used
    // after the release. An ID can still be looked up, and null shows that the copy is gone.
    trees->ReleasePrototypes();
    for (InstanceID id : copies)
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
}

// The kit's mesh-tree shader names its imposter shader: the billboard copy takes it. The
// kit's programs load under the null device (the recording one takes none of its platforms).
TEST_F(TreeDatabaseTest, TheBuiltinSoftOcclusionShaderGivesTheImposterShader)
{
    GfxDeviceNull device;
    SetGfxDevice(&device);
    Shader* shaders[2] = {nullptr, nullptr};
    // The imposter shader comes first, so it is already registered when the soft occlusion shader
    // that names it is read back. In the checks, shaders[0] is the imposter and shaders[1] the
    // tree's own.
    const int kinds[2] = {shaderkit::kBuiltinTreeImposter, shaderkit::kBuiltinSoftOcclusion};
    for (int i = 0; i < 2; ++i)
    {
        threads_test::LogCapture quiet;  // no device makes programs here
        shaders[i] = shaderkit::ReadBackShader(shaderkit::BuildBuiltinShader(kinds[i]));
        ASSERT_NE(shaders[i], nullptr);
        m_Shaders.push_back(shaders[i]->GetInstanceID());
        // Registered under the name in the parsed shader, as that is the name a dependency is
        // looked up by.
        m_Mapper->GetShaders().Add(PPtr<Shader>(shaders[i]), shaderkit::GetBuiltinShaderInfo(kinds[i]).parsedName);
    }
    AddPrototype(MeshPrefab("birch", MakeMesh(Vector3f(0, 0, 0), Vector3f(1, 2, 1)), {MakeMaterial(shaders[1])}));
    serializetest::LogCapture log;
    trees->RefreshPrototypes();
    EXPECT_EQ(log.Count(Named(kNoSoftOcclusion, "birch")), 0);
    ASSERT_EQ(Prepared(0).kind, TreeDatabase::kPrototypeMesh);
    EXPECT_EQ(Prepared(0).billboardMaterials[0]->GetShader(), shaders[0]);
    // The material sets no cutoff, so the shader's default of 0.3 is used: 0.5 / 0.3 is about
    // 1.667.
    EXPECT_FLOAT_EQ(Prepared(0).alphaCutoffFactors[0], 0.5f / 0.3f) << "the shader's default cutoff";
    // The copies go while the null device they were made under is still set. That device is a
    // local variable, so m_Device has to be current again before the function ends and TearDown
    // runs.
    trees->ReleasePrototypes();
    SetGfxDevice(&m_Device);
}

// No "BillboardShader" dependency: warned for the slot, still a mesh tree; no "_Color"
// declared gives white, no "_Cutoff" the factor 1.
TEST_F(TreeDatabaseTest, AMaterialWithoutBillboardShaderIsWarnedAndStillDrawn)
{
    using namespace ParsedShaderTest;
    // The second slot has a material but no shader, which is not the same as a missing material:
    // it is warned about, and the tree is still prepared. With m_Plain in the first slot this
    // makes two warnings.
    Material* bare = MakeMaterial(nullptr);
    GameObject* prefab = MeshPrefab("pine", MakeMesh(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), {MakeMaterial(m_Plain), bare});
    AddPrototype(prefab);
    serializetest::LogCapture log;
    trees->RefreshPrototypes();
    EXPECT_EQ(log.Count(Named(kNoSoftOcclusion, "pine")), 2);
    const TreeDatabase::PreparedPrototype& tree = Prepared(0);
    EXPECT_EQ(tree.kind, TreeDatabase::kPrototypeMesh);
    ASSERT_EQ(tree.billboardMaterials.size(), 2u);
    EXPECT_EQ(tree.billboardMaterials[0]->GetShader(), m_Plain) << "keeps its own shader";
    // The fallbacks are read from slot 1, because m_Plain in slot 0 declares both "_Color" and
    // "_Cutoff".
    EXPECT_EQ(tree.materialColors[1].r, 1.0f);
    EXPECT_EQ(tree.materialColors[1].a, 1.0f);
    EXPECT_EQ(tree.alphaCutoffFactors[1], 1.0f);
}

// The prefab warnings of a mesh tree, each leaving kind 0.
TEST_F(TreeDatabaseTest, PrefabsThatCannotBeInstancedAreWarnedAndNotDrawn)
{
    Mesh* mesh = MakeMesh(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    struct Case
    {
        GameObject* prefab;
        const char* message;
    };
    // This prefab has a mesh and no renderer, the reverse of "no mesh". Both lead to the same
    // warning.
    GameObject* noRenderer = MakeGameObject("stump", "MeshFilter");
    noRenderer->QueryComponent<MeshFilter>()->SetSharedMesh(mesh->GetInstanceID());
    // Each prefab has its own name. The first two share a message text, so only the name lets each
    // be counted exactly once.
    const Case cases[] = {
        {MeshPrefab("no mesh", nullptr, {MakeMaterial(m_SoftOcclusion)}),
         "The tree %s couldn't be instanced because the prefab contains no valid mesh renderer."},
        {noRenderer, "The tree %s couldn't be instanced because the prefab contains no valid mesh renderer."},
        {MeshPrefab("bare", mesh, {}), "The tree %s couldn't be instanced because it has no material."},
        {MeshPrefab("holed", mesh, {MakeMaterial(m_SoftOcclusion), nullptr}),
         "The tree %s couldn't be instanced because one of the materials is missing."},
    };
    // Prototypes are added in the order of the cases, so the index of a case is also that of its
    // record.
    for (const Case& c : cases)
        AddPrototype(c.prefab);
    serializetest::LogCapture log;
    trees->RefreshPrototypes();
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        EXPECT_EQ(Prepared(i).kind, TreeDatabase::kPrototypeNone) << i;
        EXPECT_EQ(log.Count(Named(cases[i].message, cases[i].prefab->GetName())), 1) << cases[i].message;
    }
}

// Scaled by 2: bounds doubled, the sizes of the mesh unchanged; with the flag of old data,
// unit scale and unscaled bounds.
TEST_F(TreeDatabaseTest, ThePrefabScaleAppliesUnlessOldDataIgnoresIt)
{
    GameObject* prefab = MeshPrefab("oak", MakeMesh(Vector3f(-1, 0, -0.5f), Vector3f(1, 4, 0.5f)), {MakeMaterial(m_SoftOcclusion)});
    prefab->QueryTransform()->SetLocalScale(Vector3f(2, 2, 2));
    AddPrototype(prefab);
    for (bool ignore : {false, true})
    {
        // The flag is set before the refresh because the scale is worked into the record there.
        // Each refresh prepares the prototypes again, so the record is fetched anew on each pass.
        trees->SetIgnorePrefabScale(ignore);
        trees->RefreshPrototypes();
        const TreeDatabase::PreparedPrototype& tree = Prepared(0);
        const float factor = ignore ? 1.0f : 2.0f;
        EXPECT_FLOAT_EQ(tree.scale.y, factor) << ignore;
        // The mesh spans 0 to 4 in y, so the centre is 2 x 2 = 4 with the scale and 2 without. The
        // z extent goes from 0.5 to 1 in the same way.
        EXPECT_FLOAT_EQ(tree.bounds.GetCenter().y, 2.0f * factor) << ignore;
        EXPECT_FLOAT_EQ(tree.bounds.GetExtent().z, 0.5f * factor) << ignore;
        // The height stays 4 on both passes, so it must not be taken for the height of the scaled
        // bounds, which is 8 on the first pass.
        EXPECT_FLOAT_EQ(tree.boundsHeight, 4.0f) << ignore;
    }
}

TEST_F(TreeDatabaseTest, ABillboardOnlyInTheLastLevelMakesALODGroupTree)
{
    // Level 1 of 3 puts the billboard in the middle, which is refused, and level 2 puts it last,
    // which is allowed.
    GameObject* early = LODPrefab(3, 1);
    GameObject* last = LODPrefab(3, 2);
    AddPrototype(early);
    AddPrototype(last);
    serializetest::LogCapture log;
    trees->RefreshPrototypes();
    // Both prefabs are called "lod tree", so a count of 1 also shows that the second one was not
    // warned about.
    EXPECT_EQ(log.Count(Named("The tree %s couldn't be instanced because billboard can only appear as the last LOD.",
                              "lod tree")),
              1);
    EXPECT_EQ(Prepared(0).kind, TreeDatabase::kPrototypeNone);
    const TreeDatabase::PreparedPrototype& tree = Prepared(1);
    ASSERT_EQ(tree.kind, TreeDatabase::kPrototypeLODGroup);
    const LODGroup* group = last->QueryComponent<LODGroup>();
    // The record refers to the group and to the billboard renderer by instance ID, not by pointer.
    EXPECT_EQ(tree.lodGroup, group->GetInstanceID());
    EXPECT_EQ(tree.billboardRenderer, group->GetLODs()[2].renderers[0].renderer.GetInstanceID());
    EXPECT_FLOAT_EQ(tree.bounds.GetExtent().y, 1.5f) << "the group's local bounds";
    EXPECT_EQ(tree.boundsHeight, 1.0f) << "sizes are the mesh kind's only";
}

TEST_F(TreeDatabaseTest, ALevelWithAnotherRendererTypeIsRejected)
{
    // With -1 both levels are mesh renderers, so the null entry added below is the only reason to
    // refuse the prefab.
    GameObject* prefab = LODPrefab(2, -1);
    LODGroup* group = prefab->QueryComponent<LODGroup>();
    group->GetLODs()[1].renderers.push_back(LODRenderer{});  // a null entry
    AddPrototype(prefab);
    serializetest::LogCapture log;
    trees->RefreshPrototypes();
    EXPECT_EQ(log.Count(Named("The tree %s couldn't be instanced because one of its LODs contains renderer of type other than "
                              "MeshRenderer and BillboardRenderer.",
                              "lod tree")),
              1);
    // One bad renderer in one level is enough to refuse the whole tree, even though that level
    // also holds a valid one.
    EXPECT_EQ(Prepared(0).kind, TreeDatabase::kPrototypeNone);
}

// Rotation 1.0 turns a LODGroup tree about +y by one radian and leaves a mesh tree as it is;
// width and height scale the prototype's scale.
TEST_F(TreeDatabaseTest, OnlyLODGroupTreesTurnByTheirRotation)
{
    TreeDatabase::PreparedPrototype prototype;
    // The scales multiply per axis: x is 2 x 0.5 = 1 and y is 3 x 2 = 6. With x at 1, the first
    // column holds the bare cosine and sine of the turn.
    prototype.scale = Vector3f(2, 3, 2);
    TreeInstance instance;
    instance.rotation = 1.0f;
    instance.widthScale = 0.5f;
    instance.heightScale = 2.0f;
    const Vector3f at(10, 1, 20);
    for (int kind : {TreeDatabase::kPrototypeMesh, TreeDatabase::kPrototypeLODGroup})
    {
        prototype.kind = kind;
        const Matrix4x4f m = GetTreeInstanceMatrix(prototype, at, instance);
        // Columns: the turned and scaled x axis, the y axis, the translation.
        EXPECT_FLOAT_EQ(m.Get(2, 3), 20.0f);
        EXPECT_FLOAT_EQ(m.Get(1, 1), 6.0f);
        const float turn = kind == TreeDatabase::kPrototypeLODGroup ? 1.0f : 0.0f;
        // Turning the x axis by an angle about +y gives (cos, 0, -sin). For one radian that is
        // about 0.540 and -0.841, and for a mesh tree with no turn 1 and 0.
        EXPECT_NEAR(m.Get(0, 0), cosf(turn), 1e-6f) << kind;
        EXPECT_NEAR(m.Get(2, 0), -sinf(turn), 1e-6f) << kind;
        // The unrotated variant leaves the turn out for both kinds but keeps the scale, so a
        // LODGroup tree with rotation 1 also gives 1 and 0 here.
        const Matrix4x4f unturned = GetTreeInstanceMatrixUnrotated(prototype, at, instance);
        EXPECT_FLOAT_EQ(unturned.Get(0, 0), 1.0f);
        EXPECT_FLOAT_EQ(unturned.Get(2, 0), 0.0f);
    }
}
}  // namespace tree_database_tests
