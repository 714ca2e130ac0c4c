// The runtime shader: building from parsed forms, pass support and pruning with their
// console lines, the analysis (paths, LOD, queues), fallbacks and use passes, and the Shader
// asset's build, default runtime shader and deferred rechecks. Parsed forms are made here;
// the device double makes a program for every type.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/ColorSpaceScope.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/PictrixProgram.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Serialize/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuild.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/Tests/ParsedShaderTestSupport.h"

namespace runtime_shader_tests
{

using namespace ParsedShaderTest;

namespace
{
    // The console lines printed while alive, joined.
    class ConsoleCapture
    {
    public:
        // The hook is a plain function, so the text is static and shared by all captures. Creating
        // a second capture in a test clears what the first has gathered, so the first must be
        // checked before that.
        ConsoleCapture()
        {
            s_Text.clear();
            SetPrintfConsoleHook(Hook);
        }
        ~ConsoleCapture() { SetPrintfConsoleHook(nullptr); }
        const std::string& Text() const { return s_Text; }

    private:
        static bool Hook(int kind, const char* format, va_list args)
        {
            if (kind == 5)
            {
                char buffer[1024];
                // Formats into a fixed buffer, so a single line is cut at 1023 characters.
                vsnprintf(buffer, sizeof(buffer), format, args);
                s_Text += buffer;
            }
            return false;
        }
        static inline std::string s_Text;
    };

    // Owns the runtime shaders made by Build and the objects made by Asset. It also saves the
    // global graphics caps, so a test may change them without putting them back.
    class RuntimeShaderTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            SetGfxDevice(&m_Device);
            // Copied before the first change, so that TearDown restores the caps as they were
            // before the test.
            m_Caps = GetGraphicsCaps();
            GetGraphicsCaps().hasSeparateAlphaBlend = true;
        }
        void TearDown() override
        {
            // The runtimes go while the device is still set, because their GPU programs came from
            // it.
            for (Pictrix::RuntimeShader* r : m_Runtimes)
                MORVA_DELETE(r, kMemShader);
            for (Object* o : m_Objects)
                DeleteObjectInternal(o);
            if (m_Mapper != nullptr)
                SetGameManager(kScriptMapperSlot, nullptr);
            GetGraphicsCaps() = m_Caps;
            SetGfxDevice(nullptr);
        }
        // Only builds and prunes; a test that needs paths, queues or the active sub-shader calls
        // AnalyseShader itself. The dependencies that were found are thrown away.
        Pictrix::RuntimeShader* Build(const SerializedShader& form)
        {
            std::vector<PPtr<Shader>> dependencies;
            Pictrix::RuntimeShader* runtime = BuildRuntimeShader(form, dependencies, false, nullptr);
            m_Runtimes.push_back(runtime);
            return runtime;
        }
        // A shader asset holding form, registered under its name.
        Shader* Asset(const SerializedShader& form)
        {
            Shader* shader = MORVA_NEW(Shader, kMemShader)(kMemShader, kCreateObjectDefault);
            shader->AssignNewInstanceID();
            *shader->GetParsedForm() = form;
            shader->SetName(form.m_Name.c_str());
            shader->AwakeAfterLoadThreaded();
            m_Objects.push_back(shader);
            // One mapper serves all assets of a test and is made with the first, so tests that use
            // only Build run without any.
            if (m_Mapper == nullptr)
            {
                m_Mapper = MORVA_NEW(ScriptMapper, kMemShader)(kMemShader, kCreateObjectDefault);
                m_Mapper->AssignNewInstanceID();
                m_Objects.push_back(m_Mapper);
                SetGameManager(kScriptMapperSlot, m_Mapper);
            }
            // Fallbacks and use passes are found by this name, so an asset must be registered
            // before the shader that refers to it is built.
            m_Mapper->GetShaders().Add(PPtr<Shader>(shader), form.m_Name);
            return shader;
        }
        // Every name is followed by a space, the last one too, which is why the expected strings
        // end in one.
        static std::string PassNames(const Pictrix::SubShader& sub)
        {
            std::string names;
            for (Pictrix::Pass* pass : sub.passes)
                names += std::string(pass->GetName().c_str()) + " ";
            return names;
        }

        ProgramDevice m_Device;
        GraphicsCaps m_Caps;
        std::vector<Pictrix::RuntimeShader*> m_Runtimes;
        std::vector<Object*> m_Objects;
        ScriptMapper* m_Mapper = nullptr;
    };
}

// [SECTION] Pass support and pruning
TEST_F(RuntimeShaderTest, MissingStagesPrintTheirLineAndTakeTheirClassAlong)
{
    ConsoleCapture console;
    // Stage mask 0x2 has a vertex stage only. Add fails for that, and Base goes with it although
    // both its stages exist, because the two are of the same lighting class.
    Pictrix::RuntimeShader* runtime = Build(Form("Rs/Prune", {Sub({Pass("Base", "FORWARDBASE"), Pass("Add", "FORWARDADD", 0x2),
                                                                   Pass("Always", "ALWAYS"), Pass("Caster", "SHADOWCASTER")})}));
    ASSERT_EQ(runtime->GetSubShaderCount(), 1);
    EXPECT_EQ(PassNames(runtime->GetSubShader(0)), "Always Caster ");
    EXPECT_EQ(runtime->GetSubShader(0).passCount, 2);
    // Only the pass that failed gets a line; the one removed along with it is silent.
    EXPECT_EQ(console.Text(), "WARNING: Shader Unsupported: 'Rs/Prune' - Pass 'Add' has no fragment shader\n");

    ConsoleCapture vertex;
    // Mask 0x4 is the opposite case, a fragment stage without a vertex stage.
    Build(Form("Rs/NoVertex", {Sub({Pass("Lone", "FORWARDBASE", 0x4), Pass("Kept", "ALWAYS")})}));
    EXPECT_EQ(vertex.Text(), "WARNING: Shader Unsupported: 'Rs/NoVertex' - Pass 'Lone' has no vertex shader\n");
}

TEST_F(RuntimeShaderTest, UntaggedOrVertexPassesDropTheirSubShaderWithoutAllRemoved)
{
    ConsoleCapture console;
    // In the first sub-shader the failing pass has no light mode, and in the second it is a
    // vertex-lit one. Either failure drops the whole sub-shader, so Good goes too, and only the
    // third is left.
    Pictrix::RuntimeShader* runtime = Build(Form("Rs/Untagged", {Sub({Pass("Bad", nullptr, 0x2), Pass("Good", "ALWAYS")}),
                                                                 Sub({Pass("Lit", "Vertex", 0x2)}), Sub({Pass("Second", nullptr)})}));
    ASSERT_EQ(runtime->GetSubShaderCount(), 1);
    EXPECT_EQ(PassNames(runtime->GetSubShader(0)), "Second ");
    // Dropping a sub-shader outright is not the same as removing its passes one by one, and only
    // the latter prints this line.
    EXPECT_EQ(console.Text().find("All passes removed"), std::string::npos);

    ConsoleCapture all;
    // A forward pass is removed by itself, and here that leaves its sub-shader empty, so the line
    // appears.
    Pictrix::RuntimeShader* none = Build(Form("Rs/AllGone", {Sub({Pass("Add", "FORWARDADD", 0x2)})}));
    EXPECT_EQ(none->GetSubShaderCount(), 0);
    EXPECT_NE(all.Text().find("WARNING: Shader Unsupported: 'Rs/AllGone' - All passes removed\n"), std::string::npos);
}

TEST_F(RuntimeShaderTest, GrabPassesNeedRenderTexturesAndUsePassesNeverRun)
{
    SerializedPass grab;
    grab.m_Type = Pictrix::kPassGrab;
    grab.m_Name = "Grab";
    grab.m_TextureName = "_RsGrab";
    grab.m_Tags.tags[Tag("LIGHTMODE")] = Tag("ALWAYS");
    // Zero means that the needed render textures are missing. The cap has to be set before Build,
    // as support is decided while building.
    GetGraphicsCaps().npotRenderTextureSupport = 0;
    // The grab pass goes, and every pass of its type with it.
    const Pictrix::RuntimeShader* without = Build(Form("Rs/Grab", {Sub({grab, Pass("Same", "ALWAYS"), Pass("After", "SHADOWCASTER")})}));
    // Same shares the ALWAYS light mode of the grab pass and is removed with it; After has another
    // mode and stays.
    EXPECT_EQ(PassNames(without->GetSubShader(0)), "After ");
    GetGraphicsCaps().npotRenderTextureSupport = 2;
    Pictrix::RuntimeShader* runtime = Build(Form("Rs/Grab2", {Sub({grab})}));
    ASSERT_EQ(runtime->GetSubShaderCount(), 1);
    const Pictrix::Pass& pass = *runtime->GetSubShader(0).passes[0];
    EXPECT_EQ(pass.GetKind(), Pictrix::kPassGrab);
    EXPECT_EQ(pass.GetGrabTextureName(), PropertyNameToIndex("_RsGrab"));
}

// [SECTION] Analysis
TEST_F(RuntimeShaderTest, RenderPathsGoToTheFirstUsableSubShaderUnlessAnEarlierClassIsEarlier)
{
    // Path index 0 belongs to vertex-lit passes and 2 to forward ones. Here the vertex sub-shader
    // comes first, so forward gets -1 although a forward pass exists further on.
    Pictrix::RuntimeShader* forward = Build(Form("Rs/Paths", {Sub({Pass("V", "VERTEX")}), Sub({Pass("F", "FORWARDBASE")})}));
    Pictrix::AnalyseShader(*forward, nullptr);
    EXPECT_EQ(forward->pathSubShaders[0], 0);
    EXPECT_EQ(forward->pathSubShaders[2], -1);
    EXPECT_EQ(forward->activeSubShader, 0);

    Pictrix::RuntimeShader* reversed = Build(Form("Rs/Paths2", {Sub({Pass("F", "FORWARDBASE")}), Sub({Pass("V", "VERTEX")})}));
    Pictrix::AnalyseShader(*reversed, nullptr);
    // With the order turned round both paths are filled: forward from sub-shader 0 and vertex from
    // 1, and the active one is the earlier of them.
    EXPECT_EQ(reversed->pathSubShaders[0], 1);
    EXPECT_EQ(reversed->pathSubShaders[2], 0);
    EXPECT_EQ(reversed->activeSubShader, 0);
    EXPECT_TRUE(reversed->lit);

    Pictrix::RuntimeShader* always = Build(Form("Rs/Always", {Sub({Pass("A", "ALWAYS")})}));
    Pictrix::AnalyseShader(*always, nullptr);
    // 5 is bits 0 and 2, so a pass tagged ALWAYS serves both the vertex and the forward path
    // without making the sub-shader lit.
    EXPECT_EQ(always->GetSubShader(0).pathMask, 5);
    EXPECT_FALSE(always->GetSubShader(0).lit);
}

// A sub-shader is usable when its LOD is not above the limit: with a limit of 200, the one at 201
// is passed over and the one at 200 is taken.
TEST_F(RuntimeShaderTest, TheLODLimitKeepsItsOwnLevel)
{
    Pictrix::RuntimeShader* runtime = Build(Form("Rs/Lod", {Sub({Pass("High", "ALWAYS")}, 201), Sub({Pass("Mid", "ALWAYS")}, 200)}));
    runtime->maxLOD = 200;
    Pictrix::AnalyseShader(*runtime, nullptr);
    EXPECT_EQ(runtime->activeSubShader, 1);
    runtime->maxLOD = 199;
    Pictrix::AnalyseShader(*runtime, nullptr);
    EXPECT_EQ(runtime->activeSubShader, 0) << "nothing usable: the first";
}

// The offset is added to the named queue: Geometry+1 is 2000 + 1 and Transparent-10 is 3000 - 10.
// Case is ignored and a space may stand before the number, but a letter after the name or a bare
// number fails.
TEST(RenderQueue, NamesArePrefixesWithAnOptionalOffset)
{
    struct Case { const char* text; bool parsed; int32_t queue; };
    const Case cases[] = {{"Geometry+1", true, 2001}, {"Transparent-10", true, 2990}, {"geometry", true, 2000},
                          {"Overlay+5", true, 4005}, {"AlphaTest", true, 2450}, {"Background 3", true, 1003},
                          {"Geometryx", false, 0}, {"12", false, 0}, {"", false, 0}};
    for (const Case& c : cases)
    {
        int32_t queue = 0;
        EXPECT_EQ(Pictrix::ParseRenderQueue(c.text, queue), c.parsed) << c.text;
        // The value is compared only after a successful parse, as these cases do not fix what a
        // failed one leaves behind.
        if (c.parsed)
        {
            EXPECT_EQ(queue, c.queue) << c.text;
        }
    }
}

TEST_F(RuntimeShaderTest, AnUndefinedQueueIsLoggedAndTheQueueKept)
{
    threads_test::LogCapture log;
    SerializedSubShader sub = Sub({Pass("A", "ALWAYS")});
    sub.m_Tags.tags[Tag("QUEUE")] = Tag("Geometryx");
    Pictrix::RuntimeShader* runtime = Build(Form("Rs/Queue", {sub}));
    Pictrix::AnalyseShader(*runtime, nullptr);
    // 2000 is the queue a shader has when its tag gives none, so a bad name leaves it there.
    EXPECT_EQ(runtime->renderQueue, 2000);
    // The shader appears as Unknown because AnalyseShader was given no shader asset to take a name
    // from.
    EXPECT_TRUE(log.Contains("Shader Unknown uses undefined Queue: 'Geometryx'"));

    sub.m_Tags.tags[Tag("QUEUE")] = Tag("Transparent-10");
    Pictrix::RuntimeShader* queued = Build(Form("Rs/Queue2", {sub}));
    Pictrix::AnalyseShader(*queued, nullptr);
    EXPECT_EQ(queued->renderQueue, 2990);
    EXPECT_EQ(Pictrix::GetSubShaderQueue(*queued, 0), 2990);
}

// Adding the same key twice must not grow the cache: each pass ends with the entry of key 0 from
// the build and one for key 77. All sub-shaders are covered, not just the active one.
TEST_F(RuntimeShaderTest, EveryPassGetsTheCacheEntryOfAKey)
{
    Pictrix::RuntimeShader* runtime = Build(Form("Rs/Entries", {Sub({Pass("A", "ALWAYS"), Pass("B", "SHADOWCASTER")}),
                                                               Sub({Pass("C", "ALWAYS")})}));
    Pictrix::EnsureStateCacheEntries(*runtime, 77, nullptr, nullptr);
    Pictrix::EnsureStateCacheEntries(*runtime, 77, nullptr, nullptr);
    for (const Pictrix::SubShader* sub : runtime->subShaders)
        for (const Pictrix::Pass* pass : sub->passes)
        {
            ASSERT_EQ(pass->GetState().GetStateCache().size(), 2u) << pass->GetName().c_str();
            EXPECT_EQ(pass->GetState().GetStateCache()[1].key, 77);
        }
}

// [SECTION] Building
TEST_F(RuntimeShaderTest, AfterLoadOnlyEachProgramsFirstVariantHasItsGpuProgram)
{
    SerializedPass pass = Pass("P", "ALWAYS");
    for (int slot : {1, 2})
    {
        // Adds a second variant with a keyword to the vertex and fragment slots, next to the one
        // that Pass already made.
        SerializedSubProgram keyed;
        keyed.m_KeywordSet.Enable(40);
        pass.m_Programs[slot].m_SubPrograms.push_back(keyed);
    }
    Pictrix::RuntimeShader* runtime = Build(Form("Rs/FirstOnly", {Sub({pass})}));
    ASSERT_EQ(runtime->GetSubShaderCount(), 1);
    for (int slot : {1, 2})
    {
        const Pictrix::Program& program = *runtime->GetSubShader(0).passes[0]->GetState().GetProgram(slot);
        ASSERT_EQ(program.GetSubProgramCount(), 2);
        EXPECT_NE(program.GetSubProgram(0)->GetGpuProgram(), nullptr) << slot;
        // Later variants wait until they are chosen, so loading does not pay for variants that are
        // never drawn.
        EXPECT_EQ(program.GetSubProgram(1)->GetGpuProgram(), nullptr) << slot;
    }
}

TEST_F(RuntimeShaderTest, PassesTakeTheirStateTagsAndDefaults)
{
    GetGraphicsCaps().hasDeferredPasses = false;
    SerializedPass lit = Pass("Lit", nullptr);
    // Lighting without a light mode tag is the old fixed-function style, and such a pass is given
    // the Vertex mode below.
    lit.m_State.lighting = true;
    SerializedPass caster = Pass("Caster", "SHADOWCASTER");
    // A shadow caster with constant factor 1 and units 1 has both reset to 0.
    caster.m_State.offsetFactor.val = 1;
    caster.m_State.offsetUnits.val = 1;
    SerializedPass bound = Pass("Bound", "SHADOWCASTER");
    bound.m_State.offsetFactor.val = 1;
    // Units taken from a property are not the constant 1, so this pass does not fit the pattern
    // above and keeps its factor.
    bound.m_State.offsetUnits.name.Init("_RsUnits");
    bound.m_State.stencilRef.name.Init("_RsRef");
    SerializedShader form = Form("Rs/State", {Sub({lit, Pass("Deferred", "DEFERRED"), caster, bound})});
    SerializedProperty color;
    color.m_Name = "_RsColor";
    color.m_Type = 0;
    color.m_DefValue[0] = 0.5f;
    color.m_DefValue[3] = 1.0f;
    form.m_PropInfo.m_Props.push_back(color);
    // Names itself as fallback; the build clears this, as following it would lead back to the same
    // shader.
    form.m_FallbackName = "Rs/State";

    Pictrix::RuntimeShader* runtime = Build(form);
    EXPECT_TRUE(runtime->fallbackName.empty()) << "a shader never falls back to itself";
    ASSERT_EQ(runtime->GetSubShaderCount(), 1);
    const Pictrix::SubShader& sub = runtime->GetSubShader(0);
    // The deferred pass is left out because the cap was switched off before the build.
    EXPECT_EQ(PassNames(sub), "Lit Caster Bound ") << "no deferred pass";
    EXPECT_EQ(sub.passes[0]->FindTag(Tag("LIGHTMODE")), Tag("Vertex"));
    EXPECT_EQ(sub.passes[1]->GetState().GetRenderState().offsetFactor.constant, 0.0f);
    EXPECT_EQ(sub.passes[1]->GetState().GetRenderState().offsetUnits.constant, 0.0f);
    EXPECT_EQ(sub.passes[2]->GetState().GetRenderState().offsetFactor.constant, 1.0f);
    EXPECT_EQ(sub.passes[2]->GetReferencedProperties().size(), 1u) << "the stencil reference's property";
    EXPECT_EQ(sub.passes[1]->GetState().GetStateCache().size(), 1u) << "the entry of key 0";
    EXPECT_TRUE(runtime->defaultProperties->HasProperty(PropertyNameToIndex("_RsColor")));
}

TEST_F(RuntimeShaderTest, AColourDefaultIsLinearisedAndAPlainVectorIsNot)
{
    // Set before Build, since the defaults are converted while the property sheet is filled.
    ColorSpaceScope linear(1);
    SerializedShader form = Form("Rs/Defaults", {Sub({Pass("A", "ALWAYS")})});
    SerializedProperty color, vector, gammaFloat;
    color.m_Name = "_RsDefColor";
    color.m_Type = 0;
    vector.m_Name = "_RsDefVector";
    vector.m_Type = 1;
    gammaFloat.m_Name = "_RsDefFloat";
    gammaFloat.m_Type = 2;
    // Floats are stored as given unless this flag is set; with it they are converted like a
    // colour.
    gammaFloat.m_Flags = 0x20;
    for (SerializedProperty* p : {&color, &vector, &gammaFloat})
    {
        p->m_DefValue[0] = p->m_DefValue[1] = p->m_DefValue[2] = 0.5f;
        p->m_DefValue[3] = 1.0f;
        form.m_PropInfo.m_Props.push_back(*p);
    }
    // The sheet belongs to the runtime shader, which the fixture keeps until TearDown, so the
    // reference stays valid.
    const ShaderPropertySheet& sheet = *Build(form)->defaultProperties;
    auto stored = [&](const char* name, int kind) {
        // Reads only the first component, which is enough because the first three defaults are
        // equal.
        return *reinterpret_cast<const float*>(sheet.GetValuePointer(sheet.FindProperty(PropertyNameToIndex(name), kind)));
    };
    EXPECT_NEAR(stored("_RsDefColor", kShaderPropVector), 0.214f, 0.002f) << "0.5 in linear";
    EXPECT_EQ(stored("_RsDefVector", kShaderPropVector), 0.5f);
    EXPECT_NEAR(stored("_RsDefFloat", kShaderPropFloat), 0.214f, 0.002f) << "flag 0x20";
}

TEST_F(RuntimeShaderTest, FallbacksAppendAndMissingOnesPrintALine)
{
    Shader* base = Asset(Form("Rs/Base", {Sub({Pass("B", "ALWAYS")})}));
    base->AwakeAfterLoad(0);
    SerializedShader form = Form("Rs/Child", {Sub({Pass("C", "ALWAYS")})});
    form.m_FallbackName = "Rs/Base";
    Shader* child = Asset(form);
    child->AwakeAfterLoad(0);
    // The child's own sub-shader comes first and the fallback's follows, so the fallback is used
    // only when nothing before it fits.
    ASSERT_EQ(child->GetRuntimeShader()->GetSubShaderCount(), 2);
    EXPECT_EQ(child->GetRuntimeShader()->GetSubShader(1).passes[0], base->GetRuntimeShader()->GetSubShader(0).passes[0])
        << "passes are shared";
    ASSERT_EQ(child->GetDependencies().size(), 1u);
    // The fallback is recorded as a dependency, because the child now shares passes that came from
    // it.
    EXPECT_EQ(child->GetDependencies()[0].GetInstanceID(), base->GetInstanceID());

    ConsoleCapture console;
    SerializedShader lost = Form("Rs/Lost", {Sub({Pass("L", "ALWAYS")})});
    lost.m_FallbackName = "Rs/Nowhere";
    Shader* orphan = Asset(lost);
    orphan->AwakeAfterLoad(0);
    EXPECT_EQ(console.Text(), "Shader 'Rs/Lost': fallback shader 'Rs/Nowhere' not found\n");
    // A missing fallback is not an error: the shader works with the sub-shaders it has.
    EXPECT_EQ(orphan->GetRuntimeShader()->GetSubShaderCount(), 1);
}

TEST_F(RuntimeShaderTest, UsePassesShareNamedPassesAndDropTheirSubShaderWhenNothingIsFound)
{
    // Two passes carry the name SHARED, so the use pass below must bring in both, in their order.
    Shader* library = Asset(Form("Rs/Library", {Sub({Pass("SHARED", "ALWAYS"), Pass("OTHER", "ALWAYS"), Pass("SHARED", "ALWAYS")})}));
    library->AwakeAfterLoad(0);
    SerializedPass use;
    use.m_Type = Pictrix::kPassUse;
    // The part after the last slash is the pass name and all before it is the shader name, which
    // may contain slashes itself.
    use.m_UseName = "Rs/Library/SHARED";
    SerializedPass noSlash = use;
    // Without a slash there is no shader to look in, so nothing is found and the sub-shader is
    // dropped.
    noSlash.m_UseName = "SHARED";
    Shader* user = Asset(Form("Rs/User", {Sub({noSlash}), Sub({use, Pass("Own", "ALWAYS")})}));
    user->AwakeAfterLoad(0);
    ASSERT_EQ(user->GetRuntimeShader()->GetSubShaderCount(), 1);
    const Pictrix::SubShader& sub = user->GetRuntimeShader()->GetSubShader(0);
    EXPECT_EQ(PassNames(sub), "SHARED SHARED Own ");
    // One reference from the library's sub-shader and one from the user's: the pass is shared and
    // not copied.
    EXPECT_EQ(sub.passes[0]->GetRefCount(), 2);
}

// [SECTION] The Shader asset
TEST_F(RuntimeShaderTest, AShaderThatCannotRunPrintsBothLinesAndUsesTheDefault)
{
    ConsoleCapture console;
    Shader* shader = Asset(Form("Rs/Broken", {Sub({Pass("Add", "FORWARDADD", 0x2)})}));
    shader->AwakeAfterLoad(0);
    EXPECT_NE(console.Text().find("ERROR: Shader Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)"),
              std::string::npos);
    EXPECT_NE(console.Text().find("WARNING: Shader Unsupported: 'Rs/Broken' - Setting to default shader.\n"), std::string::npos);
    EXPECT_FALSE(shader->IsSupported());
    // The default runtime shader is one shared object, so unsupported shaders point to the same
    // one and do not own it.
    EXPECT_EQ(shader->GetRuntimeShader(), GetDefaultRuntimeShader());
    EXPECT_EQ(shader->GetParsedForm(), nullptr) << "the parsed form is gone";

    ConsoleCapture quiet;
    SerializedShader form = Form("Rs/Quiet", {});
    // The switch silences only the error line about missing sub-shaders; the warning about the
    // default shader is still printed.
    form.m_DisableNoSubshadersMessage = true;
    Shader* silent = Asset(form);
    silent->AwakeAfterLoad(0);
    EXPECT_EQ(quiet.Text(), "WARNING: Shader Unsupported: 'Rs/Quiet' - Setting to default shader.\n");
}

TEST_F(RuntimeShaderTest, AwakeTwiceBuildsOnceAndFindsTheShadowCaster)
{
    Shader* shader = Asset(Form("Rs/Twice", {Sub({Pass("A", "ALWAYS"), Pass("C", "SHADOWCASTER")})}));
    shader->AwakeAfterLoad(0);
    Pictrix::RuntimeShader* built = shader->GetRuntimeShader();
    ASSERT_NE(built, nullptr);
    EXPECT_TRUE(shader->IsSupported());
    // A second awake finds the runtime shader already built and keeps it, so pointers handed out
    // earlier stay valid.
    shader->AwakeAfterLoad(0);
    EXPECT_EQ(shader->GetRuntimeShader(), built);
    int index = -1;
    const Pictrix::Pass* caster = shader->GetShadowCasterPass(0, index);
    ASSERT_NE(caster, nullptr);
    // The index is the position of the pass within its sub-shader: the caster is second, after A.
    EXPECT_EQ(index, 1);
    EXPECT_EQ(shader->FindSubShaderWithTag(Tag("NOPE"), 0), -1);
}

TEST_F(RuntimeShaderTest, AnUnbakedShaderRecordsExactlyWhatItLookedUp)
{
    Shader* a = Asset(Form("Rs/DepA", {Sub({Pass("P", "ALWAYS")})}));
    // Registered but never referred to, so it must not turn up among the dependencies.
    Asset(Form("Rs/DepB", {Sub({Pass("P", "ALWAYS")})}));
    SerializedPass useA;
    useA.m_Type = Pictrix::kPassUse;
    useA.m_UseName = "Rs/DepA/P";
    // Two use passes and the fallback all lead to Rs/DepA, which is still recorded once.
    SerializedShader form = Form("Rs/Deps", {Sub({useA}), Sub({useA})});
    form.m_FallbackName = "Rs/DepA";
    Shader* shader = Asset(form);
    shader->GetDependencies().push_back(PPtr<Shader>(shader));  // stale: the build starts afresh
    shader->AwakeAfterLoad(0);
    ASSERT_EQ(shader->GetDependencies().size(), 1u);
    EXPECT_EQ(shader->GetDependencies()[0].GetInstanceID(), a->GetInstanceID());
    // The test never awakes this asset itself, so it was the lookup that built it.
    EXPECT_FALSE(a->NeedsBuild()) << "built when looked up";
}

TEST_F(RuntimeShaderTest, ARecheckThatEmptiesAShaderResetsIt)
{
    Shader* shader = Asset(Form("Rs/Recheck", {Sub({Pass("A", "ALWAYS")})}));
    shader->AwakeAfterLoad(0);
    ASSERT_TRUE(shader->IsSupported());
    // The pass's state becomes unsupported: the recheck prunes it away.
    shader->GetRuntimeShader()->GetSubShader(0).passes[0]->GetState().SetUnsupported();
    ConsoleCapture console;
    // Queueing changes nothing yet; the shader is pruned and reset in ProcessQueuedShaderChanges.
    QueueShaderForRecheck(shader->GetInstanceID());
    // An ID of 0 names no shader, and its presence in the queue must not stop the other entry from
    // being handled.
    QueueShaderForRecheck(0);
    ProcessQueuedShaderChanges();
    // Pruning removed the only pass, so the shader is left in the same state as one that failed
    // its first build: unsupported and on the default.
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(shader->GetRuntimeShader(), GetDefaultRuntimeShader());
}

}  // namespace runtime_shader_tests
