/*
 * Fills in the one text the club component sets itself and, once the scene wakes it, attaches the
 * ClubScreen that does the work. After that the screen reads the panels, inputs and lists held
 * here through get_Controller(). The registration blocks name the fields and constructors of both
 * classes, and Awake for the controller.
 */
#include "Game/Lobby/Club/ClubController.h"

#include "Game/Common/GameText.h"
#include "Game/Common/ListView.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Lobby/Club/ClubScreen.h"
#include "Game/Lobby/LobbySmallComponents.h"
#include "Game/Lobby/LobbyPanels.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Slider.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"

namespace game
{
    ClubController::ClubController() { countLabel = game::Text(lobby_texts::club::kCountLabel); }

    void ClubController::Awake() { AttachView(TypeOf<ClubScreen>()); }
}

// FillTableList switches both objects: with no tables, first is shown for myRole below 2 and
// second for myRole above 4, so roles 2 to 4 see neither.
QUORAX_REGISTER(game::ClubTableHints, game::kGameImage)
{
    QUORAX_FIELD(first);
    QUORAX_FIELD(second);
    QUORAX_CONSTRUCTOR();
}

// The entries follow the header's declaration order, in which tab2Panel comes before tab1Panel, so
// position here says nothing about the tab number ShowTab uses. Keep both lists in step when a
// field is added, renamed or removed.
QUORAX_REGISTER(game::ClubController, game::kGameImage)
{
    QUORAX_FIELD(waitIndicator);
    QUORAX_FIELD(countLabel);
    QUORAX_FIELD(homePanel);
    QUORAX_FIELD(joinPanel);
    QUORAX_FIELD(createPanel);
    QUORAX_FIELD(clubListPanel);
    QUORAX_FIELD(clubPanel);
    QUORAX_FIELD(createNameInput);
    QUORAX_FIELD(createSecondInput);
    QUORAX_FIELD(joinNumberInput);
    QUORAX_FIELD(clubListView);
    QUORAX_FIELD(spareRef1);
    QUORAX_FIELD(tableListView);
    QUORAX_FIELD(menuArrow);
    QUORAX_FIELD(menuVariants);
    QUORAX_FIELD(tab2Panel);
    QUORAX_FIELD(tab1Panel);
    QUORAX_FIELD(tab3Panel);
    QUORAX_FIELD(gamePickerPanel);
    QUORAX_FIELD(closablePanelA);
    QUORAX_FIELD(tab4Panel);
    QUORAX_FIELD(clubTabControl);
    QUORAX_FIELD(tableStatusIcons);
    QUORAX_FIELD(noticeInput);
    QUORAX_FIELD(clubTablesView);
    QUORAX_FIELD(gamePickerView);
    QUORAX_FIELD(tabToggles);
    QUORAX_FIELD(memberListView);
    QUORAX_FIELD(applyListView);
    QUORAX_FIELD(messageListView);
    QUORAX_FIELD(messageEmptyHint);
    QUORAX_FIELD(rankLimitedPanel);
    QUORAX_FIELD(spareRef2);
    QUORAX_FIELD(amountPanel);
    QUORAX_FIELD(memberTabExtras);
    QUORAX_FIELD(settingsToggles);
    QUORAX_FIELD(slotToggles);
    QUORAX_FIELD(slotEmptyHint);
    QUORAX_FIELD(slotNoRecordsHint);
    QUORAX_FIELD(slotListView);
    QUORAX_FIELD(settingsMenu);
    QUORAX_FIELD(addTableButton);
    QUORAX_FIELD(memberPanel);
    QUORAX_FIELD(remarkInput);
    QUORAX_FIELD(memberNameText);
    QUORAX_FIELD(spareRef3);
    QUORAX_FIELD(amountSlider);
    QUORAX_FIELD(numberInputA);
    QUORAX_FIELD(numberInputB);
    QUORAX_FIELD(rowTemplates);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake);
}
