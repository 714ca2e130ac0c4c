/*
 * Implements the attaching of the view and registers the controller's members with the reflection
 * layer. Awake, in the header, calls AttachTableView, which hands the runtime type of the view to
 * AttachView. The header does not mention the view class, so this step sits where the view's own
 * header is included.
 */
#include "Game/Games/Landlord/WildCardController.h"

#include "Game/Common/CardView.h"
#include "Game/Common/Panels/EffectPanel.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Games/Landlord/LandlordResultPanel.h"
#include "Game/Games/Landlord/WildCardTableView.h"
#include "Game/Games/Landlord/WildComboPanel.h"
#include "Game/Common/TextLabel.h"
#include "Game/UI/CardViewBase.h"
#include "Game/UI/SeatPanel.h"
#include "Game/UI/EffectSequencer.h"
#include "Game/Common/PanelBase.h"
#include "Game/UI/TablePanel.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/Quorax/QuoraxReflection.h"

namespace game::landlord
{
    void WildCardController::AttachTableView() { AttachView(quorax::TypeOf<WildCardTableView>()); }
}

// Each data member of the class has its line here, in the order of the header. A member added
// there needs a line here too, or it stays unregistered.
QUORAX_REGISTER(game::landlord::WildCardController, game::kGameImage)
{
    QUORAX_FIELD(settingsMenu);
    QUORAX_FIELD(tablePanel);
    QUORAX_FIELD(cardPrefab);
    QUORAX_FIELD(cardRoot);
    QUORAX_FIELD(seatPanels);
    QUORAX_FIELD(actionButtons);
    QUORAX_FIELD(seatAreas);
    QUORAX_FIELD(resultPanel);
    QUORAX_FIELD(infoLabel);
    QUORAX_FIELD(effectPanel);
    QUORAX_FIELD(comboPanel);
    QUORAX_FIELD(sequencer);
    QUORAX_FIELD(centreRow);
    QUORAX_FIELD(bidButtons);
    QUORAX_FIELD(hintButton);
    QUORAX_FIELD(passButton);
    QUORAX_FIELD(playButton);
    QUORAX_FIELD(spinCard);
    QUORAX_FIELD(popupObject);
    QUORAX_FIELD(popupPanel);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(AttachTableView);
}
