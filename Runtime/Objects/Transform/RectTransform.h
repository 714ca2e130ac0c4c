#pragma once
// [SECTION] UI::RectTransform: the transform of user-interface elements.
// Places a rectangle inside its father's rectangle through two anchors, the offset of its
// pivot and a size difference; that rectangle decides the local x and y. A father that is
// not a rect transform counts as the rectangle (0, 0, 0, 0).
//
//   rect in the father's space (P the father's rect, min / max the anchors placed in P):
//     x      = min.x + anchoredPosition.x - sizeDelta.x * pivot.x
//     width  = max.x - min.x + sizeDelta.x                  (likewise y, height)
//   local x, y = (x + width * pivot.x, y + height * pivot.y); own rect = (-width * pivot.x,
//   -height * pivot.y, width, height)
//
// Sections: comparison, the class (class hooks, object overrides, layout, rect updates,
// driving).
//
// Updates run in this order: the node's local x, y (deferred write, then "OnTransformChanged"
// with 0x101 and the hierarchy queued), the child rect transforms whose rect follows, then
// "OnRectTransformDimensionsChange" to the own game object. A script's move of the local
// position moves the anchored position by as much; the rect's own follow-up (0x100) and
// sibling reorders (0x200) are ignored.

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/Transform/Transform.h"

// [SECTION] Comparison
// Equal when, for x and for y, both floats have the same sign and their bit patterns lie at
// most 10 units in the last place apart, or their signs differ and they compare equal
// (0 against -0).
bool CompareApproximatelyVector2(const Vector2f& a, const Vector2f& b);

class GenericPropertyBinding;

namespace UI
{
class RectTransform : public Transform
{
    MORVA_OBJECT_CLASS(RectTransform, Transform)
    MORVA_DECLARE_TRANSFERS()
public:
    RectTransform(MemLabelIdentifier label, CreationMode mode);

    // The earlier field name, the "OnTransformChanged" handler, and with the animation
    // module present the property binding (freed by the clean-up).
    static void InitializeClass();
    static void CleanupClass();
    // A new binding with the one property "m_LocalPosition.z": a changed value is written
    // into the hierarchy entry and the awake runs with 16. The caller owns it.
    static GenericPropertyBinding* CreatePropertyBinding();
    // The sprite renderers' step of ResetToContext (they sit above this library and set it
    // at their start-up); null: nothing.
    typedef void (*SpriteResetHook)(RectTransform& rect);
    static void SetSpriteResetHook(SpriteResetHook hook);

    // [SECTION] Object overrides
    // The transform's awake; the rect is updated with notification unless mode has any of
    // 0x1, 0x4, 0x8.
    void AwakeAfterLoad(int mode) override;
    // The transform's reset plus the layout defaults; dirty.
    void Reset() override;
    // Beside a sprite renderer: size delta and pivot from its sprite (size (1, 1) without
    // one); otherwise nothing.
    void ResetToContext() override;
    // Operation 1 (the component alone is destroyed): "OnRectTransformRemoved" to its game
    // object and every descendant's.
    void Deactivate(DeactivateOperation operation) override;
    // Anchors (0.5, 0.5), size delta (100, 100), pivot (0.5, 0.5), dirty; the anchored
    // position stays.
    void ResetRectDefaults() override;

    // [SECTION] Layout (setters ignore values approximately equal to the stored ones)
    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);
    // Stores the field only (transform replacement and merging).
    void SetAnchoredPositionWithoutUpdate(const Vector2f& position) { m_AnchoredPosition = position; }

    // [SECTION] Rect updates
    // The cached rect in the own space, recomputed (without notification) when dirty.
    Rectf GetRect();
    bool IsRectDirty() const { return m_RectDirty; }
    Rectf GetRectInParentSpace();
    // Writes the implied local x, y (deferred) and the own-space rect; bit 0: the position
    // changed, bit 1: the rect changed.
    int UpdateLocalPositionAndRect();
    void UpdateRect(bool notify);
    // The "OnTransformChanged" handler.
    void OnTransformChanged(int flags);

    // World position and rect size, recomputed first when dirty.
    void GetWorldPositionAndSize(Vector3f& worldPosition, Vector2f& size);
    // Puts them back after a re-parenting.
    void RestoreWorldPositionAndSize(const Vector3f& worldPosition, const Vector2f& size, bool notify);

    // [SECTION] Driving
    // Layout values driven by the managed UI are re-applied by the managed side; nothing
    // is asked of it while the scripting manager is absent. No driving object or driven
    // property set is kept: the setters do nothing and the query answers none.
    void ReapplyDrivenProperties();
    void SetDrivenByObject(Object* /*driver*/) {}
    void SetDrivenProperties(uint32_t /*properties*/) {}
    Object* GetDrivenByObject() const { return nullptr; }

protected:
    ~RectTransform() override {}

private:
    // Stores value into field when not approximately equal; then the notifying update.
    void SetLayoutValue(Vector2f& field, const Vector2f& value);

    Rectf m_Rect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
    bool m_RectDirty;
};
}  // namespace UI
