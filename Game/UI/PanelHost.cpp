/*
 * Prepares the login view at start-up, turns clicks on named objects into area picks, and creates
 * a panel on request. Start needs LaunchCallbacks::LoginView to be set beforehand. Clicks reach
 * the table only through the two function pointers in the static pickTable, so this code doesn't
 * depend on the table's type. The registrations at the end expose the members to the runtime by
 * name.
 */
#include "Game/UI/PanelHost.h"
#include "Game/Common/GameText.h"

#include "Game/Common/GameRoot.h"
#include "Game/Common/PanelView.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Requests/AccountNames.h"
#include "Game/Common/DeploymentTexts.h"
#include "Game/Common/PanelRegistry.h"
#include "Game/UI/ResourceService.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"

namespace game
{
    using System::String;
    using MorvaEngine::Object;

    namespace
    {
        // Turns a setting that was never assigned into an empty string, so the input fields are
        // not given null.
        Ref<String> OrEmpty(const Ref<String>& text) { return text.Get() != nullptr ? text : String::Empty(); }
        // The view is held as a plain object and may be a game object or a component on one; both
        // lead to the game object, and any other type gives null.
        Ref<MorvaEngine::GameObject> ObjectOf(const Ref<System::Object>& view)
        {
            if (Ref<MorvaEngine::GameObject> go = As<MorvaEngine::GameObject>(view))
                return go;
            if (Ref<MorvaEngine::Component> component = As<MorvaEngine::Component>(view))
                return component->get_gameObject();
            return nullptr;
        }
    }

    void PanelHost::Start()
    {
        Instance = Ref<PanelHost>(this);
        Ref<GameRoot> root = GameRoot::get_Instance();
        // The root is tested before its panel is read, so a scene without a root skips this step.
        if (Object::op_Implicit(root) && Object::op_Implicit(root->startupPanel))
            root->startupPanel->SetActive(false);
        Ref<MorvaEngine::GameObject> view = ObjectOf(LaunchCallbacks::LoginView);
        Ref<Array<Ref<MorvaEngine::UI::InputField>>> fields = view->GetComponentsInChildren<MorvaEngine::UI::InputField>(true);
        // The fields are taken by position, so the view needs at least four, and reordering them
        // in the hierarchy would put the texts in the wrong ones.
        fields->at(0)->set_text(AccountNames::Next());
        fields->at(1)->set_text(OrEmpty(StartupText1));
        fields->at(2)->set_text(OrEmpty(StartupText2));
        // The marker counts anywhere in the path, not just at its start or end.
        if (MorvaEngine::Application::get_dataPath()->Contains(Text(deployment::kDeveloperPathMarker)))
        {
            fields->at(3)->set_text(OrEmpty(StartupText3));
            LevelLog::Error(Text(deployment::kDeveloperLog));
            filled = true;
        }
        else
            fields->at(3)->set_text(OrEmpty(StartupText1));
    }

    void PanelHost::OnObjectClicked()
    {
        if (PanelRegistry::IsPointerOverUi())
            return;
        const Ref<String> name = get_gameObject()->get_name();
        for (int32_t i = 0; i < 4; ++i)
        {
            if (!String::op_Equality(name, Text(deployment::kPickNames[i])))
                continue;
            // Both pointers are tested before either is called, so a half-filled table is treated
            // like an empty one.
            if (pickTable.carriedBy == nullptr || pickTable.pick == nullptr)
            {
                LevelLog::Error(QUORAX_STR("Nothing registered takes the table's area pick."));
                return;
            }
            // A target without the table ends in a null-reference exception, and this comes before
            // the pick so that no area is chosen in that case.
            if (!pickTable.carriedBy(clickTarget))
                quorax::detail::ThrowNullReference();
            // Picks count from 1 while the names count from 0: the first name gives 1, the fourth
            // gives 4.
            pickTable.pick(i + 1);
            return;
        }
    }

    void PanelHost::CreatePanel()
    {
        Ref<MorvaEngine::GameObject> created =
            Cast<MorvaEngine::GameObject>(Object::Instantiate(panelPrefab, GameRoot::get_Instance()->uiRoot->get_transform()));
        // Each call makes a new instance, and this field then refers to the newest one only.
        createdPanel = created->GetComponent<PanelView>();
        MorvaEngine::Debug::Log(String::Concat(Text(deployment::kPanelCreatedLog), created->get_activeSelf() ? QUORAX_STR("True") : QUORAX_STR("False")),
                                created);
    }

    void ErrorLogger::LogError() { LevelLog::Error(Text(deployment::kErrorLoggerText)); }
}

QUORAX_REGISTER(game::PanelHost, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(Instance);
    QUORAX_FIELD(StartupText1);
    QUORAX_FIELD(StartupText2);
    QUORAX_FIELD(StartupText3);
    QUORAX_FIELD(clickTarget);
    QUORAX_FIELD(filled);
    QUORAX_FIELD(panelPrefab);
    // Filled at run time by CreatePanel, so it is kept out of the serialized data, unlike
    // panelPrefab, which is configured.
    QUORAX_FIELD(createdPanel, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    // The same method is registered twice: under the engine's message name, so that a mouse press
    // reaches it, and under its own name below.
    QUORAX_METHOD_NAMED(OnObjectClicked, "OnMouseDown");
    QUORAX_METHOD(OnObjectClicked);
    QUORAX_METHOD(CreatePanel);
    QUORAX_METHOD(OnShown);
    QUORAX_METHOD(OnHidden);
}
QUORAX_REGISTER(game::PanelHostMarker, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(game::PanelHostAnchor, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(game::ErrorLogger, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(LogError);
}
QUORAX_REGISTER(game::ForwardingComponent, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Refresh);
}
QUORAX_REGISTER(game::StaticRef, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(Current);
    QUORAX_METHOD(SetCurrent);
}
