/*
 * Finds the components of a game object, its descendants or its ancestors that fit a managed
 * class, and answers with their managed wrappers. The general query resolves the class once into a
 * Matcher, lets a Collector gather native pointers along the walk, and asks for wrappers only when
 * the walk is over. Lookup by type object goes through a small cache first and falls back on the
 * general query when the class has no engine type. Lookup by name turns the text into an engine
 * type or a script class before it searches.
 */
#include "Runtime/Scripting/ComponentQueries.h"

#include <string.h>

#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ManagedScript.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingRaise.h"

namespace
{
    // What one query searches for, resolved once per call.
    struct Matcher
    {
        ComponentQueryKind kind;
        ScriptingClassPtr klass;
        // Null unless kind is the engine-type kind, so it may be dereferenced only after that kind
        // has been checked.
        const TypeRecord* engineType;
        int32_t scriptTypeIndex;
        const ScriptingManager* manager;

        bool Matches(const GameObject& gameObject, int index) const
        {
            // The engine-type test needs the index alone and never looks at the managed object,
            // which is why a script component without one can still match here.
            const int32_t typeIndex = gameObject.GetComponentTypeIndexAtIndex(index);
            if (kind == kComponentQueryEngineType)
                return TypeRecord::IsTypeIndexDerivedFrom((uint32_t)typeIndex, *engineType);
            Morva::Component* component = gameObject.GetComponentPtrAtIndex(index);
            // A script component is judged by the class of its live instance and the answer is
            // final: without an instance it fails here and is not tried by its native type below.
            if (typeIndex == scriptTypeIndex)
            {
                ScriptingObjectPtr instance = static_cast<ManagedBehaviour*>(component)->GetInstance();
                return instance != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(instance), klass);
            }
            if (kind != kComponentQueryInterface || manager == nullptr)
                return false;
            // Other components can match only an interface, tested on the managed class paired
            // with their native type. A type with no paired class does not match.
            ScriptingClassPtr componentClass = manager->ClassForNativeType(GetTypeRegistry().GetTypeByRuntimeTypeIndex(typeIndex));
            return componentClass != nullptr && ScriptingClassIsSubclassOf(componentClass, klass);
        }
    };

    // Collects matches in search order; single mode stops at the first.
    struct Collector
    {
        const Matcher& matcher;
        bool single;
        // Borrowed from the caller, like the matcher, so both must outlive the collector.
        dynamic_array<Morva::Component*>& found;

        // True when the search is over.
        bool Search(const GameObject& gameObject)
        {
            for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            {
                if (!matcher.Matches(gameObject, i))
                    continue;
                found.push_back(gameObject.GetComponentPtrAtIndex(i));
                if (single)
                    return true;
            }
            return false;
        }

        // Depth first in child order: a child's own components come before those of its
        // descendants, and those before the next sibling. True passes straight up through the
        // recursion and ends the whole walk.
        bool SearchChildren(const Transform& transform, bool includeInactive)
        {
            for (int i = 0; i < transform.GetChildrenCount(); ++i)
            {
                const Transform& child = transform.GetChild(i);
                const GameObject* gameObject = child.GetGameObjectPtr();
                // Skipping a child skips its whole subtree. With inactive objects left out, an
                // active B under an inactive A is not reached, so testing each child's own flag is
                // enough below the start object.
                if (gameObject == nullptr || (!includeInactive && !gameObject->IsSelfActive()))
                    continue;
                if (Search(*gameObject) || SearchChildren(child, includeInactive))
                    return true;
            }
            return false;
        }
    };

    ScriptingClassPtr ComponentClass()
    {
        const CoreManagedClassLookup* core = GetCoreManagedClassLookup();
        return core != nullptr ? core->component : nullptr;
    }

    ScriptingObjectPtr WrapperOf(Morva::Component* component)
    {
        return GetOrCreateManagedWrapper(component);
    }

    // The managed List<T>: items at 16, count at 24, version at 28.
    void FillList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, const dynamic_array<Morva::Component*>& found)
    {
        char* base = reinterpret_cast<char*>(list);
        ScriptingArrayPtr items = *reinterpret_cast<ScriptingArrayPtr*>(base + 16);
        const int32_t count = (int32_t)found.size();
        // A long enough array is reused: 3 matches in an array of 8 fill slots 0 to 2, and slots 3
        // to 7 keep what they held.
        if (ScriptingArrayLength(items) < count)
        {
            items = ScriptingArrayNew(elementClass, sizeof(ScriptingObjectPtr), count);
            // The release order keeps the writes that set up the new array ahead of the reference
            // to it, for a thread that reads the field with acquire order.
            __atomic_store_n(reinterpret_cast<ScriptingArrayPtr*>(base + 16), items, __ATOMIC_RELEASE);
        }
        // Elements are written before the count covers them. The version rises even for an empty
        // result, so an enumerator already running over the list notices the change.
        for (int32_t i = 0; i < count; ++i)
            ScriptingArraySetElement(items, i, WrapperOf(found[i]));
        *reinterpret_cast<int32_t*>(base + 24) = count;
        *reinterpret_cast<int32_t*>(base + 28) += 1;
    }

    // The first script component with a live managed object of (or implementing) the class.
    ScriptingObjectPtr FirstScriptOfClass(GameObject& gameObject, ScriptingClassPtr klass)
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Morva::Component* component = gameObject.GetComponentPtrAtIndex(i);
            // Guards the static_cast below, which is valid only for script components.
            if (!component->Is<ManagedBehaviour>())
                continue;
            ScriptingObjectPtr instance = static_cast<ManagedBehaviour*>(component)->GetInstance();
            if (instance != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(instance), klass))
                return instance;
        }
        return nullptr;
    }
}

namespace
{
    // The fast path asks for the same few types all the time: a direct-mapped cache in front
    // of the type object's class and the class-to-type map (a binary search). Type objects
    // are interned per class for the process, so their address is a stable key; entries name
    // their scripting manager by instance ID (never reused), so a new manager misses. Main
    // thread only, like every query.
    struct EngineTypeCacheEntry
    {
        ScriptingObjectPtr typeObject;
        InstanceID manager;
        const TypeRecord* type;
    };
    constexpr uintptr_t kEngineTypeCacheSize = 64;
    EngineTypeCacheEntry s_EngineTypeCache[kEngineTypeCacheSize];

    // The engine type a System.Type stands for, or null (no class, no manager, no type).
    const TypeRecord* EngineTypeOfTypeObject(ScriptingObjectPtr typeObject)
    {
        // The shift drops the low four address bits, which aligned objects share. Addresses 0x1000
        // and 0x1010 get slots 0 and 1, while 0x1400 falls on slot 0 again and replaces the entry
        // there.
        EngineTypeCacheEntry& entry = s_EngineTypeCache[((uintptr_t)typeObject >> 4) % kEngineTypeCacheSize];
        GameManager* slot = GetGameManagerIfExists(kManagedManagerSlot);
        // A hit may carry a null type: a class known to have no engine type is remembered too,
        // which spares the map search before the fallback.
        if (entry.typeObject == typeObject && slot != nullptr && entry.manager == slot->GetInstanceID())
            return entry.type;
        const ScriptingManager* manager = GetManagedManagerIfExists();
        ScriptingClassPtr klass = ScriptingClassFromTypeObject(typeObject);
        // Leaves the entry untouched, so a question asked before the manager exists is not
        // remembered as "no engine type".
        if (manager == nullptr || klass == nullptr)
            return nullptr;
        entry = EngineTypeCacheEntry{typeObject, manager->GetInstanceID(), manager->NativeTypeForClass(klass)};
        return entry.type;
    }
}

ComponentQueryKind GetComponentQueryKind(ScriptingClassPtr klass, const TypeRecord*& engineType)
{
    const ScriptingManager* manager = GetManagedManagerIfExists();
    // The engine type decides first; only a class without one is told apart as interface or script
    // class. With no manager every class takes that second route.
    engineType = manager != nullptr ? manager->NativeTypeForClass(klass) : nullptr;
    if (engineType != nullptr)
        return kComponentQueryEngineType;
    return ScriptingClassIsInterface(klass) ? kComponentQueryInterface : kComponentQueryScriptClass;
}

ComponentQuery MakeSingleComponentQuery(GameObject& gameObject, ScriptingObjectPtr type, bool recursive, bool includeInactive,
                                        int32_t direction)
{
    ComponentQuery query;
    query.gameObject = &gameObject;
    query.type = type;
    query.recursive = recursive;
    query.single = true;
    query.includeInactive = includeInactive;
    query.direction = direction;
    query.typedArray = true;
    return query;
}

ScriptingObjectPtr GetComponentsImplementation(const ComponentQuery& query)
{
    ScriptingClassPtr klass = ScriptingClassFromTypeObject(query.type);
    // A type object that yields no class is refused with the same message as a null one. The raise
    // comes before the temporary array is made.
    if (query.type == nullptr || klass == nullptr)
        RaiseArgumentException("Type cannot be null.");

    Matcher matcher{};
    matcher.klass = klass;
    // Also fills matcher.engineType, through the reference parameter.
    matcher.kind = GetComponentQueryKind(klass, matcher.engineType);
    matcher.scriptTypeIndex = ::TypeOf<ManagedBehaviour>()->runtimeTypeIndex;
    matcher.manager = GetManagedManagerIfExists();

    dynamic_array<Morva::Component*> found(kMemTempAlloc);
    if (!query.single)
        found.reserve(10);
    Collector collector{ matcher, query.single, found };
    GameObject& start = *query.gameObject;
    if (!query.recursive)
        collector.Search(start);
    else if (query.direction == kComponentQueryParents)
    {
        // The walk begins at the start object's own transform, so its components come before those
        // of its ancestors.
        for (Transform* transform = start.QueryTransform(); transform != nullptr; transform = transform->GetParent())
        {
            GameObject* gameObject = transform->GetGameObjectPtr();
            // An inactive object is passed over but the walk goes on to its parent, unlike the
            // descent, where it cuts off the subtree. The start object takes the same test.
            if (gameObject == nullptr || (!query.includeInactive && !gameObject->IsActiveInHierarchy()))
                continue;
            if (collector.Search(*gameObject))
                break;
        }
    }
    else if (!collector.Search(start))
    {
        // Reached when a single query found nothing on the start object, or when all matches are
        // wanted. The start object's own activity is not tested in this direction.
        if (Transform* transform = start.QueryTransform())
            collector.SearchChildren(*transform, query.includeInactive);
    }

    if (query.single)
        return found.empty() ? nullptr : WrapperOf(found[0]);
    // The element class matters only where an array is made; a reused list array keeps the class
    // it has.
    ScriptingClassPtr elementClass = query.typedArray ? klass : ComponentClass();
    if (query.resultList != nullptr)
    {
        FillList(query.resultList, elementClass, found);
        return nullptr;
    }
    // No matches give an array of length 0, not null.
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, sizeof(ScriptingObjectPtr), (int32_t)found.size());
    for (size_t i = 0; i < found.size(); ++i)
        ScriptingArraySetElement(array, (int32_t)i, WrapperOf(found[i]));
    return reinterpret_cast<ScriptingObjectPtr>(array);
}

ScriptingObjectPtr QueryComponentByManagedType(GameObject& gameObject, ScriptingObjectPtr type)
{
    // Null here covers script classes, interfaces, a missing manager and a null type alike; the
    // general query at the end sorts them out and raises for the null type.
    const TypeRecord* engineType = EngineTypeOfTypeObject(type);
    if (engineType != nullptr)
    {
        // The component list holds type indices: one range test per entry, no virtual call.
        const GameObject::ComponentArray& components = gameObject.GetComponentArray();
        for (size_t i = 0; i < components.size(); ++i)
            if (TypeRecord::IsTypeIndexDerivedFrom((uint32_t)components[i].typeIndex, *engineType))
                return WrapperOf(components[i].component);
        return nullptr;
    }
    // Not recursive, so the includeInactive and direction values have no effect on this search.
    return GetComponentsImplementation(MakeSingleComponentQuery(gameObject, type, false, true, kComponentQueryChildren));
}

ScriptingObjectPtr GetComponentByName(GameObject& gameObject, const char* name)
{
    const TypeRecord* engineType = GetTypeRegistry().FindTypeByName(name);
    if (engineType != nullptr && engineType->IsDerivedFrom(::TypeOf<Morva::Component>()))
    {
        // Once the name is that of an engine component class the answer is final: if the object
        // has none, script classes of the same name are not tried.
        Morva::Component* component = gameObject.QueryComponentByType(engineType);
        return component != nullptr ? WrapperOf(component) : nullptr;
    }

    ScriptingClassPtr klass = nullptr;
    // A script found by name settles the class even if it has none to give; the result is then
    // null, without the scan below.
    if (ManagedScript* script = FindScriptByClassName(name))
        klass = script->GetScriptClass();
    else if (name[0] == '\0')
        return nullptr;
    else
    {
        // A script of the build unknown by that name: the last component whose full class
        // name is the text lends its class.
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Morva::Component* component = gameObject.GetComponentPtrAtIndex(i);
            if (!component->Is<ManagedBehaviour>())
                continue;
            ManagedBehaviour* behaviour = static_cast<ManagedBehaviour*>(component);
            // No break, so a later component with the same name replaces the class taken from an
            // earlier one.
            if (behaviour->GetScriptFullClassName() == name)
                klass = behaviour->GetClass();
        }
    }
    // Searches again from the front and accepts derived classes, so the result need not be the
    // component that lent the class: with a Derived script at index 0 and the named Base at index
    // 1, the Derived one is returned.
    return klass != nullptr ? FirstScriptOfClass(gameObject, klass) : nullptr;
}
