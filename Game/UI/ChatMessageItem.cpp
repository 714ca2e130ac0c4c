/*
 * Shows a text message in one of two prepared bubble layouts and reports the height it needs. Bind
 * lets ShowSide choose and activate a layout, records the bubble's size, sets the text and has
 * FitText adjust the text box and the layout element, whose preferred height is the answer. Awake
 * must run before Bind, or there is no layout element and the height is 0. Refresh later updates
 * the sender in the layout Bind chose.
 */
#include "Game/UI/ChatMessageItem.h"

#include "Game/Common/ChatMarkupTexts.h"
#include "Game/Session/PlayerInfo.h"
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
        bool Exists(Ref<Object> o) { return Object::op_Implicit(o); }
    }

    // Only the chosen layout is activated; the other is left untouched, so it has to be inactive
    // already. With UserId 7, a message from 7 takes own and one from 8 takes other.
    Ref<ChatBubbleView> ChatBubbleView::ShowSide(Ref<ChatMessage> message, Ref<ChatBubbleView> own, Ref<ChatBubbleView> other)
    {
        // Without the own record yet, nothing is the player's.
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        Ref<ChatBubbleView> side = me.Get() != nullptr && message->SenderId == me->UserId ? own : other;
        if (!Exists(side))
            return nullptr;
        side->get_gameObject()->SetActive(true);
        if (Exists(side->nameText))
            side->nameText->set_text(message->GetSenderName());
        if (Exists(side->timeText))
            side->timeText->set_text(message->get_SendTime().ToString(chat_markup::TimeFormat()));
        return side;
    }

    void ChatBubbleView::ShowSender(Ref<ChatMessage> message)
    {
        if (Exists(nameText))
            nameText->set_text(message->GetSenderName());
        // The picture may not be known yet, in which case the image keeps what it shows. ShowSide
        // sets no picture, so in these classes it appears only through this method.
        Ref<MorvaEngine::Sprite> avatar = message->GetSenderAvatar();
        if (Exists(avatar) && Exists(avatarImage))
            avatarImage->set_sprite(avatar);
    }

    void ChatMessageItem::Awake() { layoutElement = GetComponent<MorvaEngine::UI::LayoutElement>(); }

    float ChatMessageItem::Bind(Ref<ChatMessage> bound)
    {
        currentView = ChatBubbleView::ShowSide(bound, ownView, otherView);
        if (!Exists(currentView))
            return Height();
        Ref<MorvaEngine::RectTransform> bubble = currentView->bubbleRect;
        if (Exists(bubble))
        {
            // Measured before the text is set: this size is the baseline FitText compares the text
            // against. Without a bubble rect the two fields keep their earlier values.
            const MorvaEngine::Rect r = bubble->get_rect();
            bubbleHeight = r.get_height();
            bubbleWidth = r.get_width();
        }
        // The text must be in place before FitText, which asks the text part for its preferred
        // size.
        if (Exists(currentView->messageText))
            currentView->messageText->set_text(bound->get_Text());
        message = bound;
        FitText();
        return Height();
    }

    float ChatMessageItem::Height() { return Exists(layoutElement) ? layoutElement->get_preferredHeight() : 0.0f; }

    void ChatMessageItem::FitText()
    {
        Ref<MorvaEngine::UI::Text> text = get_MessageText();
        if (!Exists(text))
            return;
        // Both sizes are read before the box is resized below, so the height belongs to the box as
        // it was laid out.
        const float h = text->get_preferredHeight();
        const float w = text->get_preferredWidth();
        // In a bubble 300 wide and 40 high, a text 120 wide gets a size delta of 122 by 40; one of
        // 300 or more leaves the box alone.
        if (w < bubbleWidth)
            text->get_rectTransform()->set_sizeDelta(Vector2(w + 2.0f, bubbleHeight));
        // A text 100 high in a bubble of 40 adds 60, so a preferred height of 70 becomes 130. A
        // text that fits adds nothing.
        const float d = h - bubbleHeight;
        if (d > 0.0f && Exists(layoutElement))
            layoutElement->set_preferredHeight(layoutElement->get_preferredHeight() + d);
    }

    void ChatMessageItem::Refresh()
    {
        if (get_gameObject()->get_activeInHierarchy() && message.Get() != nullptr && Exists(currentView))
            currentView->ShowSender(message);
    }

    // These getters test only whether a layout was chosen; the part itself may still be missing,
    // which is why FitText checks what it gets.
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
    QUORAX_METHOD(ShowSide);
    QUORAX_METHOD(ShowSender);
}

QUORAX_REGISTER(game::ChatMessageItem, game::kGameImage)
{
    // The two layouts are saved with the prefab, while the fields marked here are filled on each
    // instance by Awake and Bind.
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
    QUORAX_METHOD(Height);
}
