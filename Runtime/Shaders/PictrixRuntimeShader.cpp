/*
 * Turns a loaded shader's sub-shaders into the set that can run and picks the ones drawing uses.
 * ResolveFallback appends clones of another shader's sub-shaders, ResolveDependencies prunes what
 * the device can't run, and AnalyseShader then works out masks, queues and the chosen indices for
 * the queries at the end. Analysis reads the pass types that pruning stores through ClassifyPass,
 * so a pass must have been classified before it is analysed. Passes are reference counted because
 * clones share them with their source, while each sub-shader belongs to one RuntimeShader. Tag
 * lookups give -1 for an absent tag throughout.
 */
#include "Runtime/Shaders/PictrixRuntimeShader.h"

#include <stdlib.h>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/PictrixProgram.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
    // The largest int32_t, so no sub-shader is cut off by LOD until SetGlobalMaximumLOD lowers it.
    // AnalyseShader uses it only for shaders whose own maxLOD is -1, and a change shows up at the
    // next analysis.
    constinit int32_t s_GlobalMaximumLOD = 2147483647;

    enum { kTypeAlways = 0, kTypeForwardBase = 4, kTypeForwardAdd = 5, kTypeShadowCaster = 8, kTypeUnknown = 13 };

    // Indexed by pass type. Several types can share a class: 4 and 5 both give class 2, which lets
    // CheckSubShader drop one when the other can't run.
    const int kPathClasses[Pictrix::kShaderPassTypeCount] = {6, 0, 1, 1, 2, 2, 3, 3, 6, 6, 4, 6, 5, 6};

    int32_t Tag(Pictrix::WellKnownShaderTag which) { return Pictrix::GetWellKnownShaderTag(which); }

    const char* OwnerName(const Shader* owner) { return owner != nullptr ? owner->GetParsedName().c_str() : ""; }

    void PrintShaderWarning(const core::string& line)
    {
        PrintfConsole("WARNING: Shader ");
        // The line goes through "%s" because it holds shader and pass names; a percent sign in one
        // must not be read as a format.
        PrintfConsole("%s", line.c_str());
    }

    // The tag's text upper-cased ("a" to "z" only) contains word.
    bool TagTextContains(int32_t value, const char* word)
    {
        // Works on a local copy, so the tag's stored name keeps its case. The word passed in must
        // already be upper case, and it may stand anywhere in the text, so one tag value can carry
        // several options.
        core::string text = Pictrix::GetShaderTagName(value);
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] >= 'a' && text[i] <= 'z')
                text[i] = (char)(text[i] - 'a' + 'A');
        return strstr(text.c_str(), word) != nullptr;
    }

    // The range test comes before the shift, since shifting by a negative count or by 32 and more
    // is undefined. Such a bit counts as not set.
    bool InMask(uint32_t mask, int bit) { return bit >= 0 && bit < 32 && (mask & (1u << bit)) != 0; }

    // Goes by the LightMode tag, not the stored pass type, so it also works on unclassified
    // passes. Gives the first match, or -1.
    int FindShadowCaster(const Pictrix::SubShader& subShader)
    {
        const int32_t lightMode = Tag(Pictrix::kTagLightMode), caster = Tag(Pictrix::kTagShadowCaster);
        for (int i = 0; i < subShader.passCount; ++i)
            if (subShader.passes[i]->FindTag(lightMode) == caster)
                return i;
        return -1;
    }

    // The sub-shader check of pruning: false when it must go.
    bool CheckSubShader(Pictrix::SubShader& subShader, const char* shaderName)
    {
        const int32_t lightMode = Tag(Pictrix::kTagLightMode);
        const int32_t vertexTags[3] = {Tag(Pictrix::kTagVertex), Tag(Pictrix::kTagVertexLM), Tag(Pictrix::kTagVertexLMRGBM)};
        uint32_t removedTypes = 0, removedClasses = 0;
        bool removed = false;
        // The index moves on only when a pass stays, because RemovePass shifts the next pass into
        // the current position.
        for (int i = 0; i < subShader.passCount;)
        {
            Pictrix::Pass& pass = *subShader.passes[i];
            // Classified before the support test, since the type read below for the removed masks
            // is the one stored here.
            Pictrix::ClassifyPass(pass);
            if (Pictrix::IsPassSupported(pass, shaderName))
            {
                ++i;
                continue;
            }
            const int32_t mode = pass.FindTag(lightMode);
            // An unsupported pass with no LightMode or with one of the vertex modes condemns the
            // whole sub-shader, not just itself. Passes removed earlier in the loop are already
            // released; the destructor releases the rest.
            if (mode == -1 || mode == vertexTags[0] || mode == vertexTags[1] || mode == vertexTags[2])
                return false;
            const int type = pass.GetPassType();
            // The type is read and noted before RemovePass, which may drop the last reference to
            // the pass.
            removedTypes |= 1u << type;
            if (InMask(Pictrix::kPathPassTypeMask, type))
                removedClasses |= 1u << Pictrix::GetRenderPathClass(type);
            subShader.RemovePass(i);
            removed = true;
        }
        // Passes that work together must go together. Each remaining pass of a removed type goes,
        // and so does each one sharing a removed render path class. If a type 5 pass failed and
        // types 4 and 5 are both in kPathPassTypeMask, class 2 is marked and the type 4 passes go
        // as well.
        if (removed)
        {
            for (int i = 0; i < subShader.passCount;)
            {
                const int type = subShader.passes[i]->GetPassType();
                const bool classRemoved = InMask(Pictrix::kPathPassTypeMask, type) &&
                                          InMask(removedClasses, Pictrix::GetRenderPathClass(type));
                if (classRemoved || InMask(removedTypes, type))
                    subShader.RemovePass(i);
                else
                    ++i;
            }
            // Removals shift the indices, so a stored caster index may now point at another pass
            // or past the end.
            if (subShader.shadowCasterPass >= 0)
                subShader.shadowCasterPass = FindShadowCaster(subShader);
        }
        // Also false for a sub-shader that had no passes to begin with; it gets the same warning.
        if (subShader.passCount > 0)
            return true;
        PrintShaderWarning(Format("Unsupported: '%s' - All passes removed\n", shaderName));
        return false;
    }

    // The queue of a "QUEUE" tag into queue; logs the undefined text and leaves it.
    void ReadQueueTag(const Pictrix::SubShader& subShader, const Shader* owner, int32_t& queue)
    {
        const int32_t value = subShader.tags.Find(Tag(Pictrix::kTagQueue));
        if (value == -1)
            return;
        const core::string text = Pictrix::GetShaderTagName(value);
        int32_t parsed = 0;
        if (Pictrix::ParseRenderQueue(text.c_str(), parsed))
        {
            // Written only on success, so the caller's preset stays as the default: -1 for a
            // sub-shader, 2000 for the shader.
            queue = parsed;
            return;
        }
        ErrorStringObject(Format("Shader %s uses undefined Queue: '%s'", owner != nullptr ? OwnerName(owner) : "Unknown",
                                 text.c_str())
                              .c_str(),
                          owner != nullptr ? owner->GetInstanceID() : 0);
    }
}

namespace Pictrix
{
    // [SECTION] Sub-shader
    SubShader::~SubShader()
    {
        // Gives up one reference per pass; a pass shared with a fallback clone lives on until its
        // last holder releases it.
        for (Pass* pass : passes)
            pass->Release();
    }

    // Takes over the caller's reference without adding one, so a caller that goes on using its own
    // must Retain first, as CloneForFallback does. passCount mirrors the array size and has to be
    // updated with every change to passes.
    void SubShader::AddPass(Pass* pass)
    {
        passes.PushBack(pass);
        passCount = (int32_t)passes.size();
    }

    void SubShader::RemovePass(int index)
    {
        passes[index]->Release();
        passes.erase(passes.begin() + index);
        passCount = (int32_t)passes.size();
    }

    // The clone shares the Pass objects but has its own pass array, so pruning it leaves the
    // source's list intact. Mask, queue and lighting results are not copied, since
    // AnalyseSubShader computes them anew. castsShadows must be copied, because analysis can only
    // clear it.
    SubShader* SubShader::CloneForFallback() const
    {
        SubShader* copy = MORVA_NEW(SubShader, kMemShader)();
        copy->passes.reserve(passes.size());
        for (Pass* pass : passes)
        {
            pass->Retain();
            copy->AddPass(pass);
        }
        copy->tags.entries = tags.entries;
        copy->lod = lod;
        copy->castsShadows = castsShadows;
        copy->shadowCasterPass = shadowCasterPass;
        return copy;
    }

    // [SECTION] Runtime shader
    RuntimeShader::RuntimeShader() = default;

    RuntimeShader::~RuntimeShader()
    {
        if (defaultProperties != nullptr)
            defaultProperties->Release();
        for (SubShader* sub : subShaders)
            MORVA_DELETE(sub, kMemShader);
        // Sub-shaders pruned after loading are parked in this list and freed only here, so
        // pointers to them stay valid as long as the shader does.
        for (SubShader* sub : removedSubShaders)
            MORVA_DELETE(sub, kMemShader);
    }

    SubShader* RuntimeShader::GetActiveSubShader() const
    {
        if (subShaders.empty())
            return nullptr;
        // Pruning can shorten the list without updating the index, so an index out of range falls
        // back to the first sub-shader.
        const int index = activeSubShader >= 0 && activeSubShader < (int)subShaders.size() ? activeSubShader : 0;
        return subShaders[index];
    }

    int32_t GetGlobalMaximumLOD() { return s_GlobalMaximumLOD; }
    void SetGlobalMaximumLOD(int32_t lod) { s_GlobalMaximumLOD = lod; }

    const core::string& GetActiveRenderPipelineName()
    {
        static const core::string s_Name(kMemShader);
        return s_Name;
    }

    // [SECTION] Pass classes
    int GetRenderPathClass(int passType)
    {
        return passType >= 0 && passType < kShaderPassTypeCount ? kPathClasses[passType] : kNoRenderPath;
    }

    // No LightMode gives type 0, and a mode with no known pass type gives 13. Type and flags are
    // overwritten, not merged, so running it again on a pass shared with a clone gives the same
    // result.
    void ClassifyPass(Pass& pass)
    {
        const int32_t mode = pass.FindTag(Tag(kTagLightMode));
        int type = 0;
        if (mode != -1)
        {
            type = FindPassTypeForShaderTag(mode);
            if (type < 0)
                type = kTypeUnknown;
        }
        pass.GetState().SetPassType(type);
        int flags = 0;
        const int32_t options = pass.FindTag(Tag(kTagRequireOptions));
        if (options != -1 && TagTextContains(options, "SOFTVEGETATION"))
            flags |= kPassFlagSoftVegetation;
        const int32_t passFlags = pass.FindTag(Tag(kTagPassFlags));
        if (passFlags != -1 && TagTextContains(passFlags, "ONLYDIRECTIONAL"))
            flags |= kPassFlagOnlyDirectional;
        pass.SetPassFlags(flags);
    }

    // A kPassUse pass always fails, so one that is still of that kind at pruning is removed. A
    // grab pass depends only on the device caps and needs no programs. Other kinds need both a
    // vertex and a fragment program before their state is checked.
    bool IsPassSupported(const Pass& pass, const char* shaderName)
    {
        switch (pass.GetKind())
        {
            case kPassUse: return false;
            case kPassGrab: return GetGraphicsCaps().npotRenderTextureSupport > 0;
            default: break;
        }
        const ShaderState& state = pass.GetState();
        if (state.GetProgram(Pictrix::kVertexSlot) == nullptr)
        {
            PrintShaderWarning(Format("Unsupported: '%s' - Pass '%s' has no vertex shader\n", shaderName, pass.GetName().c_str()));
            return false;
        }
        if (state.GetProgram(Pictrix::kFragmentSlot) == nullptr)
        {
            PrintShaderWarning(Format("Unsupported: '%s' - Pass '%s' has no fragment shader\n", shaderName, pass.GetName().c_str()));
            return false;
        }
        return IsStateSupported(state);
    }

    // [SECTION] Pruning and analysis
    void PruneUnsupported(RuntimeShader& shader, bool loading)
    {
        // Runs backwards so that an erase moves only entries already checked.
        for (int i = (int)shader.subShaders.size() - 1; i >= 0; --i)
        {
            SubShader* sub = shader.subShaders[i];
            if (CheckSubShader(*sub, shader.name.c_str()))
                continue;
            shader.subShaders.erase(shader.subShaders.begin() + i);
            // While loading, the sub-shader is destroyed at once; later it is kept in
            // removedSubShaders until the shader dies.
            if (loading)
                MORVA_DELETE(sub, kMemShader);
            else
                shader.removedSubShaders.PushBack(sub);
        }
    }

    // Accepts a queue name in either case, alone or followed by a signed offset: "Transparent+100"
    // gives 3000 + 100 = 3100 and "Geometry-1" gives 1999. A bare number fails because a name must
    // come first. On false, queue is left untouched.
    bool ParseRenderQueue(const char* text, int32_t& queue)
    {
        static const struct { const char* name; int32_t queue; } kQueues[] = {
            {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000}};
        core::string upper(text, kMemTempAlloc);
        for (size_t i = 0; i < upper.size(); ++i)
            if (upper[i] >= 'a' && upper[i] <= 'z')
                upper[i] = (char)(upper[i] - 'a' + 'A');
        for (const auto& row : kQueues)
        {
            const size_t length = strlen(row.name);
            if (upper.size() < length || strncmp(upper.c_str(), row.name, length) != 0)
                continue;
            if (upper.size() == length)
            {
                queue = row.queue;
                return true;
            }
            const char* rest = upper.c_str() + length;
            char* end = nullptr;
            const long offset = strtol(rest, &end, 10);
            // strtol leaves end at rest when it finds no digits, so "GeometryX" matches no row and
            // fails. Text after the digits is ignored.
            if (end != rest)
            {
                queue = (int32_t)(row.queue + offset);
                return true;
            }
        }
        return false;
    }

    void AnalyseSubShader(SubShader& sub, const Shader* owner)
    {
        sub.pathMask = 0;
        sub.hasForwardAdd = sub.forwardBaseOnlyDirectional = sub.forwardAddShadows = false;
        sub.lit = false;
        bool hasAlways = false;
        const int32_t shadowSupport = Tag(kTagShadowSupport);
        for (int i = 0; i < sub.passCount; ++i)
        {
            const Pass& pass = *sub.passes[i];
            const int type = pass.GetPassType();
            if (InMask(kPathPassTypeMask, type))
                sub.pathMask |= 1 << GetRenderPathClass(type);
            // 13 is bits 0, 2 and 3, so a path pass of class 0, 2 or 3 makes the sub-shader lit. A
            // type 4 pass adds 1 << 2 = 4, and 4 & 13 is not zero; class 1 adds 2, and 2 & 13 is
            // zero.
            if ((sub.pathMask & 13) != 0)
                sub.lit = true;
            if (type == kTypeAlways)
                hasAlways = true;
            else if (type == kTypeForwardBase && (pass.GetPassFlags() & kPassFlagOnlyDirectional) != 0)
                sub.forwardBaseOnlyDirectional = true;
            else if (type == kTypeForwardAdd)
            {
                sub.hasForwardAdd = true;
                // Either the ShadowSupport tag, whatever its value, or a shadow variant in one of
                // the pass's programs is enough. The slot loop ends at the first hit.
                bool shadows = pass.FindTag(shadowSupport) != -1;
                for (int slot = 0; slot < kProgramSlotCount && !shadows; ++slot)
                    if (const Program* program = pass.GetState().GetProgram(slot))
                        shadows = program->HasShadowVariants();
                if (shadows)
                    sub.forwardAddShadows = true;
            }
        }
        // A sub-shader with no path pass but a type 0 pass is offered to classes 0 and 2 (1 + 4 =
        // 5). This comes after the loop, so it does not make the sub-shader lit.
        if (sub.pathMask == 0 && hasAlways)
            sub.pathMask = 5;
        sub.shadowCasterPass = FindShadowCaster(sub);
        // Only ever clears the flag; a sub-shader that casts no shadows stays that way through
        // later analyses.
        if (sub.tags.Find(Tag(kTagForceNoShadowCasting)) == Tag(kTagTrue))
            sub.castsShadows = false;
        // -1 stands for no queue of its own, which GetSubShaderQueue answers with the shader's
        // queue.
        sub.queue = -1;
        ReadQueueTag(sub, owner, sub.queue);
    }

    void AnalyseShader(RuntimeShader& shader, const Shader* owner)
    {
        shader.lit = false;
        for (SubShader* sub : shader.subShaders)
        {
            // Has to run for all sub-shaders before the selection below, which reads their
            // pathMask.
            AnalyseSubShader(*sub, owner);
            shader.lit = shader.lit || sub->lit;
        }
        const int32_t limit = shader.maxLOD != -1 ? shader.maxLOD : GetGlobalMaximumLOD();
        const int32_t pipelineTag = Tag(kTagRenderPipeline);
        const int32_t activePipeline = GetShaderTagID(GetActiveRenderPipelineName());
        const int count = (int)shader.subShaders.size();
        // A sub-shader can be chosen when it has passes, its LOD is within the limit and its
        // pipeline tag is absent or names the active pipeline.
        auto usable = [&](int i) {
            const SubShader& sub = *shader.subShaders[i];
            const int32_t pipeline = sub.tags.Find(pipelineTag);
            return sub.passCount > 0 && sub.lod <= limit && (pipeline == -1 || pipeline == activePipeline);
        };
        shader.activeSubShader = -1;
        // The first usable sub-shader wins, so list order is priority order.
        for (int i = 0; i < count && shader.activeSubShader < 0; ++i)
            if (usable(i))
                shader.activeSubShader = i;
        for (int c = 0; c < kRenderPathCount; ++c)
        {
            shader.pathSubShaders[c] = -1;
            for (int i = 0; i < count; ++i)
            {
                if (usable(i) && (shader.subShaders[i]->pathMask & (1 << c)) != 0)
                {
                    shader.pathSubShaders[c] = i;
                    break;
                }
            }
            // From class 2 on, a class loses its sub-shader when a lower class found one earlier
            // in the list, so a later sub-shader can't win over a preferred one by its path. With
            // class 0 at index 0 and class 2 at index 1, class 2 is reset to -1; at the same index
            // both stay. Classes 0 and 1 are exempt.
            if (c < 2 || shader.pathSubShaders[c] < 0)
                continue;
            for (int earlier = 0; earlier < c; ++earlier)
            {
                const int index = shader.pathSubShaders[earlier];
                if (index >= 0 && index < shader.pathSubShaders[c])
                {
                    shader.pathSubShaders[c] = -1;
                    break;
                }
            }
        }
        // With nothing usable the first sub-shader still becomes active, so the settings below are
        // read from it. The path entries stay at -1.
        if (shader.activeSubShader < 0)
            shader.activeSubShader = 0;

        // The defaults are set before the early return, so a shader without sub-shaders doesn't
        // keep values from an earlier analysis.
        shader.renderQueue = 2000;
        shader.ignoreProjector = 0;
        shader.disableBatching = 0;
        const SubShader* active = shader.GetActiveSubShader();
        if (active == nullptr)
            return;
        ReadQueueTag(*active, owner, shader.renderQueue);
        shader.ignoreProjector = active->tags.Find(Tag(kTagIgnoreProjector)) == Tag(kTagTrue) ? 1 : 0;
        const int32_t batching = active->tags.Find(Tag(kTagDisableBatching));
        // 0 is off, 1 is on and 2 stands for the LodFading value; other texts count as 0.
        shader.disableBatching = batching == Tag(kTagTrue) ? 1 : batching == Tag(kTagLodFading) ? 2 : 0;
    }

    // Clones go after the shader's own sub-shaders, so its own win whenever they are usable. A
    // missing fallback, which includes a null owner, or one without a runtime shader is only
    // logged, and the sub-shader list stays as it was.
    void ResolveFallback(RuntimeShader& shader, Shader* owner)
    {
        if (shader.fallbackName.empty())
            return;
        Shader* fallback = owner != nullptr ? FindShaderByNameForLoad(shader.fallbackName, owner->GetDependencies(), owner->IsBaked())
                                            : nullptr;
        if (fallback == nullptr)
        {
            PrintfConsole("%s", Format("Shader '%s': fallback shader '%s' not found\n", shader.name.c_str(),
                                       shader.fallbackName.c_str()).c_str());
            return;
        }
        const RuntimeShader* source = fallback->GetRuntimeShader();
        if (source == nullptr)
        {
            PrintfConsole("%s", Format("Shader '%s': failed to set fallback shader '%s'\n", shader.name.c_str(),
                                       shader.fallbackName.c_str()).c_str());
            return;
        }
        shader.subShaders.reserve(shader.subShaders.size() + source->subShaders.size());
        for (const SubShader* sub : source->subShaders)
            shader.subShaders.PushBack(sub->CloneForFallback());
    }

    // Missing dependencies are logged but neither stop the load nor drop the entry, so
    // FindDependency still returns their names.
    void ResolveDependencies(RuntimeShader& shader, Shader* owner)
    {
        for (const ShaderDependencyName& dependency : shader.dependencies)
        {
            Shader* found = owner != nullptr ? FindShaderByNameForLoad(dependency.to, owner->GetDependencies(), owner->IsBaked())
                                             : nullptr;
            if (found == nullptr)
                PrintfConsole("%s", Format("Shader '%s': dependency '%s' shader '%s' not found\n", shader.name.c_str(),
                                           dependency.from.c_str(), dependency.to.c_str()).c_str());
        }
        // Prunes before collecting, so passes that were removed add nothing to stateProperties.
        // Fallback clones are covered only if ResolveFallback ran before this.
        PruneUnsupported(shader, true);
        for (SubShader* sub : shader.subShaders)
            for (Pass* pass : sub->passes)
                CollectStatePropertyReferences(pass->GetState(), shader.defaultProperties, shader.stateProperties);
    }

    // [SECTION] Queries
    void FindPassesByName(const SubShader& subShader, const core::string& name, dynamic_array<Pass*>& out)
    {
        for (Pass* pass : subShader.passes)
        {
            if (pass->GetName() != name)
                continue;
            // Each pass appended carries a reference of its own, which the caller must release.
            // Existing entries in out are kept.
            pass->Retain();
            out.PushBack(pass);
        }
    }

    // An absent tag comes back as 0 here, not as the -1 of the tag lookups. Without activeOnly,
    // the first sub-shader in list order that has the tag decides, even if it isn't usable.
    int32_t GetShaderTagValue(const RuntimeShader& shader, int32_t tag, bool activeOnly)
    {
        if (activeOnly)
        {
            const SubShader* active = shader.GetActiveSubShader();
            const int32_t value = active != nullptr ? active->tags.Find(tag) : -1;
            return value != -1 ? value : 0;
        }
        for (const SubShader* sub : shader.subShaders)
        {
            const int32_t value = sub->tags.Find(tag);
            if (value != -1)
                return value;
        }
        return 0;
    }

    int32_t GetSubShaderQueue(const RuntimeShader& shader, int subShader)
    {
        // An index out of range is answered with the shader's queue instead of failing.
        if (subShader < 0 || subShader >= shader.GetSubShaderCount())
            return shader.renderQueue;
        const int32_t queue = shader.subShaders[subShader]->queue;
        return queue != -1 ? queue : shader.renderQueue;
    }

    const core::string* FindDependency(const RuntimeShader& shader, const core::string& name)
    {
        for (const ShaderDependencyName& dependency : shader.dependencies)
            if (dependency.from == name)
                return &dependency.to;
        return nullptr;
    }

    void EnsureStateCacheEntries(RuntimeShader& shader, int32_t key, const ShaderPropertySheet* first,
                                 const ShaderPropertySheet* second)
    {
        // Covers each listed sub-shader, not just the active one, so an entry exists whichever one
        // a later analysis chooses. Those in removedSubShaders are left out.
        for (SubShader* sub : shader.subShaders)
            for (Pass* pass : sub->passes)
                EnsureStateCacheEntry(pass->GetState(), key, first, second);
    }

    // The caller gets a new sheet of its own, empty when the shader has no defaults, so the result
    // needs no null check for that case.
    ShaderPropertySheet* CreatePropertySheetCopy(const RuntimeShader& shader, MemLabelIdentifier label)
    {
        if (shader.defaultProperties == nullptr)
            return MORVA_NEW(ShaderPropertySheet, label)(label);
        return MORVA_NEW(ShaderPropertySheet, label)(label, *shader.defaultProperties);
    }
}
