/*
 * Declares the scene references through which JsonCardGameView reaches its labels, markers, card
 * slots and buttons. The view reads the public fields directly, so a change to a field's type or
 * meaning affects the view as well as the getter.
 */
#pragma once
// [SECTION] JsonCardGameController: the JSON card table scene's controller. It holds the
// scene's references, each with a read-only property, and attaches the table view
// (JsonCardGameView) when it starts; it has no logic of its own. Nothing reads spareRef.

#include "Game/Common/ControllerBase.h"
#include "Managed/Api/Math/Vector.h"

namespace MorvaEngine
{
    // Forward declarations are enough for types held through Ref; Vector3 is held by value, so its
    // header is included above.
    class Component;
    class GameObject;
    class Transform;
}

namespace game
{
    class CardMesh;
    class SettingsMenu;
    class TextLabel;
}

namespace game::jsoncard
{
    class JsonCardGameController : public ControllerBase
    {
        QUORAX_CLASS(JsonCardGameController, "", "JsonCardGameController", ControllerBase)

    public:
        using ObjectRef = Ref<MorvaEngine::GameObject>;
        using TransformRef = Ref<MorvaEngine::Transform>;

        JsonCardGameController() {}
        void Start();

        Ref<SettingsMenu> get_SettingsMenu() { return settingsMenu; }
        TransformRef get_SeatParent() { return seatParent; }
        ObjectRef get_SeatedObject() { return seatedObject; }
        ObjectRef get_IdleObject() { return idleObject; }
        ObjectRef get_WaitObject() { return waitObject; }
        Ref<Array<Ref<TextLabel>>> get_SeatLabels() { return seatLabels; }
        Ref<Array<ObjectRef>> get_SeatMarkers() { return seatMarkers; }
        TransformRef get_SlotParent() { return slotParent; }
        ObjectRef get_SlotTemplate() { return slotTemplate; }
        MorvaEngine::Vector3 get_HandStart() { return handStart; }
        MorvaEngine::Vector3 get_HandEnd() { return handEnd; }
        Ref<Array<Ref<CardMesh>>> get_ShownCards() { return shownCards; }
        Ref<System::Object> get_SpareRef() { return spareRef; }
        Ref<MorvaEngine::Component> get_TurnButton1() { return turnButton1; }
        Ref<MorvaEngine::Component> get_TurnButton2() { return turnButton2; }
        ObjectRef get_DoneMarker() { return doneMarker; }

        Ref<SettingsMenu> settingsMenu;
        TransformRef seatParent;
        ObjectRef seatedObject;
        ObjectRef idleObject;
        ObjectRef waitObject;
        // Indexed by view position, where 0 is the own seat, not by server seat. The view checks
        // the length before each access, so a shorter list only leaves positions without a label.
        Ref<Array<Ref<TextLabel>>> seatLabels;
        Ref<Array<ObjectRef>> seatMarkers;
        TransformRef slotParent;
        // Copied once for each hand slot; the view looks up a CardMesh on every copy.
        ObjectRef slotTemplate;
        // A local position under slotParent. The view takes x, y and z from handStart but only x
        // from handEnd.
        MorvaEngine::Vector3 handStart;
        MorvaEngine::Vector3 handEnd;
        Ref<Array<Ref<CardMesh>>> shownCards;
        Ref<System::Object> spareRef;
        Ref<MorvaEngine::Component> turnButton1;
        Ref<MorvaEngine::Component> turnButton2;
        ObjectRef doneMarker;
    };
}
