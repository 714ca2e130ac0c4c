#include "Game/Common/GameUi.h"

#include <string>

#include "Game/Common/CallRecord.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/UI/RefreshableComponent.h"
#include "Managed/Api/Components/Components.h"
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

    void GameUi::HideAllPanels() { CallRecord::Add(QUORAX_STR("GameUi.HideAllPanels()")); }

    void GameUi::SetItemVisual(Ref<MorvaEngine::Component>, Ref<String> text, int32_t mode)
    {
        CallRecord::Add(String::Concat(QUORAX_STR("GameUi.SetItemVisual("), text, QUORAX_STR(","),
                                       String::Concat(System::ToString(mode), QUORAX_STR(")"))));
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
    QUORAX_METHOD(HideAllPanels);
    QUORAX_METHOD(SetItemVisual);
    QUORAX_METHOD(GetOrAddComponentByTypeName);
    QUORAX_METHOD(NotifyChildren);
    QUORAX_FIELD(sendSecondPositionText);
}
