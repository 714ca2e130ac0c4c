/*
 * Turns pointer events and per-frame mouse readings into direct changes on UI and scene objects.
 * The drag ghost and the drop target meet only through the event data: the ghost lets raycasts
 * through, so the target beneath it can receive events, and the target reads the sprite from the
 * dragged object, not from the ghost. The rotating and parallax behaviours store a baseline, at
 * press or at start, and compute each frame's pose from it, so rounding errors do not add up. The
 * press scale and the logger keep no state between events.
 */
#include "Game/Games/Mahjong136/Ui/PointerBehaviours.h"
#include "Game/Common/GameText.h"

#include "Game/Common/UiUtil.h"
#include "Managed/Api/Core/Screen.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/Api/UI/RectTransformUtility.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Selectable.h"

namespace game::mahjong136
{
    using MorvaEngine::GameObject;
    using MorvaEngine::Object;
    using MorvaEngine::RectTransform;
    using MorvaEngine::Vector3;
    using MorvaEngine::UI::Image;

    // [SECTION] DragGhost
    void DragGhost::OnBeginDrag(Ref<PointerEventData> eventData)
    {
        Ref<MorvaEngine::Canvas> canvas = UiUtil::FindInParents<MorvaEngine::Canvas>(get_gameObject());
        if (!canvas)
            return;
        ghost = New<GameObject>(Text(kGhostName));
        ghost->get_transform()->SetParent(canvas->get_transform(), false);
        // Later siblings draw over earlier ones, so the ghost has to be last to stay on top of the
        // canvas's other children.
        ghost->get_transform()->SetAsLastSibling();
        Ref<Image> image = ghost->AddComponent<Image>();
        // Without this the ghost, which sits under the pointer, would itself be hit by raycasts
        // and hide the drop targets and the rect that Place looks up.
        ghost->AddComponent<MorvaEngine::CanvasGroup>()->set_blocksRaycasts(false);
        image->set_sprite(GetComponent<Image>()->get_sprite());
        image->SetNativeSize();
        // The starting plane, so that Place has one even when the pointer is over nothing.
        plane = Cast<RectTransform>(dragOnSurfaces ? get_transform() : canvas->get_transform());
        Place(eventData);
    }

    void DragGhost::OnDrag(Ref<PointerEventData> eventData)
    {
        if (ghost)
            Place(eventData);
    }

    void DragGhost::Place(Ref<PointerEventData> eventData)
    {
        // The plane is kept between calls: when the pointer moves off every object, the ghost goes
        // on gliding on the last plane found.
        if (dragOnSurfaces && Object::op_Implicit(eventData->get_pointerEnter()))
        {
            // The cast gives null for an object with a plain transform, such as a scene object;
            // the previous plane then stays in use.
            Ref<RectTransform> under = As<RectTransform>(eventData->get_pointerEnter()->get_transform());
            if (under)
                plane = under;
        }
        Vector3 world;
        // Fails when the pointer's ray does not meet the plane; the ghost then keeps its last
        // position and rotation.
        if (!MorvaEngine::RectTransformUtility::ScreenPointToWorldPointInRectangle(plane, eventData->get_position(), eventData->get_pressEventCamera(), world))
            return;
        Ref<MorvaEngine::Transform> rect = ghost->get_transform();
        rect->set_position(world);
        // Lies flat on the plane, which matters when the canvas or the rect under the pointer is
        // tilted in the world.
        rect->set_rotation(plane->get_rotation());
    }

    void DragGhost::OnEndDrag(Ref<PointerEventData>)
    {
        if (ghost)
            Object::Destroy(ghost);
    }

    // [SECTION] DropTarget
    void DropTarget::OnEnable()
    {
        // The resting colour that a drop or a leaving pointer restores. It is read on each
        // enabling, so a colour set on the container later, while this stays enabled, is replaced
        // by the older one at the next restore.
        if (containerImage)
            normalColor = containerImage->get_color();
    }

    Ref<MorvaEngine::Sprite> DropTarget::GetDropSprite(Ref<PointerEventData> eventData)
    {
        // Null when the pointer moves without dragging, so plain hovering gives no sprite and
        // OnPointerEnter leaves the colour alone.
        Ref<GameObject> dragged = eventData->get_pointerDrag();
        if (!dragged)
            return nullptr;
        Ref<Image> image = dragged->GetComponent<Image>();
        return image ? image->get_sprite() : Ref<MorvaEngine::Sprite>();
    }

    void DropTarget::OnDrop(Ref<PointerEventData> eventData)
    {
        // Done before the check of the receiving image, so the tint ends even when there is
        // nothing to receive the sprite.
        if (containerImage)
            containerImage->set_color(normalColor);
        if (!receivingImage)
            return;
        Ref<MorvaEngine::Sprite> sprite = GetDropSprite(eventData);
        // The override is drawn in place of the image's own sprite, which stays stored and shows
        // again once the override is cleared.
        if (sprite)
            receivingImage->set_overrideSprite(sprite);
    }

    void DropTarget::OnPointerEnter(Ref<PointerEventData> eventData)
    {
        if (containerImage && GetDropSprite(eventData))
            containerImage->set_color(highlightColor);
    }

    void DropTarget::OnPointerExit(Ref<PointerEventData>)
    {
        if (containerImage)
            containerImage->set_color(normalColor);
    }

    // [SECTION] PressScale
    // An object without a selectable is not gated open: the press changes nothing.
    bool PressScale::Gated()
    {
        Ref<MorvaEngine::UI::Selectable> gate = GetComponent<MorvaEngine::UI::Selectable>();
        return gate && gate->get_enabled();
    }

    void PressScale::OnPointerDown(Ref<PointerEventData>)
    {
        // An absolute scale, like the one set on release: the pair suits an object whose resting
        // scale is 1.
        if (Gated())
            get_transform()->set_localScale(Vector3(kPressedScale, kPressedScale, kPressedScale));
    }

    void PressScale::OnPointerUp(Ref<PointerEventData>)
    {
        if (Gated())
            get_transform()->set_localScale(Vector3::get_one());
    }

    // [SECTION] PointerRotate
    void PointerRotate::OnPointerDown(Ref<PointerEventData>)
    {
        pressPointer = MorvaEngine::Input::get_mousePosition();
        // Leaving before the flag is set is what lets Update use the target without a check of its
        // own.
        if (!target)
            return;
        // Together with the pointer position above this is the baseline of the whole turn; Update
        // reads both and changes neither.
        pressEuler = target->get_localEulerAngles();
        rotating = true;
    }

    void PointerRotate::OnPointerUp(Ref<PointerEventData>) { rotating = false; }
    void PointerRotate::OnPointerExit(Ref<PointerEventData>) { rotating = false; }

    void PointerRotate::Update()
    {
        if (!rotating)
            return;
        const float x = MorvaEngine::Input::get_mousePosition().x;
        // Measured from the press, not from the last frame. With speed 0.5, a press at x 400 and
        // the pointer now at 300, the target stands 50 degrees past its angle at the press; at 500
        // it stands 50 degrees before it, and back at 400 it is where it began.
        target->set_localEulerAngles(Vector3(pressEuler.x, pressEuler.y + (pressPointer.x - x) * speed, pressEuler.z));
    }

    // [SECTION] MouseParallax
    void MouseParallax::Start() { origin = get_transform()->get_position(); }

    void MouseParallax::Update()
    {
        const Vector3 p = MorvaEngine::Input::get_mousePosition();
        // The factor 2 makes up for the screen offsets below, which reach only 0.5 at an edge, so
        // the full shift there equals strength.
        const float k = 2.0f * strength;
        // Example: on a screen 1920 wide, x 1440 gives 0.75 - 0.5 = 0.25; with strength 0.5 the
        // factor is 1, so the object sits 0.25 units right of its origin.
        const Vector3 shift(p.x / (float)MorvaEngine::Screen::get_width() - 0.5f, p.y / (float)MorvaEngine::Screen::get_height() - 0.5f, p.z);
        get_transform()->set_position(Vector3(origin.x + shift.x * k, origin.y + shift.y * k, origin.z + shift.z * k));
    }

    // [SECTION] PointerEventLogger
    namespace pointer_logger
    {
        void LogNamed(const char* text, Ref<GameObject> o)
        {
            // Event fields without an object are skipped, so one event may log several lines or
            // none.
            if (o)
                MorvaEngine::Debug::LogError(System::String::Concat(Text(text), o->get_name()));
        }
    }

    void PointerEventLogger::LogPress(Ref<PointerEventData> eventData)
    {
        pointer_logger::LogNamed(kPressLog, eventData->get_pointerEnter());
        pointer_logger::LogNamed(kPressLog, eventData->get_pointerPress());
        pointer_logger::LogNamed(kPressLog, eventData->get_pointerDrag());
    }

    void PointerEventLogger::LogDrag(Ref<PointerEventData> eventData)
    {
        pointer_logger::LogNamed(kDragLog, eventData->get_rawPointerPress());
        pointer_logger::LogNamed(kDragLog, eventData->get_pointerDrag());
    }
}

QUORAX_REGISTER(game::mahjong136::DragGhost, game::kGameImage)
{
    QUORAX_FIELD(dragOnSurfaces);
    QUORAX_FIELD(ghost, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(plane, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnBeginDrag);
    QUORAX_METHOD(OnDrag);
    QUORAX_METHOD(OnEndDrag);
}

QUORAX_REGISTER(game::mahjong136::DropTarget, game::kGameImage)
{
    QUORAX_FIELD(containerImage);
    QUORAX_FIELD(receivingImage);
    QUORAX_FIELD(normalColor, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(highlightColor);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnEnable);
    QUORAX_METHOD(OnDrop);
    QUORAX_METHOD(OnPointerEnter);
    QUORAX_METHOD(OnPointerExit);
    QUORAX_METHOD(GetDropSprite);
}

QUORAX_REGISTER(game::mahjong136::PressScale, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnPointerDown);
    QUORAX_METHOD(OnPointerUp);
    QUORAX_METHOD(OnPointerEnter);
    QUORAX_METHOD(OnPointerExit);
}

QUORAX_REGISTER(game::mahjong136::PointerRotate, game::kGameImage)
{
    QUORAX_FIELD(speed);
    QUORAX_FIELD(pressPointer, QUORAX_PRIVATE);
    QUORAX_FIELD(pressEuler, QUORAX_PRIVATE);
    QUORAX_FIELD(target);
    QUORAX_FIELD(rotating, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_pressPointer);
    QUORAX_METHOD(set_pressPointer);
    QUORAX_METHOD(get_pressEuler);
    QUORAX_METHOD(set_pressEuler);
    QUORAX_METHOD(get_target);
    QUORAX_METHOD(set_target);
    QUORAX_METHOD(get_speed);
    QUORAX_METHOD(set_speed);
    QUORAX_METHOD(OnPointerDown);
    QUORAX_METHOD(OnPointerUp);
    QUORAX_METHOD(OnPointerExit);
    QUORAX_METHOD(Update);
}

QUORAX_REGISTER(game::mahjong136::MouseParallax, game::kGameImage)
{
    QUORAX_FIELD(strength);
    QUORAX_FIELD(origin, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start);
    QUORAX_METHOD(Update);
}

QUORAX_REGISTER(game::mahjong136::PointerEventLogger, game::kGameImage)
{
    // The class is static, so no constructor is registered for it.
    QUORAX_METHOD(LogPress);
    QUORAX_METHOD(LogDrag);
}
