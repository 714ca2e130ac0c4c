/*
 * Caches variants of a base material that carry their own stencil and colour mask settings, shared
 * by callers that ask for the same combination. Add looks for a matching entry and counts one more
 * user, or builds a new variant; Remove counts one user less and destroys the variant with the
 * last one. An Add that returned a variant therefore needs exactly one matching Remove. The list,
 * the property ids and the keyword are static and set up by StaticConstructor, and the calls that
 * touch the list assert the main thread.
 */
#include "Managed/UI/Core/StencilMaterial.h"

#include "Managed/Api/Logging/Debug.h"
#include "Managed/UI/UITexts.h"
#include "Managed/UI/UiShaderNames.h"
#include "Managed/UI/Utility/MainThreadCheck.h"
#include "Managed/UI/Utility/Misc.h"

namespace MorvaEngine::UI
{
    namespace
    {
        // The id table and the values array in Add both have this length and are paired by index.
        constexpr int32_t kStencilPropertyCount = 6;
        constexpr HideFlags kVariantHideFlags = (HideFlags)61;  // hidden, never saved, never unloaded as unused
        Ref<System::String> Text(const char* utf8) { return Ref<System::String>(QuoraxStringNew(utf8)); }
    }

    StencilMaterial::MatEntry::MatEntry()
    {
        // Keep leaves the stencil unchanged and Always lets each pixel pass; Add overwrites both.
        operation = StencilOp::Keep;
        compareFunction = CompareFunction::Always;
    }

    void StencilMaterial::StaticConstructor()
    {
        m_List = New<System::Collections::Generic::List<Ref<MatEntry>>>();
        s_PropertyIds = Array<int32_t>::New(kStencilPropertyCount);
        // Names are turned into ids once, so Add works with integers. The order of
        // kStencilProperties has to match that of the values array in Add.
        for (int32_t i = 0; i < kStencilPropertyCount; ++i)
            s_PropertyIds->at(i) = Shader::PropertyToID(Text(UiShaderNames::kStencilProperties[i]));
        s_AlphaClipId = Shader::PropertyToID(Text(UiShaderNames::kAlphaClipSwitch));
        s_AlphaClipKeyword = Text(UiShaderNames::kAlphaClipKeyword);
    }

    Ref<Material> StencilMaterial::Add(Ref<Material> baseMat, int32_t stencilID)
    {
        TypeInit<StencilMaterial>();
        (void)baseMat, (void)stencilID;
        // This form ignores its arguments and makes no entry, so the caller has nothing to give
        // back.
        return nullptr;
    }

    Ref<Material> StencilMaterial::Add(Ref<Material> baseMat, int32_t stencilID, StencilOp operation, CompareFunction compareFunction,
                                       ColorWriteMask colorWriteMask)
    {
        // 255 in both masks lets all eight stencil bits be read and written.
        return Add(baseMat, stencilID, operation, compareFunction, colorWriteMask, 255, 255);
    }

    Ref<Material> StencilMaterial::Add(Ref<Material> baseMat, int32_t stencilID, StencilOp operation, CompareFunction compareFunction,
                                       ColorWriteMask colorWriteMask, int32_t readMask, int32_t writeMask)
    {
        TypeInit<StencilMaterial>();
        MainThreadCheck::Assert("StencilMaterial");
        // No variant is needed when there is no stencil id and all colour channels are written. An
        // id of 0 with a narrower colour mask still goes on to get one. A null base comes back as
        // it was given.
        if ((stencilID <= 0 && colorWriteMask == ColorWriteMask::All) || !MorvaEngine::Object::op_Implicit(baseMat))
            return baseMat;
        for (int32_t i = 0; i < kStencilPropertyCount; ++i)
        {
            // All six properties must exist before an entry is made. The first missing one is
            // named in the warning and the graphic goes on with its base material; nothing is
            // cached, so the next call warns again.
            if (!baseMat->HasProperty(s_PropertyIds->at(i)))
            {
                Debug::LogWarning(System::String::Concat(UITexts::StencilPropertyMissingStart(), baseMat->get_name(),
                                                         UITexts::StencilPropertyMissingEnd(UiShaderNames::kStencilProperties[i])),
                                  baseMat);
                return baseMat;
            }
        }
        const int32_t count = m_List->get_Count();
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<MatEntry> e = m_List->get_Item(i);
            // The key is the base material and all six settings. useAlphaClip is left out because
            // it follows from the operation and the write mask.
            if (MorvaEngine::Object::op_Equality(e->baseMat, baseMat) && e->stencilId == stencilID && e->operation == operation &&
                e->compareFunction == compareFunction && e->readMask == readMask && e->writeMask == writeMask &&
                e->colorMask == colorWriteMask)
            {
                // The same material goes to each caller with this key, so a change made to it by
                // one shows for all of them.
                ++e->count;
                return e->customMat;
            }
        }

        Ref<MatEntry> e = New<MatEntry>();
        e->count = 1;
        e->baseMat = baseMat;
        e->customMat = New<Material>(baseMat);
        e->customMat->set_hideFlags(kVariantHideFlags);
        e->stencilId = stencilID;
        e->operation = operation;
        e->compareFunction = compareFunction;
        e->readMask = readMask;
        e->writeMask = writeMask;
        e->colorMask = colorWriteMask;
        // Alpha clipping matters only when drawing changes the stencil: a discarded pixel writes
        // no stencil, so the mask takes the shape of the visible pixels. An operation other than
        // Keep with write mask 255 gives true; Keep, or a write mask of 0, gives false.
        e->useAlphaClip = operation != StencilOp::Keep && writeMask > 0;
        Ref<Array<Ref<System::Object>>> parts = Array<Ref<System::Object>>::New(8);
        parts->at(0) = Box(stencilID);
        parts->at(1) = Box(operation);
        parts->at(2) = Box(compareFunction);
        // In the name the write mask comes before the read mask, while the values array below has
        // them the other way round.
        parts->at(3) = Box(writeMask);
        parts->at(4) = Box(readMask);
        parts->at(5) = Box(colorWriteMask);
        parts->at(6) = Box(e->useAlphaClip);
        parts->at(7) = baseMat->get_name();
        e->customMat->set_name(System::String::Format(UITexts::StencilVariantName(), parts));
        const int32_t values[kStencilPropertyCount] = { stencilID, (int32_t)operation, (int32_t)compareFunction, readMask, writeMask,
                                                        (int32_t)colorWriteMask };
        for (int32_t i = 0; i < kStencilPropertyCount; ++i)
            e->customMat->SetInt(s_PropertyIds->at(i), values[i]);
        // Unlike the six stencil properties, this one is optional: a shader without it gets no
        // warning.
        if (e->customMat->HasProperty(s_AlphaClipId))
            e->customMat->SetInt(s_AlphaClipId, e->useAlphaClip ? 1 : 0);
        // Set explicitly both ways, so the keyword does not depend on the state the new material
        // started with.
        if (e->useAlphaClip)
            e->customMat->EnableKeyword(s_AlphaClipKeyword);
        else
            e->customMat->DisableKeyword(s_AlphaClipKeyword);
        // Listed only once it is fully set up, with its count at 1 for this caller.
        m_List->Add(e);
        return e->customMat;
    }

    void StencilMaterial::Remove(Ref<Material> customMat)
    {
        TypeInit<StencilMaterial>();
        MainThreadCheck::Assert("StencilMaterial");
        if (customMat.Get() == nullptr)
            return;
        const int32_t count = m_List->get_Count();
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<MatEntry> e = m_List->get_Item(i);
            // A material that is no entry's variant runs through the whole list and changes
            // nothing.
            if (!MorvaEngine::Object::op_Equality(e->customMat, customMat))
                continue;
            // After two Adds with one key the count is 2: the first Remove leaves 1 and the
            // material alive, the second reaches 0 and destroys it.
            if (--e->count == 0)
            {
                Misc::DestroyImmediate(e->customMat);
                e->baseMat = nullptr;
                // Removing shifts the later entries and makes count stale, which does no harm
                // because the loop is left right after.
                m_List->RemoveAt(i);
            }
            return;
        }
    }

    void StencilMaterial::ClearAll()
    {
        TypeInit<StencilMaterial>();
        MainThreadCheck::Assert("StencilMaterial");
        const int32_t count = m_List->get_Count();
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<MatEntry> e = m_List->get_Item(i);
            // The counts are not looked at, so a variant that a caller still holds is destroyed
            // too.
            Misc::DestroyImmediate(e->customMat);
            e->baseMat = nullptr;
        }
        // Emptied after the loop, so the indices stay valid while it runs.
        m_List->Clear();
    }
}

QUORAX_REGISTER(MorvaEngine::UI::StencilMaterial::MatEntry, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(baseMat);
    QUORAX_FIELD(customMat);
    QUORAX_FIELD(count);
    QUORAX_FIELD(stencilId);
    QUORAX_FIELD(operation);
    QUORAX_FIELD(compareFunction);
    QUORAX_FIELD(readMask);
    QUORAX_FIELD(writeMask);
    QUORAX_FIELD(useAlphaClip);
    QUORAX_FIELD(colorMask);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(MorvaEngine::UI::StencilMaterial, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_List, QUORAX_PRIVATE);
    QUORAX_FIELD(s_PropertyIds, QUORAX_PRIVATE);
    QUORAX_FIELD(s_AlphaClipId, QUORAX_PRIVATE);
    QUORAX_FIELD(s_AlphaClipKeyword, QUORAX_PRIVATE);
    using Self = MorvaEngine::UI::StencilMaterial;
    // Add has three forms, so each is registered by its full signature.
    QUORAX_OVERLOAD(Add, Ref<MorvaEngine::Material>(Ref<MorvaEngine::Material>, int32_t, Self::StencilOp, Self::CompareFunction,
                                                    Self::ColorWriteMask, int32_t, int32_t));
    QUORAX_OVERLOAD(Add, Ref<MorvaEngine::Material>(Ref<MorvaEngine::Material>, int32_t, Self::StencilOp, Self::CompareFunction,
                                                    Self::ColorWriteMask));
    QUORAX_OVERLOAD(Add, Ref<MorvaEngine::Material>(Ref<MorvaEngine::Material>, int32_t));
    QUORAX_METHOD(Remove);
    QUORAX_METHOD(ClearAll);
}
