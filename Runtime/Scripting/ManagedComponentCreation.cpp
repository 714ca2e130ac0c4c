/*
 * Creates game objects and adds components to them from managed type objects. AddComponentWithType
 * sends classes derived from the script base down one path and looks other classes up by name in
 * the type registry. Both paths share one error string and one failure check, and a component that
 * was added is returned as its managed wrapper.
 */
#include "Runtime/Scripting/ManagedComponentCreation.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedScript.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"

GameObject* CreateGameObjectFromScript(const char* name)
{
    // Only null gets the default name; an empty string is passed on as it is.
    return CreateGameObjectWithComponents(name != nullptr ? name : "New Game Object", "Transform", nullptr);
}

ScriptingObjectPtr AddComponentWithType(GameObject& gameObject, ScriptingObjectPtr systemType)
{
    const InstanceID owner = gameObject.GetInstanceID();
    ScriptingClassPtr klass = ScriptingClassFromTypeObject(systemType);
    if (klass == nullptr)
    {
        WarningStringObject("AddComponent asking for invalid type", owner);
        return nullptr;
    }
    const CoreManagedClassLookup* core = GetCoreManagedClassLookup();
    // Without the core lookup this is null, and every class takes the engine type path below.
    ScriptingClassPtr scriptBase = core != nullptr ? core->managedBehaviour : nullptr;
    if (klass == scriptBase)
    {
        ErrorStringObject("AddComponent with ManagedBehaviour is not allowed. Create a class that derives from ManagedBehaviour "
                          "and add it instead.",
                          owner);
        return nullptr;
    }

    core::string error(kMemTempAlloc);
    Morva::Component* component = nullptr;
    if (scriptBase != nullptr && ScriptingClassHasParent(klass, scriptBase))
    {
        // The class gets its script object before the component is added, and only if it has none
        // yet.
        if (FindScriptByClass(klass) == nullptr)
            CreateManagedScriptForClass(klass);
        // All script classes share this one engine type; klass tells them apart.
        component = AddComponent(gameObject, ::TypeOf<ManagedBehaviour>(), klass, &error);
    }
    else
    {
        // Only the class's own name is tried, without namespace or ancestors, so a subclass the
        // registry does not know ends in the warning.
        const TypeRecord* type = GetTypeRegistry().FindTypeByName(ScriptingClassGetName(klass));
        if (type == nullptr)
        {
            WarningStringObject(Format("AddComponent asking for \"%s\" which is not a Morva engine type.", ScriptingClassGetName(klass)).c_str(),
                                owner);
            return nullptr;
        }
        component = AddComponent(gameObject, type, nullptr, &error);
    }
    if (component == nullptr)
    {
        // An empty error means null is returned without a message.
        if (!error.empty())
            LogMessage(error.c_str(), 0, "", 0, kLogModeLog, owner);
        return nullptr;
    }
    return GetOrCreateManagedWrapper(component);
}
