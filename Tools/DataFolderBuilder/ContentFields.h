#pragma once
// [SECTION] ContentFields: the fields by name of DataFolderBuilder.h's DataFolderField put
// on the components the builder made, once every object and component of their scene or
// prefab exists (references may point forward).
//   - Script components: the values become a JSON object of the instance's serialized fields
//     (references as instance IDs, colours and vectors as their JSON forms, enums as numbers),
//     read by the engine's own JSON read transfer; then the instance is written back with the
//     JSON write transfer and every given field must be in that output, so a name that is not
//     a serialized field fails rather than being dropped. A field's class, from the managed
//     reflection, decides how its value is read and which objects a reference may name.
//   - Native components: the fields the table in ContentFields.cpp lists for their class
//     (Canvas, CanvasGroup, Camera, MeshFilter's mesh, MeshRenderer's materials and sorting
//     order), through the classes' setters.
// Errors name "<file>:<line>: ...". Main thread; the managed runtime must be running for
// script components.

#include <stdint.h>

#include <utility>
#include <vector>

#include "Runtime/Core/Utilities/CoreString.h"

typedef int32_t InstanceID;

class GameObject;
class ManagedBehaviour;
class Object;
struct DataFolderField;

// What the values of one scene or prefab may name: its objects by path, and the build's
// assets by their content names ("sprite:ui/button", "font:Arial").
class ContentScope
{
public:
    void AddObject(const core::string& path, GameObject* gameObject);
    void AddAsset(const core::string& name, InstanceID asset);
    GameObject* FindObject(const core::string& path) const;
    InstanceID FindAsset(const core::string& name) const;  // kInstanceIDNone when not there

private:
    std::vector<std::pair<core::string, GameObject*>> m_Objects;
    std::vector<std::pair<core::string, InstanceID>> m_Assets;
};

bool ApplyNativeFields(Object& component, const std::vector<DataFolderField>& fields, const ContentScope& scope, core::string& error);
bool ApplyScriptFields(ManagedBehaviour& behaviour, const std::vector<DataFolderField>& fields, const ContentScope& scope,
                       core::string& error);
// The JSON kinds of managed-field serialization, which ApplyScriptFields needs: registered
// when the process has not, before the build's scripts are woken. Answers whether it
// registered them (StopContentFieldTransfers then removes them again).
bool StartContentFieldTransfers();
void StopContentFieldTransfers();
