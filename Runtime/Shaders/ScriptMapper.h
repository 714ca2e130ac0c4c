#pragma once
// [SECTION] ScriptMapper (class 94): the registry of the build's shaders by name.
// The global game manager of slot 4. Its table maps each shader reference to the shader's
// name; a reverse index by name, rebuilt after every read, serves lookups. Older shader
// names are mapped to current ones by a fixed table, so content naming an older name still
// finds its shader.
//
// Stored form: "m_Shaders" ("NameToObjectMap": "m_ObjectToName", a "map" of "pair" with
// "first" a "PPtr<Shader>" and "second" a "string") unless the transfer's flags hold 2 while
// m_PreloadShaders is false (the in-memory flag, from before the read), then
// "m_PreloadShaders" (one byte, no alignment). A reference stored twice keeps its first name.
//
//   if (Shader* shader = GetScriptMapper()->FindShader("Diffuse")) ...   // "Legacy Shaders/Diffuse"
//
// Sections: the name table, the manager, alternative names.

#include <map>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/GameManagers/GameManager.h"

class Shader;

// [SECTION] The name table
struct PPtrInstanceIDLess
{
    bool operator()(const PPtr<Shader>& a, const PPtr<Shader>& b) const { return a.GetInstanceID() < b.GetInstanceID(); }
};

struct NameToObjectMap
{
    // One name per reference, ordered by instance ID.
    std::map<PPtr<Shader>, core::string, PPtrInstanceIDLess> m_ObjectToName;
    // Derived: references by name; equal names in the order they were added.
    std::multimap<core::string, PPtr<Shader>> m_NameToObject;

    // Adds the reference under name unless it is listed; the index follows.
    void Add(PPtr<Shader> shader, const core::string& name);
    // Empties the index and adds every table entry in instance-ID order.
    void RebuildNameIndex();

    static const char* GetTypeString() { return "NameToObjectMap"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// [SECTION] The manager
class ScriptMapper : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(ScriptMapper, GlobalGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 94 };
    // The instruction flag under which the table is left out while shaders are not preloaded.
    enum : uint32_t { kTableOnlyWhenPreloadingFlag = 0x2 };

    ScriptMapper(MemLabelIdentifier label, CreationMode mode) : GlobalGameManager(label, mode), m_PreloadShaders(false) {}

    // The shader of that exact name, else of its alternative name, else null.
    Shader* FindShader(const core::string& name);
    // Of the entries of that name that resolve, the last one unless it is hidden and not
    // saved (hide flags holding all of 61) while an earlier one resolved.
    Shader* FindShaderInMap(const core::string& name);

    NameToObjectMap& GetShaders() { return m_Shaders; }
    bool GetPreloadShaders() const { return m_PreloadShaders; }
    void SetPreloadShaders(bool preload) { m_PreloadShaders = preload; }

protected:
    ~ScriptMapper() override {}

private:
    NameToObjectMap m_Shaders;
    bool m_PreloadShaders;
};

// The manager of slot 4, or null.
ScriptMapper* GetScriptMapper();

// [SECTION] Alternative names: the current name of an older shader name (exact, case
// sensitive; leading spaces count), or null.
const char* GetAlternativeShaderName(const char* name);
