/*
 * Makes the two halves of a hall run: Options describes the data folder the player starts from,
 * and BuildHall then creates the hall's objects inside the running player. The scripts BuildHall
 * attaches must be listed in Options, so a new component type here needs an entry there. BuildHall
 * fills the controller's references while the root is inactive and returns the controller, leaving
 * activation to the caller.
 */
#pragma once
// The lobby hall built in code from its reference table (HallController's 37 references:
// the list views, the two row templates, eight hints, the daily records' lists and the join
// form), inactive until the caller activates it, over a data folder of the engine's own level
// (the root and the platform bridge in "level0", the scripts the hall adds at run time). For
// the shed host scenario, which drives the table host's hands rather than the hall's screen;
// the hall's own scenarios run on the built Hall scene (HallScene.h).

#include <stdlib.h>

#include <functional>
#include <string>

#include "Game/Common/GameImage.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/ListView.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Lobby/RoomTiers.h"
#include "Game/Common/Services/GuideHooks.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Common/ToggleItem.h"
#include "Game/Common/UiItem.h"
#include "Game/Lobby/VersionedFileCache.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/Lobby/LobbyPanels.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/UICommon.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Tools/DataFolderBuilder/DataFolderBuilder.h"
#include "Game/Tests/Scenarios/HallScene.h"

namespace code_built_hall
{
    using quorax::Array;
    using quorax::Ref;
    using GameObjectRef = Ref<MorvaEngine::GameObject>;
    using game_scenario::NewObject;
    using game_scenario::S;
    namespace hall_scene = game::lobby_texts::hall;

    inline DataFolderOptions Options()
    {
        // These values are positions in m_Scripts, used below to bind the level's objects. They
        // hold only while GameRoot is pushed first and PlatformBridge second; scripts added after
        // those two don't shift them.
        enum Script
        {
            kRoot,
            kBridge,
        };
        DataFolderOptions options;
        options.m_Scripts.push_back(DataFolderScript{ "GameRoot", "", game::kGameImage, 0 });
        options.m_Scripts.push_back(DataFolderScript{ "PlatformBridge", "", game::kGameImage, 0 });
        // Listed but bound to no level object, as their components are added at run time.
        // HallScreen, VersionedFileCache and ListItemView are not attached by BuildHall itself.
        for (const char* name : { "HallController", "HallScreen", "ListView", "ToggleItem", "SettingsMenu", "GameImage", "UiItem",
                                  "ItemPanel", "GuideHooks", "HallHints", "DailyRecordsView", "JoinForm", "RoomTierItem",
                                  "VersionedFileCache", "ListItemView" })
            options.m_Scripts.push_back(DataFolderScript{ name, "", game::kGameImage, 0 });
        // Comes from the effect parameter image, not the game image, so it can't join the loop
        // above.
        options.m_Scripts.push_back(DataFolderScript{ "ParamNode", "", game::kEffectParamImage, 0 });
        for (const char* name : { "Text", "Toggle", "Image", "InputField" })
            options.m_Scripts.push_back(DataFolderScript{ name, "MorvaEngine.UI", MorvaEngine::UI::kUiImage, 0 });
        options.m_ScriptComponents.push_back(scenario::ScriptComponent("Root", kRoot));
        options.m_ScriptComponents.push_back(scenario::ScriptComponent("G_instance", kBridge));
        return options;
    }

    // Graphics stay on inactive objects: the player binds no white texture to enable them.
    template<class T>
    Ref<T> Hidden(const GameObjectRef& go)
    {
        // Switched off before the component is added, so the graphic never sits on an active
        // object. The object's own flag also keeps it off later, when the caller activates the
        // hall's root above it.
        go->SetActive(false);
        return go->AddComponent<T>();
    }

    // Fills an array with components on new children of holder, each named by its index: a count
    // of 2 with "Day" gives Day0 and Day1, at slots 0 and 1.
    template<class T>
    Ref<Array<Ref<T>>> Many(const GameObjectRef& holder, int32_t count, const char* name)
    {
        Ref<Array<Ref<T>>> out = Array<Ref<T>>::New(count);
        for (int32_t i = 0; i < count; ++i)
            out->at(i) = NewObject(name + std::to_string(i), holder)->AddComponent<T>();
        return out;
    }

    inline Ref<game::HallController> BuildHall()
    {
        GameObjectRef root = NewObject(hall_scene::kHallObject, nullptr);
        // Must come before the controller is added: on an active object it would wake at once,
        // with its references still null.
        root->SetActive(false);
        Ref<game::HallController> c = root->AddComponent<game::HallController>();
        // Creates the child named at that position of the reference table. The indices 0 to 36 are
        // each used once below, so the pairing of index and field must follow the table's order; a
        // swapped pair would still compile and give the objects each other's names.
        auto object = [&](int32_t reference) { return NewObject(hall_scene::kReferenceNames[reference], root); };
        c->gameListView = object(0)->AddComponent<game::ListView>();
        c->chooserAnchor = object(1);
        // No field holds this list; it can be reached only through the anchor it hangs under.
        NewObject("Variants", c->chooserAnchor)->AddComponent<game::ListView>();
        c->variantChooser = object(2);
        c->foldPanel = object(3);
        // Reference 4 is just the holder: the array keeps the toggles on its children, not the
        // holder itself. Badges and mode toggles are built the same way.
        c->soundToggles = Many<MorvaEngine::UI::Toggle>(object(4), hall_scene::kSoundToggleCount, "Sound");
        c->badges = Many<game::ToggleItem>(object(5), hall_scene::kBadgeCount, "Badge");
        c->settingsMenu = object(6)->AddComponent<game::SettingsMenu>();
        c->overlayMarker = object(7);
        c->levelHeader = object(8);
        // Kept in a local because two components share this object. Hidden has switched it off, so
        // the UiItem added next is on an inactive object as well.
        GameObjectRef avatar = object(9);
        c->avatarImage = Hidden<game::GameImage>(avatar);
        avatar->AddComponent<game::UiItem>();  // the message boxes' owner
        c->entryBanner = quorax::Cast<MorvaEngine::CanvasGroup>(object(10)->AddComponent(quorax::TypeOf<MorvaEngine::CanvasGroup>()));
        c->roomListView = object(11)->AddComponent<game::ListView>();
        c->mode0Root = object(12);
        c->mode1Extra = object(13);
        c->sharePanel = object(14);
        c->auxObject = object(15);
        c->badge6Target = object(16);
        c->fadeGroup = quorax::Cast<MorvaEngine::CanvasGroup>(object(17)->AddComponent(quorax::TypeOf<MorvaEngine::CanvasGroup>()));
        c->levelRowTemplate = object(18);
        // Only the level row carries a script; the blank row template stays a bare object.
        c->levelRowTemplate->AddComponent<game::tiers::RoomTierItem>();
        c->blankRowTemplate = object(19);
        GameObjectRef slide = object(20);
        // The rect transform is added before get_transform is read, because the cast on the next
        // line needs the object's transform to be one.
        slide->AddComponent(quorax::TypeOf<MorvaEngine::RectTransform>());
        c->slidePanel = quorax::Cast<MorvaEngine::RectTransform>(slide->get_transform());
        c->formInputA = object(21)->AddComponent<MorvaEngine::UI::InputField>();
        c->formInputB = object(22)->AddComponent<MorvaEngine::UI::InputField>();
        c->specialPanel = object(23);
        c->modeToggles = Many<MorvaEngine::UI::Toggle>(object(24), hall_scene::kModeToggleCount, "Mode");
        c->panelRoot = object(25)->get_transform();
        c->unreadDot = object(26);
        c->hallRoot = object(27);
        c->mainRoot = object(28);
        c->infoPanel = object(29);
        c->bannerImage = Hidden<MorvaEngine::UI::Image>(object(30));
        c->itemPanel = object(31)->AddComponent<game::ItemPanel>();
        c->locationLabel = Hidden<MorvaEngine::UI::Text>(object(32));
        c->guide = object(33)->AddComponent<game::GuideHooks>();
        GameObjectRef hints = object(34);
        c->hintHolder = hints->AddComponent<game::HallHints>();
        c->hintHolder->hints = Array<GameObjectRef>::New(hall_scene::kHintCount);
        // All hints bear the same name, so they are told apart by their place in the array and not
        // by a search by name.
        for (int32_t i = 0; i < hall_scene::kHintCount; ++i)
            c->hintHolder->hints->at(i) = NewObject(hall_scene::kHintName, hints);
        GameObjectRef records = object(35);
        c->recordsPanel = records->AddComponent<game::DailyRecordsView>();
        c->recordsPanel->dateList = NewObject("Dates", records)->AddComponent<game::ListView>();
        c->recordsPanel->detailList = NewObject("Details", records)->AddComponent<game::ListView>();
        // Day0 and Day1 hang directly under the records object, beside Dates and Details.
        c->recordsPanel->toggles = Many<MorvaEngine::UI::Toggle>(records, 2, "Day");
        // The two object fields refer to the lists' own game objects, not to separate holders, so
        // switching one on or off does the same to its list. They can be set only once both lists
        // exist.
        c->recordsPanel->dateObject = c->recordsPanel->dateList->get_gameObject();
        c->recordsPanel->detailObject = c->recordsPanel->detailList->get_gameObject();
        GameObjectRef form = object(36);
        // The form's two inputs and two icons are its direct children. Both icons are created
        // without choosing which one shows.
        c->joinForm = form->AddComponent<game::JoinForm>();
        c->joinForm->textInput = NewObject("FormText", form)->AddComponent<MorvaEngine::UI::InputField>();
        c->joinForm->numberInput = NewObject("FormNumber", form)->AddComponent<MorvaEngine::UI::InputField>();
        c->joinForm->offIcon = NewObject("Off", form);
        c->joinForm->onIcon = NewObject("On", form);
        return c;
    }
}
