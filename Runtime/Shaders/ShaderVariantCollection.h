#pragma once
// [SECTION] ShaderVariantCollection (class 200): shaders with the variants a game needs.
// Each variant is a keyword set and a pass type; WarmUp draws one invisible triangle with
// every listed variant so the driver compiles the programs when the game chooses, not in
// the middle of play. Graphics start-up warms up the graphics settings' "m_PreloadedShaders".
//
// Stored form, after "m_Name": "m_Shaders", a "map" of "pair" ("first" a "PPtr<Shader>",
// "second" a "ShaderInfo" holding "variants", a "set" of "VariantInfo": "keywords" as text
// (names joined by single spaces, then aligned) and "passType"). A shader stored twice keeps
// its first list. Main thread.
//
// Sections: the records, the class.

#include <stdint.h>

#include <map>
#include <vector>

#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"

class Shader;

// [SECTION] The records
struct ShaderVariantInfo
{
    ShaderKeywordSet keywords;
    int32_t passType = 0;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "VariantInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ShaderVariantShaderInfo
{
    std::vector<ShaderVariantInfo> variants;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "ShaderInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ShaderPPtrLess
{
    bool operator()(const PPtr<Shader>& a, const PPtr<Shader>& b) const { return a.GetInstanceID() < b.GetInstanceID(); }
};

// [SECTION] The class
class ShaderVariantCollection : public NamedObject
{
    MORVA_OBJECT_CLASS(ShaderVariantCollection, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 200 };
    typedef std::map<PPtr<Shader>, ShaderVariantShaderInfo, ShaderPPtrLess> ShaderMap;

    ShaderVariantCollection(MemLabelIdentifier label, CreationMode mode)
        : NamedObject(label, mode), m_WarmedUp(false) {}

    // The first call draws every variant once; later calls return at once.
    void WarmUp();
    bool IsWarmedUp() const { return m_WarmedUp; }

    ShaderMap& GetShaders() { return m_Shaders; }

protected:
    ~ShaderVariantCollection() override {}

private:
    void DrawVariants(struct DynamicChunkHandle& chunk);

    ShaderMap m_Shaders;
    bool m_WarmedUp;
};

// Warms up every collection of the graphics settings' "m_PreloadedShaders" that resolves;
// nothing without the graphics settings.
void WarmUpPreloadedShaders();
