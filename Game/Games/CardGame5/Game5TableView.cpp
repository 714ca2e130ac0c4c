#include "Game/Games/CardGame5/Game5TableView.h"

#include "Game/Common/CallRecord.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame5
{
    using System::String;

    namespace
    {
        Ref<String> Call(const char* name, std::initializer_list<int32_t> args)
        {
            Ref<String> text = String::Concat(QUORAX_STR("Game5TableView."), Ref<String>(QuoraxStringNew(name)), QUORAX_STR("("));
            bool first = true;
            for (int32_t a : args)
            {
                text = String::Concat(text, first ? String::Empty() : QUORAX_STR(", "), System::ToString(a));
                first = false;
            }
            return String::Concat(text, QUORAX_STR(")"));
        }
    }

    void Game5TableView::OnRecordReceived() { CallRecord::Add(Call("OnRecordReceived", {})); }
    void Game5TableView::SetSeatState(int32_t p, int32_t kind, int32_t variant) { CallRecord::Add(Call("SetSeatState", { p, kind, variant })); }
    void Game5TableView::PlaySeatAnim(int32_t p, int32_t effect) { CallRecord::Add(Call("PlaySeatAnim", { p, effect })); }
    void Game5TableView::CloseResult() { CallRecord::Add(Call("CloseResult", {})); }
    void Game5TableView::SendStateLater() { CallRecord::Add(Call("SendStateLater", {})); }
    void Game5TableView::ShowSeatRecordText(StringRef text)
    {
        CallRecord::Add(String::Concat(QUORAX_STR("Game5TableView.ShowSeatRecordText("), text, QUORAX_STR(")")));
    }
}

QUORAX_REGISTER(game::cardgame5::Game5TableView, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnRecordReceived);
    QUORAX_METHOD(SetSeatState);
    QUORAX_METHOD(PlaySeatAnim);
    QUORAX_METHOD(CloseResult);
    QUORAX_METHOD(SendStateLater);
    QUORAX_METHOD(ShowSeatRecordText);
}
