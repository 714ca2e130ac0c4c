/*
 * Two components that resize their own RectTransform. AspectRatioFitter works at once: a changed
 * setting calls UpdateRect, which derives one side from the other or from the parent.
 * ContentSizeFitter waits for the layout pass: a changed setting only marks a rebuild, and
 * SetLayoutHorizontal and then SetLayoutVertical apply the sizes. Both record the properties they
 * drive in m_Tracker and clear it when disabled.
 */
#include "Managed/UI/Layout/LayoutFitters.h"

#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/UI/Layout/LayoutRebuilder.h"

namespace MorvaEngine::UI
{
    namespace
    {
        constexpr int32_t kSizeDeltaX = 4096;
        constexpr int32_t kSizeDeltaY = 8192;
        // Anchors, anchored position and size delta.
        constexpr int32_t kStretchedToParent = 16134;

        // The cache is taken by reference, so the lookup fills the caller's field and is repeated
        // only while that field compares equal to null.
        Ref<RectTransform> CachedRect(Ref<Component> self, Ref<RectTransform>& cache)
        {
            if (Object::CompareObjects(cache, nullptr))
                cache = self->GetComponent<RectTransform>();
            return cache;
        }
    }

    // [SECTION] AspectRatioFitter
    Ref<RectTransform> AspectRatioFitter::get_rectTransform() { return CachedRect(Ref<Component>(this), m_Rect); }

    void AspectRatioFitter::set_aspectMode(AspectMode value)
    {
        if (m_AspectMode == value)
            return;
        m_AspectMode = value;
        UpdateRect();
    }

    void AspectRatioFitter::set_aspectRatio(float value)
    {
        if (m_AspectRatio == value)
            return;
        m_AspectRatio = value;
        UpdateRect();
    }

    void AspectRatioFitter::OnDisable()
    {
        // Gives up the driven properties first, then has the layout rebuilt without this
        // component's hold on the size.
        m_Tracker.Clear();
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    }

    void AspectRatioFitter::UpdateRect()
    {
        if (!IsActive())
            return;
        // Dropped before the mode is looked at, so properties driven under the previous mode don't
        // stay claimed. A mode without a case below ends here with the rect left as it is.
        m_Tracker.Clear();
        Ref<RectTransform> rect = get_rectTransform();
        switch (m_AspectMode)
        {
            case AspectMode::WidthControlsHeight:
                m_Tracker.Add(Ref<Object>(this), rect, (DrivenTransformProperties)kSizeDeltaY);
                // The ratio is width over height: a width of 320 at ratio 1.6 gives a height of
                // 200.
                rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, rect->get_rect().get_width() / m_AspectRatio);
                break;
            case AspectMode::HeightControlsWidth:
                m_Tracker.Add(Ref<Object>(this), rect, (DrivenTransformProperties)kSizeDeltaX);
                rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, rect->get_rect().get_height() * m_AspectRatio);
                break;
            case AspectMode::FitInParent:
            case AspectMode::EnvelopeParent:
            {
                m_Tracker.Add(Ref<Object>(this), rect, (DrivenTransformProperties)kStretchedToParent);
                // The anchors must be stretched before the size is worked out, since
                // GetSizeDeltaToProduceSize reads them back. A zero delta then means "as large as
                // the parent" on the axis not adjusted below.
                rect->set_anchorMin(Vector2(0.0f, 0.0f));
                rect->set_anchorMax(Vector2(1.0f, 1.0f));
                rect->set_anchoredPosition(Vector2(0.0f, 0.0f));
                Vector2 sizeDelta(0.0f, 0.0f);
                const Vector2 parentSize = GetParentSize();
                // Picks the side to adjust. In a parent of 200 by 100 at ratio 1 the test on the
                // left is true. Fitting then sets the width to 100, a delta of -100, for 100 by
                // 100 inside the parent. Enveloping sets the height to 200, a delta of 100, for
                // 200 by 200 covering it.
                if ((parentSize.y * m_AspectRatio < parentSize.x) != (m_AspectMode == AspectMode::FitInParent))
                    sizeDelta.y = GetSizeDeltaToProduceSize(parentSize.x / m_AspectRatio, 1);
                else
                    sizeDelta.x = GetSizeDeltaToProduceSize(parentSize.y * m_AspectRatio, 0);
                rect->set_sizeDelta(sizeDelta);
                break;
            }
            default:
                break;
        }
    }

    // The size delta is what a rect adds to the span between its anchors. For a size of 100 in a
    // parent of 200, anchors at 0 and 1 give -100, while anchors that coincide give 100.
    float AspectRatioFitter::GetSizeDeltaToProduceSize(float size, int32_t axis)
    {
        Ref<RectTransform> rect = get_rectTransform();
        return size - GetParentSize().get_Item(axis) * (rect->get_anchorMax().get_Item(axis) - rect->get_anchorMin().get_Item(axis));
    }

    Vector2 AspectRatioFitter::GetParentSize()
    {
        Ref<RectTransform> parent = As<RectTransform>(get_rectTransform()->get_parent());
        // A root object, or one whose parent has no RectTransform, counts as having a parent of
        // zero size.
        if (!Object::op_Implicit(parent))
            return Vector2(0.0f, 0.0f);
        return parent->get_rect().get_size();
    }

    // [SECTION] ContentSizeFitter
    Ref<RectTransform> ContentSizeFitter::get_rectTransform() { return CachedRect(Ref<Component>(this), m_Rect); }

    void ContentSizeFitter::set_horizontalFit(FitMode value)
    {
        if (m_HorizontalFit == value)
            return;
        m_HorizontalFit = value;
        SetDirty();
    }

    void ContentSizeFitter::set_verticalFit(FitMode value)
    {
        if (m_VerticalFit == value)
            return;
        m_VerticalFit = value;
        SetDirty();
    }

    void ContentSizeFitter::OnDisable()
    {
        m_Tracker.Clear();
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    }

    // Only requests a rebuild; the size itself changes later, in the two SetLayout steps.
    void ContentSizeFitter::SetDirty()
    {
        if (!IsActive())
            return;
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    }

    void ContentSizeFitter::SetLayoutHorizontal()
    {
        // Cleared here and not in SetLayoutVertical, so the horizontal entry survives the vertical
        // step. Run in the other order, this would drop the vertical entry.
        m_Tracker.Clear();
        HandleSelfFittingAlongAxis(0);
    }

    void ContentSizeFitter::SetLayoutVertical() { HandleSelfFittingAlongAxis(1); }

    void ContentSizeFitter::HandleSelfFittingAlongAxis(int32_t axis)
    {
        const FitMode fit = axis == 0 ? m_HorizontalFit : m_VerticalFit;
        // Leaves before the tracker is touched, so an unconstrained axis is neither driven nor
        // resized.
        if (fit == FitMode::Unconstrained)
            return;
        Ref<RectTransform> rect = get_rectTransform();
        m_Tracker.Add(Ref<Object>(this), rect, (DrivenTransformProperties)(axis == 0 ? kSizeDeltaX : kSizeDeltaY));
        // The sizes are those reported for this same object, so they have to be calculated for the
        // axis before this step. Any fit other than MinSize that gets here uses the preferred
        // size.
        const float size = fit == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis) : LayoutUtility::GetPreferredSize(rect, axis);
        rect->SetSizeWithCurrentAnchors((RectTransform::Axis)axis, size);
    }
}

QUORAX_REGISTER_TYPE(MorvaEngine::UI::AspectRatioFitter::AspectMode, MorvaEngine::UI::kUiImage);
QUORAX_REGISTER(MorvaEngine::UI::AspectRatioFitter, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "Layout/Aspect Ratio Fitter", 142);
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::RunInEditModeAttribute);
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::RequiredComponentsAttribute, QUORAX_TYPEOF(MorvaEngine::RectTransform));
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::SingleInstanceAttribute);
    QUORAX_FIELD(m_AspectMode, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_AspectRatio, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    // Kept out of the stored data because it is only a cache that get_rectTransform refills.
    QUORAX_FIELD(m_Rect, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_Tracker, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_aspectMode);
    QUORAX_METHOD(set_aspectMode);
    QUORAX_METHOD(get_aspectRatio);
    QUORAX_METHOD(set_aspectRatio);
    QUORAX_METHOD(get_rectTransform);
    QUORAX_METHOD(OnEnable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDisable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnRectTransformDimensionsChange, QUORAX_PROTECTED);
    QUORAX_METHOD(UpdateRect, QUORAX_PRIVATE);
    QUORAX_METHOD(GetSizeDeltaToProduceSize, QUORAX_PRIVATE);
    QUORAX_METHOD(GetParentSize, QUORAX_PRIVATE);
    QUORAX_METHOD(SetLayoutHorizontal);
    QUORAX_METHOD(SetLayoutVertical);
}

QUORAX_REGISTER_TYPE(MorvaEngine::UI::ContentSizeFitter::FitMode, MorvaEngine::UI::kUiImage);
// Unlike the aspect fitter, this class is not registered as single-instance.
QUORAX_REGISTER(MorvaEngine::UI::ContentSizeFitter, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "Layout/Content Size Fitter", 141);
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::RunInEditModeAttribute);
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::RequiredComponentsAttribute, QUORAX_TYPEOF(MorvaEngine::RectTransform));
    QUORAX_FIELD(m_HorizontalFit, QUORAX_PROTECTED, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_VerticalFit, QUORAX_PROTECTED, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_Rect, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_Tracker, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_horizontalFit);
    QUORAX_METHOD(set_horizontalFit);
    QUORAX_METHOD(get_verticalFit);
    QUORAX_METHOD(set_verticalFit);
    QUORAX_METHOD(get_rectTransform);
    QUORAX_METHOD(OnEnable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDisable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnRectTransformDimensionsChange, QUORAX_PROTECTED);
    QUORAX_METHOD(SetLayoutHorizontal);
    QUORAX_METHOD(SetLayoutVertical);
    QUORAX_METHOD(SetDirty, QUORAX_PROTECTED);
}
