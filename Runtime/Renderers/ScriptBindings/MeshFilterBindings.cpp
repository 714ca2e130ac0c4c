/*
 * Translates between managed mesh references and the native filter, with null passing both ways: a
 * missing mesh comes back as null, and a null value is stored as instance ID 0.
 */
#include "Runtime/Renderers/ScriptBindings/MeshFilterBindings.h"

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Scripting/ManagedWrappers.h"

namespace MeshFilterBindings
{
    ScriptingObjectPtr get_mesh(ScriptingObjectPtr self)
    {
        Mesh* mesh = ScriptingObjectToNative<MeshFilter>(self)->GetInstantiatedMesh();
        return mesh != nullptr ? GetOrCreateManagedWrapper(mesh) : nullptr;
    }

    void set_mesh(ScriptingObjectPtr self, ScriptingObjectPtr value)
    {
        Mesh* mesh = ScriptingOptionalObjectToNative<Mesh>(value);
        ScriptingObjectToNative<MeshFilter>(self)->SetSharedMesh(mesh != nullptr ? mesh->GetInstanceID() : 0);
    }
}
