/*
 * Answers masking questions by walking the transform hierarchy, without keeping state of its own
 * between calls. The stencil side pairs FindRootSortOverrideCanvas, which fixes where counting
 * ends, with GetStencilDepth, which counts up to there. The rectangle side collects the rect masks
 * above an object and rejects those cut off by a canvas that sorts on its own. The two
 * notifications go the other way, down from a mask, so that the components below ask these
 * questions again.
 */
#include "Managed/UI/Core/MaskUtilities.h"

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/Core/Mask.h"
#include "Managed/UI/Core/MaskInterfaces.h"
#include "Managed/UI/Core/RectMask2D.h"
#include "Managed/UI/Utility/ObjectPool.h"

namespace MorvaEngine::UI
{
    namespace
    {
        // Every component below the mask (its own object searched too) of the interface, not on
        // the mask's object.
        template<class I, class Call>
        void NotifyBelow(Ref<Component> mask, Call call)
        {
            Ref<System::Collections::Generic::List<Ref<Component>>> components = ListPool<Ref<Component>>::Get();
            // The search is for the base component class, since the interface is tested one
            // component at a time below; false leaves out inactive objects.
            mask->GetComponentsInChildren<Component>(false, components);
            Ref<GameObject> own = mask->get_gameObject();
            for (int32_t i = 0; i < components->get_Count(); ++i)
            {
                Ref<Component> c = components->get_Item(i);
                // The validity test also drops a component that an earlier call in this loop has
                // destroyed.
                if (!Object::op_Implicit(c) || Object::op_Equality(c->get_gameObject(), own))
                    continue;
                if (Ref<I> target = As<I>(Ref<System::Object>(c)); target.Get() != nullptr)
                    call(target);
            }
            ListPool<Ref<Component>>::Release(components);
        }

        // No canvas between the mask and the object below it sorts on its own: canvases on the
        // mask's object or above it do not count.
        bool NoSortingCanvasBetween(Ref<RectMask2D> mask, Ref<System::Collections::Generic::List<Ref<Canvas>>> canvases)
        {
            // The canvases must come from a parent search that starts at the masked object. Then
            // one that is not on or above the mask has to lie below it. For canvas A, mask, canvas
            // B, graphic from the top down, A is ignored and B decides, even if B is on the
            // graphic's own object.
            for (int32_t i = canvases->get_Count() - 1; i >= 0; --i)
            {
                Ref<Canvas> c = canvases->get_Item(i);
                if (!MaskUtilities::IsDescendantOrSelf(c->get_transform(), mask->get_transform()) && c->get_overrideSorting())
                    return false;
            }
            return true;
        }
    }

    void MaskUtilities::NotifyStencilStateChanged(Ref<Component> mask)
    {
        // A MaskableGraphic only marks itself stale in this call; it counts its depth again when
        // its material is next rebuilt.
        NotifyBelow<IMaskable>(mask, [](Ref<IMaskable> m) { m->RecalculateMasking(); });
    }

    void MaskUtilities::Notify2DMaskStateChanged(Ref<Component> mask)
    {
        NotifyBelow<IClippable>(mask, [](Ref<IClippable> c) { c->RecalculateClipping(); });
    }

    Ref<Transform> MaskUtilities::FindRootSortOverrideCanvas(Ref<Transform> start)
    {
        Ref<System::Collections::Generic::List<Ref<Canvas>>> canvases = ListPool<Ref<Canvas>>::Get();
        start->GetComponentsInParent<Canvas>(false, canvases);
        Ref<Canvas> canvas;
        // The parent search lists the nearest canvas first. If the loop ends without a break, the
        // variable still holds the last entry, the outermost canvas, and with an empty list it
        // stays null.
        for (int32_t i = 0; i < canvases->get_Count(); ++i)
        {
            canvas = canvases->get_Item(i);
            if (canvas->get_overrideSorting())
                break;
        }
        ListPool<Ref<Canvas>>::Release(canvases);
        return canvas.Get() != nullptr ? canvas->get_transform() : nullptr;
    }

    int32_t MaskUtilities::GetStencilDepth(Ref<Transform> transform, Ref<Transform> stopAfter)
    {
        int32_t depth = 0;
        if (Object::op_Equality(transform, stopAfter))
            return depth;
        // Counting starts at the parent, so a mask does not count itself. For canvas, mask A, mask
        // B, image from the top down, stopping at the canvas, A gets 0, B gets 1 and the image
        // gets 2.
        Ref<Transform> t = transform->get_parent();
        Ref<System::Collections::Generic::List<Ref<Mask>>> masks = ListPool<Ref<Mask>>::Get();
        // With a null stopAfter the walk runs to the top of the hierarchy.
        while (Object::op_Implicit(t))
        {
            t->GetComponents<Mask>(masks);
            for (int32_t i = 0; i < masks->get_Count(); ++i)
            {
                Ref<Mask> m = masks->get_Item(i);
                // MaskEnabled comes first because it also establishes that the graphic exists
                // before IsActive is called on it.
                if (Object::op_Implicit(m) && m->MaskEnabled() && m->get_graphic()->IsActive())
                {
                    ++depth;
                    // Several masks on one object share one stencil level.
                    break;
                }
            }
            // Tested after counting, so a mask on the stopAfter object itself is included.
            if (Object::op_Equality(t, stopAfter))
                break;
            t = t->get_parent();
        }
        ListPool<Ref<Mask>>::Release(masks);
        return depth;
    }

    bool MaskUtilities::IsDescendantOrSelf(Ref<Transform> father, Ref<Transform> child)
    {
        // A null or destroyed transform on either side gives false, even when both are null.
        if (!Object::op_Implicit(father) || !Object::op_Implicit(child))
            return false;
        if (Object::op_Equality(father, child))
            return true;
        for (Ref<Transform> t = child->get_parent(); Object::op_Implicit(t); t = t->get_parent())
            if (Object::op_Equality(t, father))
                return true;
        return false;
    }

    Ref<RectMask2D> MaskUtilities::GetRectMaskForClippable(Ref<IClippable> clippable)
    {
        Ref<System::Collections::Generic::List<Ref<RectMask2D>>> masks = ListPool<Ref<RectMask2D>>::Get();
        Ref<System::Collections::Generic::List<Ref<Canvas>>> canvases = ListPool<Ref<Canvas>>::Get();
        Ref<RectMask2D> found;
        Ref<RectTransform> t = clippable->get_rectTransform();
        t->GetComponentsInParent<RectMask2D>(false, masks);
        Ref<GameObject> own = clippable->get_gameObject();
        for (int32_t i = 0; i < masks->get_Count(); ++i)
        {
            Ref<RectMask2D> m = masks->get_Item(i);
            // The parent search includes the starting object, but a rect mask does not clip the
            // graphic it sits on; inactive masks are passed over in favour of the next one up.
            if (Object::op_Equality(m->get_gameObject(), own) || !m->IsActive())
                continue;
            found = m;
            break;
        }
        if (found.Get() != nullptr)
        {
            t->GetComponentsInParent<Canvas>(false, canvases);
            // No farther mask is tried after a failure: a canvas that lies between the object and
            // the nearest mask also lies between the object and every mask above that one.
            if (!NoSortingCanvasBetween(found, canvases))
                found = nullptr;
        }
        ListPool<Ref<RectMask2D>>::Release(masks);
        ListPool<Ref<Canvas>>::Release(canvases);
        return found;
    }

    void MaskUtilities::GetRectMasksForClip(Ref<RectMask2D> clipper, Ref<System::Collections::Generic::List<Ref<RectMask2D>>> masks)
    {
        // The caller's list is emptied first, so it can be reused between calls.
        masks->Clear();
        Ref<System::Collections::Generic::List<Ref<RectMask2D>>> chain = ListPool<Ref<RectMask2D>>::Get();
        Ref<System::Collections::Generic::List<Ref<Canvas>>> canvases = ListPool<Ref<Canvas>>::Get();
        clipper->get_transform()->GetComponentsInParent<RectMask2D>(false, chain);
        if (chain->get_Count() > 0)
        {
            clipper->get_transform()->GetComponentsInParent<Canvas>(false, canvases);
            // The chain runs from the clipper outwards and is read backwards to put the outermost
            // first: inner, outer becomes outer, inner. An active clipper is itself kept, because
            // each canvas found is on or above it and so cannot separate it from itself.
            for (int32_t i = chain->get_Count() - 1; i >= 0; --i)
            {
                Ref<RectMask2D> m = chain->get_Item(i);
                if (m->IsActive() && NoSortingCanvasBetween(m, canvases))
                    masks->Add(m);
            }
        }
        ListPool<Ref<RectMask2D>>::Release(chain);
        ListPool<Ref<Canvas>>::Release(canvases);
    }
}

QUORAX_REGISTER(MorvaEngine::UI::MaskUtilities, MorvaEngine::UI::kUiImage)
{
    QUORAX_METHOD(NotifyStencilStateChanged);
    QUORAX_METHOD(Notify2DMaskStateChanged);
    QUORAX_METHOD(FindRootSortOverrideCanvas);
    QUORAX_METHOD(GetStencilDepth);
    QUORAX_METHOD(IsDescendantOrSelf);
    QUORAX_METHOD(GetRectMaskForClippable);
    QUORAX_METHOD(GetRectMasksForClip);
}
