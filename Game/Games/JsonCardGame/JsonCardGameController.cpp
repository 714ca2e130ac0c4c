/*
 * Attaches the JSON card table's view to the scene when the controller starts, and registers the
 * scene references which that view reads.
 */
#include "Game/Games/JsonCardGame/JsonCardGameController.h"

#include "Game/Common/CardMesh.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Games/JsonCardGame/JsonCardGameView.h"
#include "Game/Common/TextLabel.h"
#include "Game/Common/PanelBase.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/Quorax/QuoraxReflection.h"

namespace game::jsoncard
{
    // The view is named by type, and no reference to it is kept here; it finds its way back by
    // casting its own view member in get_Controller.
    void JsonCardGameController::Start() { AttachView(quorax::TypeOf<JsonCardGameView>()); }
}

// A new scene reference needs its field and its getter listed here as well as its member in the
// header, so that the reflection data covers it.
QUORAX_REGISTER(game::jsoncard::JsonCardGameController, game::kGameImage)
{
    QUORAX_FIELD(settingsMenu);
    QUORAX_FIELD(seatParent);
    QUORAX_FIELD(seatedObject);
    QUORAX_FIELD(idleObject);
    QUORAX_FIELD(waitObject);
    QUORAX_FIELD(seatLabels);
    QUORAX_FIELD(seatMarkers);
    QUORAX_FIELD(slotParent);
    QUORAX_FIELD(slotTemplate);
    QUORAX_FIELD(handStart);
    QUORAX_FIELD(handEnd);
    QUORAX_FIELD(shownCards);
    QUORAX_FIELD(spareRef);
    QUORAX_FIELD(turnButton1);
    QUORAX_FIELD(turnButton2);
    QUORAX_FIELD(doneMarker);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start);
    QUORAX_METHOD(get_SettingsMenu);
    QUORAX_METHOD(get_SeatParent);
    QUORAX_METHOD(get_SeatedObject);
    QUORAX_METHOD(get_IdleObject);
    QUORAX_METHOD(get_WaitObject);
    QUORAX_METHOD(get_SeatLabels);
    QUORAX_METHOD(get_SeatMarkers);
    QUORAX_METHOD(get_SlotParent);
    QUORAX_METHOD(get_SlotTemplate);
    QUORAX_METHOD(get_HandStart);
    QUORAX_METHOD(get_HandEnd);
    QUORAX_METHOD(get_ShownCards);
    QUORAX_METHOD(get_SpareRef);
    QUORAX_METHOD(get_TurnButton1);
    QUORAX_METHOD(get_TurnButton2);
    QUORAX_METHOD(get_DoneMarker);
}
