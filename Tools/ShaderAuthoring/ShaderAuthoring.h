#pragma once
// [SECTION] The shader authoring kit: shaders with program code, for tests and the data-
// folder builder. The engine's own write of a shader empties its program lists; the kit
// writes them. Never linked into the player.
//
//   shaderkit::ShaderBuilder builder("Kit/Unlit");
//   builder.Property("_Color", "Main Color", kit::kColorProperty, {1, 1, 1, 1});
//   builder.SubShader(100).Tag("RenderType", "Opaque");
//   builder.Pass("FORWARD").Tag("LightMode", "ForwardBase");
//   builder.State().zWrite = shaderkit::ByProperty("_ZWrite");  // a new pass: less-equal, writes on
//   builder.Variant(kProgramVertex, {{"FOG_ON"}, 3, 2, code});
//   builder.Platform(9);                              // one compressed part per platform
//   Shader* shader = builder.Build();                 // AddObject it to a SerializedFileWriter
//
// Per platform the kit lays a blob of one entry per variant (the entry layout of
// ProgramBlob.h, in the order the variants were added), sets each sub-program's
// m_BlobIndex, compresses the blob with the core's LZ4 compressor (the block format the
// reader's type 3 decodes) and lays the parts end to end. The object written is a Shader
// (class 48): "m_Name", the parsed form through the engine's own transfer, the five lists,
// "m_Dependencies", "m_ShaderIsBaked". The tree is the engine's, so big-endian files and
// files with type trees work as for any class.
//
// Older layouts, for the converting reads: a version 1 shader state and a version 2 saved
// property sheet, each as a stored tree built node by node and its bytes.
//
// Sections: values, the builder, blob entries, older layouts.

#include <stdint.h>

#include <string>
#include <vector>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Shaders/Serialize/MorvaPropertySheet.h"
#include "Runtime/Shaders/Serialize/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"

namespace shaderkit
{
    // [SECTION] Values
    // A state value fixed at v, or read at draw time from the named property.
    SerializedShaderFloatValue Constant(float v);
    SerializedShaderFloatValue ByProperty(const char* propertyName);

    // One GPU program variant of a program slot.
    struct VariantSpec
    {
        std::vector<std::string> keywords;
        int32_t tier = 3;          // 3: every tier
        int32_t programType = 0;
        std::vector<uint8_t> code;
    };

    // [SECTION] The builder
    class ShaderBuilder
    {
    public:
        explicit ShaderBuilder(const char* name);

        // A declared property: kind code, four default values, default texture and dimension.
        ShaderBuilder& Property(const char* name, const char* description, int32_t type,
                                const float defaults[4] = nullptr, const char* defaultTexture = "",
                                int32_t textureDimension = 0);
        ShaderBuilder& Fallback(const char* name);
        // Starts a sub-shader; Tag then applies to it until a pass starts.
        ShaderBuilder& SubShader(int32_t lod = 0);
        // Starts a pass of the current sub-shader (one is made when there is none).
        ShaderBuilder& Pass(const char* name);
        // A tag of the current pass (its own and its state's), else of the current sub-shader.
        ShaderBuilder& Tag(const char* key, const char* value);
        // The current pass's fixed-function state, to set values on.
        SerializedShaderState& State();
        // A variant of the current pass's program slot kind (1 vertex .. 5 domain).
        ShaderBuilder& Variant(int kind, const VariantSpec& variant);
        // A shader compiler platform to lay a part for, in order.
        ShaderBuilder& Platform(uint32_t platform);

        // The parsed form as built so far (blob indices set by Build).
        SerializedShader& Form() { return m_Form; }

        // A new shader object (instance ID assigned) whose binary write carries the parts;
        // null when compression fails. Free it with DeleteObjectInternal.
        Shader* Build(MemLabelIdentifier label = kMemShader);
        // The platform lists Build lays (also for tests of the parts).
        bool MakePlatformLists(ShaderPlatformLists& lists);

    private:
        struct PlannedVariant
        {
            int kind;
            size_t subShader, pass, index;
            VariantSpec spec;
        };
        SerializedPass& CurrentPass();

        SerializedShader m_Form;
        std::vector<PlannedVariant> m_Variants;
        std::vector<uint32_t> m_Platforms;
        bool m_InPass;
    };

    // The object's data as stored, little-endian or swapped into big-endian by its tree.
    bool WriteShaderBytes(Shader& shader, bool bigEndian, dynamic_array<uint8_t>& out);
    // The shader as the player gets it: written (then deleted), read into a new shader under
    // the current device and awoken. Null when written is null or either step fails.
    Shader* ReadBackShader(Shader* written);

    // [SECTION] Blob entries
    // One entry in the stored layout: magic, type, keywords, code; no channels, buffers or
    // bindings.
    std::vector<uint8_t> MakeProgramBlobEntry(const VariantSpec& variant);
    // The count, the (offset, length) table and the entries end to end.
    std::vector<uint8_t> MakeProgramBlob(const std::vector<std::vector<uint8_t>>& entries);

    // [SECTION] Older layouts
    // A version 1 state: its blend state (render target 0's) in the record itself.
    void MakeVersion1State(const SerializedShaderState& state, TypeTree& tree, dynamic_array<uint8_t>& bytes);
    // A version 2 saved property sheet: keys are "FastPropertyName" records with "name".
    void MakeVersion2PropertySheet(const MorvaPropertySheet& sheet, TypeTree& tree, dynamic_array<uint8_t>& bytes);
}
