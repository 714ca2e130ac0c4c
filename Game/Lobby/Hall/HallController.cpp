/*
 * Runs the lobby hall's scene component: on start it publishes itself as the shared instance and
 * attaches the hall screen, which then decides what the hall's UI items show. A refresh walks the
 * items under one object and hands each to that list's binder or, without one, to the attached
 * screen, so the fallback works after Start has run. Opening a text page is static and needs no
 * live controller. The registration blocks at the end list the members of the controller and its
 * three holder types by name, next to their constructors.
 */
#include "Game/Lobby/Hall/HallController.h"
#include "Game/Common/GameText.h"

#include "Game/Common/ListView.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/GameImage.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/ListView.h"
#include "Game/Common/Services/GuideHooks.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Common/ToggleItem.h"
#include "Game/Common/ScreenCalls.h"
#include "Game/Lobby/Hall/HallScreen.h"
#include "Game/Lobby/LobbyPanels.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    void HallController::Start()
    {
        // The instance is set before the view is attached, so whatever the attach runs can already
        // reach this controller through get_Instance.
        s_Instance = Ref<HallController>(this);
        AttachView(TypeOf<HallScreen>());
    }

    void HallController::RefreshItems(GameObjectRef listObject)
    {
        if (!MorvaEngine::Object::op_Implicit(listObject))
            return;
        Ref<ListView> list = listObject->GetComponent<ListView>();
        // The list is tested before its binder is read, because an object without a ListView is
        // allowed here. A null binder is what selects the screen's display in the loop below.
        Ref<ItemBinder> binder = MorvaEngine::Object::op_Implicit(list) ? list->itemBinder : Ref<ItemBinder>();
        Ref<HallScreen> hall = As<HallScreen>(screen);
        auto items = listObject->GetComponentsInChildren<UiItem>(true);
        for (int32_t i = 0; i < items->get_Length(); ++i)
        {
            // The binder wins over the screen for every item of the pass. With neither a binder
            // nor a HallScreen attached, the items keep what they show.
            if (binder.Get() != nullptr)
                binder->Invoke(items->at(i));
            else if (hall.Get() != nullptr)
                hall->DisplayItem(items->at(i));
        }
    }

    void HallController::OpenScenePage(Ref<MorvaEngine::GameObject> target, int32_t argument)
    {
        Ref<Array<Ref<System::Object>>> arguments = Array<Ref<System::Object>>::New(1);
        // The integer travels as text, so 7 arrives as the string "7" in a one-element object
        // array.
        arguments->at(0) = System::ToString(argument);
        ScreenCalls::SendToPanel(target, game::Text(kScenePage), arguments);
        GameRoot::LoadScene(game::Text(kScenePage), 1, String::Empty());
    }
}

QUORAX_REGISTER(game::HallHints, game::kGameImage)
{
    QUORAX_FIELD(hints);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::DailyRecordsView, game::kGameImage)
{
    QUORAX_FIELD(dateList);
    QUORAX_FIELD(detailList);
    QUORAX_FIELD(toggles);
    QUORAX_FIELD(dateObject);
    QUORAX_FIELD(detailObject);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::JoinForm, game::kGameImage)
{
    QUORAX_FIELD(textInput);
    QUORAX_FIELD(numberInput);
    QUORAX_FIELD(offIcon);
    QUORAX_FIELD(onIcon);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::HallController, game::kGameImage)
{
    // These entries follow the order of the member declarations in the header. A reference added
    // to the class needs its own entry here to be registered.
    QUORAX_FIELD(gameListView);
    QUORAX_FIELD(chooserAnchor);
    QUORAX_FIELD(variantChooser);
    QUORAX_FIELD(foldPanel);
    QUORAX_FIELD(soundToggles);
    QUORAX_FIELD(badges);
    QUORAX_FIELD(settingsMenu);
    QUORAX_FIELD(overlayMarker);
    QUORAX_FIELD(levelHeader);
    QUORAX_FIELD(avatarImage);
    QUORAX_FIELD(entryBanner);
    QUORAX_FIELD(roomListView);
    QUORAX_FIELD(mode0Root);
    QUORAX_FIELD(mode1Extra);
    QUORAX_FIELD(sharePanel);
    QUORAX_FIELD(auxObject);
    QUORAX_FIELD(badge6Target);
    QUORAX_FIELD(fadeGroup);
    QUORAX_FIELD(levelRowTemplate);
    QUORAX_FIELD(blankRowTemplate);
    QUORAX_FIELD(slidePanel);
    QUORAX_FIELD(formInputA);
    QUORAX_FIELD(formInputB);
    QUORAX_FIELD(specialPanel);
    QUORAX_FIELD(modeToggles);
    QUORAX_FIELD(panelRoot);
    QUORAX_FIELD(unreadDot);
    QUORAX_FIELD(hallRoot);
    QUORAX_FIELD(mainRoot);
    QUORAX_FIELD(infoPanel);
    QUORAX_FIELD(bannerImage);
    QUORAX_FIELD(itemPanel);
    QUORAX_FIELD(locationLabel);
    QUORAX_FIELD(guide);
    QUORAX_FIELD(hintHolder);
    QUORAX_FIELD(recordsPanel);
    QUORAX_FIELD(joinForm);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start);
    // This is the one private member in the block, hence the extra flag.
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(set_Instance);
    QUORAX_METHOD(RefreshItems);
    QUORAX_METHOD(OpenScenePage);
}

