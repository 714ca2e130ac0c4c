/*
 * Copies the request API's player into the labels through one method that both engine messages
 * share. OnEnable forces a write, while Update compares the player with the last state written and
 * returns if nothing differs. That state is stored just before the labels are set, so the next
 * frame compares against what is on screen.
 */
#include "Game/Lobby/Hall/TopBarView.h"

#include "Game/Common/AmountFormat.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    void TopBarView::OnEnable() { Show(true); }

    void TopBarView::Update() { Show(false); }

    Ref<String> TopBarView::FirstGlyph(Ref<String> nickname)
    {
        if (String::IsNullOrEmpty(nickname))
            return String::Empty();
        const char16_t first = nickname->get_Chars(0);
        // A character outside the basic plane takes two units, the first from 0xD800 to 0xDBFF.
        // D83D DE00 is therefore returned whole, while a lone D83D at the end gives one unit and
        // Substring stays within the text.
        const bool pair = first >= 0xd800 && first <= 0xdbff && nickname->get_Length() > 1;
        return nickname->Substring(0, pair ? 2 : 1);
    }

    void TopBarView::Show(bool always)
    {
        const Ref<PlayerInfo> player = RequestApi::get_Instance()->get_MyPlayer();
        if (player.Get() == nullptr)
            return;
        const int64_t coins = player->get_Coins();
        const int32_t points = player->ValueB;
        // The reference alone is not enough, as the same player object can change its name, coins
        // or points in place.
        if (!always && player.Get() == m_Shown.Get() && String::op_Equality(player->Nickname, m_ShownName) && coins == m_ShownCoins &&
            points == m_ShownPoints)
            return;
        m_Shown = player;
        m_ShownName = player->Nickname;
        m_ShownCoins = coins;
        m_ShownPoints = points;
        // A null nickname is written as an empty text, which clears the previous player's name.
        if (MorvaEngine::Object::op_Implicit(nicknameLabel))
            nicknameLabel->set_text(player->Nickname != nullptr ? player->Nickname : String::Empty());
        if (MorvaEngine::Object::op_Implicit(initialLabel))
            initialLabel->set_text(FirstGlyph(player->Nickname));
        if (MorvaEngine::Object::op_Implicit(coinsLabel))
            coinsLabel->set_text(AmountFormat::ToShortText(coins));
        if (MorvaEngine::Object::op_Implicit(pointsLabel))
            pointsLabel->set_text(System::ToString(points));
    }
}

QUORAX_REGISTER(game::TopBarView, game::kGameImage)
{
    QUORAX_FIELD(nicknameLabel);
    QUORAX_FIELD(initialLabel);
    QUORAX_FIELD(coinsLabel);
    QUORAX_FIELD(pointsLabel);
    QUORAX_FIELD(m_Shown, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_ShownName, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_ShownCoins, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_ShownPoints, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnEnable, QUORAX_PRIVATE);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
    QUORAX_METHOD(FirstGlyph);
}
