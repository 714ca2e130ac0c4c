// The projector component: its stored form and former field names, the clamps of its
// frustum, its place in the render manager's projector list by render queue, its matrices,
// and its render node: which renderer nodes it lists, its record in the queue's pages, its
// draw over the listed nodes and the material reference its clean-up gives back.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Math/BitField.h"
#include "Runtime/Core/Math/Matrix4x4Ops.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Lighting/Projector.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Serialize/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRuntimeAccess.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace projector_tests
{

namespace
{
    // A projector as older data stored it, under the former names.
    struct StoredOldProjector
    {
        // These starting values differ from the ones Reset gives, such as near 1 against 0.1, far
        // 50 against 100 and size 4 against 10. A field that the read fails to match by name
        // therefore shows up as a default in the checks.
        PPtr<GameObject> gameObject;
        uint8_t enabled = 1;
        float nearClip = 1.0f, farClip = 50.0f, fov = 30.0f, aspect = 2.0f;
        bool orthographic = true;
        float size = 4.0f;
        PPtr<Material> material;
        uint32_t ignore = 0x100u;

        static const char* GetTypeString() { return "Projector"; }
        static constexpr bool kMightContainPPtr = true;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Written as version 1, one below the version 2 the current component reports, so the
            // reader is handed data it has to convert.
            transfer.SetVersion(1);
            transfer.Transfer(gameObject, "m_GameObject");
            transfer.Transfer(enabled, "m_Enabled");
            // The enabled flag is a single byte, so the stream is padded here before the floats.
            // The bool further down needs the same padding before the size that follows it.
            transfer.Align();
            transfer.Transfer(nearClip, "m_NearClipPlane");
            transfer.Transfer(farClip, "m_FarClipPlane");
            transfer.Transfer(fov, "m_FieldOfView");
            transfer.Transfer(aspect, "m_AspectRatio");
            // This name and the size's name below are spelled differently from the current fields,
            // which the stored form test lists as m_Orthographic and m_OrthographicSize. The near,
            // far, field of view and aspect names are the same in both forms.
            transfer.Transfer(orthographic, "m_IsOrthoGraphic");
            transfer.Align();
            transfer.Transfer(size, "m_OrthoGraphicSize");
            transfer.Transfer(material, "m_Material");
            // The mask goes through a temporary BitField, so that it is stored with that type's
            // own layout and not as a bare integer. Nothing is copied back into ignore, so this
            // Transfer serves for writing the old data out and not for reading it.
            BitField mask(ignore);
            transfer.Transfer(mask, "m_IgnoreLayers");
        }
    };

    class ProjectorTest : public lightingtest::LightingFixture
    {
    protected:
        // Makes a projector that sits on no game object, for tests that look at stored values or
        // clamps alone. Creating it by type does not go through AddComponentUnchecked, so Reset is
        // called here to put the default values in place. Its ID goes into m_Loose because
        // DestroyGameObjects has no object through which to reach it.
        Projector* MakeLooseProjector()
        {
            Projector* projector = static_cast<Projector*>(Object::CreateInstanceOfType(
                ::TypeOf<Projector>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            projector->Reset();
            m_Loose.push_back(projector->GetInstanceID());
            return projector;
        }

        // A projector on a new object; its material (queue, or none when negative) set
        // before it is enabled.
        Projector* MakeProjector(const char* name, int queue)
        {
            GameObject* go = MakeObjectAt(name, Vector3f(0, 0, 0));
            // The object stays inactive while the component is added and given its material.
            // SetActive(true) at the end then enables the projector with its queue already known,
            // so the order of the MakeProjector calls is also the order of enabling that the
            // registration test relies on.
            go->SetActive(false);
            Projector* projector = static_cast<Projector*>(AddComponentUnchecked(*go, ::TypeOf<Projector>()));
            // With a negative queue the projector keeps no material at all. That is a case of its
            // own: the registration test expects such a projector to be listed under 2501.
            if (queue >= 0)
            {
                Material* material = MORVA_NEW(Material, kMemMaterial)(kMemMaterial, kCreateObjectDefault);
                material->AssignNewInstanceID();
                material->SetCustomRenderQueue(queue);
                m_Loose.push_back(material->GetInstanceID());
                projector->SetMaterial(PPtr<Material>(material));
            }
            go->SetActive(true);
            return projector;
        }

        // (queue, projector) of the render manager's list, in order.
        static std::vector<std::pair<int, Object*>> Registered()
        {
            // The pairs hold Object pointers, so comparing two lists checks which projector stands
            // at each place and not just its values. The queue comes from the manager's list
            // through the out parameter, which makes it the key the projector was sorted by and
            // not the material's own queue: 2000 there reads 2501 here.
            std::vector<std::pair<int, Object*>> out;
            RenderManager& manager = GetRenderManager();
            for (int i = 0; i < manager.GetProjectorCount(); ++i)
            {
                int queue = 0;
                Object* projector = manager.GetProjector(i, &queue);
                out.emplace_back(queue, projector);
            }
            return out;
        }
    };
}

// [SECTION] Stored form
TEST_F(ProjectorTest, TheStoredFormListsItsFieldsInOrderAtVersion2)
{
    Projector* projector = MakeLooseProjector();
    TypeTree tree;
    GenerateTypeTree(*projector, tree);
    // The root's version and the names below belong together: data stored under version 1 is what
    // the next test feeds in with the former names. Renaming or reordering a field changes the
    // stored form and has to be matched here.
    EXPECT_EQ(tree.Root().GetNode().version, 2);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"m_GameObject", "PPtr<GameObject>"}, {"m_Enabled", "UInt8"}, {"m_NearClipPlane", "float"},
        {"m_FarClipPlane", "float"}, {"m_FieldOfView", "float"}, {"m_AspectRatio", "float"},
        {"m_Orthographic", "bool"}, {"m_OrthographicSize", "float"}, {"m_Material", "PPtr<Material>"},
        {"m_IgnoreLayers", "BitField"},
    };
    EXPECT_EQ(cameratest::StoredFields(*projector), expected);
    EXPECT_EQ(tree.Root().FindChild("m_IgnoreLayers").GetNode().version, 2);
    // The values that Reset leaves behind. The clamp cases and the old data are chosen against
    // them, so a changed default can weaken those tests without failing them.
    EXPECT_EQ(projector->GetNearClipPlane(), 0.1f);
    EXPECT_EQ(projector->GetFarClipPlane(), 100.0f);
    EXPECT_EQ(projector->GetFieldOfView(), 60.0f);
    EXPECT_EQ(projector->GetOrthographicSize(), 10.0f);
    EXPECT_EQ(projector->GetIgnoreLayers(), 0u);
}

TEST_F(ProjectorTest, FormerFieldNamesReadIntoTheCurrentFields)
{
    StoredOldProjector stored;
    Projector* projector = MakeLooseProjector();
    // The read goes through the conversion path, which has to find fields by name, as two names of
    // the stored data do not exist in the current form.
    cameratest::ConvertingReadFrom(*projector, stored);
    // The flag and the size come from the two renamed fields, while the aspect ratio shows that a
    // field with an unchanged name still arrives. The mask 0x100 is bit 8 alone and must survive
    // the BitField conversion without shifting.
    EXPECT_TRUE(projector->GetOrthographic());
    EXPECT_EQ(projector->GetOrthographicSize(), 4.0f);
    EXPECT_EQ(projector->GetAspectRatio(), 2.0f);
    EXPECT_EQ(projector->GetIgnoreLayers(), 0x100u);
}

// [SECTION] Clamps
TEST_F(ProjectorTest, TheConsistencyCheckKeepsTheFrustumUsable)
{
    // Rules behind the rows: far keeps a distance of at least 0.01 from near. An orthographic
    // projector may have far below near, so 5 and 4.995 become 5 and 4.99 with the sign of the gap
    // kept, and its near plane may be negative. A perspective one needs near at 0.01 or more and
    // far in front of it, so 0 and 0 become 0.01 and 0.02, and 2 and 1 become 2 and 2.01.
    const struct
    {
        bool orthographic;
        float nearClip, farClip, fov, size;
        // Field of view and size are held away from zero by 1e-8 with their sign kept: 0 becomes
        // 1e-8, and -1e-9 becomes -1e-8.
        float expNear, expFar, expFov, expSize;
    } cases[] = {
        {true, 5.0f, 5.0f, 60.0f, 10.0f, 5.0f, 5.01f, 60.0f, 10.0f},
        {true, 5.0f, 4.995f, 60.0f, 10.0f, 5.0f, 4.99f, 60.0f, 10.0f},
        {true, -1.0f, 3.0f, 60.0f, 0.0f, -1.0f, 3.0f, 60.0f, 1e-8f},
        {false, 0.0f, 0.0f, 0.0f, 10.0f, 0.01f, 0.02f, 1e-8f, 10.0f},
        {false, 0.3f, 100.0f, -1e-9f, -1e-9f, 0.3f, 100.0f, -1e-8f, -1e-8f},
        {false, 2.0f, 1.0f, 45.0f, 1.0f, 2.0f, 2.01f, 45.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        Projector* projector = MakeLooseProjector();
        projector->SetOrthographic(c.orthographic);
        projector->SetNearClipPlane(c.nearClip);
        projector->SetFarClipPlane(c.farClip);
        projector->SetFieldOfView(c.fov);
        projector->SetOrthographicSize(c.size);
        // The aspect ratio is zero in each row, so its clamp to 1e-8 is checked once for every
        // combination of the other values.
        projector->SetAspectRatio(0.0f);
        // The check is run after the last setter, because the limit for far depends on the final
        // near plane and on the orthographic flag together.
        projector->CheckConsistency();
        EXPECT_FLOAT_EQ(projector->GetNearClipPlane(), c.expNear) << c.orthographic << " " << c.nearClip;
        EXPECT_FLOAT_EQ(projector->GetFarClipPlane(), c.expFar) << c.orthographic << " " << c.farClip;
        EXPECT_FLOAT_EQ(projector->GetFieldOfView(), c.expFov);
        EXPECT_FLOAT_EQ(projector->GetOrthographicSize(), c.expSize);
        EXPECT_FLOAT_EQ(projector->GetAspectRatio(), 1e-8f);
    }
}

// [SECTION] Registration
TEST_F(ProjectorTest, ProjectorsRegisterByQueueWithTheGeometryQueueMovedBehindIt)
{
    // The projectors are made out of queue order on purpose, so the expected list cannot come
    // about by plain appending. Queue 2000 is moved to 2501 and so lands behind 2001, while 1000
    // and 2001 keep their values. Geometry comes before None within 2501 because it was enabled
    // first.
    Projector* geometry = MakeProjector("Geometry", 2000);
    Projector* later = MakeProjector("Later", 2001);
    Projector* none = MakeProjector("None", -1);
    Projector* early = MakeProjector("Early", 1000);
    EXPECT_EQ(Registered(), (std::vector<std::pair<int, Object*>>{
                                {1000, early}, {2001, later}, {2501, geometry}, {2501, none}}))
        << "equal queues in the order they were enabled";
    // Disabling takes out just this entry and leaves the order of the rest. Enabling again is a
    // fresh insertion, so the projector loses its former place in front of None.
    geometry->SetEnabled(false);
    EXPECT_EQ(Registered(), (std::vector<std::pair<int, Object*>>{{1000, early}, {2001, later}, {2501, none}}));
    geometry->SetEnabled(true);
    EXPECT_EQ(Registered().back(), (std::pair<int, Object*>{2501, geometry})) << "enabled again: last of its queue";
    // Destroying the objects has to take the projectors out of the manager too, as the list would
    // otherwise keep pointers to destroyed components.
    DestroyGameObjects();
    EXPECT_TRUE(Registered().empty());
}

// [SECTION] Matrices
namespace
{
    // Multiplies the matrix by (p, 1) row by row and keeps w. The caller divides where it needs
    // to, since a perspective projection puts the depth scale in w, and the culling check needs w
    // itself.
    Vector4f Transform4(const Matrix4x4f& m, const Vector3f& p)
    {
        Vector4f out;
        out.x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3);
        out.y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3);
        out.z = m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3);
        out.w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
        return out;
    }
}

TEST_F(ProjectorTest, TheMatricesMapTheFrustumToTextureSpaceAndTheForwardDistanceToX)
{
    // Worked rows: at 90 degrees the half height equals the distance, so at z 6 with aspect 2 the
    // half extents are 12 by 6. The point (6, -3) then gives u = 0.5 + 6 / 24 = 0.75 and v = 0.5 -
    // 3 / 12 = 0.25. Orthographic size 2 with aspect 2 has half extents 4 by 2 at any depth, so
    // (2, 1) gives 0.75 for both and (-4, -2) lands on the corner at 0.
    const struct
    {
        bool orthographic;
        float fov, size, aspect;
        Vector3f position, scale, point;  // the point relative to the projector
        float u, v;
    } cases[] = {
        {false, 90.0f, 1.0f, 1.0f, Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(0, 0, 6), 0.5f, 0.5f},
        {false, 90.0f, 1.0f, 1.0f, Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(3, 0, 6), 0.75f, 0.5f},
        {false, 90.0f, 1.0f, 2.0f, Vector3f(1, 2, -5), Vector3f(3, 3, 3), Vector3f(6, -3, 6), 0.75f, 0.25f},
        {true, 60.0f, 2.0f, 2.0f, Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(2, 1, 5), 0.75f, 0.75f},
        {true, 60.0f, 2.0f, 2.0f, Vector3f(0, 4, 0), Vector3f(2, 2, 2), Vector3f(-4, -2, 8), 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        // Each row gets a new projector without a material, since the matrices depend on the
        // transform and the frustum values alone.
        Projector* projector = MakeProjector("Projector", -1);
        Transform& transform = *projector->GetGameObject().QueryComponent<Transform>();
        transform.SetPosition(c.position);
        transform.SetLocalScale(c.scale);
        projector->SetOrthographic(c.orthographic);
        projector->SetFieldOfView(c.fov);
        projector->SetOrthographicSize(c.size);
        projector->SetAspectRatio(c.aspect);
        projector->SetNearClipPlane(1.0f);
        projector->SetFarClipPlane(11.0f);
        ProjectorMatrices m;
        projector->CalculateMatrices(m);
        const Vector3f world = c.position + c.point;  // the scale never enters
        const Vector4f uv = Transform4(m.projection, world);
        EXPECT_NEAR(uv.x / uv.w, c.u, 1e-5f) << c.orthographic << " " << c.point.x;
        EXPECT_NEAR(uv.y / uv.w, c.v, 1e-5f) << c.orthographic << " " << c.point.y;
        // Two different depth scales are checked. The distance matrix divides by the far plane and
        // starts at the projector itself, so z 6 gives 6 / 11. The clip matrix runs from 0 at the
        // near plane to 1 at the far plane, so the same point gives (6 - 1) / 10 = 0.5.
        EXPECT_NEAR(Transform4(m.distance, world).x, c.point.z / 11.0f, 1e-5f);
        EXPECT_NEAR(Transform4(m.clip, world).x, (c.point.z - 1.0f) / 10.0f, 1e-5f);
        // The culling matrix maps to clip space, where a point between the planes has a positive w
        // and a z within -w to w. The small factor allows for float rounding.
        const Vector4f clip = Transform4(m.culling, world);
        EXPECT_GT(clip.w, 0.0f) << "in front: inside the clip volume";
        EXPECT_LE(fabsf(clip.z), clip.w * 1.00001f);
    }
}

// [SECTION] Render node
namespace
{
    // Pass applications as (shader name, pass); pass s_RefusedPass cannot be applied.
    std::vector<std::pair<std::string, int>> s_Applied;
    // Holds a pass index that RecordPass refuses. At -1 it matches no pass, so each one is
    // accepted.
    int s_RefusedPass = -1;
    // Stands in for the device side of applying a pass. It records the call before deciding, so a
    // refused pass still appears in s_Applied. The return value is -1 for a refusal or else the
    // channel mask, and the 7 must turn up again in the node's draw.
    int RecordPass(Shader& shader, int, int pass, uint32_t, const ShaderPropertySheet*, ShaderPassContext&, int)
    {
        s_Applied.emplace_back(shader.GetName(), pass);
        return pass == s_RefusedPass ? -1 : 7;
    }

    // What a renderer node's own draw was asked, with the projector matrix bound then.
    struct NodeDraw
    {
        uint32_t node;
        uint32_t channels;
        int subMesh;
        Matrix4x4f projector;
        Matrix4x4f world;
    };
    std::vector<NodeDraw> s_Draws;
    void RecordNodeDraw(const void*, const RenderNode*, uint32_t nodeIndex, uint32_t channels, int subMesh)
    {
        // The matrices are read from the device during the call itself, because the projector's
        // draw sets them anew for each listed node and puts the earlier world matrix back at the
        // end.
        GfxDevice& device = GetGraphicsDevice();
        s_Draws.push_back(NodeDraw{nodeIndex, channels, subMesh,
                                   device.GetBuiltinParamValues().GetMatrix(kShaderMatProjector), device.GetWorldMatrix()});
    }

    class ProjectorNodeTest : public ProjectorTest
    {
    protected:
        void SetUp() override
        {
            // The base fixture is set up first. The recorders are file-level variables that
            // outlive a test, so they are emptied here, and the current camera is set because no
            // projector node is made without one.
            ProjectorTest::SetUp();
            s_Applied.clear();
            s_Draws.clear();
            s_RefusedPass = -1;
            SetShaderPassApplyFunction(&RecordPass);
            m_Camera = MakeCamera();
            GetRenderManager().SetCurrentCamera(m_Camera);
            m_Shader = MakeShader("Test/Projection", 2, false);
        }
        void TearDown() override
        {
            // The queue is cleared before the base fixture is torn down: clearing runs the nodes'
            // clean-up, which gives back the reference to the material's shared data. The pass
            // function is then unhooked, so RecordPass does not stay installed for other tests.
            m_Queue.Clear();
            SetShaderPassApplyFunction(nullptr);
            ProjectorTest::TearDown();
        }

        // An awake shader of one sub-shader with passCount passes, tagged to be left out of
        // projections when asked.
        Shader* MakeShader(const char* name, int passCount, bool ignoreProjector)
        {
            SerializedSubShader sub;
            for (int i = 0; i < passCount; ++i)
            {
                SerializedPass pass;
                pass.m_State.m_Name = ("P" + std::to_string(i)).c_str();
                // Bits 1 and 2 of the mask name the same two program slots that the loop below
                // fills with an empty sub-program. The two have to change together.
                pass.m_ProgramMask = 0x6;
                for (int slot = 1; slot < 3; ++slot)
                    pass.m_Programs[slot].m_SubPrograms.emplace_back();
                sub.m_Passes.push_back(pass);
            }
            if (ignoreProjector)
                sub.m_Tags.tags[Pictrix::GetShaderTagID("IgnoreProjector")] = Pictrix::GetShaderTagID("True");
            threads_test::LogCapture quiet;  // the recording device makes no programs
            Shader* shader = MORVA_NEW(Shader, kMemShader)(kMemShader, kCreateObjectDefault);
            shader->AssignNewInstanceID();
            m_Loose.push_back(shader->GetInstanceID());
            // The parsed form and the name are filled in before the two awake steps, which run in
            // the order threaded, then main. The name is also what RecordPass reports, so it has
            // to be distinct for each shader a test tells apart.
            shader->GetParsedForm()->m_SubShaders.push_back(sub);
            shader->GetParsedForm()->m_Name = name;
            shader->SetName(name);
            shader->AwakeAfterLoadThreaded();
            shader->AwakeAfterLoad(0);
            return shader;
        }

        // A projector at the origin looking down +z, orthographic 2 by 2, 0.5 to 20, its
        // material on m_Shader.
        Projector* MakeOrthoProjector(const char* name = "Projector")
        {
            // The queue passed in is there to make MakeProjector create a material. It is then
            // replaced by -1, because AddProjectorNode hands the queue over itself.
            Projector* projector = MakeProjector(name, 2000);
            Material* material = projector->GetMaterial();
            material->SetShader(m_Shader);
            material->SetCustomRenderQueue(-1);
            projector->SetOrthographic(true);
            // The size is half the height, so 1 gives a frustum from -1 to 1.
            projector->SetOrthographicSize(1.0f);
            projector->SetNearClipPlane(0.5f);
            projector->SetFarClipPlane(20.0f);
            return projector;
        }

        // A renderer node with a box around center, on layer, with its own draw recorded.
        RenderNode& AddNode(const Vector3f& center, int layer)
        {
            RenderNode& node = m_Queue.AppendNode();
            // The box is half a unit wide in each direction and is what the frustum test sees. The
            // world matrix is set to the same centre, because the draw test multiplies it into the
            // projector matrix.
            node.worldAABB = AABB(center, Vector3f(0.25f, 0.25f, 0.25f));
            node.worldMatrix.SetTranslate(center);
            node.layer = layer;
            node.draw = &RecordNodeDraw;
            return node;
        }

        // The projector's node written at the end of the queue through the lighting
        // module; -1 for none.
        int AddProjectorNode(Projector& projector, int renderQueue = 2501)
        {
            ILighting* lighting = GetILighting();
            EXPECT_NE(lighting, nullptr);
            // The index is taken before the append, so it names the slot the new node will occupy.
            // The slot must exist when the lighting module is called, as the module writes into it
            // and does not append one.
            const int index = m_Queue.GetNodeCount();
            m_Queue.AppendNode();
            return lighting->AddProjectorRenderNode(projector, renderQueue, m_Queue, index, m_Results);
        }

        static const ProjectorRecord& RecordOf(const RenderNode& node)
        {
            return *static_cast<const ProjectorRecord*>(node.customData);
        }
        static std::vector<int> Listed(const RenderNode& node)
        {
            // The index list lies in the queue's pages, so it is copied out here and the result
            // stays usable after the queue is cleared. Both helpers may be used on a projector's
            // node alone, since other nodes carry no such record.
            const ProjectorRecord& record = RecordOf(node);
            return std::vector<int>(record.nodes, record.nodes + record.nodeCount);
        }

        Camera* m_Camera = nullptr;
        Shader* m_Shader = nullptr;
        RenderNodeQueue m_Queue{kMemTempJobAlloc};
        CullResults m_Results;
    };
}

TEST_F(ProjectorNodeTest, TheNodeListsTheRendererNodesInsideItsFrustumOutsideTheIgnoredLayers)
{
    Projector* projector = MakeOrthoProjector();
    projector->SetIgnoreLayers(1u << 8);
    AddNode(Vector3f(0, 0, 5), 0);      // 0: inside
    AddNode(Vector3f(0, 0, -5), 0);     // 1: behind
    AddNode(Vector3f(0.5f, 0, 10), 8);  // 2: inside, an ignored layer
    AddNode(Vector3f(3, 0, 5), 0);      // 3: beside
    AddNode(Vector3f(1.1f, 0, 19), 4);  // 4: its box reaches in at the corner
    AddNode(Vector3f(0, 0, 25), 0);     // 5: beyond far
    const Material* material = projector->GetMaterial();
    // The count is taken before the node is made, so the checks below measure exactly one added
    // reference, whatever else holds the shared data.
    const int references = material->GetSharedData()->GetReferenceCount();
    const int index = AddProjectorNode(*projector, 2600);
    // Six renderer nodes come first, so the projector's own node is number 6. Of those, node 4
    // spans x 0.85 to 1.35 and crosses the side at 1, while node 3 starts at 2.75 and stays out.
    // Node 2 lies inside and is dropped for its layer 8 alone.
    ASSERT_EQ(index, 6);
    const RenderNode& node = m_Queue.GetNode(index);
    EXPECT_EQ(node.nodeKind, kRenderNodeExtraNode);
    EXPECT_EQ(node.layer, 2600) << "ordered by its key in the list";
    EXPECT_EQ(node.draw, &ProjectorDrawNode);
    EXPECT_EQ(node.cleanup, &ProjectorReleaseNode);
    EXPECT_EQ(Listed(node), (std::vector<int>{0, 4}));
    const ProjectorRecord& record = RecordOf(node);
    EXPECT_EQ(record.material, material);
    EXPECT_EQ(record.sharedMaterial, material->GetSharedData());
    EXPECT_EQ(record.subShaderIndex, 0);
    EXPECT_EQ(record.passCount, 2);
    // The index list and the record share one stretch of memory with the list in front, so the
    // distance between them is the size of the list.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&record) - reinterpret_cast<const uint8_t*>(record.nodes), 8)
        << "two indices: 8 bytes, the record right behind";
    EXPECT_EQ(material->GetSharedData()->GetReferenceCount(), references + 1);
    m_Queue.Clear();
    EXPECT_EQ(material->GetSharedData()->GetReferenceCount(), references) << "the clean-up gave it back";
}

TEST_F(ProjectorNodeTest, TheIndexListTakesWholeEightByteStepsInTheQueuesPages)
{
    Projector* projector = MakeOrthoProjector();
    for (int i = 0; i < 3; ++i)
        AddNode(Vector3f(0, 0, 2.0f + (float)i), 0);
    const int index = AddProjectorNode(*projector);
    ASSERT_EQ(index, 3);
    const ProjectorRecord& record = RecordOf(m_Queue.GetNode(index));
    EXPECT_EQ(record.nodeCount, 3);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&record) - reinterpret_cast<const uint8_t*>(record.nodes), 16)
        << "12 bytes of indices rounded up to 16";
    // The rounding exists for this: behind three bare 4-byte indices the record would start at 12
    // and miss its 8-byte alignment.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&record) % 8, 0u);
}

TEST_F(ProjectorNodeTest, ProjectorNodesNeverListOtherProjectorNodes)
{
    Projector* first = MakeOrthoProjector("First");
    Projector* second = MakeOrthoProjector("Second");
    AddNode(Vector3f(0, 0, 5), 0);
    ASSERT_EQ(AddProjectorNode(*first), 1);
    // The first projector's node is given a box that would pass the second's frustum test. Its
    // absence from the list must then come from its kind and not from culling.
    m_Queue.GetNode(1).worldAABB = AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 1));  // inside the second's frustum
    ASSERT_EQ(AddProjectorNode(*second), 2);
    EXPECT_EQ(Listed(m_Queue.GetNode(2)), (std::vector<int>{0}));
}

TEST_F(ProjectorNodeTest, NoNodeWithoutMaterialCameraLayerOrRendererInRange)
{
    // Each row breaks one condition and keeps the others good, so a node that appears points at
    // the one rule that failed.
    const struct
    {
        const char* what;
        bool material, currentCamera, layerRendered, replacement, inRange;
    } cases[] = {
        {"no material", false, true, true, false, true},
        {"no current camera", true, false, true, false, true},
        {"the camera skips its layer", true, true, false, false, true},
        {"a replacement-shader camera", true, true, true, true, true},
        {"no renderer in range", true, true, true, false, false},
    };
    for (const auto& c : cases)
    {
        // Clearing drops the former row's nodes, so a renderer in range from one row cannot make
        // the next one succeed.
        m_Queue.Clear();
        Projector* projector = MakeOrthoProjector();
        // Layer 5 ties the projector to the culling mask below, which leaves out exactly that bit.
        // The renderer node stays on layer 0, so the row tests the projector's own layer.
        projector->GetGameObject().SetLayer(5);
        if (!c.material)
            projector->SetMaterial(PPtr<Material>());
        GetRenderManager().SetCurrentCamera(c.currentCamera ? m_Camera : nullptr);
        m_Camera->SetCullingMask(c.layerRendered ? 0xFFFFFFFFu : ~(1u << 5));
        m_Camera->SetReplacementShader(c.replacement ? m_Shader->GetInstanceID() : kInstanceIDNone, "");
        AddNode(Vector3f(0, 0, c.inRange ? 5.0f : -5.0f), 0);
        EXPECT_EQ(AddProjectorNode(*projector), -1) << c.what;
    }
    GetRenderManager().SetCurrentCamera(m_Camera);
}

TEST_F(ProjectorNodeTest, TheDrawRedrawsTheListedNodesWithEveryPassButTheIgnoringSlots)
{
    Projector* projector = MakeOrthoProjector();
    // Pass 1 of the projector's shader will be refused, which shows that a failed pass is skipped
    // and the draw carries on with the next node.
    s_RefusedPass = 1;
    Material* plain = Material::CreateMaterial(MakeShader("Test/Plain", 1, false), 0);
    Material* ignoring = Material::CreateMaterial(MakeShader("Test/Ignoring", 1, true), 0);
    m_Loose.push_back(plain->GetInstanceID());
    m_Loose.push_back(ignoring->GetInstanceID());
    // One array serves two nodes: the first takes slots 0 and 1, the second starts at slot 2. The
    // memory belongs to the queue, so it must not be used after Clear.
    RenderNodeMaterial* slots = static_cast<RenderNodeMaterial*>(m_Queue.AllocateCustomData(sizeof(RenderNodeMaterial) * 3));
    slots[0] = RenderNodeMaterial{plain->AcquireSharedData(), -1};
    slots[1] = RenderNodeMaterial{ignoring->AcquireSharedData(), -1};
    slots[2] = RenderNodeMaterial{plain->AcquireSharedData(), -1};
    RenderNode& single = AddNode(Vector3f(0, 0, 5), 0);
    single.materials = slots;
    single.materialCount = 2;
    RenderNode& batched = AddNode(Vector3f(0.5f, 0, 6), 0);
    batched.materials = slots + 2;
    batched.materialCount = 1;
    // The first number is the batch's first sub-mesh and the second its count. Slot 0 therefore
    // draws sub-mesh 3 and not 0.
    batched.staticBatchInfo = RenderNodeStaticBatchInfo{3, 1};
    // Three slots over a batch of one sub-mesh: the later slots draw the last one.
    RenderNode& shared = AddNode(Vector3f(-0.5f, 0, 7), 0);
    shared.staticBatchInfo = RenderNodeStaticBatchInfo{5, 1};
    RenderNodeMaterial* three = static_cast<RenderNodeMaterial*>(m_Queue.AllocateCustomData(sizeof(RenderNodeMaterial) * 3));
    for (int i = 0; i < 3; ++i)
        three[i] = RenderNodeMaterial{plain->AcquireSharedData(), -1};
    shared.materials = three;
    shared.materialCount = 3;
    const int index = AddProjectorNode(*projector);
    ASSERT_EQ(index, 3);

    GfxDevice& device = GetGraphicsDevice();
    Matrix4x4f view, world;
    // Both matrices get values that no node uses, so the last two checks can tell restored
    // matrices from ones left over from the draw.
    view.SetTranslate(Vector3f(0, 0, -3));
    world.SetTranslate(Vector3f(9, 9, 9));
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    const RenderNode* nodes = m_Queue.GetNodes();
    // The draw is called through the node's own pointer. The zero passed for the channels differs
    // from the 7 that the pass returns, so the check on channels shows which of them reaches the
    // listed nodes.
    nodes[index].draw(&m_Queue, nodes, (uint32_t)index, 0, 0);

    // The order shows nodes on the outside and passes on the inside: 0, 1 for each of three nodes.
    // Going pass by pass would give 0, 0, 0, 1, 1, 1.
    EXPECT_EQ(s_Applied, (std::vector<std::pair<std::string, int>>{
                             {"Test/Projection", 0}, {"Test/Projection", 1}, {"Test/Projection", 0},
                             {"Test/Projection", 1}, {"Test/Projection", 0}, {"Test/Projection", 1}}))
        << "every pass of the first sub-shader once per listed node";
    ASSERT_EQ(s_Draws.size(), 5u) << "the refused pass draws nothing, the ignoring slot is left out";
    // Pairs of node and sub-mesh. The plain slot of node 0 draws once, node 1 draws its batch's
    // sub-mesh 3, and the three slots of node 2 are held to the last sub-mesh of a batch of one,
    // which gives 5 three times: 1 + 1 + 3 = 5 draws.
    const std::vector<std::pair<uint32_t, int>> expected = {{0, 0}, {1, 3}, {2, 5}, {2, 5}, {2, 5}};
    const ProjectorRecord& record = RecordOf(nodes[index]);
    for (size_t i = 0; i < s_Draws.size(); ++i)
    {
        const NodeDraw& d = s_Draws[i];
        EXPECT_EQ(std::make_pair(d.node, d.subMesh), expected[i]) << i;
        EXPECT_EQ(d.channels, 7u) << "the pass's channels";
        // The bound matrix includes the node's world matrix, since the shader applies it to vertex
        // positions in the node's own space. The order matters: the projection stands on the left.
        Matrix4x4f bound = record.matrices.projection;
        bound *= nodes[d.node].worldMatrix;
        EXPECT_TRUE(MatricesApproximatelyEqual(d.projector, bound, 1e-6f)) << "projection times the node's world";
        EXPECT_TRUE(MatricesApproximatelyEqual(d.world, nodes[d.node].worldMatrix, 0.0f));
    }
    EXPECT_TRUE(MatricesApproximatelyEqual(device.GetViewMatrix(), view, 0.0f));
    EXPECT_TRUE(MatricesApproximatelyEqual(device.GetWorldMatrix(), world, 0.0f)) << "world and view restored";
}

}  // namespace projector_tests
