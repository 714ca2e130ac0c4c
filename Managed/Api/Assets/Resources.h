#pragma once
// [SECTION] MorvaEngine.Resources and MorvaEngine.ResourceRequest: the resources packed into
// the build's data, loaded by path and type, and the engine's request of one. The typed
// forms cast the untyped result to T (InvalidCastException for an object of another class);
// their bodies and the element-wise converter follow MorvaEngine.Object (Object.h).

#include "Managed/Api/Core/AsyncOperation.h"

namespace MorvaEngine
{
    class Object;

    class Resources final : public System::Object
    {
        QUORAX_CLASS(Resources, "MorvaEngine", "Resources", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static Ref<MorvaEngine::Object> Load(Ref<System::String> path, Ref<System::Type> systemTypeInstance);
        static Ref<MorvaEngine::Object> GetBuiltinResource(Ref<System::Type> type, Ref<System::String> path);
        static Ref<AsyncOperation> UnloadUnusedAssets();

        template<class T> static Ref<T> Load(Ref<System::String> path);
        template<class T> static Ref<T> GetBuiltinResource(Ref<System::String> path);
        // Null stays null; otherwise a new T[] of the same length, each element cast to T.
        template<class T> static Ref<Array<Ref<T>>> ConvertObjects(Ref<Array<Ref<MorvaEngine::Object>>> objects);
    };

    // Made by the engine only.
    class ResourceRequest final : public AsyncOperation
    {
        QUORAX_CLASS(ResourceRequest, "MorvaEngine", "ResourceRequest", AsyncOperation)

    public:
        // Looked up again on every read.
        Ref<MorvaEngine::Object> get_asset();

    private:
        Ref<System::String> m_Path;  // 24
        Ref<System::Type> m_Type;    // 32
    };
}
