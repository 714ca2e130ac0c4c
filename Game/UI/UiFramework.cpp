/*
 * Holds the UI's configuration object and shared panel in static fields. Opening reads the panel
 * through GetSharedPanel, so the set-up check applies there too, then tries the kinds it can
 * activate in turn.
 */
#include "Game/UI/UiFramework.h"

#include "Game/Common/PopupPanelBase.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/UI/ResourceService.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    Ref<System::Object> UiFramework::Config()
    {
        if (config.Get() == nullptr)
            config = New<System::Object>();
        return config;
    }

    // Before set-up this answers null even if sharedPanel already holds something.
    Ref<System::Object> UiFramework::GetSharedPanel() { return ResourceService::IsSetUp ? sharedPanel : Ref<System::Object>(); }

    void UiFramework::OpenSharedPanel(Ref<Array<Ref<System::Object>>> arguments)
    {
        Ref<System::Object> panel = GetSharedPanel();
        // The popup test comes first because the component branch would activate a popup without
        // passing it the arguments.
        if (Ref<PopupPanelBase> popup = As<PopupPanelBase>(panel); MorvaEngine::Object::op_Implicit(popup))
        {
            popup->get_gameObject()->SetActive(true);
            popup->Init(arguments);
            return;
        }
        if (Ref<MorvaEngine::Component> component = As<MorvaEngine::Component>(panel); MorvaEngine::Object::op_Implicit(component))
        {
            component->get_gameObject()->SetActive(true);
            return;
        }
        if (Ref<MorvaEngine::GameObject> object = As<MorvaEngine::GameObject>(panel); MorvaEngine::Object::op_Implicit(object))
        {
            object->SetActive(true);
            return;
        }
        // A destroyed panel fails all three tests while its reference is still non-null, so it
        // gets the second message.
        LevelLog::Warning(panel.Get() == nullptr ? QUORAX_STR("UiFramework: there is no shared panel to open.")
                                                 : QUORAX_STR("UiFramework: the shared panel is of a kind that cannot be opened."));
    }
}

QUORAX_REGISTER(game::UiFramework, game::kGameImage)
{
    QUORAX_FIELD(config);
    QUORAX_FIELD(sharedPanel);
    QUORAX_METHOD(GetSharedPanel);
    QUORAX_METHOD(OpenSharedPanel);
    QUORAX_METHOD(Config);
}
