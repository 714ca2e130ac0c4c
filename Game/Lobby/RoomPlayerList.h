#pragma once
// [SECTION] The room player list: one SeatRow a seat of the current room, built from the
// request API's player records and shown by a list view.
//   - SeatRow.Fill(i): player i with a user id above 0 gives its nickname, its further text
//     and its location record's kind and text (the default text when that is empty); any
//     other player an empty row (detailCode 255, state -1). An index past the player list
//     leaves the row as it is.
//   - RoomPlayerList: Refresh builds one row a member of the current room (none without a
//     room) and fills the list; the periodic refresh (FixedUpdate, while active) refills the
//     rows when the room has its seat list, rebuilds them as Refresh does when the member
//     count changed, and hands the list to the hall controller's item refresh.
//   - BindItem shows a row on its item views by name: the nickname, further and detail texts,
//     the code text (codeTexts[0] for code 0) and the state text (stateTexts[state]).

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class ListView;
    class UiItem;

    class SeatRow final : public System::Object
    {
        QUORAX_CLASS(SeatRow, "", "SeatRow", System::Object)
        QUORAX_CCTOR(SeatRow)

    public:
        using StringRef = Ref<System::String>;
        static constexpr int32_t kEmptyCode = 255;
        static constexpr int32_t kEmptyState = -1;
        static constexpr int32_t kSeatedState = 0;

        SeatRow() {}
        StringRef get_nickname() { return nickname; }
        void set_nickname(StringRef value) { nickname = value; }
        StringRef get_infoText() { return infoText; }
        void set_infoText(StringRef value) { infoText = value; }
        StringRef get_detailText() { return detailText; }
        void set_detailText(StringRef value) { detailText = value; }
        int32_t get_detailCode() { return detailCode; }
        void set_detailCode(int32_t value) { detailCode = value; }
        int32_t get_state() { return state; }
        void set_state(int32_t value) { state = value; }
        StringRef ToString() override;
        void Fill(int32_t seat);
        static Ref<Array<StringRef>> get_codeTexts();
        static Ref<Array<StringRef>> get_stateTexts();

        StringRef nickname;
        StringRef infoText;
        StringRef detailText;
        int32_t detailCode;
        int32_t state;

    private:
        static inline Ref<Array<StringRef>> codeTexts;
        static inline Ref<Array<StringRef>> stateTexts;
    };

    class RoomPlayerList final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(RoomPlayerList, "", "RoomPlayerList", MorvaEngine::ManagedBehaviour)

    public:
        RoomPlayerList() {}
        Ref<ListView> get_listView() { return listView; }
        void Start();
        void Refresh();
        void FixedUpdate();
        void BindItem(Ref<UiItem> item);

        Ref<Array<Ref<SeatRow>>> rows;
        Ref<ListView> listView;
    };
}
