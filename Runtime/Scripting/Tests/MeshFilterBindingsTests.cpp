// The internal calls of MorvaEngine.MeshFilter against a real filter and renderer: the
// filter's own mesh instance and setting a mesh or none.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Renderers/ScriptBindings/MeshFilterBindings.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"

namespace mesh_filter_bindings_tests
{

using namespace scripting_test;

namespace
{
    class MeshFilterBindingsTest : public ScriptComponentTest
    {
    protected:
        MeshFilter* MakeFilter()
        {
            // The component names end with a null pointer. The renderer is added along with the
            // filter because the tests check that a mesh set on the filter reaches it too.
            GameObject* gameObject = CreateGameObjectWithHideFlags("Boulder", true, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
            m_GameObjects.push_back(gameObject->GetInstanceID());
            return gameObject->QueryComponent<MeshFilter>();
        }
    };

    TEST_F(MeshFilterBindingsTest, TheMeshIsTheFiltersOwnInstanceFromTheFirstGet)
    {
        MeshFilter* filter = MakeFilter();
        Mesh* shared = NewMesh();
        shared->SetName("Rock");
        const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
        shared->SetVertices(positions, 3);
        ScriptingObjectPtr self = GetOrCreateManagedWrapper(filter);
        MeshFilterBindings::set_mesh(self, GetOrCreateManagedWrapper(shared));
        // Setting assigns the shared mesh itself; no copy exists until the first get.
        EXPECT_EQ(filter->GetSharedMeshID(), shared->GetInstanceID());

        // The first get copies the shared mesh and makes the copy the filter's own, named after
        // the source with " Instance" added. The renderer is switched to the copy as well, so
        // changes made through it are what gets drawn.
        ScriptingObjectPtr first = MeshFilterBindings::get_mesh(self);
        Mesh* instance = static_cast<Mesh*>(GetCachedNativePointer(first));
        ASSERT_NE(instance, nullptr);
        EXPECT_NE(instance, shared);
        EXPECT_EQ(std::string(instance->GetName()), "Rock Instance");
        EXPECT_EQ(filter->GetGameObject().QueryComponent<MeshRenderer>()->GetMesh(), instance);
        // A later get returns the same wrapper and does not copy again.
        EXPECT_EQ(MeshFilterBindings::get_mesh(self), first);

        // Null clears the filter and the renderer together, leaving ID 0 in both.
        MeshFilterBindings::set_mesh(self, nullptr);
        EXPECT_EQ(filter->GetSharedMeshID(), 0);
        EXPECT_EQ(filter->GetGameObject().QueryComponent<MeshRenderer>()->GetSharedMeshID(), 0);
        // Clearing the filter did not destroy the instance, so the test destroys both meshes
        // itself.
        Destroy(instance);
        Destroy(shared);
    }
}

}  // namespace mesh_filter_bindings_tests
