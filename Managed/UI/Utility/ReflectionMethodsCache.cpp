#include "Managed/UI/Utility/ReflectionMethodsCache.h"

#include <initializer_list>

namespace MorvaEngine::UI
{
    namespace
    {
        using System::Reflection::BindingFlags;

        // The public static method of type named name whose parameters are exactly types, with
        // the parameter at byRef (if any) passed by reference.
        bool HasMethod(Ref<System::Type> type, const char* name, std::initializer_list<Ref<System::Type>> types, int32_t byRef)
        {
            if (type.Get() == nullptr)
                return false;
            Ref<Array<Ref<System::Reflection::MethodInfo>>> methods = type->GetMethods(BindingFlags::Public | BindingFlags::Static);
            Ref<System::String> wanted = Ref<System::String>::FromObject(QuoraxStringNew(name));
            for (Ref<System::Reflection::MethodInfo> method : *methods)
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
                    return true;
            }
            return false;
        }

        bool Cast3D(Ray ray, RaycastHit* hit, float maxDistance, int32_t mask) { return Physics::Raycast(ray, *hit, maxDistance, mask); }
        RaycastHit2D Cast2D(Vector2 origin, Vector2 direction, float distance, int32_t mask) { return Physics2D::Raycast(origin, direction, distance, mask); }
        Ref<Array<RaycastHit>> CastAll3D(Ray ray, float maxDistance, int32_t mask) { return Physics::RaycastAll(ray, maxDistance, mask); }
        Ref<Array<RaycastHit2D>> Intersections2D(Ray ray, float distance, int32_t mask) { return Physics2D::GetRayIntersectionAll(ray, distance, mask); }
    }

    void ReflectionMethodsCache::StaticConstructor() { s_ReflectionMethodsCache = nullptr; }

    ReflectionMethodsCache::ReflectionMethodsCache(Ref<System::Type> physics, Ref<System::Type> physics2D)
    {
        const Ref<System::Type> ray = TypeOf<Ray>(), single = TypeOf<float>(), int32 = TypeOf<int32_t>(), vector2 = TypeOf<Vector2>();
        if (HasMethod(physics, "Raycast", { ray, TypeOf<RaycastHit>(), single, int32 }, 1))
            raycast3D = Raycast3DCallback::Bind<&Cast3D>();
        if (HasMethod(physics2D, "Raycast", { vector2, vector2, single, int32 }, -1))
            raycast2D = Raycast2DCallback::Bind<&Cast2D>();
        if (HasMethod(physics, "RaycastAll", { ray, single, int32 }, -1))
            raycast3DAll = RaycastAllCallback::Bind<&CastAll3D>();
        if (HasMethod(physics2D, "GetRayIntersectionAll", { ray, single, int32 }, -1))
            getRayIntersectionAll = GetRayIntersectionAllCallback::Bind<&Intersections2D>();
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
