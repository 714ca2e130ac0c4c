/*
 * Finds the engine's default objects through a table of names and classes. InitializeResources
 * fills the table and sorts it; GetResourceInstanceID searches it by halves, and GetResource
 * builds on that to load the object and check its class. Filling, sorting and searching share one
 * ordering, operator<, and must happen in that sequence. RegisterResource only appends, so a row
 * added later needs another sort before lookups can be relied on.
 */
#include "Runtime/Core/Managers/BuiltinResourceManager.h"

#include <string.h>

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/BuiltinResourceNames.h"
#include "Runtime/Core/Managers/StaticHolder.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"

// Forward declarations are enough for TypeOf, so the table needs none of these classes' headers.
class Material;
class ManagedBehaviour;
class ManagedScript;
class Mesh;
class Shader;
class Sprite;
class Texture2D;
namespace TextRendering
{
// Declared in its own namespace; a global Font would be a different type.
class Font;
}

namespace
{
MORVA_STATIC_HOLDER(BuiltinResourceManager, s_BuiltinResourceManager, kMemResource, 16, "BuiltinResourceManager", "");

const char kBuiltinResourcePath[] = "Library/morva default resources";
// The one name served before the table is filled.
const char kEarlyLookupName[] = "Soft.psd";

// Holds what is known at compile time; the instance ID is only found at registration.
struct BuiltinResourceRow
{
    int64_t localID;
    const char* name;
    const TypeRecord* type;
};

// In registration order; the table is sorted once filled.
constexpr BuiltinResourceRow kBuiltinResources[] = {
    {17, "Internal-ErrorShader.shader", ::TypeOf<Shader>()},
    {68, "Internal-Clear.shader", ::TypeOf<Shader>()},
    {69, "Internal-Colored.shader", ::TypeOf<Shader>()},
    {10001, "Soft.psd", ::TypeOf<Texture2D>()},
    {10100, kBuiltinFontResourceName, ::TypeOf<Material>()},
    {10101, "Font.shader", ::TypeOf<Shader>()},
    {10102, kBuiltinFontResourceName, ::TypeOf<TextRendering::Font>()},
    {10103, kBuiltinFontResourceName, ::TypeOf<Texture2D>()},
    // The GUI text's material when it has none: the built-in font's.
    {10100, "Font.mat", ::TypeOf<Material>()},
    {10202, "Cube.fbx", ::TypeOf<Mesh>()},
    {10206, "New-Cylinder.fbx", ::TypeOf<Mesh>()},
    {10207, "New-Sphere.fbx", ::TypeOf<Mesh>()},
    {10208, "New-Capsule.fbx", ::TypeOf<Mesh>()},
    {10209, "New-Plane.fbx", ::TypeOf<Mesh>()},
    {10210, "Quad.fbx", ::TypeOf<Mesh>()},
    {10211, "icosphere.fbx", ::TypeOf<Mesh>()},
    {10212, "icosahedron.fbx", ::TypeOf<Mesh>()},
    {10213, "pyramid.fbx", ::TypeOf<Mesh>()},
    {10200, "Sphere.fbx", ::TypeOf<Mesh>()},
    {10203, "Cylinder.fbx", ::TypeOf<Mesh>()},
    {10204, "Plane.fbx", ::TypeOf<Mesh>()},
    {10205, "Capsule.fbx", ::TypeOf<Mesh>()},
    {10401, "EscToExit_back.png", ::TypeOf<Texture2D>()},
    {10402, "EscToExit_text.png", ::TypeOf<Texture2D>()},
    {10411, "WarningSign.psd", ::TypeOf<Texture2D>()},
    {10403, "MorvaSplash-cube.png", ::TypeOf<Texture2D>()},
    {10404, "MorvaSplash-cube.png", ::TypeOf<Sprite>()},
    {11000, "GameSkin/GameSkin.guiskin", ::TypeOf<ManagedBehaviour>()},
    {11001, "GameSkin/box.png", ::TypeOf<Texture2D>()},
    {11002, "GameSkin/button active.png", ::TypeOf<Texture2D>()},
    {11003, "GameSkin/button hover.png", ::TypeOf<Texture2D>()},
    {11004, "GameSkin/button on hover.png", ::TypeOf<Texture2D>()},
    {11005, "GameSkin/button on.png", ::TypeOf<Texture2D>()},
    {11006, "GameSkin/button.png", ::TypeOf<Texture2D>()},
    {11007, "GameSkin/horizontal scrollbar thumb.png", ::TypeOf<Texture2D>()},
    {11008, "GameSkin/horizontal scrollbar.png", ::TypeOf<Texture2D>()},
    {11009, "GameSkin/horizontalslider.png", ::TypeOf<Texture2D>()},
    {11010, "GameSkin/slider thumb active.png", ::TypeOf<Texture2D>()},
    {11011, "GameSkin/slider thumb.png", ::TypeOf<Texture2D>()},
    {11012, "GameSkin/slidert humb hover.png", ::TypeOf<Texture2D>()},
    {11013, "GameSkin/toggle active.png", ::TypeOf<Texture2D>()},
    {11014, "GameSkin/toggle hover.png", ::TypeOf<Texture2D>()},
    {11015, "GameSkin/toggle on hover.png", ::TypeOf<Texture2D>()},
    {11016, "GameSkin/toggle on.png", ::TypeOf<Texture2D>()},
    {11017, "GameSkin/toggle on active.png", ::TypeOf<Texture2D>()},
    {11018, "GameSkin/toggle.png", ::TypeOf<Texture2D>()},
    {11019, "GameSkin/vertical scrollbar thumb.png", ::TypeOf<Texture2D>()},
    {11020, "GameSkin/vertical scrollbar.png", ::TypeOf<Texture2D>()},
    {11021, "GameSkin/verticalslider.png", ::TypeOf<Texture2D>()},
    {11022, "GameSkin/window on.png", ::TypeOf<Texture2D>()},
    {11023, "GameSkin/window.png", ::TypeOf<Texture2D>()},
    {11024, "GameSkin/textfield.png", ::TypeOf<Texture2D>()},
    {11025, "GameSkin/textfield on.png", ::TypeOf<Texture2D>()},
    {11026, "GameSkin/textfield hover.png", ::TypeOf<Texture2D>()},
    {11998, "DeveloperConsole", ::TypeOf<ManagedScript>()},
    {12001, "GUISkin", ::TypeOf<ManagedScript>()},
    {15000, "VR/MorvaSplash-HolographicTrackingLoss.png", ::TypeOf<Texture2D>()},
};
// Adding or removing a row means changing this count as well.
static_assert(sizeof(kBuiltinResources) / sizeof(kBuiltinResources[0]) == 57);
}  // namespace

// One name can stand for several objects: "Arial.ttf" is a material, a font and a texture, and
// only the class ID tells those rows apart.
bool BuiltinResourceEntry::operator<(const BuiltinResourceEntry& other) const
{
    // Compares the text, case included, not the pointers, so a caller's own copy of a name
    // matches.
    const int byName = strcmp(name, other.name);
    if (byName != 0)
        return byName < 0;
    // This test must precede the next one. Two entries without a class then count as equal; the
    // other way round each would be less than the other, which std::sort does not allow.
    if (other.type == nullptr)
        return false;
    if (type == nullptr)
        return true;
    return type->classID < other.type->classID;
}

BuiltinResourceManager::BuiltinResourceManager()
    : m_Resources(kMemResource), m_ResourcePath(kMemString), m_AllowAllLookups(false)
{
}

void BuiltinResourceManager::InitializeResources()
{
    // Set before the loop, because RegisterResource resolves each local ID against this path.
    m_ResourcePath = kBuiltinResourcePath;
    m_AllowAllLookups = true;
    // Room for the whole table at once, so the appends below need not regrow the array.
    m_Resources.reserve(m_Resources.size() + sizeof(kBuiltinResources) / sizeof(kBuiltinResources[0]));
    for (const BuiltinResourceRow& row : kBuiltinResources)
        RegisterResource(row.localID, row.name, row.type);
    std::sort(m_Resources.begin(), m_Resources.end());
}

// Keeps the name pointer as given, so the text must outlive the table. Duplicates are not looked
// for.
InstanceID BuiltinResourceManager::RegisterResource(int64_t localID, const char* name, const TypeRecord* type)
{
    PersistentManager* persistentManager = GetPersistentManager();
    // Resolved once, here: a row registered while there is no persistent manager keeps
    // kInstanceIDNone even if a manager appears later.
    const InstanceID instanceID =
        persistentManager != nullptr ? persistentManager->GetInstanceIDFromPathAndPathID(m_ResourcePath, localID)
                                     : kInstanceIDNone;
    m_Resources.PushBack(BuiltinResourceEntry{name, type, localID, instanceID});
    return instanceID;
}

InstanceID BuiltinResourceManager::GetResourceInstanceID(const TypeRecord* type, const char* name) const
{
    if (name == nullptr)
        return kInstanceIDNone;
    // Only name and type take part in the ordering; the other two values are fillers.
    const BuiltinResourceEntry key{name, type, 0, kInstanceIDNone};
    const BuiltinResourceEntry* found = std::lower_bound(m_Resources.begin(), m_Resources.end(), key);
    // The found row is not less than the key, so if the key is not less than the row either, they
    // are equal. "Cube.fbx" with a null type stops at the mesh row, but null sorts before it, so
    // the answer is none.
    if (found == m_Resources.end() || key < *found)
        return kInstanceIDNone;
    return found->instanceID;
}

Object* BuiltinResourceManager::GetResource(const TypeRecord* type, const char* name) const
{
    // The null test comes first because strcmp needs a real text.
    if (name == nullptr || (!m_AllowAllLookups && strcmp(name, kEarlyLookupName) != 0))
        return nullptr;
    const InstanceID instanceID = GetResourceInstanceID(type, name);
    // An object already in memory is returned without a load. A missing row has no branch of its
    // own: its kInstanceIDNone goes the same way and ends in the error message.
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        object = LoadObjectByInstanceID(instanceID);
    // The row's class is only what the table claims, so the object itself is checked; an object of
    // a derived class passes. The null test on type guards the dereference.
    if (object != nullptr && type != nullptr && object->IsDerivedFrom(*type))
        return object;
    core::string message("The resource ", kMemTempAlloc);
    message.append(name);
    message.append(" could not be loaded from the resource file!");
    ErrorString(message.c_str());
    return nullptr;
}

void BuiltinResourceManager::DestroyAllResources()
{
    for (const BuiltinResourceEntry& entry : m_Resources)
    {
        // Local ID 10100 has two rows, so the same ID comes up twice. It is looked up afresh each
        // time; pointers gathered beforehand would lead to a double deletion.
        if (Object* object = Object::IDToPointer(entry.instanceID))
            DeleteObjectInternal(object);
    }
    // The lookup flag stays set, so a later GetResource reports its failure instead of returning
    // null silently.
    m_Resources.clear();
}

BuiltinResourceManager* GetBuiltinResourceManager()
{
    return s_BuiltinResourceManager.GetIfExists();
}
