// The internal calls of MorvaEngine.SkinnedMeshRenderer against a real renderer: the shared
// mesh, and the bone list with a null array and a destroyed bone.
#include <gtest/gtest.h>

#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/ScriptBindings/SkinnedMeshRendererBindings.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"

namespace skinned_mesh_renderer_bindings_tests
{

using namespace scripting_test;

namespace
{
    class SkinnedMeshRendererBindingsTest : public ScriptComponentTest
    {
    protected:
        // A null component ends the name list early, so MakeObject("Hips") gives an object with a
        // Transform alone.
        GameObject* MakeObject(const char* name, const char* component = nullptr)
        {
            GameObject* gameObject = CreateGameObjectWithHideFlags(name, true, 0, "Transform", component, nullptr);
            // The ID is kept instead of the pointer because a test may destroy the object itself,
            // as the bones test does with the spine.
            m_GameObjects.push_back(gameObject->GetInstanceID());
            return gameObject;
        }
    };

    TEST_F(SkinnedMeshRendererBindingsTest, TheSharedMeshIsSetAndClearedThroughScripts)
    {
        SkinnedMeshRenderer* renderer = MakeObject("Body", "SkinnedMeshRenderer")->QueryComponent<SkinnedMeshRenderer>();
        ScriptingObjectPtr self = GetOrCreateManagedWrapper(renderer);
        Mesh* mesh = NewMesh();
        SkinnedMeshRendererBindings::set_sharedMesh(self, GetOrCreateManagedWrapper(mesh));
        EXPECT_EQ(renderer->GetCachedMesh(), mesh);
        // The getter returns a managed wrapper, so the comparison goes through its native pointer.
        EXPECT_EQ(GetCachedNativePointer(SkinnedMeshRendererBindings::get_sharedMesh(self)), mesh);
        SkinnedMeshRendererBindings::set_sharedMesh(self, nullptr);
        EXPECT_EQ(renderer->GetCachedMesh(), nullptr);
        EXPECT_EQ(SkinnedMeshRendererBindings::get_sharedMesh(self), nullptr);
        // The mesh is destroyed by the test itself, after the renderer has let go of it.
        Destroy(mesh);
    }

    TEST_F(SkinnedMeshRendererBindingsTest, BonesKeepTheirPlacesAndAMissingOneReadsAsNull)
    {
        SkinnedMeshRenderer* renderer = MakeObject("Body", "SkinnedMeshRenderer")->QueryComponent<SkinnedMeshRenderer>();
        ScriptingObjectPtr self = GetOrCreateManagedWrapper(renderer);
        Transform* hips = MakeObject("Hips")->QueryTransform();
        GameObject* spine = MakeObject("Spine");
        ScriptingClassPtr transformClass = GetManagedManager().ClassForNativeType(::TypeOf<Transform>());
        // The elements are references, hence the pointer size. Three places are made and two
        // filled, so place 2 stays null.
        ScriptingArrayPtr bones = ScriptingArrayNew(transformClass, sizeof(void*), 3);
        ScriptingArraySetElement(bones, 0, GetOrCreateManagedWrapper(hips));
        ScriptingArraySetElement(bones, 1, GetOrCreateManagedWrapper(spine->QueryTransform()));
        SkinnedMeshRendererBindings::set_bones(self, bones);
        ASSERT_EQ(renderer->GetBones().size(), 3u);
        // A null element is stored as instance ID 0 and not dropped, which keeps the list at the
        // length of the array.
        EXPECT_EQ(renderer->GetBones()[2].GetInstanceID(), 0);

        // Destroying the object takes its Transform along, while the renderer's list still has an
        // entry for it at place 1.
        DestroyObjectImmediate(spine);
        ScriptingArrayPtr read = SkinnedMeshRendererBindings::get_bones(self);
        // One bone of three is alive, yet the length stays 3. Skin weights refer to bones by
        // index, so closing the gaps would tie vertices to the wrong bones. The destroyed bone and
        // the one that was never set both read as null.
        ASSERT_EQ(ScriptingArrayLength(read), 3);
        EXPECT_EQ(GetCachedNativePointer(ScriptingArrayGetElement(read, 0)), hips);
        EXPECT_EQ(ScriptingArrayGetElement(read, 1), nullptr);
        EXPECT_EQ(ScriptingArrayGetElement(read, 2), nullptr);

        // A null array counts as an empty list, and reading it back gives an array of length 0,
        // not null.
        SkinnedMeshRendererBindings::set_bones(self, nullptr);
        EXPECT_TRUE(renderer->GetBones().empty());
        EXPECT_EQ(ScriptingArrayLength(SkinnedMeshRendererBindings::get_bones(self)), 0);
    }
}

}  // namespace skinned_mesh_renderer_bindings_tests
