#pragma once
// [SECTION] Small behaviours that give UI and scene objects direct pointer reactions; the
// event system or the engine's frame drives them, no game code calls them.
//   - DragGhost: dragging its image shows a copy (drawn last on the nearest canvas, not
//     blocking raycasts) that follows the pointer on this object's plane, or on the plane of
//     the rect under the pointer when dragOnSurfaces; nothing without a canvas above it.
//   - DropTarget: tints its container while a dragged image is over it and takes the dropped
//     image's sprite as the receiving image's override sprite; a drop without an image only
//     restores the tint.
//   - PressScale: 1.3 times its size while pressed, while its object's selectable is enabled.
//   - PointerRotate: a press records the pointer and the target's local angles; while held,
//     the target turns about its local vertical axis by speed degrees per pixel moved left.
//   - MouseParallax: shifts from its start position by up to strength toward the pointer's
//     place on screen (none at the centre).
//   - PointerEventLogger: logs the objects of a pointer event as errors (a diagnostic aid).

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Color.h"
#include "Managed/UI/EventSystems/EventInterfaces.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"

namespace MorvaEngine
{
    class Sprite;
    namespace UI
    {
        class Image;
    }
}

namespace game::mahjong136
{
    using MorvaEngine::EventSystems::PointerEventData;
    namespace ev = MorvaEngine::EventSystems;

    class DragGhost final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(DragGhost, "", "DragGhost", MorvaEngine::ManagedBehaviour, ev::IBeginDragHandler, ev::IDragHandler, ev::IEndDragHandler)

    public:
        static constexpr const char* kGhostName = "drag ghost";
        DragGhost() { dragOnSurfaces = true; }
        void OnBeginDrag(Ref<PointerEventData> eventData);
        void OnDrag(Ref<PointerEventData> eventData);
        void OnEndDrag(Ref<PointerEventData> eventData);

        bool dragOnSurfaces;
        Ref<MorvaEngine::GameObject> ghost;
        Ref<MorvaEngine::RectTransform> plane;

    private:
        void Place(Ref<PointerEventData> eventData);
    };

    class DropTarget final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(DropTarget, "", "DropTarget", MorvaEngine::ManagedBehaviour, ev::IDropHandler, ev::IPointerEnterHandler, ev::IPointerExitHandler)

    public:
        DropTarget() { highlightColor = MorvaEngine::Color(1.0f, 0.92156863f, 0.015686275f, 1.0f); }
        void OnEnable();
        void OnDrop(Ref<PointerEventData> eventData);
        void OnPointerEnter(Ref<PointerEventData> eventData);
        void OnPointerExit(Ref<PointerEventData> eventData);
        static Ref<MorvaEngine::Sprite> GetDropSprite(Ref<PointerEventData> eventData);

        Ref<MorvaEngine::UI::Image> containerImage;
        Ref<MorvaEngine::UI::Image> receivingImage;
        MorvaEngine::Color normalColor;
        MorvaEngine::Color highlightColor;
    };

    class PressScale final : public MorvaEngine::EventSystems::UIBehaviour
    {
        QUORAX_CLASS(PressScale, "", "PressScale", MorvaEngine::EventSystems::UIBehaviour, ev::IPointerDownHandler, ev::IPointerUpHandler,
                     ev::IPointerEnterHandler, ev::IPointerExitHandler)

    public:
        static constexpr float kPressedScale = 1.3f;
        PressScale() {}
        void OnPointerDown(Ref<PointerEventData> eventData);
        void OnPointerUp(Ref<PointerEventData> eventData);
        void OnPointerEnter(Ref<PointerEventData>) {}
        void OnPointerExit(Ref<PointerEventData>) {}

    private:
        bool Gated();
    };

    class PointerRotate final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PointerRotate, "", "PointerRotate", MorvaEngine::ManagedBehaviour, ev::IPointerDownHandler, ev::IPointerUpHandler,
                     ev::IPointerExitHandler)

    public:
        PointerRotate() { speed = 0.5f; }
        MorvaEngine::Vector3 get_pressPointer() { return pressPointer; }
        void set_pressPointer(MorvaEngine::Vector3 value) { pressPointer = value; }
        MorvaEngine::Vector3 get_pressEuler() { return pressEuler; }
        void set_pressEuler(MorvaEngine::Vector3 value) { pressEuler = value; }
        Ref<MorvaEngine::Transform> get_target() { return target; }
        void set_target(Ref<MorvaEngine::Transform> value) { target = value; }
        float get_speed() { return speed; }
        void set_speed(float value) { speed = value; }
        void OnPointerDown(Ref<PointerEventData> eventData);
        void OnPointerUp(Ref<PointerEventData> eventData);
        void OnPointerExit(Ref<PointerEventData> eventData);
        void Update();

        float speed;
        MorvaEngine::Vector3 pressPointer;
        MorvaEngine::Vector3 pressEuler;
        Ref<MorvaEngine::Transform> target;
        bool rotating;
    };

    class MouseParallax final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(MouseParallax, "", "MouseParallax", MorvaEngine::ManagedBehaviour)

    public:
        MouseParallax() { strength = 0.5f; }
        void Start();
        void Update();

        float strength;
        MorvaEngine::Vector3 origin;
    };

    class PointerEventLogger final : public System::Object
    {
        QUORAX_CLASS(PointerEventLogger, "", "PointerEventLogger", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr const char* kPressLog = "Pointer press: ";
        static constexpr const char* kDragLog = "Pointer drag: ";
        // The entered, pressed and dragged objects.
        static void LogPress(Ref<PointerEventData> eventData);
        // The raw pressed and the dragged objects.
        static void LogDrag(Ref<PointerEventData> eventData);
    };
}
