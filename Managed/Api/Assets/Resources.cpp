/*
 * Loads and unloads packed resources through engine internal calls, and resolves a ResourceRequest
 * by running the plain load on the path and type stored in it.
 */
#include "Managed/Api/Assets/Resources.h"

#include <stddef.h>

#include "Managed/Api/Core/Object.h"

namespace MorvaEngine
{
    Ref<MorvaEngine::Object> Resources::Load(Ref<System::String> path, Ref<System::Type> systemTypeInstance)
    {
        return Ref<MorvaEngine::Object>::FromObject(
            QUORAX_ICALL("MorvaEngine.Resources::Load(System.String,System.Type)", QuoraxObject* (*)(QuoraxObject*, QuoraxObject*))(
                path.GetObject(), systemTypeInstance.GetObject()));
    }

    Ref<MorvaEngine::Object> Resources::GetBuiltinResource(Ref<System::Type> type, Ref<System::String> path)
    {
        // Type first and path second, the reverse of Load. Both are plain object pointers in the
        // cast, so a mix-up would compile.
        return Ref<MorvaEngine::Object>::FromObject(QUORAX_ICALL("MorvaEngine.Resources::GetBuiltinResource(System.Type,System.String)",
                                                                 QuoraxObject* (*)(QuoraxObject*, QuoraxObject*))(type.GetObject(),
                                                                                                                  path.GetObject()));
    }

    Ref<AsyncOperation> Resources::UnloadUnusedAssets()
    {
        return Ref<AsyncOperation>::FromObject(QUORAX_ICALL("MorvaEngine.Resources::UnloadUnusedAssets()", QuoraxObject* (*)())());
    }

    Ref<MorvaEngine::Object> ResourceRequest::get_asset()
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        // Stops the build if a field added or moved here or in a base class shifts the places the
        // engine writes to.
        static_assert(offsetof(ResourceRequest, m_Path) == 24 && offsetof(ResourceRequest, m_Type) == 32, "the engine fills both");
#pragma GCC diagnostic pop
        // The request has no engine call for its result; the stored path and type are all it
        // needs.
        return Resources::Load(m_Path, m_Type);
    }
}

QUORAX_REGISTER(MorvaEngine::Resources, MorvaEngine::kImage)
{
    // Registered by signature because the typed templates share the names Load and
    // GetBuiltinResource.
    QUORAX_OVERLOAD(Load, Ref<MorvaEngine::Object>(Ref<System::String>, Ref<System::Type>));
    QUORAX_OVERLOAD(GetBuiltinResource, Ref<MorvaEngine::Object>(Ref<System::Type>, Ref<System::String>));
    QUORAX_METHOD(UnloadUnusedAssets);
}

QUORAX_REGISTER(MorvaEngine::ResourceRequest, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Path, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Type, QUORAX_PRIVATE);
    QUORAX_METHOD(get_asset);
}
