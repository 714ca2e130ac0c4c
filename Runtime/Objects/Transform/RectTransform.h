#pragma once
// [SECTION] UI::RectTransform: the transform of user-interface elements.
// Places a rectangle inside its father's rectangle through two anchors, the offset of its
// pivot and a size difference; that rectangle decides the local x and y.
//
// First cut: the layout fields and the operations the transform hierarchy relies on when a
// game object's transform is replaced or merged and when a rect transform is re-parented
// with its world placement kept. The class is not attached to its class-list row yet, so
// nothing creates one; the rect-transform work completes it here (serialized form, setters,
// messages, class hooks).

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace UI
{
class RectTransform : public Transform
{
    MORVA_OBJECT_CLASS(RectTransform, Transform)
public:
    RectTransform(MemLabelIdentifier label, CreationMode mode);

    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    // Stores the field only (transform replacement and merging).
    void SetAnchoredPositionWithoutUpdate(const Vector2f& position) { m_AnchoredPosition = position; }

    // The rectangle in the father's space; a father that is not a rect transform counts
    // as (0, 0, 0, 0).
    Rectf GetRectInParentSpace();
    // Writes the implied local x, y (deferred) and the own-space rect; bit 0: the position
    // changed, bit 1: the rect changed.
    int UpdateLocalPositionAndRect();
    void UpdateRect(bool notify);

    // World position and rect size, recomputed first when dirty.
    void GetWorldPositionAndSize(Vector3f& worldPosition, Vector2f& size);
    // Puts them back after a re-parenting.
    void RestoreWorldPositionAndSize(const Vector3f& worldPosition, const Vector2f& size, bool notify);

protected:
    ~RectTransform() override {}

private:
    Rectf m_Rect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
    bool m_RectDirty;
};
}  // namespace UI
