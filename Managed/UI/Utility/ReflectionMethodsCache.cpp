#include "Managed/UI/Utility/ReflectionMethodsCache.h"

#include <initializer_list>

namespace MorvaEngine::UI
{
    namespace
    {
        using System::Reflection::BindingFlags;
        using MethodRef = Ref<System::Reflection::MethodInfo>;

        // The public static method of type named name whose parameters are exactly types, the
        // one at byRef (if any) passed by reference; null when there is none.
        MethodRef FindMethod(Ref<System::Type> type, const char* name, std::initializer_list<Ref<System::Type>> types, int32_t byRef)
        {
            if (type.Get() == nullptr)
                return nullptr;
            Ref<Array<MethodRef>> methods = type->GetMethods(BindingFlags::Public | BindingFlags::Static);
            Ref<System::String> wanted = Ref<System::String>::FromObject(QuoraxStringNew(name));
            for (MethodRef method : *methods)
            {
                if (!System::String::op_Equality(method->get_Name(), wanted))
                    continue;
                Ref<Array<Ref<System::Reflection::ParameterInfo>>> parameters = method->GetParameters();
                if (parameters->get_Length() != (int32_t)types.size())
                    continue;
                bool same = true;
                int32_t i = 0;
                for (const Ref<System::Type>& expected : types)
                {
                    Ref<System::Reflection::ParameterInfo> p = parameters->at(i);
                    same = same && p->get_ParameterType().Get() == expected.Get() && p->get_IsByRef() == (i == byRef);
                    ++i;
                }
                if (same)
                    return method;
            }
            return nullptr;
        }

        // A delegate of exactly D calling method; a delegate of another type raises InvalidCastException.
        template<class D>
        Ref<D> DelegateFor(const MethodRef& method)
        {
            if (method.Get() == nullptr)
                return nullptr;
            return Cast<D>(System::Delegate::CreateDelegate(TypeOf<D>(), method));
        }
    }

    void ReflectionMethodsCache::StaticConstructor() { s_ReflectionMethodsCache = nullptr; }

    ReflectionMethodsCache::ReflectionMethodsCache(Ref<System::Type> physics, Ref<System::Type> physics2D)
    {
        const Ref<System::Type> ray = TypeOf<Ray>(), single = TypeOf<float>(), int32 = TypeOf<int32_t>(), vector2 = TypeOf<Vector2>();
        raycast3D = DelegateFor<Raycast3DCallback>(FindMethod(physics, "Raycast", { ray, TypeOf<RaycastHit>(), single, int32 }, 1));
        raycast2D = DelegateFor<Raycast2DCallback>(FindMethod(physics2D, "Raycast", { vector2, vector2, single, int32 }, -1));
        raycast3DAll = DelegateFor<RaycastAllCallback>(FindMethod(physics, "RaycastAll", { ray, single, int32 }, -1));
        getRayIntersectionAll = DelegateFor<GetRayIntersectionAllCallback>(FindMethod(physics2D, "GetRayIntersectionAll", { ray, single, int32 }, -1));
    }

    Ref<ReflectionMethodsCache> ReflectionMethodsCache::get_Singleton()
    {
        TypeInit<ReflectionMethodsCache>();
        if (s_ReflectionMethodsCache.Get() == nullptr)
            s_ReflectionMethodsCache = New<ReflectionMethodsCache>(System::Type::GetType(QUORAX_STR("MorvaEngine.Physics, MorvaEngine")),
                                                                   System::Type::GetType(QUORAX_STR("MorvaEngine.Physics2D, MorvaEngine")));
        return s_ReflectionMethodsCache;
    }
}

QUORAX_REGISTER(MorvaEngine::UI::ReflectionMethodsCache::Raycast3DCallback, MorvaEngine::UI::kUiImage) { QUORAX_METHOD(Invoke); }
QUORAX_REGISTER(MorvaEngine::UI::ReflectionMethodsCache::Raycast2DCallback, MorvaEngine::UI::kUiImage) { QUORAX_METHOD(Invoke); }
QUORAX_REGISTER(MorvaEngine::UI::ReflectionMethodsCache::RaycastAllCallback, MorvaEngine::UI::kUiImage) { QUORAX_METHOD(Invoke); }
QUORAX_REGISTER(MorvaEngine::UI::ReflectionMethodsCache::GetRayIntersectionAllCallback, MorvaEngine::UI::kUiImage) { QUORAX_METHOD(Invoke); }
QUORAX_REGISTER(MorvaEngine::UI::ReflectionMethodsCache, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(raycast3D);
    QUORAX_FIELD(raycast3DAll);
    QUORAX_FIELD(raycast2D);
    QUORAX_FIELD(getRayIntersectionAll);
    QUORAX_FIELD(s_ReflectionMethodsCache, QUORAX_PRIVATE);
    QUORAX_METHOD(get_Singleton);
    QUORAX_NESTED(MorvaEngine::UI::ReflectionMethodsCache::Raycast3DCallback);
    QUORAX_NESTED(MorvaEngine::UI::ReflectionMethodsCache::Raycast2DCallback);
    QUORAX_NESTED(MorvaEngine::UI::ReflectionMethodsCache::RaycastAllCallback);
    QUORAX_NESTED(MorvaEngine::UI::ReflectionMethodsCache::GetRayIntersectionAllCallback);
}
