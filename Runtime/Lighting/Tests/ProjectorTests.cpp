// The projector component: its stored form and former field names, the clamps of its
// frustum, and its place in the render manager's projector list by render queue.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Math/BitField.h"
#include "Runtime/Lighting/Projector.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Material.h"

namespace projector_tests
{

namespace
{
    // A projector as older data stored it, under the former names.
    struct StoredOldProjector
    {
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
            transfer.SetVersion(1);
            transfer.Transfer(gameObject, "m_GameObject");
            transfer.Transfer(enabled, "m_Enabled");
            transfer.Align();
            transfer.Transfer(nearClip, "m_NearClipPlane");
            transfer.Transfer(farClip, "m_FarClipPlane");
            transfer.Transfer(fov, "m_FieldOfView");
            transfer.Transfer(aspect, "m_AspectRatio");
            transfer.Transfer(orthographic, "m_IsOrthoGraphic");
            transfer.Align();
            transfer.Transfer(size, "m_OrthoGraphicSize");
            transfer.Transfer(material, "m_Material");
            BitField mask(ignore);
            transfer.Transfer(mask, "m_IgnoreLayers");
        }
    };

    class ProjectorTest : public lightingtest::LightingFixture
    {
    protected:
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
            go->SetActive(false);
            Projector* projector = static_cast<Projector*>(AddComponentUnchecked(*go, ::TypeOf<Projector>()));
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
    EXPECT_EQ(tree.Root().GetNode().version, 2);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"m_GameObject", "PPtr<GameObject>"}, {"m_Enabled", "UInt8"}, {"m_NearClipPlane", "float"},
        {"m_FarClipPlane", "float"}, {"m_FieldOfView", "float"}, {"m_AspectRatio", "float"},
        {"m_Orthographic", "bool"}, {"m_OrthographicSize", "float"}, {"m_Material", "PPtr<Material>"},
        {"m_IgnoreLayers", "BitField"},
    };
    EXPECT_EQ(cameratest::StoredFields(*projector), expected);
    EXPECT_EQ(tree.Root().FindChild("m_IgnoreLayers").GetNode().version, 2);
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
    cameratest::ConvertingReadFrom(*projector, stored);
    EXPECT_TRUE(projector->GetOrthographic());
    EXPECT_EQ(projector->GetOrthographicSize(), 4.0f);
    EXPECT_EQ(projector->GetAspectRatio(), 2.0f);
    EXPECT_EQ(projector->GetIgnoreLayers(), 0x100u);
}

// [SECTION] Clamps
TEST_F(ProjectorTest, TheConsistencyCheckKeepsTheFrustumUsable)
{
    const struct
    {
        bool orthographic;
        float nearClip, farClip, fov, size;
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
        projector->SetAspectRatio(0.0f);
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
    Projector* geometry = MakeProjector("Geometry", 2000);
    Projector* later = MakeProjector("Later", 2001);
    Projector* none = MakeProjector("None", -1);
    Projector* early = MakeProjector("Early", 1000);
    EXPECT_EQ(Registered(), (std::vector<std::pair<int, Object*>>{
                                {1000, early}, {2001, later}, {2501, geometry}, {2501, none}}))
        << "equal queues in the order they were enabled";
    geometry->SetEnabled(false);
    EXPECT_EQ(Registered(), (std::vector<std::pair<int, Object*>>{{1000, early}, {2001, later}, {2501, none}}));
    geometry->SetEnabled(true);
    EXPECT_EQ(Registered().back(), (std::pair<int, Object*>{2501, geometry})) << "enabled again: last of its queue";
    DestroyGameObjects();
    EXPECT_TRUE(Registered().empty());
}

}  // namespace projector_tests
