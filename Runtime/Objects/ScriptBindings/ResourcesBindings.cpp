/*
 * Finds assets by path and type, finds built-in resources, and queues the unloading of unused
 * assets. Load goes through LoadResource, which tries each asset on the path with AsRequested
 * until one fits the requested class. GetBuiltinResource asks for a single object and checks its
 * class the same way, but never falls back to a component.
 */
#include "Runtime/Objects/ScriptBindings/ResourcesBindings.h"

#include "Runtime/Core/Managers/BuiltinResourceManager.h"
#include "Runtime/Core/Managers/ResourceManager.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Scenes/PreloadManager.h"
#include "Runtime/Objects/Scenes/ProceduralMaterialSystem.h"
#include "Runtime/Scripting/ComponentQueries.h"
#include "Runtime/Scripting/ManagedClasses.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
    // The mode that closes unused files and collects unreferenced assets.
    constexpr int kUnloadUnusedAssetsFromScript = 1;

    // Called first by both lookups, so a null type raises before the path is even looked at.
    ScriptingClassPtr RequestedClass(ScriptingObjectPtr type)
    {
        ScriptingNullCheck(type);
        return ScriptingClassFromTypeObject(type);
    }

    // The object as the requested class: its wrapper, or a game object's component.
    ScriptingObjectPtr AsRequested(Object& object, ScriptingClassPtr klass, ScriptingObjectPtr type)
    {
        // Tested before the component search, so asking for the game object class returns the game
        // object itself. The wrapper can be null, hence the check before its class is read.
        ScriptingObjectPtr wrapper = GetOrCreateManagedWrapper(&object);
        if (wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
            return wrapper;
        GameObject* gameObject = dynamic_cast<GameObject*>(&object);
        if (gameObject == nullptr)
            return nullptr;
        // Searches only the game object itself, not its children, and includes inactive ones:
        // asking for a component type on a loaded object yields the component on its root.
        return GetComponentsImplementation(
            MakeSingleComponentQuery(*gameObject, type, false, true, kComponentQueryChildren));
    }

    ScriptingObjectPtr LoadResource(ScriptingStringPtr path, ScriptingObjectPtr systemTypeInstance)
    {
        ScriptingClassPtr klass = RequestedClass(systemTypeInstance);
        core::string resourcePath = ScriptingStringToCore(path);
        // Works on the local copy; the managed string is untouched. For example UI\Icons is looked
        // up as UI/Icons.
        for (char& c : resourcePath)
            if (c == '\\')
                c = '/';
        ResourceManager* resources = GetResourceManagerIfExists();
        if (resources == nullptr)
            return nullptr;
        // Several assets may share one path, so this is a range, and its order decides which of
        // several matches wins.
        const ResourceManager::range found = resources->GetPathRange(resourcePath);
        for (auto it = found.first; it != found.second; ++it)
        {
            Object* object = it->second;
            if (object == nullptr)
                continue;
            // Dependencies are brought in before the object is wrapped or searched. This happens
            // for each candidate tried, including those AsRequested then rejects.
            resources->PreloadDependencies(object->GetInstanceID());
            if (ScriptingObjectPtr result = AsRequested(*object, klass, systemTypeInstance))
                return result;
        }
        return nullptr;
    }
}

namespace ResourcesBindings
{
    // The lookup sits in its own function so that its early returns cannot skip the wait below,
    // which runs even when the result is null.
    ScriptingObjectPtr Load(ScriptingStringPtr path, ScriptingObjectPtr systemTypeInstance)
    {
        ScriptingObjectPtr result = LoadResource(path, systemTypeInstance);
        // What the load brought in is handed over with its procedural textures generated.
        if (ProceduralMaterialSystem* procedural = GetProceduralMaterialSystem())
            procedural->WaitForAll();
        return result;
    }

    ScriptingObjectPtr GetBuiltinResource(ScriptingObjectPtr type, ScriptingStringPtr path)
    {
        ScriptingClassPtr klass = RequestedClass(type);
        ScriptingStringArgument name(path);
        // An empty path raises, whereas an unknown type or a missing manager only answers null.
        if (name.empty())
            RaiseArgumentException("Invalid path");
        const TypeRecord* nativeType = NativeTypeForManagedClass(klass);
        BuiltinResourceManager* builtins = GetBuiltinResourceManager();
        if (nativeType == nullptr || builtins == nullptr)
            return nullptr;
        Object* object = builtins->GetResource(nativeType, name.c_str());
        ScriptingObjectPtr wrapper = GetOrCreateManagedWrapper(object);
        // The native type can be broader than the managed class asked for, so the wrapper's own
        // class is checked again.
        if (wrapper == nullptr || !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
            return nullptr;
        return wrapper;
    }

    // Only queues the work and returns at once; script follows its progress through the returned
    // operation.
    ScriptingObjectPtr UnloadUnusedAssets()
    {
        return ScriptingAsyncOperationNew(QueueUnloadUnusedAssets(kUnloadUnusedAssetsFromScript));
    }
}
