/*
 * Turns four physics ray casts, looked up by type and method name, into typed delegates held by
 * one lazily made object. get_Singleton resolves the two physics types by name and hands them to
 * the constructor, which sends each cast through FindMethod and then DelegateFor. Null travels
 * along that whole path: a missing type gives a null method, and that gives a null delegate, so
 * one absent cast doesn't disturb the others.
 */
#include "Managed/UI/Utility/ReflectionMethodsCache.h"

#include <initializer_list>

namespace MorvaEngine::UI
{
    namespace
    {
        using System::Reflection::BindingFlags;
        using MethodRef = Ref<System::Reflection::MethodInfo>;

        // The public static method of type named name whose parameters are exactly types (a
        // by-reference type for a ref parameter); null when the type or the method is missing.
        MethodRef FindMethod(Ref<System::Type> type, const char* name, std::initializer_list<Ref<System::Type>> types)
        {
            if (type.Get() == nullptr)
                return nullptr;
            // The array order is the parameter order: for the 3D cast, slot 1 holds the
            // by-reference RaycastHit.
            Ref<Array<Ref<System::Type>>> parameters = Array<Ref<System::Type>>::New((int32_t)types.size());
            int32_t i = 0;
            for (const Ref<System::Type>& t : types)
                parameters->at(i++) = t;
            // The lookup goes by name and parameters and says nothing of the return type;
            // CreateDelegate is the first step given D's full signature.
            return type->GetMethod(Ref<System::String>::FromObject(QuoraxStringNew(name)), BindingFlags::Public | BindingFlags::Static, nullptr,
                                   parameters, nullptr);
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
        // The by-reference type pairs with RaycastHit& in Raycast3DCallback; the plain type would
        // ask for a parameter passed by value.
        raycast3D = DelegateFor<Raycast3DCallback>(FindMethod(physics, "Raycast", { ray, TypeOf<RaycastHit>()->MakeByRefType(), single, int32 }));
        // The 2D cast takes two vectors where the 3D one takes a Ray, and returns its hit instead
        // of filling one in.
        raycast2D = DelegateFor<Raycast2DCallback>(FindMethod(physics2D, "Raycast", { vector2, vector2, single, int32 }));
        raycast3DAll = DelegateFor<RaycastAllCallback>(FindMethod(physics, "RaycastAll", { ray, single, int32 }));
        getRayIntersectionAll = DelegateFor<GetRayIntersectionAllCallback>(FindMethod(physics2D, "GetRayIntersectionAll", { ray, single, int32 }));
    }

    Ref<ReflectionMethodsCache> ReflectionMethodsCache::get_Singleton()
    {
        // The static constructor sets the field to null, so it has to run before the test below;
        // run after the store, it would drop the finished cache.
        TypeInit<ReflectionMethodsCache>();
        // The object is stored even when some or all casts are missing, so a failed lookup is not
        // repeated on later requests.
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
