#include "Game/Common/GameUi.h"

#include <string>

#include "Game/Common/CallRecord.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/MessageBoxPanel.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/baseFun/RotationUtil.h"
#include "Game/Common/effect_param/UiBehaviours.h"
#include "Game/UI/DataTables.h"
#include "Game/UI/RefreshableComponent.h"
#include "Game/UI/ScreenLoader.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Platform/Quorax/QuoraxReflection.h"

namespace game
{
    using System::String;
    using MorvaEngine::Component;
    using MorvaEngine::GameObject;

    namespace
    {
        std::string Utf8(Ref<String> text)
        {
            const size_t length = (size_t)QuoraxStringLength(text.Get());
            const char16_t* chars = QuoraxStringChars(text.Get());
            std::string out(QuoraxUTF16ToUTF8(chars, length, nullptr), '\0');
            QuoraxUTF16ToUTF8(chars, length, out.data());
            return out;
        }

        // "Namespace.Name" (or "Name") among the game's own classes.
        Ref<System::Type> GameTypeOf(Ref<String> typeName)
        {
            const QuoraxImage* image = QuoraxImageFromName(kGameImage);
            if (image == nullptr)
                return nullptr;
            const std::string full = Utf8(typeName);
            const size_t dot = full.rfind('.');
            const std::string nameSpace = dot == std::string::npos ? std::string() : full.substr(0, dot);
            const std::string name = dot == std::string::npos ? full : full.substr(dot + 1);
            return System::Type::FromClass(QuoraxClassFromName(image, nameSpace.c_str(), name.c_str()));
        }
    }

    void GameUi::ShowMessageBox(Ref<String> title, Ref<String> text, Ref<String>, int32_t value, int32_t mode, ObjectArray)
    {
        (void)title;
        Ref<Array<Ref<String>>> parts = Array<Ref<String>>::New(7);
        parts->at(0) = QUORAX_STR("GameUi.ShowMessageBox(");
        parts->at(1) = System::ToString(mode);
        parts->at(2) = QUORAX_STR(",");
        parts->at(3) = System::ToString(value);
        parts->at(4) = QUORAX_STR(",");
        parts->at(5) = text;
        parts->at(6) = QUORAX_STR(")");
        CallRecord::Add(String::Concat(parts));
    }

    void GameUi::FillMessageBox(Ref<MessageBoxPanel> panel, Ref<MessageBoxArgs> args)
    {
        panel->args = args;
        panel->boxId = args->boxId;
        panel->mode = args->mode;
        if (panel->titleLabel.Get() != nullptr)
            panel->titleLabel->set_text(args->title);
        if (panel->messageLabel.Get() != nullptr)
            panel->messageLabel->set_text(args->text);
        panel->startTime = MorvaEngine::Time::get_realtimeSinceStartup();
        if (args->countdown != 0)
        {
            panel->countdown = args->countdown;
            const bool fromArgument = args->countdown > 0 && args->arguments.Get() != nullptr && args->arguments->get_Length() > 0;
            panel->defaultToExtra = fromArgument ? Unbox<int32_t>(args->arguments->at(0)) : 1;
        }
        else
        {
            panel->countdown = args->mode * MessageBoxPanel::kSecondsPerMode;
            if (args->mode == 2)
                panel->defaultToExtra = 1;
        }
        if (panel->countdownLabel.Get() != nullptr)
        {
            panel->countdownLabel->get_gameObject()->SetActive(panel->countdown > 0);
            panel->countdownLabel->set_text(String::Concat(QUORAX_STR("("), System::ToString(panel->countdown), QUORAX_STR("s)")));
        }
        panel->StartCoroutine(panel->CountdownRoutine());
    }

    void GameUi::HideAllPanels() { CallRecord::Add(QUORAX_STR("GameUi.HideAllPanels()")); }

    void GameUi::SetItemVisual(Ref<MorvaEngine::Component>, Ref<String> text, int32_t mode)
    {
        CallRecord::Add(String::Concat(QUORAX_STR("GameUi.SetItemVisual("), text, QUORAX_STR(","),
                                       String::Concat(System::ToString(mode), QUORAX_STR(")"))));
    }

    void GameUi::SetItemVisual(Ref<MorvaEngine::Component>, Ref<String> spriteName, Ref<String> text, int32_t mode)
    {
        Ref<String> none = QUORAX_STR("null");
        CallRecord::Add(String::Concat(QUORAX_STR("GameUi.SetItemVisual("), spriteName.Get() != nullptr ? spriteName : none, QUORAX_STR(","),
                                       String::Concat(text.Get() != nullptr ? text : none, QUORAX_STR(","), System::ToString(mode), QUORAX_STR(")"))));
    }

    Ref<Component> GameUi::GetOrAddComponentByTypeName(Ref<GameObject> gameObject, Ref<String> typeName)
    {
        if (String::IsNullOrEmpty(typeName))
            return nullptr;
        Ref<System::Type> type = GameTypeOf(typeName);
        if (type.Get() == nullptr)
            type = System::Type::GetType(typeName);
        if (type.Get() == nullptr)
            return nullptr;
        Ref<Array<Ref<Component>>> found = gameObject->GetComponents(type);
        if (found->get_Length() > 1)
            LevelLog::Error(String::Concat(QUORAX_STR("GameUi.GetOrAddComponentByTypeName: more than one component of type "), typeName));
        if (found->get_Length() > 0)
            return found->at(0);
        return gameObject->AddComponent(type);
    }

    bool GameUi::IsShown(Ref<Component> component, bool byScale, bool inHierarchy, bool byLayer)
    {
        if (byLayer)
        {
            Ref<MorvaEngine::Canvas> layer = component->GetComponent<MorvaEngine::Canvas>();
            if (MorvaEngine::Object::op_Implicit(layer))
                return layer->get_enabled();
        }
        if (byScale)
            return component->get_transform()->get_localScale().x != 0.0f;
        Ref<GameObject> go = component->get_gameObject();
        return inHierarchy ? go->get_activeInHierarchy() : go->get_activeSelf();
    }

    void GameUi::SetShown(Ref<GameObject> gameObject, bool shown, bool byScale, bool byLayer)
    {
        if (byLayer)
        {
            Ref<MorvaEngine::Canvas> layer = gameObject->GetComponent<MorvaEngine::Canvas>();
            if (MorvaEngine::Object::op_Implicit(layer))
            {
                layer->set_enabled(shown);
                return;
            }
        }
        if (byScale)
            gameObject->get_transform()->set_localScale(MorvaEngine::Vector3(shown ? 1.0f : 0.0f, 1.0f, 1.0f));
        else
            gameObject->SetActive(shown);
    }

    void GameUi::AnchorsToCorners(Ref<MorvaEngine::RectTransform> rect, Ref<MorvaEngine::RectTransform> parent)
    {
        if (parent.Get() == nullptr)
            parent = As<MorvaEngine::RectTransform>(rect->get_parent());
        if (!MorvaEngine::Object::op_Implicit(parent))
            return;
        const MorvaEngine::Rect area = parent->get_rect();
        const float w = area.get_width(), h = area.get_height();
        const MorvaEngine::Vector2 offsetMin = rect->get_offsetMin(), offsetMax = rect->get_offsetMax();
        const MorvaEngine::Vector2 anchorMin = rect->get_anchorMin(), anchorMax = rect->get_anchorMax();
        rect->set_anchorMin(MorvaEngine::Vector2(anchorMin.x + offsetMin.x / w, anchorMin.y + offsetMin.y / h));
        rect->set_anchorMax(MorvaEngine::Vector2(anchorMax.x + offsetMax.x / w, anchorMax.y + offsetMax.y / h));
        rect->set_offsetMin(MorvaEngine::Vector2(0.0f, 0.0f));
        rect->set_offsetMax(MorvaEngine::Vector2(0.0f, 0.0f));
    }

    Ref<GameObject> GameUi::InstantiateUnder(Ref<GameObject> prefab, Ref<MorvaEngine::Transform> parent)
    {
        if (prefab.Get() == nullptr)
            return nullptr;
        Ref<GameObject> clone = Cast<GameObject>(MorvaEngine::Object::Instantiate(prefab));
        clone->get_transform()->SetParent(parent, false);
        clone->get_transform()->set_localScale(MorvaEngine::Vector3(1.0f, 1.0f, 1.0f));
        return clone;
    }

    void GameUi::SetRotationFrom(Ref<MorvaEngine::Transform> transform, float fx, float fy, float fz, float ux, float uy, float uz)
    {
        bool success = false;
        const MorvaEngine::Quaternion rotation =
            RotationUtil::SafeLookRotation(MorvaEngine::Vector3(fx, fy, fz), MorvaEngine::Vector3(ux, uy, uz), success);
        if (success)
            transform->set_rotation(rotation);
    }

    Ref<System::Object> GameUi::ForwardToHub(Ref<System::Object> argument)
    {
        Ref<UiEventHub> hub = UiEventHub::Current;
        return hub.Get() != nullptr ? hub->Forward(argument) : nullptr;
    }

    void GameUi::SendToReceiver(Ref<GameObject> gameObject, Ref<System::Object> argument)
    {
        Ref<MessageReceiver> receiver = gameObject->GetComponent<MessageReceiver>();
        if (MorvaEngine::Object::op_Implicit(receiver))
            receiver->OnMessage(argument);
    }

    Ref<String> GameUi::GetText(Ref<String> key)
    {
        MorvaEngine::Debug::Log(String::Concat(QUORAX_STR("GameUi.GetText "), key, QUORAX_STR(": "), DataTables::GetCellText(181, key, 1)));
        return DataTables::GetCellText(181, key, 1);
    }

    void GameUi::NotifyChildren(Ref<GameObject> gameObject)
    {
        Ref<Array<Ref<RefreshableComponent>>> views = gameObject->GetComponentsInChildren<RefreshableComponent>();
        for (int32_t i = 0; i < views->get_Length(); ++i)
            views->at(i)->Refresh();
    }
}

QUORAX_REGISTER(game::GameUi, game::kGameImage)
{
    QUORAX_METHOD(ShowMessageBox);
    QUORAX_METHOD(FillMessageBox);
    QUORAX_METHOD(HideAllPanels);
    QUORAX_OVERLOAD(SetItemVisual, void(Ref<MorvaEngine::Component>, Ref<System::String>, int32_t));
    QUORAX_OVERLOAD(SetItemVisual, void(Ref<MorvaEngine::Component>, Ref<System::String>, Ref<System::String>, int32_t));
    QUORAX_METHOD(GetOrAddComponentByTypeName);
    QUORAX_METHOD(NotifyChildren);
    QUORAX_METHOD(IsShown);
    QUORAX_METHOD(SetShown);
    QUORAX_METHOD(AnchorsToCorners);
    QUORAX_METHOD(InstantiateUnder);
    QUORAX_METHOD(SetRotationFrom);
    QUORAX_METHOD(ForwardToHub);
    QUORAX_METHOD(SendToReceiver);
    QUORAX_METHOD(GetText);
    QUORAX_FIELD(sendSecondPositionText);
}
