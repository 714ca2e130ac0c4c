#pragma once
// [SECTION] Pictrix::Pass and pass application.
// A pass is one drawing step of a sub-shader: its kind (normal, a still unresolved pass
// taken from another shader, a grab pass), name, tags, LightMode type and the ShaderState
// with its programs and render state. Passes are shared between sub-shader copies by a
// plain reference count (main thread).
//
// ApplyPass makes the device ready to draw: it picks the variants for the context's
// keywords, hands programs and parameter values to the device and sets the four device
// states, from the state key's cache entry, or rebuilt from the sheets when the state is
// property-dependent.
//
//   uint32_t channels = Pictrix::ApplyPass(pass, key, &materialSheet, context, shader, 0, nullptr, nullptr);
//   if (channels != Pictrix::kNoChannels) ... draw ...

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Shaders/PictrixShaderState.h"

class Shader;
class ShaderPropertySheet;
struct ShaderPassContext;
class GrabMap;

namespace Pictrix
{
    enum PassKind { kPassNormal = 0, kPassUse = 1, kPassGrab = 2 };
    enum : uint32_t { kNoChannels = 0xFFFFFFFFu };

    // Tag name ID to value ID (Pictrix tags), kept sorted by name.
    struct TagEntry
    {
        int32_t name;
        int32_t value;
    };
    struct TagMap
    {
        dynamic_array<TagEntry> entries{kMemShader};

        // The value ID, or -1.
        int32_t Find(int32_t name) const;
        bool Has(int32_t name) const { return Find(name) != -1; }
        // Replaces the value of an existing name.
        void Set(int32_t name, int32_t value);
    };

    class Pass
    {
    public:
        explicit Pass(int kind = kPassNormal);
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

        void Retain() { ++m_RefCount; }
        // Deletes the pass with its last reference.
        void Release();
        int GetRefCount() const { return m_RefCount; }

        int GetKind() const { return m_Kind; }
        void SetKind(int kind) { m_Kind = kind; }
        core::string& GetName() { return m_Name; }
        const core::string& GetName() const { return m_Name; }
        TagMap& GetTags() { return m_Tags; }
        const TagMap& GetTags() const { return m_Tags; }
        // The tag's value ID, or -1.
        int32_t FindTag(int32_t name) const { return m_Tags.Find(name); }
        int GetPassType() const { return m_State.GetPassType(); }
        bool HasInstancingVariant() const { return m_Instancing; }
        void SetInstancingVariant(bool instancing) { m_Instancing = instancing; }
        int GetPassFlags() const { return m_PassFlags; }
        void SetPassFlags(int flags) { m_PassFlags = flags; }
        int32_t GetGrabTextureName() const { return m_GrabTextureName; }
        void SetGrabTextureName(int32_t name) { m_GrabTextureName = name; }
        // The user property names the pass's programs read (sorted, once each).
        dynamic_array<int32_t>& GetReferencedProperties() { return m_ReferencedProperties; }
        ShaderState& GetState() { return m_State; }
        const ShaderState& GetState() const { return m_State; }

        // Through Release only.
        ~Pass() = default;

    private:
        int32_t m_RefCount;
        int32_t m_Kind;
        core::string m_Name;
        TagMap m_Tags;
        int32_t m_PassFlags;
        bool m_Instancing;
        dynamic_array<int32_t> m_ReferencedProperties;
        int32_t m_GrabTextureName;
        ShaderState m_State;
    };

    // The error shader's first pass, drawn with when a pass has no usable variants; set by
    // the shader part with the error shader (null clears).
    void SetErrorPass(Pass* pass);
    Pass* GetErrorPass();

    // The grab operations pass application reaches; both do nothing until set (null clears).
    struct GrabPassHooks
    {
        void (*applyPrepared)(Pass& pass, ShaderPassContext& context, GrabMap& grabMap);
        void (*grabNow)(Pass& pass, ShaderPassContext& context);
    };
    void SetGrabPassHooks(const GrabPassHooks* hooks);

    // Applies the pass: a grab pass grabs (through the hooks), a use pass does nothing; both
    // give kNoChannels with out cleared. A normal pass answers the vertex variant's channel
    // mask, kNoChannels without one. out (six entries) receives the chosen variants when
    // given. deviceValue is handed on to the device's drawing. A grab pass copies now without
    // grabMap and copies what the map prepared with it, into the context's sheet.
    uint32_t ApplyPass(Pass& pass, int32_t stateKey, const ShaderPropertySheet* materialSheet,
                       ShaderPassContext& context, const Shader* shader, int deviceValue, GrabMap* grabMap,
                       SubProgram* out[kProgramSlotCount]);
}
