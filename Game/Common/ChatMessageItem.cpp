/*
 * Shows one chat message in one of two bubble layouts, chosen by whether the player sent it. Bind
 * picks the layout, measures its bubble, fills the texts and then calls FitText, which needs both
 * the measurements and the text. Refresh later updates only the name and avatar of the message
 * already bound. The getters look into the layout Bind chose.
 */
#include "Game/Common/ChatMessageItem.h"

#include "Game/Common/ChatMarkupTexts.h"
#include "Game/Lobby/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/UI/PrivateChatCenter.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Layout/LayoutElement.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"

namespace game
{
    using MorvaEngine::Object;
    using MorvaEngine::Vector2;

    namespace
    {
        // Asks the engine's own conversion whether the object is there, where the getters below
        // only compare the reference with null.
        bool Exists(Ref<Object> o) { return Object::op_Implicit(o); }
    }

    void ChatMessageItem::Awake() { layoutElement = GetComponent<MorvaEngine::UI::LayoutElement>(); }

    void ChatMessageItem::Bind(Ref<System::Object> data)
    {
        // Data that is not a ChatMessage leaves the item as it was.
        Ref<ChatMessage> bound = As<ChatMessage>(data);
        if (bound.Get() == nullptr)
            return;
        // Without the own record yet, nothing is the player's.
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        currentView = me.Get() != nullptr && bound->SenderId == me->UserId ? ownView : otherView;
        if (!Exists(currentView))
            return;
        currentView->get_gameObject()->SetActive(true);
        Ref<MorvaEngine::RectTransform> bubble = currentView->bubbleRect;
        if (Exists(bubble))
        {
            // The bubble's size is taken before the text changes, as the baseline FitText compares
            // against.
            const MorvaEngine::Rect r = bubble->get_rect();
            bubbleHeight = r.get_height();
            bubbleWidth = r.get_width();
        }
        if (Exists(currentView->nameText))
            currentView->nameText->set_text(bound->GetSenderName());
        if (Exists(currentView->timeText))
            currentView->timeText->set_text(bound->get_SendTime().ToString(chat_markup::TimeFormat()));
        if (Exists(currentView->messageText))
            currentView->messageText->set_text(bound->get_Text());
        // Stored only once a view is in place, and before FitText runs.
        message = bound;
        FitText();
    }

    // Narrows the text for short messages and makes the row taller for long ones. It works on the
    // current view's text, so it does nothing before a successful Bind.
    void ChatMessageItem::FitText()
    {
        Ref<MorvaEngine::UI::Text> text = get_MessageText();
        if (!Exists(text))
            return;
        const float h = text->get_preferredHeight();
        const float w = text->get_preferredWidth();
        // In a bubble 300 wide and 40 high, text preferring a width of 120 gets 122 by 40. Text at
        // least as wide as the bubble keeps its size.
        if (w < bubbleWidth)
            text->get_rectTransform()->set_sizeDelta(Vector2(w + 2.0f, bubbleHeight));
        // A preferred height of 100 against a bubble height of 40 adds 60 to the row's current
        // preferred height. A negative difference is ignored, so short text never shrinks the row.
        const float d = h - bubbleHeight;
        if (d > 0.0f && Exists(layoutElement))
            layoutElement->set_preferredHeight(layoutElement->get_preferredHeight() + d);
    }

    // An item inactive in the hierarchy, or one without a message or view, is skipped. Message
    // text and time are not touched, so no new fitting is needed.
    void ChatMessageItem::Refresh()
    {
        if (!get_gameObject()->get_activeInHierarchy() || message.Get() == nullptr || !Exists(currentView))
            return;
        if (Exists(currentView->nameText))
            currentView->nameText->set_text(message->GetSenderName());
        Ref<MorvaEngine::Sprite> avatar = message->GetSenderAvatar();
        // Bind sets no avatar. Until the message has a sprite, the picture already shown remains.
        if (Exists(avatar) && Exists(currentView->avatarImage))
            currentView->avatarImage->set_sprite(avatar);
    }

    // These return null until Bind has chosen a view, so callers must check the result.
    Ref<MorvaEngine::UI::Image> ChatMessageItem::get_AvatarImage() { return currentView.Get() != nullptr ? currentView->avatarImage : nullptr; }
    Ref<MorvaEngine::UI::Text> ChatMessageItem::get_NameText() { return currentView.Get() != nullptr ? currentView->nameText : nullptr; }
    Ref<MorvaEngine::UI::Text> ChatMessageItem::get_TimeText() { return currentView.Get() != nullptr ? currentView->timeText : nullptr; }
    Ref<MorvaEngine::UI::Text> ChatMessageItem::get_MessageText() { return currentView.Get() != nullptr ? currentView->messageText : nullptr; }
    Ref<MorvaEngine::RectTransform> ChatMessageItem::get_BubbleRect() { return currentView.Get() != nullptr ? currentView->bubbleRect : nullptr; }
}

QUORAX_REGISTER(game::ChatBubbleView, game::kGameImage)
{
    QUORAX_FIELD(avatarImage);
    QUORAX_FIELD(nameText);
    QUORAX_FIELD(timeText);
    QUORAX_FIELD(messageText);
    QUORAX_FIELD(bubbleRect);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::ChatMessageItem, game::kGameImage)
{
    // Awake and Bind fill the fields marked this way at run time; the two views are not marked.
    QUORAX_FIELD(message, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(layoutElement, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(ownView);
    QUORAX_FIELD(otherView);
    QUORAX_FIELD(currentView, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(bubbleHeight, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(bubbleWidth, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(Bind);
    QUORAX_METHOD(FitText);
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(get_AvatarImage);
    QUORAX_METHOD(get_NameText);
    QUORAX_METHOD(get_TimeText);
    QUORAX_METHOD(get_MessageText);
    QUORAX_METHOD(get_BubbleRect);
}
