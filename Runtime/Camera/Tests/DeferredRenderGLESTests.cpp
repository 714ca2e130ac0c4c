// Deferred shading on Mesa through the OpenGL ES back end: a camera 10 above the origin
// looking straight down (fov 60: world x, z in [-5.77, 5.77] cover the 64 x 64 target, +z up
// the image) over a red plane at y 0 and a blue cube at y [0.75, 2.25]. The objects' deferred
// pass writes their colour into target 0 and "no light" (1) into the light buffer; the test
// deferred shader's light pass multiplies the light buffer by one half where its stencil and
// depth tests pass, and its final pass shows the colour where the light buffer says lit
// (one half) and black elsewhere. Stencil cannot be read back: what each pass writes shows it.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Deferred/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/LegacyDeferredRenderLoop.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Camera/Tests/ActiveLightTestSupport.h"
#include "Runtime/Camera/Tests/CameraTestSupportGLES.h"
#include "Runtime/Camera/Tests/ShadowTestSupport.h"
#include "Runtime/Core/Managers/BuiltinResourceManager.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Tools/ShaderAuthoring/Builtin/BuiltinShaders.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace deferred_render_gles_tests
{

using pixel_test::PixelIs;

namespace
{
// One source text holds both stages, each inside its own #ifdef, so a program starts with this
// macro and appends its FRAGMENT block by joining string literals. GLSL ES wants #version ahead of
// all other code, so nothing may be put before it. The extra argument lands after the vertex
// uniforms, as room for more declarations; the programs here pass an empty string. A uniform that
// a fragment block declares again, as the shadowed light does with morva_MatrixVP, must keep the
// highp used here, or the two stages do not link.
#define MORVA_DEFERRED_TEST_VERTEX(extra)                                                            \
    "#version 300 es\n"                                                                            \
    "#ifdef VERTEX\n"                                                                              \
    "uniform highp mat4 morva_ObjectToWorld;\nuniform highp mat4 morva_MatrixVP;\n" extra            \
    "in highp vec4 in_POSITION0;\n"                                                                \
    "void main()\n{\n    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * in_POSITION0);\n}\n#endif\n"

    // The G-buffer pass: colour into target 0, nothing lit yet (1) into the light buffer.
    const char kGBufferProgram[] = MORVA_DEFERRED_TEST_VERTEX("")
        "#ifdef FRAGMENT\nprecision mediump float;\nuniform mediump vec4 _Color;\n"
        "layout(location = 0) out mediump vec4 g0;\nlayout(location = 1) out mediump vec4 g1;\n"
        "layout(location = 2) out mediump vec4 g2;\nlayout(location = 3) out mediump vec4 g3;\n"
        "void main()\n{\n    g0 = _Color;\n    g1 = vec4(0.0);\n    g2 = vec4(0.5, 1.0, 0.5, 1.0);\n"
        "    g3 = vec4(1.0);\n}\n#endif\n";

    // What the forward path draws of an object: its colour.
    const char kForwardProgram[] = MORVA_DEFERRED_TEST_VERTEX("")
        "#ifdef FRAGMENT\nprecision mediump float;\nuniform mediump vec4 _Color;\nout mediump vec4 morva_FragColor;\n"
        "void main()\n{\n    morva_FragColor = _Color;\n}\n#endif\n";

    // The light: one half, multiplied into the light buffer by the blend the pass is given.
    const char kLightProgram[] = MORVA_DEFERRED_TEST_VERTEX("")
        "#ifdef FRAGMENT\nprecision mediump float;\nout mediump vec4 morva_FragColor;\n"
        "void main()\n{\n    morva_FragColor = vec4(0.5);\n}\n#endif\n";

    // The combination: the G-buffer colour where the light buffer holds one half or less.
    const char kFinalProgram[] = MORVA_DEFERRED_TEST_VERTEX("")
        "#ifdef FRAGMENT\nprecision mediump float;\nuniform highp vec4 _ScreenParams;\n"
        "uniform mediump sampler2D _CameraGBufferTexture0;\nuniform mediump sampler2D _LightBuffer;\n"
        "out mediump vec4 morva_FragColor;\n"
        "void main()\n{\n    highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;\n"
        "    float lit = texture(_LightBuffer, uv).r < 0.75 ? 1.0 : 0.0;\n"
        "    morva_FragColor = vec4(texture(_CameraGBufferTexture0, uv).rgb * lit, 1.0);\n}\n#endif\n";

    // The combination showing the copied depth: red where it is nearer than the plane.
    const char kDepthFinalProgram[] = MORVA_DEFERRED_TEST_VERTEX("")
        "#ifdef FRAGMENT\nprecision mediump float;\nuniform highp vec4 _ScreenParams;\n"
        "uniform highp sampler2D _CameraDepthTexture;\nout mediump vec4 morva_FragColor;\n"
        "void main()\n{\n    highp float d = texture(_CameraDepthTexture, gl_FragCoord.xy / _ScreenParams.xy).r;\n"
        "    morva_FragColor = vec4(d < 0.968 ? 1.0 : 0.0, d > 0.95 ? 1.0 : 0.0, 0.0, 1.0);\n}\n#endif\n";

    // A shadowed light: the pixel's world point from the copied depth, then the map's
    // attenuation there (the map compares while sampling); where it is lit one half goes into
    // the light buffer, in the shadow nothing changes.
    const char kShadowedLightProgram[] = MORVA_DEFERRED_TEST_VERTEX("")
        "#ifdef FRAGMENT\nprecision highp float;\nuniform highp vec4 _ScreenParams;\n"
        "uniform highp mat4 morva_MatrixVP;\nuniform highp mat4 morva_WorldToShadow0;\n"
        "uniform highp sampler2D _CameraDepthTexture;\nuniform highp sampler2DShadow _ShadowMapTexture;\n"
        "out mediump vec4 morva_FragColor;\n"
        "void main()\n{\n    highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;\n"
        "    highp float d = texture(_CameraDepthTexture, uv).r;\n"
        "    highp vec4 world = inverse(morva_MatrixVP) * vec4(uv * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);\n"
        "    highp vec4 s = morva_WorldToShadow0 * (world / world.w);\n"
        "    float lit = texture(_ShadowMapTexture, vec3(s.xy / s.w, s.z / s.w - 0.002));\n"
        "    morva_FragColor = vec4(lit > 0.5 ? 0.5 : 1.0);\n}\n#endif\n";

    // What casts the shadows: depth only.
    const char kCasterProgram[] = MORVA_DEFERRED_TEST_VERTEX("")
        "#ifdef FRAGMENT\nprecision mediump float;\nout mediump vec4 morva_FragColor;\n"
        "void main()\n{\n    morva_FragColor = vec4(0.0);\n}\n#endif\n";

    // Copies the text without its terminating zero, because strlen stops before it; the vector's
    // size is therefore the exact length of the source.
    std::vector<uint8_t> Code(const char* program) { return std::vector<uint8_t>(program, program + strlen(program)); }

    // Gives the pass opened last its two program variants. The whole text goes into the vertex
    // variant and the fragment variant stays empty, because the text already carries both stages.
    // Call it after builder.Pass, as each shader maker below does.
    void Program(shaderkit::ShaderBuilder& builder, const char* program)
    {
        builder.Variant(kProgramVertex, shaderkit::VariantSpec{{}, 3, 4, Code(program)});
        builder.Variant(kProgramFragment, shaderkit::VariantSpec{{}, 3, 4, {}});
    }

    // Property defaults are four floats whatever the property's kind. For the blend factors and
    // the stencil value the number itself sits in the first component, so kOne and kZero differ
    // just there.
    const float kWhite4[4] = {1, 1, 1, 1};
    const float kOne[4] = {1, 0, 0, 0};
    const float kZero[4] = {0, 0, 0, 0};

    // A deferred pass and a forward base pass of the object's colour; with caster, a
    // shadow-caster pass after them.
    Shader* MakeObjectShader(bool caster = false)
    {
        // The builder works in order: Tag, State and Program apply to the pass opened by the
        // latest Pass call. That is why the state is set anew for each pass, even where the values
        // are the same.
        shaderkit::ShaderBuilder builder("Test/DeferredObject");
        builder.Property("_Color", "Color", 0, kWhite4);
        builder.SubShader();
        builder.Pass("DEFERRED").Tag("LightMode", "Deferred");
        builder.State().zTest = shaderkit::Constant(4);
        builder.State().zWrite = shaderkit::Constant(1);
        builder.State().culling = shaderkit::Constant(0);
        Program(builder, kGBufferProgram);
        builder.Pass("FORWARD").Tag("LightMode", "ForwardBase");
        builder.State().zTest = shaderkit::Constant(4);
        builder.State().zWrite = shaderkit::Constant(1);
        builder.State().culling = shaderkit::Constant(0);
        Program(builder, kForwardProgram);
        // The caster pass is left out by default, so the other tests keep a two-pass object. The
        // shadow test needs it: without a ShadowCaster pass neither the cube nor the plane would
        // have a pass to draw into the shadow map.
        if (caster)
        {
            builder.Pass("CASTER").Tag("LightMode", "ShadowCaster");
            builder.State().zTest = shaderkit::Constant(4);
            builder.State().zWrite = shaderkit::Constant(1);
            builder.State().culling = shaderkit::Constant(0);
            Program(builder, kCasterProgram);
        }
        builder.Platform(9);
        return shaderkit::ReadBackShader(builder.Build());
    }

    // Pass 0 the lights (blend from "_SrcBlend" and "_DstBlend"), pass 1 the final pass over
    // the pixels the G-buffer marked (stencil bit 7 equal to "_StencilNonBackground").
    Shader* MakeDeferredShader(const char* finalProgram = kFinalProgram, const char* lightProgram = kLightProgram)
    {
        // The two programs can be swapped independently: the depth test replaces the final
        // program, the shadow test the light program. Pass order matters, since the path picks the
        // passes by index, lights first and the final pass second.
        shaderkit::ShaderBuilder builder("Test/DeferredShading");
        builder.Property("_SrcBlend", "Source blend", 2, kOne);
        builder.Property("_DstBlend", "Destination blend", 2, kZero);
        builder.Property("_StencilNonBackground", "Not background", 2, kZero);
        // The white default reads as 1, the same as "no light", so a final pass that samples the
        // buffer without a texture bound shows black instead of a falsely lit image.
        builder.Property("_LightBuffer", "Light buffer", 4, nullptr, "white", 2);
        builder.SubShader();
        builder.Pass("LIGHT");
        SerializedShaderState& light = builder.State();
        // The light's volume mesh must not reach the depth buffer, or its faces would hide scene
        // surfaces from the lights and passes that follow. The pass sets just depth writes and
        // blending; it states no stencil, depth test or culling of its own.
        light.zWrite = shaderkit::Constant(0);
        // The blend comes from the material so that the path can choose it. Multiplying, a pixel
        // inside one light goes from 1 to 0.5, and inside two from 1 to 0.25; both are below the
        // final pass's limit of 0.75, so overlapping lights still read as lit. Alpha uses the same
        // factors, which keeps the four channels in step.
        light.rtBlend[0].srcBlend = shaderkit::ByProperty("_SrcBlend");
        light.rtBlend[0].destBlend = shaderkit::ByProperty("_DstBlend");
        light.rtBlend[0].srcBlendAlpha = shaderkit::ByProperty("_SrcBlend");
        light.rtBlend[0].destBlendAlpha = shaderkit::ByProperty("_DstBlend");
        Program(builder, lightProgram);
        builder.Pass("FINAL");
        SerializedShaderState& final = builder.State();
        final.zTest = shaderkit::Constant(8);
        final.zWrite = shaderkit::Constant(0);
        final.culling = shaderkit::Constant(0);
        // The read mask of 128 leaves bit 7 alone in the comparison, so whatever the lights left
        // in the lower bits does not matter. A stored 131 masks to 128 and matches a reference
        // with bit 7 set; a stored 3 masks to 0 and does not. The write mask of 0 keeps the
        // stencil as it was.
        final.stencilRef = shaderkit::ByProperty("_StencilNonBackground");
        final.stencilReadMask = shaderkit::Constant(128);
        final.stencilWriteMask = shaderkit::Constant(0);
        final.stencilOp.comp = shaderkit::Constant(3);
        Program(builder, finalProgram);
        builder.Platform(9);
        return shaderkit::ReadBackShader(builder.Build());
    }

    // Lights of the test's own, every one drawn by the deferred passes (the first is the main
    // light); every light of a cull.
    class DeferredLighting : public ILighting
    {
    public:
        // Gives back the reference that Add took into the list; the lights thus live as long as
        // this object and must not be released by a test as well.
        ~DeferredLighting() override
        {
            for (const Listed& light : lights)
                light.data->Release();
        }
        bool HasRealtimeGI() const override { return false; }
        void DynamicEmissionChanged(Renderer&, const ColorRGBAf&) override {}
        int GetActiveLightCount() const override { return (int)lights.size(); }
        // Reports nothing gathered, because the list is filled in CullLights without looking at
        // the context. Both the context's count and the return value are 0, so the two agree.
        int GatherLights(LightCullingContext& context, ActiveLights&) override
        {
            context.lightCount = 0;
            return 0;
        }
        void CullLights(LightCullingContext&, ActiveLights& out) override
        {
            // Appends in the order of the Add calls, and that order decides which light comes
            // first. No light is tested against the view: adding a light is enough to have it
            // drawn.
            for (const Listed& light : lights)
            {
                ActiveLight record = cameratest::DescribeActiveLight(*light.data);
                // The height replaces whatever the description put into the first screen
                // rectangle, so a test states the light's size on screen itself instead of having
                // it computed from range and position.
                record.screenRects[0][3] = light.screenHeight;
                cameratest::AppendActiveLight(out, record);
            }
        }
        // A light looking along forward from position, a 60-degree cone, its screen rectangle
        // screenHeight tall.
        void Add(int type, const Vector3f& position, const Vector3f& forward, float range, float screenHeight)
        {
            // The 60-degree angle is passed for every type, the point light included.
            // NewLightData's result is stored directly, and the destructor's Release balances it.
            lights.push_back(Listed{cameratest::NewLightData(type, position, forward, range, 60.0f), screenHeight});
        }

        struct Listed
        {
            SharedLightData* data;
            float screenHeight;
        };
        std::vector<Listed> lights;
    };

    const uint8_t kRed[3] = {255, 0, 0};
    const uint8_t kBlue[3] = {0, 0, 255};
    const uint8_t kGreen[3] = {0, 255, 0};
    const uint8_t kBlack[3] = {0, 0, 0};

    // Sets up the deferred path once per test: render buffers, the shaders, the volume meshes, a
    // camera and two lights. A test adds its objects, renders through FrameWithLights or Frame,
    // and checks pixels found with PixelOf. The instance ids in objects, filled by Keep, MakeMesh
    // and AddMesh, record what has to be deleted.
    class DeferredRenderGLES : public cameratest::GLESCameraFixture
    {
    protected:
        void SetUp() override
        {
            GLESCameraFixture::SetUp();
            // A fatal failure or a skip in the base SetUp returns from that function alone, so it
            // has to be checked here before the graphics device is used.
            if (IsSkipped() || HasFatalFailure())
                return;
            ASSERT_TRUE(GetGraphicsCaps().hasDeferredRenderLoop) << "ES 3 with four colour targets";
            InitializeRenderBufferManager();
            // Remembered before MakeShadersAndCamera puts the test's own mapper in the slot;
            // ReleaseScene and TearDown put this one back. The threaded test calls
            // MakeShadersAndCamera twice, so saving it there would record the wrong mapper or a
            // cleared slot.
            m_SavedMapper = GetGameManagerIfExists(kScriptMapperSlot);
            GetGraphicsCaps().hasPartialViewportClear = true;
            // Every tier gets the deferred path, so the result does not depend on which tier the
            // machine's graphics falls into.
            for (int tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
                m_Graphics->GetTierSettingsForEditing(tier).renderingPath = 3;
            MakeShadersAndCamera();

            // A spot at height 4 with a half angle of 30 degrees reaches 4 * tan 30 = 2.31 to each
            // side on the plane, so it covers x from 0.69 to 5.31. Its range of 6 carries the
            // volume past the plane, to y -2, so the far end does not cut off the lit area.
            m_Lighting.Add(0, Vector3f(3, 4, 0), Vector3f(0, -1, 0), 6.0f, 0.5f);
            // A sphere of radius 1.5 centred 0.5 above the plane cuts it in a circle of radius
            // sqrt(2.25 - 0.25) = 1.41, which is x from -4.41 to -1.59 along the centre row. The
            // cube, at x within 0.75 of 0, stays outside it.
            m_Lighting.Add(2, Vector3f(-3, 0.5f, 0), Vector3f(0, -1, 0), 1.5f, 0.1f);
        }

        // The shaders the stack and the deferred path find (a script mapper of the test's own),
        // the volume meshes and the camera 10 above the origin looking down.
        void MakeShadersAndCamera()
        {
            // Materials cached by an earlier test or an earlier call may refer to shaders that are
            // gone, so they are dropped before the new shaders are put in place.
            ForgetDeferredResources();
            Camera::ForgetBlitCopyMaterials();
            m_Mapper = MORVA_NEW(ScriptMapper, kMemShader)(kMemShader, kCreateObjectDefault);
            // The id has to exist before it is recorded on the next line, since objects holds ids
            // and not pointers.
            m_Mapper->AssignNewInstanceID();
            objects.push_back(m_Mapper->GetInstanceID());
            SetGameManager(kScriptMapperSlot, m_Mapper);
            for (int kind : {shaderkit::kBuiltinBlitCopy, shaderkit::kBuiltinClearShader})
            {
                Shader* shader = Keep(shaderkit::ReadBackShader(shaderkit::BuildBuiltinShader(kind)));
                ASSERT_NE(shader, nullptr);
                // Each built-in shader is registered under its parsed name, the key by which the
                // mapper is asked for it. The mapper is already in the manager slot at this point.
                m_Mapper->GetShaders().Add(PPtr<Shader>(shader), shaderkit::GetBuiltinShaderInfo(kind).parsedName);
            }
            m_ObjectShader = Keep(MakeObjectShader());
            m_DeferredShader = Keep(MakeDeferredShader());
            ASSERT_NE(m_ObjectShader, nullptr);
            ASSERT_NE(m_DeferredShader, nullptr);
            // From here on the path draws with the test's shader. Tests that need another one
            // overwrite this setting before they render their first frame, while the cached
            // deferred material has yet to be made from it.
            m_Graphics->GetBuiltinShaderSettingsForEditing(kBuiltinShaderDeferred).m_Shader = PPtr<Shader>(m_DeferredShader);
            m_Graphics->GetBuiltinShaderSettingsForEditing(kBuiltinShaderDeferredReflections).m_Mode = 0;
            MakeVolumeMeshes();

            m_Camera = MakeCamera("Camera");
            cameratest::PlaceAboveLookingDown(*m_Camera);
        }

        // Everything the test made so far gone, with what the deferred path and the pool kept.
        void ReleaseScene()
        {
            // The order matters: scene objects go before the meshes and materials they use, the
            // active target is cleared before render textures are freed, and the mapper leaves its
            // slot before the loop deletes it. After this, MakeShadersAndCamera can build
            // everything again.
            DestroyGameObjects();
            RenderTexture::SetActive(nullptr);
            ForgetDeferredResources();
            Camera::ForgetBlitCopyMaterials();
            SetGameManager(kScriptMapperSlot, m_SavedMapper);
            m_Mapper = nullptr;
            // Deleting in reverse order of creation removes the materials before the shaders they
            // were made from. An id whose object is already gone gives null and is skipped, which
            // is why ids are kept rather than pointers.
            for (auto it = objects.rbegin(); it != objects.rend(); ++it)
                if (Object* o = Object::IDToPointer(*it))
                    DeleteObjectInternal(o);
            objects.clear();
            if (BuiltinResourceManager* resources = GetBuiltinResourceManager())
                resources->DestroyAllResources();
            ProcessQueuedShaderChanges();
            // The pooled render targets belong to the device in use, so the pool is emptied here
            // and the next scene allocates its own.
            GetRenderBufferManager().ReleaseTemporaryBuffers(0);
        }

        void TearDown() override
        {
            // Without a device no graphics resources were made, and the calls inside would have
            // nothing to work on. The base TearDown runs last because the releases here still need
            // the device.
            if (device != nullptr)
            {
                DestroyGameObjects();
                RenderTexture::SetActive(nullptr);
                ForgetDeferredResources();
                Camera::ForgetBlitCopyMaterials();
                if (BuiltinResourceManager* resources = GetBuiltinResourceManager())
                    resources->DestroyAllResources();
                CleanupRenderBufferManager();
            }
            SetGameManager(kScriptMapperSlot, m_SavedMapper);
            GLESCameraFixture::TearDown();
        }

        Shader* Keep(Shader* shader)
        {
            // Null passes through unrecorded, so a caller can wrap the creation directly and
            // assert on the result afterwards.
            if (shader != nullptr)
                objects.push_back(shader->GetInstanceID());
            return shader;
        }

        Mesh* MakeMesh(const std::vector<Vector3f>& points, const std::vector<int32_t>& indices, InstanceID id = 0)
        {
            // With an id the mesh is created under exactly that id, which is how MakeVolumeMeshes
            // puts its own shapes where the built-in resource table points. Without one it is an
            // ordinary new mesh. Either way its id is recorded for deletion.
            Mesh* mesh = id != kInstanceIDNone
                             ? static_cast<Mesh*>(Object::CreateInstanceOfType(::TypeOf<Mesh>(), id, kMemBaseObject,
                                                                               kCreateObjectDefault))
                             : NewMesh();
            objects.push_back(mesh->GetInstanceID());
            mesh->SetVertices(points.data(), (int)points.size());
            EXPECT_TRUE(mesh->SetTriangles(indices.data(), (int)indices.size(), 0, true));
            return mesh;
        }

        // A box of the corners' half size around centre, its faces wound outwards.
        static void Box(const Vector3f& center, const Vector3f& half, std::vector<Vector3f>& points,
                        std::vector<int32_t>& indices)
        {
            // The bits of i choose the corner: bit 0 is x, bit 1 is y, bit 2 is z, and a set bit
            // means the positive side. Corner 5, binary 101, of the scene's cube is therefore
            // (0.75, 0.75, 0.75): x and z positive, y on the lower side at 1.5 - 0.75.
            for (int i = 0; i < 8; ++i)
                points.push_back(center + Vector3f((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                                   (i & 4) ? half.z : -half.z));
            // The faces come in the order -z, +z, -y, +y, -x, +x. The indices are assigned and
            // count from 0 while the points are appended, so points must be empty on entry.
            indices = {0, 2, 3, 3, 1, 0, 4, 5, 7, 7, 6, 4, 0, 1, 5, 5, 4, 0,
                       2, 6, 7, 7, 3, 2, 0, 4, 6, 6, 2, 0, 1, 3, 7, 7, 5, 1};
        }

        // The built-in rows' meshes made in code: a box around the unit sphere stands for both
        // point-light meshes, a square pyramid from the origin to z 1 for the spot's.
        void MakeVolumeMeshes()
        {
            BuiltinResourceManager* resources = GetBuiltinResourceManager();
            ASSERT_NE(resources, nullptr);
            // The table has to be filled first, because the ids asked for below come from it.
            resources->InitializeResources();
            std::vector<Vector3f> points;
            std::vector<int32_t> indices;
            Box(Vector3f(0, 0, 0), Vector3f(1, 1, 1), points, indices);
            // One box under three names means each mesh gets its own object and id but the same
            // shape. The box encloses the unit sphere, so a light's volume covers at least the
            // pixels its sphere would.
            for (const char* name : {"icosahedron.fbx", "icosphere.fbx", "Cube.fbx"})
                MakeMesh(points, indices, resources->GetResourceInstanceID(::TypeOf<Mesh>(), name));
            // The apex sits at the light and the base faces away along +z. The first four
            // triangles are the sides and the last two close the base; a closed volume is needed
            // so that a view ray crosses a front and a back face.
            MakeMesh({Vector3f(0, 0, 0), Vector3f(-1, -1, 1), Vector3f(1, -1, 1), Vector3f(1, 1, 1), Vector3f(-1, 1, 1)},
                     {0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4, 1, 2, 3, 3, 4, 1},
                     resources->GetResourceInstanceID(::TypeOf<Mesh>(), "pyramid.fbx"));
        }

        Material* AddMesh(const std::vector<Vector3f>& points, const std::vector<int32_t>& indices,
                          const ColorRGBAf& color)
        {
            Mesh* mesh = MakeMesh(points, indices);
            // The shader is read from the member at the time of the call. Tests that need another
            // shader for one object swap m_ObjectShader around the call and put it back
            // afterwards.
            Material* material = Material::CreateMaterial(m_ObjectShader, 0);
            objects.push_back(material->GetInstanceID());
            material->SetColor(PropertyNameToIndex("_Color"), color);
            GameObject* go = CreateGameObjectWithComponents("Mesh", "Transform", nullptr);
            // The newest object is at the back of m_GameObjects, which the shadow test relies on
            // to find the cube.
            m_GameObjects.push_back(go->GetInstanceID());
            auto* renderer = static_cast<MeshRenderer*>(AddComponentUnchecked(*go, ::TypeOf<MeshRenderer>()));
            auto* filter = static_cast<MeshFilter*>(AddComponentUnchecked(*go, ::TypeOf<MeshFilter>()));
            filter->SetSharedMesh(mesh->GetInstanceID());
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material->GetInstanceID(), 0);
            return material;
        }

        // The red plane over x, z in [-6, 6] and the blue cube at the origin; the cube's material.
        Material* AddScene()
        {
            // At 6 the plane reaches past the 5.77 the camera sees, so no pixel shows background.
            // The cube is added second, so both the returned material and the last entry of
            // m_GameObjects are the cube's.
            AddMesh({Vector3f(-6, 0, -6), Vector3f(-6, 0, 6), Vector3f(6, 0, 6), Vector3f(6, 0, -6)}, {0, 1, 2, 2, 3, 0},
                    ColorRGBAf(1, 0, 0, 1));
            std::vector<Vector3f> points;
            std::vector<int32_t> indices;
            Box(Vector3f(0, 1.5f, 0), Vector3f(0.75f, 0.75f, 0.75f), points, indices);
            return AddMesh(points, indices, ColorRGBAf(0, 0, 1, 1));
        }

        // Maps a world x or z to a pixel column or row, for points on the plane at y 0, where half
        // the view is 10 * tan 30 = 5.77 wide. For example 3 gives 32 + 16.63 and rounds to 49,
        // and -5.3 gives 2.62 and rounds to 3. Higher points appear farther from the centre: the
        // cube's top, 7.75 from the camera, spans about 5 pixels each way instead of 4.
        static int PixelOf(float world) { return (int)lroundf(32.0f + world / (10.0f * tanf(30.0f * 3.14159265f / 180.0f)) * 32.0f); }

        pixel_test::Image FrameWithLights()
        {
            ILighting* previous = GetILighting();
            // The test's lights are installed for this one frame only, so set-up and clean-up code
            // runs with the lighting that was there before.
            SetILighting(&m_Lighting);
            pixel_test::Image image = Frame({m_Camera});
            SetILighting(previous);
            return image;
        }

        // The colour target 0 of the last frame's G-buffer, read back.
        pixel_test::Image ReadGBufferTarget0()
        {
            // The path publishes its targets as global shader textures, so this must run after a
            // frame and before the scene is released. A missing value, an unknown id or a texture
            // of another kind all end as a null target.
            const TexturePropertyValue* value =
                GetGlobalShaderState()->properties.FindTextureValue(PropertyNameToIndex("_CameraGBufferTexture0"));
            RenderTexture* target = value != nullptr ? dynamic_cast<RenderTexture*>(Texture::FindTextureByID(value->textureID))
                                                     : nullptr;
            EXPECT_NE(target, nullptr) << "target 0 was published";
            // EXPECT_NE does not leave the function, so this return avoids reading through null;
            // the caller gets a blank image to compare.
            if (target == nullptr)
                return pixel_test::Image(kSize, kSize);
            RenderTexture::SetActive(target);
            pixel_test::Image image = cameratest::ReadActiveTarget(*device, kSize, kSize);
            RenderTexture::SetActive(nullptr);
            return image;
        }

        cameratest::ScopedGameManager<GraphicsSettings> m_Graphics{kGraphicsSettingsSlot};
        cameratest::ScopedGameManager<QualitySettings> m_Quality{kQualitySettingsSlot};
        DeferredLighting m_Lighting;
        ScriptMapper* m_Mapper = nullptr;
        GameManager* m_SavedMapper = nullptr;
        Shader* m_ObjectShader = nullptr;
        Shader* m_DeferredShader = nullptr;
        Camera* m_Camera = nullptr;
    };
}

TEST_F(DeferredRenderGLES, TheGBufferHoldsTheColoursAndTheImageIsLitOnlyInsideTheLightVolumes)
{
    AddScene();
    ASSERT_EQ(m_Camera->GetRenderingPath(), 3);
    const pixel_test::Image image = FrameWithLights();
    const int row = PixelOf(0.0f);
    EXPECT_TRUE(PixelIs(image, PixelOf(3.0f), row, kRed)) << "under the spot light";
    // The spot's edge on the plane lies at x 5.31, so 4.8 is still inside while being close enough
    // to notice a volume drawn too small.
    EXPECT_TRUE(PixelIs(image, PixelOf(4.8f), row, kRed)) << "near the spot cone's edge";
    EXPECT_TRUE(PixelIs(image, PixelOf(-3.0f), row, kRed)) << "inside the point light's volume";
    // The point light's volume ends near x -4.5 and z 1.5, so x -5.3 and z 3 lie clear of it even
    // with a box for a sphere. The plane is there in both places; black means the light buffer
    // stayed at 1.
    EXPECT_TRUE(PixelIs(image, PixelOf(-5.3f), row, kBlack)) << "beyond the point light's volume";
    EXPECT_TRUE(PixelIs(image, PixelOf(-3.0f), PixelOf(3.0f), kBlack)) << "above the point light's volume";
    EXPECT_TRUE(PixelIs(image, 32, 32, kBlack)) << "the cube's top, outside both lights";

    // Reading the colours separately shows that the black pixels above come from missing light and
    // not from missing geometry.
    const pixel_test::Image gbuffer = ReadGBufferTarget0();
    EXPECT_TRUE(PixelIs(gbuffer, 32, 32, kBlue)) << "the cube's colour in target 0";
    EXPECT_TRUE(PixelIs(gbuffer, PixelOf(-5.3f), row, kRed)) << "the plane's colour, lit or not";
}

TEST_F(DeferredRenderGLES, AForwardOnlyMaterialIsDrawnAfterTheLightsAtItsOwnColour)
{
    Material* cube = AddScene();
    cube->SetColor(PropertyNameToIndex("_Color"), ColorRGBAf(0, 1, 0, 1));
    SharedMaterialData* data = cube->AcquireSharedData();
    ASSERT_NE(data, nullptr);
    // With its deferred pass disabled the cube's material has just the forward pass left to draw
    // with, while the plane's material, a separate one, keeps both. Release balances the Acquire
    // above.
    data->disabledPasses.push_back(Pictrix::GetPassTypeShaderTag(10));
    data->Release();
    const pixel_test::Image image = FrameWithLights();
    // The cube lies outside both lights, so the deferred route would have shown it black; green
    // can come only from the forward pass.
    EXPECT_TRUE(PixelIs(image, 32, 32, kGreen)) << "the leftover at its own colour, unlit";
    EXPECT_TRUE(PixelIs(image, PixelOf(3.0f), PixelOf(0.0f), kRed)) << "the deferred plane still lit";
    EXPECT_TRUE(PixelIs(image, PixelOf(-5.3f), PixelOf(0.0f), kBlack));
}

// With sampled depth the depth copy is the camera's depth texture: the cube's top lies nearer
// than the plane in it.
TEST_F(DeferredRenderGLES, TheDeferredDepthIsACopyOfTheDepthBuffer)
{
    GetGraphicsCaps().hasSampledDepth = true;
    Shader* depthShader = Keep(MakeDeferredShader(kDepthFinalProgram));
    ASSERT_NE(depthShader, nullptr);
    // Replaces the shader set by the fixture before the first frame. This final program ignores
    // the light buffer, so the lights have no influence on the expected colours.
    m_Graphics->GetBuiltinShaderSettingsForEditing(kBuiltinShaderDeferred).m_Shader = PPtr<Shader>(depthShader);
    AddScene();
    const pixel_test::Image image = FrameWithLights();
    // The final program sets red below a depth of 0.968 and green above 0.95. The cube's top falls
    // between the two and gets both, hence yellow; the plane, at about 0.973, gets green alone. A
    // depth of 0 would lack the green, so an empty texture cannot pass as the cube.
    const uint8_t nearer[3] = {255, 255, 0}, plane[3] = {0, 255, 0};
    EXPECT_TRUE(PixelIs(image, 32, 32, nearer)) << "the cube's top";
    EXPECT_TRUE(PixelIs(image, PixelOf(-4.0f), PixelOf(-4.0f), plane)) << "the plane";
}

// A shadowed spot light: the deferred light renders the light's map from its shadow job,
// and the plane stays dark where the cube blocks the light.
TEST_F(DeferredRenderGLES, AShadowedLightLeavesTheCastersShadowDarkOnThePlane)
{
    GetGraphicsCaps().hasSampledDepth = true;  // the light finds its pixels' depth in the copy
    // The settings must go into the level that is current, as shadows are drawn by its values. The
    // distance of 40 reaches well past the plane, which is 10 from the camera.
    QualitySetting& level = m_Quality->GetLevelsForEditing()[(size_t)m_Quality->GetCurrentIndex()];
    level.shadows = 1;
    level.shadowDistance = 40.0f;
    level.shadowCascades = 1;
    level.shadowResolution = 2;
    // This light program finds the world point through the inverse view-projection and looks it up
    // in the shadow map. It lowers the compared depth by 0.002, so a lit surface does not fail
    // against its own stored depth because of rounding.
    Shader* shading = Keep(MakeDeferredShader(kFinalProgram, kShadowedLightProgram));
    // Has to be replaced before AddScene, since AddMesh makes the materials from this member; both
    // the plane and the cube then have a caster pass.
    m_ObjectShader = Keep(MakeObjectShader(true));
    ASSERT_NE(shading, nullptr);
    ASSERT_NE(m_ObjectShader, nullptr);
    m_Graphics->GetBuiltinShaderSettingsForEditing(kBuiltinShaderDeferred).m_Shader = PPtr<Shader>(shading);
    AddScene();

    // A ray over the cube's far top edge (0.75, 2.25) meets the plane at x -4 + 4.75 * 6 / 3.75 =
    // 3.6, and one under the near bottom edge (-0.75, 0.75) at -4 + 3.25 * 6 / 5.25 = -0.29. The
    // shadow lies between them and is at most 0.75 * 1.6 = 1.2 wide to each side in z.
    const Vector3f position(-4.0f, 6.0f, 0.0f);
    // A hard-shadowed spot of a 100-degree cone, its frame's x axis +z, square to a light
    // shining in the x-y plane.
    SharedLightData* data = cameratest::NewLightData(kLightSpot, position, Vector3f(5.5f, -6.0f, 0.0f), 30.0f, 100.0f);
    Matrix4x4f frame = data->m_LocalToWorld;
    const Vector3f z(frame.Get(0, 2), frame.Get(1, 2), frame.Get(2, 2));
    // The light shines within the x-y plane, so its z axis has no z component and is square to (0,
    // 0, 1). The y axis is the cross product of z and x, which makes the three a proper rotation.
    const Vector3f x(0.0f, 0.0f, 1.0f), y(z.y, -z.x, 0.0f);
    for (int r = 0; r < 3; ++r)
    {
        // Replaces the first two columns only; the third keeps the direction and the fourth the
        // position. (&x.x)[r] reads the vector's components in order.
        frame.Get(r, 0) = (&x.x)[r];
        frame.Get(r, 1) = (&y.x)[r];
    }
    Matrix4x4f inverse;
    Matrix4x4f::InvertGeneral3D(frame, inverse);
    // The inverse is computed from the changed frame and handed over with it, because the two must
    // describe the same placement. Precalc follows once the shadow type is set too, and the record
    // is described last so that it picks all of this up.
    data->SetMatrices(frame, inverse);
    data->m_Shadows.m_Type = kShadowHard;
    data->Precalc();
    const ActiveLight record = cameratest::DescribeActiveLight(*data);
    cameratest::ShadowedLightLighting lighting(record);

    ILighting* previous = GetILighting();
    SetILighting(&lighting);
    const pixel_test::Image image = Frame({m_Camera});
    SetILighting(previous);
    const int row = PixelOf(0.0f);
    // The samples bracket the shadow: x 2 lies inside its -0.29 to 3.6, -3 and 5 lie on either
    // side of it, and z 2.5 is beyond its half width of 1.2. All of them are inside the light's
    // cone, and the cube hides none of them from the camera.
    EXPECT_TRUE(PixelIs(image, PixelOf(2.0f), row, kBlack)) << "in the cube's shadow";
    EXPECT_TRUE(PixelIs(image, PixelOf(-3.0f), row, kRed)) << "up-light of the cube";
    EXPECT_TRUE(PixelIs(image, PixelOf(5.0f), row, kRed)) << "past the shadow";
    EXPECT_TRUE(PixelIs(image, PixelOf(2.0f), PixelOf(2.5f), kRed)) << "beside the shadow";
    EXPECT_EQ(m_Camera->GetShadowMapCache().GetCount(), 0) << "given back after the render";

    // The cube casting no shadow (the plane's own still fills the map): lit there too.
    GameObject* cube = dynamic_cast<GameObject*>(Object::IDToPointer(m_GameObjects.back()));
    ASSERT_NE(cube, nullptr);
    // Everything else stays the same, so a pixel that turns from black to red shows that the
    // cube's entry in the shadow map made the dark area, not the light's shape or range.
    cube->QueryComponent<MeshRenderer>()->SetShadowCastingMode(0);
    SetILighting(&lighting);
    const pixel_test::Image unshadowed = Frame({m_Camera});
    SetILighting(previous);
    EXPECT_TRUE(PixelIs(unshadowed, PixelOf(2.0f), row, kRed)) << "no caster above it";
    // The test's own reference, given back once the second frame no longer needs the light.
    data->Release();
}

// Behind the threaded device client the same frame: its render jobs, targets, stencil states
// and depth copy go through the client's command stream.
TEST_F(DeferredRenderGLES, BehindTheThreadedClientTheFrameIsTheSame)
{
    AddScene();
    const pixel_test::Image direct = FrameWithLights();
    // The scene made on the plain device is taken down before the client takes over, so that what
    // the second frame uses is created through the client. The lights stay, as they belong to the
    // fixture, and both frames see the same ones.
    ReleaseScene();
    SetRealGfxDevice(device);
    GfxDeviceClient* client = MORVA_NEW(GfxDeviceClient, kMemGfxDevice)(kMemGfxDevice, true, 0, 0x400000);
    // The real device is attached and the worker started before the client becomes the current
    // device; from then on graphics calls on this thread are recorded for the worker.
    client->AttachRealDevice(device, false);
    ASSERT_TRUE(client->StartWorkerThread());
    SetGfxDevice(client);
    {
        MakeShadersAndCamera();
        AddScene();
        ILighting* previous = GetILighting();
        SetILighting(&m_Lighting);
        // The camera is rendered directly here and the target read through the client, so that
        // both the drawing and the read-back pass through the command stream.
        m_Camera->StandaloneRender(kCameraRenderSetTargets, nullptr, "", &Camera::GetDefaultPerformRenderFunction());
        SetILighting(previous);
        RenderTexture::SetActive(nullptr);
        const pixel_test::Image behind = cameratest::ReadActiveTarget(*client, kSize, kSize);
        // An exact comparison of all bytes: the same scene on the same device should not differ
        // even by rounding.
        EXPECT_EQ(memcmp(behind.rgba.data(), direct.rgba.data(), direct.rgba.size()), 0) << "the same pixels";
        EXPECT_TRUE(PixelIs(behind, PixelOf(3.0f), PixelOf(0.0f), kRed));
        // Still inside the client's lifetime, so that resources created through it are also
        // destroyed through it.
        ReleaseScene();
    }
    // The queued commands are completed first, then the plain device becomes current again and the
    // client is deleted. Taking back thread ownership comes last, since the worker held the device
    // and TearDown uses it from this thread.
    client->Finish();
    SetGfxDevice(device);
    MORVA_DELETE(client, kMemGfxDevice);
    SetRealGfxDevice(nullptr);
    device->AcquireThreadOwnership();
}

// [SECTION] Legacy deferred lighting
// The same camera and plane rendered with path 2. The base pass writes only its stencil (and
// some normals); the light pass multiplies the white light buffer by one half where the
// stencil says the pixel lies in the light's volume; the final pass shows the object's colour
// where the buffer says lit and the ambient times the buffer (white) elsewhere.
namespace
{
    const char kPrePassBaseProgram[] = MORVA_DEFERRED_TEST_VERTEX("")
        "#ifdef FRAGMENT\nprecision mediump float;\nout mediump vec4 morva_FragColor;\n"
        "void main()\n{\n    morva_FragColor = vec4(0.5, 1.0, 0.5, 0.0);\n}\n#endif\n";

    const char kPrePassFinalProgram[] = MORVA_DEFERRED_TEST_VERTEX("")
        "#ifdef FRAGMENT\nprecision mediump float;\nuniform highp vec4 _ScreenParams;\nuniform mediump vec4 _Color;\n"
        "uniform mediump vec4 morva_Ambient;\nuniform mediump sampler2D _LightBuffer;\n"
        "out mediump vec4 morva_FragColor;\n"
        "void main()\n{\n    mediump vec3 light = texture(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb;\n"
        "    morva_FragColor = vec4(light.r < 0.75 ? _Color.rgb : morva_Ambient.rgb * light, 1.0);\n}\n#endif\n";

    Shader* MakePrePassObjectShader()
    {
        shaderkit::ShaderBuilder builder("Test/PrePassObject");
        builder.Property("_Color", "Color", 0, kWhite4);
        builder.SubShader();
        // make_pair turns the string arrays into pointers, so the two pairs have the same type
        // although the texts differ in length; the list in the loop needs that.
        for (const auto& pass : {std::make_pair("PREPASSBASE", kPrePassBaseProgram),
                                 std::make_pair("PREPASSFINAL", kPrePassFinalProgram)})
        {
            // Character 7 tells the two names apart: PREPASSBASE has B there and PREPASSFINAL has
            // F.
            builder.Pass(pass.first).Tag("LightMode", pass.first[7] == 'B' ? "PrePassBase" : "PrePassFinal");
            builder.State().zTest = shaderkit::Constant(4);
            builder.State().zWrite = shaderkit::Constant(1);
            builder.State().culling = shaderkit::Constant(0);
            Program(builder, pass.second);
        }
        builder.Platform(9);
        return shaderkit::ReadBackShader(builder.Build());
    }

    // With neither pre-pass nor final pass, an object with this shader cannot take part in the
    // light pre-pass and is left for forward drawing.
    Shader* MakeForwardOnlyShader()
    {
        shaderkit::ShaderBuilder builder("Test/ForwardOnly");
        builder.Property("_Color", "Color", 0, kWhite4);
        builder.SubShader();
        builder.Pass("FORWARD").Tag("LightMode", "ForwardBase");
        builder.State().zTest = shaderkit::Constant(4);
        builder.State().zWrite = shaderkit::Constant(1);
        builder.State().culling = shaderkit::Constant(0);
        Program(builder, kForwardProgram);
        builder.Platform(9);
        return shaderkit::ReadBackShader(builder.Build());
    }

    // Passes 0 (without HDR) and 1: one half, multiplied in by the blend the path sets.
    Shader* MakeLightPrePassShader()
    {
        shaderkit::ShaderBuilder builder("Test/LightPrePass");
        builder.Property("_SrcBlend", "Source blend", 2, kOne);
        builder.Property("_DstBlend", "Destination blend", 2, kZero);
        builder.Property("_LightBuffer", "Light buffer", 4, nullptr, "white", 2);
        builder.SubShader();
        // Both passes get the same program and blend, so the expected pixels do not depend on
        // whether the path picks the HDR one.
        for (const char* name : {"LDR", "HDR"})
        {
            builder.Pass(name);
            SerializedShaderState& light = builder.State();
            light.zWrite = shaderkit::Constant(0);
            light.rtBlend[0].srcBlend = shaderkit::ByProperty("_SrcBlend");
            light.rtBlend[0].destBlend = shaderkit::ByProperty("_DstBlend");
            light.rtBlend[0].srcBlendAlpha = shaderkit::ByProperty("_SrcBlend");
            light.rtBlend[0].destBlendAlpha = shaderkit::ByProperty("_DstBlend");
            Program(builder, kLightProgram);
        }
        builder.Platform(9);
        return shaderkit::ReadBackShader(builder.Build());
    }

    // Adds a sky colour with three different channels, so that ambient pixels cannot be mistaken
    // for the red plane or a black background, and swapped channels would show.
    class AmbientLighting : public DeferredLighting
    {
    public:
        ColorRGBAf GetAmbientSkyColor() const override { return ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f); }
    };

    class LegacyDeferredGLES : public DeferredRenderGLES
    {
    protected:
        void SetUp() override
        {
            // The base sets up the deferred path completely; the steps below then change the path
            // to 2 and replace the object shader. Shaders the base made stay recorded in objects
            // and are deleted with the rest.
            DeferredRenderGLES::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            ASSERT_TRUE(GetGraphicsCaps().hasPrePassRenderLoop) << "the light pre-pass on OpenGL ES";
            for (int tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
                m_Graphics->GetTierSettingsForEditing(tier).renderingPath = 2;
            ForgetLegacyDeferredMaterial();
            m_ObjectShader = Keep(MakePrePassObjectShader());
            m_ForwardShader = Keep(MakeForwardOnlyShader());
            Shader* light = Keep(MakeLightPrePassShader());
            ASSERT_NE(m_ObjectShader, nullptr);
            ASSERT_NE(m_ForwardShader, nullptr);
            ASSERT_NE(light, nullptr);
            m_Graphics->GetBuiltinShaderSettingsForEditing(kBuiltinShaderLegacyDeferred).m_Mode = 1;
            m_Graphics->GetBuiltinShaderSettingsForEditing(kBuiltinShaderLegacyDeferred).m_Shader = PPtr<Shader>(light);
            // A separate list with the point light alone. The spot in m_Lighting plays no part
            // here, so the right half of the plane stays unlit.
            m_Ambient.Add(2, Vector3f(-3, 0.5f, 0), Vector3f(0, -1, 0), 1.5f, 0.1f);
        }
        void TearDown() override
        {
            if (device != nullptr)
            {
                // The material is deleted while it can still be fetched, then forgotten, and all
                // before the base removes the shader it was made from.
                if (Material* material = GetLegacyDeferredMaterial())
                    DeleteObjectInternal(material);
                ForgetLegacyDeferredMaterial();
            }
            DeferredRenderGLES::TearDown();
        }

        pixel_test::Image FrameWithPointLight()
        {
            ILighting* previous = GetILighting();
            SetILighting(&m_Ambient);
            pixel_test::Image image = Frame({m_Camera});
            SetILighting(previous);
            return image;
        }

        AmbientLighting m_Ambient;
        Shader* m_ForwardShader = nullptr;
    };
}

TEST_F(LegacyDeferredGLES, APointLightLightsThePlaneInsideItsRangeAndTheAmbientShowsOutside)
{
    AddMesh({Vector3f(-6, 0, -6), Vector3f(-6, 0, 6), Vector3f(6, 0, 6), Vector3f(6, 0, -6)}, {0, 1, 2, 2, 3, 0},
            ColorRGBAf(1, 0, 0, 1));
    ASSERT_EQ(m_Camera->GetRenderingPath(), 2);
    const pixel_test::Image image = FrameWithPointLight();
    const int row = PixelOf(0.0f);
    // The ambient colour as bytes: 0.25, 0.5 and 0.75 times 255 are 63.75, 127.5 and 191.25. The
    // untouched light buffer holds 1 and leaves them as they are.
    const uint8_t ambient[3] = {64, 128, 191};
    EXPECT_TRUE(PixelIs(image, PixelOf(-3.0f), row, kRed)) << "inside the point light's range";
    EXPECT_TRUE(PixelIs(image, PixelOf(3.0f), row, ambient)) << "outside: the ambient times white";
    EXPECT_TRUE(PixelIs(image, PixelOf(-3.0f), PixelOf(3.5f), ambient)) << "above the light's volume";
}

TEST_F(LegacyDeferredGLES, AForwardOnlyMaterialIsDrawnAfterTheFinalPassAtItsOwnColour)
{
    AddMesh({Vector3f(-6, 0, -6), Vector3f(-6, 0, 6), Vector3f(6, 0, 6), Vector3f(6, 0, -6)}, {0, 1, 2, 2, 3, 0},
            ColorRGBAf(1, 0, 0, 1));
    Shader* saved = m_ObjectShader;
    // Swapped for the cube only, and restored below, because AddMesh takes its shader from this
    // member.
    m_ObjectShader = m_ForwardShader;
    std::vector<Vector3f> points;
    std::vector<int32_t> indices;
    Box(Vector3f(0, 1.5f, 0), Vector3f(0.75f, 0.75f, 0.75f), points, indices);
    AddMesh(points, indices, ColorRGBAf(0, 1, 0, 1));
    m_ObjectShader = saved;
    const pixel_test::Image image = FrameWithPointLight();
    EXPECT_TRUE(PixelIs(image, 32, 32, kGreen)) << "the leftover at its own colour";
    EXPECT_TRUE(PixelIs(image, PixelOf(-3.0f), PixelOf(0.0f), kRed)) << "the plane still lit";
}

// On OpenGL ES 3 the path copies the depth into "Deferred Depth", the depth texture the lights
// and later passes read: a transparent overlay shows the plane's depth (0.9729 at distance 10)
// in green and the clear value in blue.
TEST_F(LegacyDeferredGLES, OpenGLES3CopiesTheDepthIntoTheDepthTexture)
{
    static const char kShowDepth[] = MORVA_DEFERRED_TEST_VERTEX("")
        "#ifdef FRAGMENT\nprecision highp float;\nuniform highp vec4 _ScreenParams;\n"
        "uniform highp sampler2D _CameraDepthTexture;\nout mediump vec4 morva_FragColor;\n"
        "void main()\n{\n    highp float d = texture(_CameraDepthTexture, gl_FragCoord.xy / _ScreenParams.xy).r;\n"
        "    morva_FragColor = vec4(0.0, abs(d - 0.9729) < 0.002 ? 1.0 : 0.0, d > 0.999 ? 1.0 : 0.0, 1.0);\n}\n#endif\n";
    shaderkit::ShaderBuilder builder("Test/ShowDepth");
    // Set on the subshader, before a pass is opened. The transparent queue draws the overlay after
    // the opaque plane, when the depth texture has been filled.
    builder.SubShader().Tag("Queue", "Transparent");
    builder.Pass("SHOW");
    // The overlay must cover every pixel it touches without regard to the depth already there, and
    // without adding its own; the colour then comes from the texture alone.
    builder.State().zTest = shaderkit::Constant(8);
    builder.State().zWrite = shaderkit::Constant(0);
    builder.State().culling = shaderkit::Constant(0);
    Program(builder, kShowDepth);
    builder.Platform(9);
    Shader* overlay = Keep(shaderkit::ReadBackShader(builder.Build()));
    ASSERT_NE(overlay, nullptr);
    ASSERT_EQ(device->GetRendererCode(), kGfxRendererOpenGLES3x);
    AddMesh({Vector3f(-4, 0, -4), Vector3f(-4, 0, 4), Vector3f(4, 0, 4), Vector3f(4, 0, -4)}, {0, 1, 2, 2, 3, 0},
            ColorRGBAf(1, 0, 0, 1));
    Shader* saved = m_ObjectShader;
    m_ObjectShader = overlay;
    // At height 5 the view is only 5 * tan 30 = 2.89 wide to each side, so a half size of 8 covers
    // the whole image, including the places where the plane is missing.
    AddMesh({Vector3f(-8, 5, -8), Vector3f(-8, 5, 8), Vector3f(8, 5, 8), Vector3f(8, 5, -8)}, {0, 1, 2, 2, 3, 0},
            ColorRGBAf(1, 1, 1, 1));
    m_ObjectShader = saved;
    const pixel_test::Image image = FrameWithPointLight();
    const uint8_t plane[3] = {0, 255, 0}, cleared[3] = {0, 0, 255};
    EXPECT_TRUE(PixelIs(image, PixelOf(2.0f), PixelOf(0.0f), plane)) << "the plane's depth";
    // This plane ends at x -4, so at -5 nothing was drawn before the overlay and the copy still
    // holds the cleared depth, above the 0.999 limit. At x 2 the plane is there and its depth is
    // within 0.002 of 0.9729.
    EXPECT_TRUE(PixelIs(image, PixelOf(-5.0f), PixelOf(0.0f), cleared)) << "beyond the plane: depth 1";
}

}  // namespace deferred_render_gles_tests
