/*
 * Converts a parsed shader top down. BuildRuntimeShader makes the property sheet and calls
 * BuildSubShader for the sub-shaders, which sends passes to BuildNormalPass, BuildGrabPass or
 * ResolveUsePass; a normal pass then runs CopyPassState and BuildProgram. Failure travels upward
 * as null: a rejected normal pass is left out, an unresolved use pass drops its whole sub-shader,
 * and a result without sub-shaders is deleted by BuildRuntimeShaderFromParsedForm. The dependency
 * list and baked flag are handed down to the use passes, while CopyPassState and BuildProgram add
 * to one list of referenced property names per pass.
 */
#include "Runtime/Shaders/ShaderBuild.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/PictrixProgram.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/Serialize/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SubProgramCreation.h"

namespace
{
    // Compared directly with the m_Type of a parsed property, so the numbers must stay equal to
    // those in the parsed data.
    enum { kPropertyColor = 0, kPropertyVector = 1, kPropertyFloat = 2, kPropertyRange = 3, kPropertyTexture = 4 };
    enum : uint32_t { kPropertyGammaFlag = 0x20 };
    // kMaxUseShaderName bounds the shader part of a use pass name: 255 characters are accepted,
    // 256 are not.
    enum { kPassTypeDeferred = 10, kMaxUseShaderName = 255 };

    // A name index of -1 marks a literal. With index -1 and val 2 the constant is 2; with index 57
    // and val 2 the constant is 0 and only the name carries meaning, so a stale val never leaks
    // into the state.
    Pictrix::FloatValue Value(const SerializedShaderFloatValue& parsed)
    {
        Pictrix::FloatValue value;
        value.name = parsed.name.index;
        value.constant = value.name == -1 ? parsed.val : 0.0f;
        return value;
    }

    // The four members are converted one by one, so a face can mix literals and property names.
    Pictrix::StencilFaceValues Face(const SerializedStencilOp& op)
    {
        Pictrix::StencilFaceValues face;
        face.comparison = Value(op.comp);
        face.passOperation = Value(op.pass);
        face.failOperation = Value(op.fail);
        face.depthFailOperation = Value(op.zFail);
        return face;
    }

    // A value that names a property is not a literal, whatever its val holds.
    bool IsLiteral(const SerializedShaderFloatValue& value, float constant)
    {
        return value.name.index == -1 && value.val == constant;
    }

    // Adds to the tags already in the target; nothing is cleared first.
    void CopyTags(const SerializedTagMap& parsed, Pictrix::TagMap& tags)
    {
        for (const auto& [name, value] : parsed.tags)
            tags.Set(name, value);
    }

    // Returns a new sheet from kMemShader, which BuildRuntimeShader stores in the runtime shader.
    // Colors carry the gamma flag unconditionally; vectors, floats and ranges carry it only when
    // bit 0x20 of their flags is set.
    ShaderPropertySheet* BuildDefaultProperties(const SerializedProperties& properties)
    {
        ShaderPropertySheet* sheet = MORVA_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
        sheet->Reserve(20);
        for (const SerializedProperty& property : properties.m_Props)
        {
            // The sheet is keyed by the index of the interned name, not by the text.
            FastPropertyName id;
            id.Init(property.m_Name.c_str());
            const uint32_t gamma = (property.m_Flags & kPropertyGammaFlag) != 0 ? (uint32_t)kShaderPropSetGammaColor : 0u;
            const Vector4f vector(property.m_DefValue[0], property.m_DefValue[1], property.m_DefValue[2], property.m_DefValue[3]);
            switch (property.m_Type)
            {
                case kPropertyColor: sheet->SetVector(id.index, vector, kShaderPropSetGammaColor); break;
                case kPropertyVector: sheet->SetVector(id.index, vector, gamma); break;
                case kPropertyFloat:
                // A range is stored like a float: only the first default value reaches the sheet.
                case kPropertyRange: sheet->SetFloat(id.index, gamma, property.m_DefValue[0]); break;
                case kPropertyTexture:
                {
                    const TexturePropertyDeclaration declaration = {property.m_DefTexture.m_TexDim,
                                                                    property.m_DefTexture.m_DefaultName.c_str()};
                    sheet->AddTextureProperty(id.index, &declaration);
                    break;
                }
                // A property of another type leaves no entry in the sheet.
                default: break;
            }
        }
        return sheet;
    }

    // The passes a use pass names ("Shader/Name/PASS"); none when the text has no '/' past
    // its first character or the shader is not found.
    void ResolveUsePass(const SerializedPass& parsed, std::vector<PPtr<Shader>>& dependencies, bool baked,
                        Pictrix::SubShader& into, bool& added)
    {
        const core::string& text = parsed.m_UseName;
        // Shader names may contain slashes themselves, so the last one splits: "A/B/PASS" has it
        // at position 3, giving shader "A/B" and pass "PASS".
        const size_t slash = text.rfind('/');
        if (slash == core::string::npos || slash == 0 || slash > kMaxUseShaderName)
            return;
        const core::string shaderName(text.c_str(), slash, kMemTempAlloc);
        const core::string passName(text.c_str() + slash + 1, kMemTempAlloc);
        Shader* used = FindShaderByNameForLoad(shaderName, dependencies, baked);
        // The shader may be found and still have no runtime shader, so both cases are tested
        // together with an empty sub-shader list.
        const Pictrix::RuntimeShader* runtime = used != nullptr ? used->GetRuntimeShader() : nullptr;
        if (runtime == nullptr || runtime->subShaders.empty())
            return;
        dynamic_array<Pictrix::Pass*> found(kMemTempAlloc);
        // Only the first sub-shader of the other shader is searched. Several passes can match, and
        // they are added in the order found; added stays false when there are none.
        Pictrix::FindPassesByName(*runtime->subShaders[0], passName, found);
        for (Pictrix::Pass* pass : found)
        {
            into.AddPass(pass);
            added = true;
        }
    }
}

Pictrix::RuntimeShader* BuildRuntimeShaderFromParsedForm(const SerializedShader& parsed,
                                                         std::vector<PPtr<Shader>>& dependencies, bool baked,
                                                         Shader* shader)
{
    Pictrix::RuntimeShader* runtime = BuildRuntimeShader(parsed, dependencies, baked, shader);
    // Tested after BuildRuntimeShader has run its fallback step, so a shader whose own sub-shaders
    // all failed is not rejected before that step had its turn.
    if (!runtime->subShaders.empty())
        return runtime;
    if (!parsed.m_DisableNoSubshadersMessage)
    {
        PrintfConsole("ERROR: Shader ");
        PrintfConsole("Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)");
    }
    // The caller owns a returned runtime shader; on this path it gets null, so the object has to
    // be freed here.
    MORVA_DELETE(runtime, kMemShader);
    return nullptr;
}

Pictrix::RuntimeShader* BuildRuntimeShader(const SerializedShader& parsed, std::vector<PPtr<Shader>>& dependencies,
                                           bool baked, Shader* shader)
{
    // For an unbaked shader the list is an output, and entries of an earlier build would otherwise
    // remain in it. For a baked one it is the input that lookups search, so it must be kept.
    if (!baked)
        dependencies.clear();
    Pictrix::RuntimeShader* runtime = MORVA_NEW(Pictrix::RuntimeShader, kMemShader)();
    // A shader that names itself as fallback gets no fallback name, which keeps it from referring
    // to itself.
    if (parsed.m_FallbackName != parsed.m_Name)
        runtime->fallbackName = parsed.m_FallbackName;
    runtime->name = parsed.m_Name;
    runtime->customEditorName = parsed.m_CustomEditorName;
    for (const SerializedShaderDependency& dependency : parsed.m_Dependencies)
        runtime->dependencies.push_back(Pictrix::ShaderDependencyName{dependency.from, dependency.to});
    runtime->defaultProperties = BuildDefaultProperties(parsed.m_PropInfo);
    // Sub-shaders that come back null are skipped, so runtime indices can differ from parsed ones:
    // if parsed number 1 of 0, 1, 2 is dropped, parsed number 2 becomes runtime number 1.
    for (const SerializedSubShader& sub : parsed.m_SubShaders)
        if (Pictrix::SubShader* built = BuildSubShader(sub, dependencies, baked, shader))
            runtime->subShaders.PushBack(built);
    // Both steps work on the runtime shader as filled above, so the fallback name, the dependency
    // names and the shader's own sub-shaders must be in place first.
    Pictrix::ResolveFallback(*runtime, shader);
    Pictrix::ResolveDependencies(*runtime, shader);
    return runtime;
}

Pictrix::SubShader* BuildSubShader(const SerializedSubShader& parsed, std::vector<PPtr<Shader>>& dependencies,
                                   bool baked, Shader* shader)
{
    Pictrix::SubShader* sub = MORVA_NEW(Pictrix::SubShader, kMemShader)();
    // Only an estimate: one use pass can add several passes, and a rejected normal pass adds none.
    sub->passes.reserve(parsed.m_Passes.size());
    for (const SerializedPass& pass : parsed.m_Passes)
    {
        switch (pass.m_Type)
        {
            case Pictrix::kPassNormal:
                // A rejected pass is left out and the sub-shader survives, possibly without a
                // single pass. Later passes then move down one index.
                if (Pictrix::Pass* built = BuildNormalPass(pass, shader))
                    sub->AddPass(built);
                break;
            case Pictrix::kPassGrab:
                sub->AddPass(BuildGrabPass(pass));
                break;
            case Pictrix::kPassUse:
            {
                bool added = false;
                ResolveUsePass(pass, dependencies, baked, *sub, added);
                if (!added)
                {
                    // Stricter than for a normal pass: one use pass without a match discards the
                    // sub-shader with everything added so far, and the caller goes on with the
                    // next one.
                    MORVA_DELETE(sub, kMemShader);
                    return nullptr;
                }
                break;
            }
            // A pass of another type adds nothing and does not fail the sub-shader.
            default:
                break;
        }
    }
    CopyTags(parsed.m_Tags, sub->tags);
    sub->lod = parsed.m_LOD;
    return sub;
}

Pictrix::Pass* BuildNormalPass(const SerializedPass& parsed, Shader* shader)
{
    const int32_t lightMode = Pictrix::GetWellKnownShaderTag(Pictrix::kTagLightMode);
    const auto mode = parsed.m_State.m_Tags.tags.find(lightMode);
    // Decided before anything is allocated, so returning null leaves nothing to free. A pass
    // without a LightMode tag is not affected.
    if (!GetGraphicsCaps().hasDeferredPasses && mode != parsed.m_State.m_Tags.tags.end() &&
        mode->second == Pictrix::GetPassTypeShaderTag(kPassTypeDeferred))
        return nullptr;

    Pictrix::Pass* pass = MORVA_NEW(Pictrix::Pass, kMemShader)(Pictrix::kPassNormal);
    // Starts the pass's referenced property list, which the programs below extend.
    CopyPassState(parsed.m_State, pass->GetState(), pass->GetReferencedProperties());
    CopyTags(parsed.m_State.m_Tags, pass->GetTags());
    // A pass with lighting on and no light mode counts as a vertex-lit pass; a mode it declares
    // itself wins. The tags must be copied before this test, or a declared mode would be missed
    // and overwritten.
    if (parsed.m_State.lighting && !pass->GetTags().Has(lightMode))
        pass->GetTags().Set(lightMode, Pictrix::GetWellKnownShaderTag(Pictrix::kTagVertex));
    pass->SetInstancingVariant(parsed.m_HasInstancingVariant);
    pass->GetName() = parsed.m_State.m_Name;
    for (int type = 0; type < kProgramKindCount; ++type)
    {
        // Bit number type stands for that program kind: a mask of 3 builds kinds 0 and 1 and skips
        // the rest. The slots of skipped kinds in m_Programs are not read.
        if ((parsed.m_ProgramMask & (1u << type)) == 0)
            continue;
        Pictrix::Program* program = BuildProgram(parsed.m_Programs[type].m_SubPrograms, type, parsed.m_State.gpuProgramID,
                                                 pass->GetReferencedProperties(), shader);
        Pictrix::SetStateProgram(pass->GetState(), type, program);
        // Gives up the reference BuildProgram returned; from here the pass state is what keeps the
        // program.
        program->Release();
    }
    // Looks at the state as a whole, so it runs once, after the last program is attached.
    Pictrix::RemoveUnsupportedSubPrograms(pass->GetState());
    return pass;
}

// Takes name and tags from the pass itself, where a normal pass takes them from its m_State. Has
// no render state copied and no programs built.
Pictrix::Pass* BuildGrabPass(const SerializedPass& parsed)
{
    Pictrix::Pass* pass = MORVA_NEW(Pictrix::Pass, kMemShader)(Pictrix::kPassGrab);
    pass->GetName() = parsed.m_Name;
    CopyTags(parsed.m_Tags, pass->GetTags());
    // Without a texture name the setter is not called, and the pass keeps the value it was
    // constructed with.
    if (!parsed.m_TextureName.empty())
    {
        FastPropertyName name;
        name.Init(parsed.m_TextureName.c_str());
        pass->SetGrabTextureName(name.index);
    }
    return pass;
}

// Fills the state's render values, then creates its first cache entry. Of the property names used
// by these values, only the stencil reference is recorded in referenced.
void CopyPassState(const SerializedShaderState& parsed, Pictrix::ShaderState& state, dynamic_array<int32_t>& referenced)
{
    Pictrix::RenderStateValues& values = state.GetRenderState();
    values.culling = Value(parsed.culling);
    values.offsetFactor = Value(parsed.offsetFactor);
    values.offsetUnits = Value(parsed.offsetUnits);
    values.depthTest = Value(parsed.zTest);
    values.depthWrite = Value(parsed.zWrite);
    values.alphaToMask = Value(parsed.alphaToMask);
    values.separateTargetBlend = parsed.rtSeparateBlend;
    // Without separate blending only target 0 is filled; the other entries keep their initial
    // values.
    const int targets = parsed.rtSeparateBlend ? SerializedShaderState::kRenderTargetCount : 1;
    for (int t = 0; t < targets; ++t)
    {
        const SerializedShaderRTBlendState& in = parsed.rtBlend[t];
        Pictrix::BlendTargetValues& out = values.blendTargets[t];
        out.sourceFactor = Value(in.srcBlend);
        out.destinationFactor = Value(in.destBlend);
        out.sourceAlphaFactor = Value(in.srcBlendAlpha);
        out.destinationAlphaFactor = Value(in.destBlendAlpha);
        out.colorOperation = Value(in.blendOp);
        out.alphaOperation = Value(in.blendOpAlpha);
        out.writeMask = Value(in.colMask);
    }
    values.stencilReadMask = Value(parsed.stencilReadMask);
    values.stencilWriteMask = Value(parsed.stencilWriteMask);
    values.stencilReference = Value(parsed.stencilRef);
    values.stencilFaces[Pictrix::kStencilBothFaces] = Face(parsed.stencilOp);
    values.stencilFaces[Pictrix::kStencilFront] = Face(parsed.stencilOpFront);
    values.stencilFaces[Pictrix::kStencilBack] = Face(parsed.stencilOpBack);

    // A shadow caster's literal bias of 1, 1 is the default of another pipeline: none here.
    const auto mode = parsed.m_Tags.tags.find(Pictrix::GetWellKnownShaderTag(Pictrix::kTagLightMode));
    // Both values must be literals: offsets of 1, 2 stay, and so does an offset read from a
    // property, even if its val is 1.
    if (IsLiteral(parsed.offsetFactor, 1.0f) && IsLiteral(parsed.offsetUnits, 1.0f) && mode != parsed.m_Tags.tags.end() &&
        mode->second == Pictrix::GetWellKnownShaderTag(Pictrix::kTagShadowCaster))
    {
        values.offsetFactor = Pictrix::FloatValue{};
        values.offsetUnits = Pictrix::FloatValue{};
    }
    const FastPropertyName reference(parsed.stencilRef.name.index);
    // Literals and built-in names are not recorded. The insertion keeps the list sorted and free
    // of duplicates, so programs can add the same name again.
    if (reference.IsValid() && !reference.IsBuiltin())
        InsertSortedUnique(referenced, reference.index);

    const GlobalShaderState* global = GetGlobalShaderState();
    // Must come last, since the entry is made from the values set above. Global properties are
    // passed only when the global state exists.
    Pictrix::EnsureStateCacheEntry(state, 0, global != nullptr ? &global->properties : nullptr, nullptr);
}

// The parsed count sizes the program, but sub-programs that cannot be created are skipped, so it
// may hold fewer or none. It is returned even then, never as null.
Pictrix::Program* BuildProgram(const std::vector<SerializedSubProgram>& subPrograms, int programType, int programID,
                               dynamic_array<int32_t>& referenced, Shader* shader)
{
    Pictrix::Program* program = MORVA_NEW(Pictrix::Program, kMemShader)((int)subPrograms.size(), programType);
    program->SetProgramID(programID);
    bool first = true;
    for (const SerializedSubProgram& parsed : subPrograms)
    {
        Pictrix::SubProgram* sub = CreateSubProgram(parsed, referenced, shader);
        if (sub == nullptr)
            continue;
        // Only the first usable sub-program gets its GPU program here. For a list of null, A, B
        // that is A, because a skipped entry does not clear the flag; B is added without one.
        if (first)
            sub->CreateGpuProgram();
        first = false;
        program->AddSubProgram(sub);
    }
    return program;
}
