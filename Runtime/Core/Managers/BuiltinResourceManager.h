#pragma once
// [SECTION] BuiltinResourceManager: the engine's default assets by class and name.
// The built-in resource file holds the error and clear shaders, the default font with its
// material and texture, primitive meshes, the GUI skin and its images, splash pictures.
// This table binds each (name, class) pair to the object's local ID in that file; the
// persistent manager turns (file, local ID) into an instance ID and loads the object on
// first use. One instance, made by the registrar's initialisers and destroyed by its
// clean-ups; main thread.
//
//   Object* font = GetBuiltinResourceManager()->GetResource(TypeOf<Font>(), "Arial.ttf");
//
// Life: empty and answering only "Soft.psd" (then not found) until the graphics start-up
// calls InitializeResources; DestroyAllResources at graphics shut-down.

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Object.h"

struct BuiltinResourceEntry
{
    const char* name;  // a constant text of the table; never copied
    const TypeRecord* type;
    int64_t localID;
    InstanceID instanceID;

    // By name (strcmp), then by persistent class ID; an entry without a class sorts first.
    bool operator<(const BuiltinResourceEntry& other) const;
};

class BuiltinResourceManager
{
public:
    BuiltinResourceManager();

    // Registers every row of the engine's table under "Library/morva default resources",
    // then sorts the table. Called once by the graphics start-up.
    void InitializeResources();
    // The instance ID of (resource path, local ID), entered as a row; 0 without a
    // persistent manager.
    InstanceID RegisterResource(int64_t localID, const char* name, const TypeRecord* type);

    // 0 when no row has exactly this name and class.
    InstanceID GetResourceInstanceID(const TypeRecord* type, const char* name) const;
    // The object of the row, loaded when needed. Null, with "The resource <name> could not
    // be loaded from the resource file!", when there is no such row, nothing can be loaded
    // or the object is not of the class. Before InitializeResources only "Soft.psd" is
    // looked up; other names give null silently.
    Object* GetResource(const TypeRecord* type, const char* name) const;

    // Destroys the rows' objects that are loaded (nothing is loaded for this) and empties
    // the table.
    void DestroyAllResources();

    const dynamic_array<BuiltinResourceEntry>& GetResources() const { return m_Resources; }
    const core::string& GetResourcePath() const { return m_ResourcePath; }

private:
    dynamic_array<BuiltinResourceEntry> m_Resources;
    core::string m_ResourcePath;
    bool m_AllowAllLookups;
};

// Null before the registrar made it and after it destroyed it.
BuiltinResourceManager* GetBuiltinResourceManager();
