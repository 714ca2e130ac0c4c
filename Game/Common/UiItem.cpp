#include "Game/Common/UiItem.h"

#include <math.h>

#include "Game/Common/GameUi.h"
#include "Game/Common/ListView.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Common/PanelBase.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/Api/UI/RectTransformUtility.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/NumberFormat.h"

using MorvaEngine::Object;
using System::String;

namespace game
{
    namespace
    {
        Ref<String> FirstPrefix() { return QUORAX_STR("pos:"); }
        Ref<String> SecondPrefix() { return QUORAX_STR("pos2:"); }
        Ref<String> PositionSeparator() { return QUORAX_STR(","); }
        constexpr float kClickMillisecondsPerSecond = 1000.0f;

        // The screen that asked for the panel (a box's answer goes there); null when none.
        Ref<ScreenBase> AskingScreen(const Ref<System::Object>& arguments)
        {
            const Ref<MessageBoxArgs> box = As<MessageBoxArgs>(arguments);
            if (box.Get() == nullptr)
                return nullptr;
            const Ref<ScreenBase> screen = As<ScreenBase>(box->ownerData);
            return Object::op_Implicit(screen) ? screen : Ref<ScreenBase>();
        }
    }

    UiItem::UiItem()
        : forwardSecondText(false), minClickInterval(kDefaultClickInterval), firstClick(true), lastClickTime(0.0f), textFixed(false)
    {
    }

    void UiItem::Awake()
    {
        UiEventBehaviour::Awake();
        CacheComponents();
    }

    void UiItem::Start()
    {
        CacheComponents();
        UiEventBehaviour::Start();
        if (MorvaEngine::Application::get_isPlaying())
            OnStartPlaying();
    }

    void UiItem::CacheComponents()
    {
        if (ownerPanel.Get() != nullptr)
            return;
        ownerPanel = GetComponentInParent<PanelBase>();
        image = GetComponent<MorvaEngine::UI::Image>();
        label = GetComponent<MorvaEngine::UI::Text>();
    }

    Ref<Array<Ref<String>>> UiItem::get_NameParts() { return get_name()->Split(kNamePartSeparator); }

    Ref<System::Object> UiItem::GetData()
    {
        Ref<ParamNode> holder = Object::op_Implicit(valueHolder) ? valueHolder : GetComponentInParent<ParamNode>();
        return Object::op_Implicit(holder) ? holder->GetValue() : Ref<System::Object>();
    }

    bool UiItem::IsGuideMode() { return !String::IsNullOrEmpty(guideModeKey); }

    bool UiItem::Guided() { return IsGuideMode() && guideWatcher.Get() != nullptr && String::op_Equality(guideKey, guideModeKey); }

    Ref<UiHandlerBase> UiItem::LiveHandler()
    {
        if (!Object::op_Implicit(ownerPanel) || !Object::op_Implicit(ownerPanel->Screen))
            return nullptr;
        return ownerPanel->Screen;
    }

    void UiItem::OnChannel1(Ref<String> text)
    {
        if (!Object::op_Implicit(Ref<UiItem>(this)) || !Object::op_Implicit(get_gameObject()))
            return;
        if (IsGuideMode())
        {
            if (guideWatcher.Get() == nullptr || !String::op_Equality(guideKey, guideModeKey) || guideWatcher->Invoke(Self(), false))
                return;
        }
        try
        {
            Click(text);
        }
        catch (...)
        {
            if (Guided())
                guideWatcher->Invoke(Self(), true);
            throw;
        }
        if (Guided())
            guideWatcher->Invoke(Self(), true);
    }

    void UiItem::AdoptBoundOwner()
    {
        if (!Object::op_Implicit(ownerPanel) || ownerPanel->Record.Get() != nullptr)
            return;
        for (Ref<MorvaEngine::Transform> t = ownerPanel->get_transform()->get_parent(); Object::op_Implicit(t); t = t->get_parent())
        {
            Ref<PanelBase> outer = t->GetComponent<PanelBase>();
            if (Object::op_Implicit(outer) && outer->Record.Get() != nullptr)
            {
                ownerPanel = outer;
                return;
            }
        }
    }

    void UiItem::Click(Ref<String> text)
    {
        AdoptBoundOwner();
        if (text.Get() != nullptr && minClickInterval > 0.0f)
        {
            const float now = MorvaEngine::Time::get_unscaledTime();
            // Whole milliseconds, the interval's unit: frame times a whole interval apart
            // (15 frames of 1/30 s for 500 ms) are not dropped by a float's last bit.
            const float elapsed = roundf((now - lastClickTime) * kClickMillisecondsPerSecond);
            if (!firstClick && elapsed < minClickInterval)
                return;
            lastClickTime = now;
        }
        firstClick = false;

        Ref<String> first, second;
        const Ref<MorvaEngine::Canvas> canvas = PanelRegistry::RootCanvas;
        if (Object::op_Implicit(canvas))
        {
            const MorvaEngine::Vector3 mouse = MorvaEngine::Input::get_mousePosition();
            MorvaEngine::Vector2 local;
            if (MorvaEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
                    Cast<MorvaEngine::RectTransform>(get_transform()), MorvaEngine::Vector2(mouse.x, mouse.y), canvas->get_worldCamera(), local))
            {
                const Ref<String> x = System::ToString(local.x), y = System::ToString(local.y);
                first = String::Concat(FirstPrefix(), x, PositionSeparator(), y);
                second = String::Concat(SecondPrefix(), x, PositionSeparator(), y);
            }
        }

        if (ownerPanel.Get() == nullptr)
        {
            UiEventBehaviour::OnChannel1(first);
            return;
        }
        const Ref<PanelRecord> record = ownerPanel->Record;
        const Ref<System::Object> arguments = record.Get() != nullptr ? record->Payload : Ref<System::Object>();
        const Ref<ScreenBase> asking = AskingScreen(arguments);
        // A name that is no decimal integer cannot be numbered; the rest of the click goes on.
        int32_t number = 0;
        const bool numbered = System::TryParse<int32_t>(get_name(), number);
        if (arguments.Get() != nullptr)
        {
            if (UiEventHub::Current.Get() != nullptr && asking.Get() == nullptr && numbered)
                UiEventHub::Current->NotifyNumbered(number, arguments);
        }
        else
        {
            UiEventBehaviour::OnChannel1(first);
        }

        if (!PanelRegistry::IsOnTop(Self()))
        {
            LevelLog::Error(String::Concat(QUORAX_STR("UiItem: "), get_name(), QUORAX_STR(" is not on the top panel "), ownerPanel->get_name()));
            return;
        }
        const Ref<UiHandlerBase> handler = LiveHandler();
        if (handler.Get() != nullptr)
        {
            if (asking.Get() != nullptr)
            {
                if (numbered)
                    asking->OnNumberedClick(number, arguments);
            }
            else
            {
                handler->OnChannel1(Self(), first);
            }
        }
        if (index != -1)
        {
            if (handler.Get() != nullptr)
                handler->ExtraHook4(Self());
            else
                PanelRegistry::OpenScreen(Self());
        }
        if (GameUi::sendSecondPositionText)
            UiEventBehaviour::OnChannel1(second);
        if (forwardSecondText && handler.Get() != nullptr && asking.Get() == nullptr)
            handler->OnChannel1(Self(), second);
    }

    void UiItem::OnChannel2(Argument argument)
    {
        UiEventBehaviour::OnChannel2(argument);
        if (Ref<UiHandlerBase> handler = LiveHandler())
            handler->OnChannel2(Self(), argument);
    }
    void UiItem::OnChannel3(Argument argument)
    {
        UiEventBehaviour::OnChannel3(argument);
        if (Ref<UiHandlerBase> handler = LiveHandler())
            handler->OnChannel3(Self(), argument);
    }
    void UiItem::OnChannel4(Argument argument)
    {
        UiEventBehaviour::OnChannel4(argument);
        if (Ref<UiHandlerBase> handler = LiveHandler())
            handler->OnChannel4(Self(), argument);
    }
    void UiItem::OnChannel5(float value)
    {
        UiEventBehaviour::OnChannel5(value);
        if (Ref<UiHandlerBase> handler = LiveHandler())
            handler->OnChannel5(Self(), value);
    }
    void UiItem::OnChannel6(float value)
    {
        UiEventBehaviour::OnChannel6(value);
        if (Ref<UiHandlerBase> handler = LiveHandler())
            handler->OnChannel6(Self(), value);
    }
    void UiItem::OnChannel7(Argument argument)
    {
        UiEventBehaviour::OnChannel7(argument);
        if (Ref<UiHandlerBase> handler = LiveHandler())
            handler->OnChannel7(Self(), argument);
    }

    void UiItem::Activate()
    {
        try
        {
            if (activateFilter.Get() != nullptr && activateFilter->Invoke(Self()))
                return;
            if (Object::op_Implicit(valueHolder) && valueHolder->GetValue().Get() != nullptr && ScreenBase::itemFilter.Get() != nullptr &&
                ScreenBase::itemFilter->Invoke(Self()))
                return;
            if (Object::op_Implicit(listItem) && listItem->OnItemClick(Self()))
                return;
            if (const Ref<ScreenBase> screen = As<ScreenBase>(LiveHandler()))
                screen->OnItem(Self());
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            LevelLog::Error(String::Concat(QUORAX_STR("UiItem.Activate failed: "), w.Exception()->get_Message()));
        }
    }
}

QUORAX_REGISTER(game::UiItemHandler, game::kGameImage)
{
    QUORAX_FIELD(Index);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(HandleItem);
}

QUORAX_REGISTER(game::GuideWatcher, game::kGameImage) {}
QUORAX_REGISTER(game::ActivateFilter, game::kGameImage) {}

QUORAX_REGISTER(game::UiItem, game::kGameImage)
{
    QUORAX_FIELD(ownerPanel);
    QUORAX_FIELD(valueHolder);
    QUORAX_FIELD(valueSource);
    QUORAX_FIELD(guideKey);
    QUORAX_FIELD(listItem);
    QUORAX_FIELD(image);
    QUORAX_FIELD(label);
    QUORAX_FIELD(forwardSecondText);
    QUORAX_FIELD(minClickInterval);
    QUORAX_FIELD(firstClick);
    QUORAX_FIELD(lastClickTime);
    QUORAX_FIELD(Handler);
    QUORAX_FIELD(ColourGraphic);
    QUORAX_FIELD(clickTarget);
    QUORAX_FIELD(spriteName);
    QUORAX_FIELD(spriteBundle);
    QUORAX_FIELD(defaultSprite);
    QUORAX_FIELD(defaultSpriteName);
    QUORAX_FIELD(defaultText);
    QUORAX_FIELD(textFixed);
    QUORAX_FIELD(actionName);
    QUORAX_FIELD(stateText);
    QUORAX_FIELD(parameters);
    QUORAX_FIELD(guideModeKey);
    QUORAX_FIELD(guideWatcher);
    QUORAX_FIELD(activateFilter);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake, QUORAX_PROTECTED);
    QUORAX_METHOD(Start, QUORAX_PROTECTED);
    QUORAX_METHOD(CacheComponents);
    QUORAX_METHOD(get_NameParts);
    QUORAX_METHOD(GetData);
    QUORAX_METHOD(OnChannel1);
    QUORAX_METHOD(OnChannel2);
    QUORAX_METHOD(OnChannel3);
    QUORAX_METHOD(OnChannel4);
    QUORAX_METHOD(OnChannel5);
    QUORAX_METHOD(OnChannel6);
    QUORAX_METHOD(OnChannel7);
    QUORAX_METHOD(Activate);
    QUORAX_METHOD(IsGuideMode);
    QUORAX_METHOD(OnStartPlaying, QUORAX_PROTECTED);
}
