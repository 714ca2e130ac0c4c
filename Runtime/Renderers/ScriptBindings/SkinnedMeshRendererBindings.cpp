/*
 * Moves the mesh and the bones of a skinned renderer between managed wrappers and native
 * references. Reads resolve the stored references and wrap what they find; writes reduce each
 * wrapper to an instance ID, with 0 standing for none.
 */
#include "Runtime/Renderers/ScriptBindings/SkinnedMeshRendererBindings.h"

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace SkinnedMeshRendererBindings
{
    ScriptingObjectPtr get_sharedMesh(ScriptingObjectPtr self)
    {
        Mesh* mesh = ScriptingObjectToNative<SkinnedMeshRenderer>(self)->GetSharedMesh();
        return mesh != nullptr ? GetOrCreateManagedWrapper(mesh) : nullptr;
    }

    void set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr value)
    {
        Mesh* mesh = ScriptingOptionalObjectToNative<Mesh>(value);
        ScriptingObjectToNative<SkinnedMeshRenderer>(self)->SetMesh(mesh != nullptr ? mesh->GetInstanceID() : 0);
    }

    ScriptingArrayPtr get_bones(ScriptingObjectPtr self)
    {
        const std::vector<PPtr<Transform>>& bones = ScriptingObjectToNative<SkinnedMeshRenderer>(self)->GetBones();
        ScriptingArrayPtr array = ScriptingArrayNew(GetManagedManager().ClassForNativeType(::TypeOf<Transform>()),
                                                    sizeof(void*), (int32_t)bones.size());
        for (int32_t i = 0; array != nullptr && i < (int32_t)bones.size(); ++i)
        {
            // A bone reference can resolve to null. Its element is still written, so array indices
            // stay in step with the bone list.
            Transform* bone = bones[(size_t)i].Get();
            ScriptingArraySetElement(array, i, bone != nullptr ? GetOrCreateManagedWrapper(bone) : nullptr);
        }
        return array;
    }

    void set_bones(ScriptingObjectPtr self, ScriptingArrayPtr value)
    {
        SkinnedMeshRenderer* renderer = ScriptingObjectToNative<SkinnedMeshRenderer>(self);
        // There is no null check here: the empty list for a null array rests on the length coming
        // back as 0.
        const int32_t count = ScriptingArrayLength(value);
        dynamic_array<InstanceID> ids(kMemTempAlloc);
        // The elements start out uninitialised, so the loop must write each one, including the 0
        // for a null bone.
        ids.resize_without_fill((size_t)count);
        for (int32_t i = 0; i < count; ++i)
        {
            Transform* bone = ScriptingOptionalObjectToNative<Transform>(ScriptingArrayGetElement(value, i));
            ids[(size_t)i] = bone != nullptr ? bone->GetInstanceID() : 0;
        }
        // The IDs live in temporary memory that is freed on return, so they are usable only during
        // this call.
        renderer->SetBones(ids.data(), ids.size());
    }
}
