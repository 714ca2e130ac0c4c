#pragma once
// [SECTION] SeatUtil: the shared settings of the 136-tile mahjong table (player count, wall
// size, tuning numbers, asset path texts, two name lists) and its small seat and tile-code
// computations. Main thread only; nothing touches the engine.
//   - Seats: server seats become table seats (x2 at a two-player table); offsets, next seat
//     and distances are taken mod 4, mod being the truncating remainder (its sign follows the
//     dividend; with seats 0..3 no dividend is negative). RelativeSeat takes the
//     non-negative remainder: a doubled server seat (up to 6) still lands on 0..3.
//   - RotateBySeat (array, a): with 2 players elements 1 and 2 of the caller's array swap in
//     place first (shorter than 3: IndexOutOfRangeException); then element i goes to
//     position (a - i + 4) mod 4, the remainder taken non-negative, so with more than 4
//     elements later ones overwrite earlier ones at the same position.
//   - Tile codes are signed 8-bit: tens digit the group, units 1..9; 71..74 and 77..79 are
//     two cycles of group 7, 91..98 one of group 9; negative means no tile. NextTileCode and
//     PrevTileCode step within the cycles and are inverse on the codes in use; their
//     arithmetic is on c + 1 (c - 1) as a signed 8-bit value, so 127 steps to -128.
// Writers of the statics use the accessors: they run the type initialiser first.
//
// TileOptionFlags: six switches the 136-tile table fills from a saved text; option6 starts
// true, the others false.

#include "Game/GameImages.h"

namespace game
{
    class SeatUtil final : public System::Object
    {
        QUORAX_CLASS(SeatUtil, "", "SeatUtil", System::Object)
        QUORAX_CCTOR(SeatUtil)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using Texts = Array<Ref<System::String>>;

        // [SECTION] Seats
        static int32_t TilesPerSide();                    // wallTileCount / 4
        static int32_t ToTableSeat(int32_t serverSeat);   // x2 with 2 players
        static int8_t RelativeSeat(int32_t seat, int32_t mySeat);  // a negative seat stays
        static int32_t SeatOffset(int32_t a, int32_t b);  // (b - a + 4) mod 4
        static int32_t SeatDelta(int32_t a, int32_t b);   // the same as SeatOffset
        static Ref<Array<int8_t>> RotateBySeat(Ref<Array<int8_t>> values, int32_t seat);
        static Ref<Array<int16_t>> RotateBySeat(Ref<Array<int16_t>> values, int32_t seat);
        static Ref<Array<uint8_t>> RotateBySeat(Ref<Array<uint8_t>> values, int32_t seat);
        static Ref<Array<int32_t>> RotateBySeat(Ref<Array<int32_t>> values, int32_t seat);
        static int32_t NextSeat(int32_t seat);
        static int32_t ScaleForMode(int32_t value);       // halved (toward zero) with 2 players
        static int32_t SeatDistance(int32_t mode, int32_t b, int32_t c);
        // The seat the dice point at: (dealer - sum + 13) mod 4; with 2 players the seat
        // across (dealer + 2) mod 4 for an odd sum, else the dealer.
        static int32_t DiceSeat(int32_t players, int32_t dealer, int32_t sum);

        // [SECTION] Tile codes
        static int8_t NextTileCode(int32_t code);
        static int8_t PrevTileCode(int32_t code);
        static Ref<Array<int8_t>> PrevTileCodes(Ref<Array<int8_t>> codes);  // a new array

        // [SECTION] Texts
        static Ref<Texts> CurrentNameList();                   // nameLists[nameListIndex]
        static Ref<System::String> SeatLabel(int32_t index);   // 0..3, else the empty text
        static Ref<System::String> SignedText(int32_t value);  // a prefix above 0

        // [SECTION] The statics (read and written by the 136-tile table)
        static Ref<System::Object> get_sharedObject() { TypeInit<SeatUtil>(); return sharedObject; }
        static void set_sharedObject(Ref<System::Object> v) { TypeInit<SeatUtil>(); sharedObject = v; }
        static int32_t get_groupsPerSeat() { TypeInit<SeatUtil>(); return groupsPerSeat; }
        static void set_groupsPerSeat(int32_t v) { TypeInit<SeatUtil>(); groupsPerSeat = v; }
        static int32_t get_wallTileCount() { TypeInit<SeatUtil>(); return wallTileCount; }
        static void set_wallTileCount(int32_t v) { TypeInit<SeatUtil>(); wallTileCount = v; }
        static int32_t get_tuning2() { TypeInit<SeatUtil>(); return tuning2; }
        static void set_tuning2(int32_t v) { TypeInit<SeatUtil>(); tuning2 = v; }
        static int32_t get_tuning3() { TypeInit<SeatUtil>(); return tuning3; }
        static void set_tuning3(int32_t v) { TypeInit<SeatUtil>(); tuning3 = v; }
        static int32_t get_tuning4() { TypeInit<SeatUtil>(); return tuning4; }
        static void set_tuning4(int32_t v) { TypeInit<SeatUtil>(); tuning4 = v; }
        static int32_t get_tuning5() { TypeInit<SeatUtil>(); return tuning5; }
        static void set_tuning5(int32_t v) { TypeInit<SeatUtil>(); tuning5 = v; }
        static int32_t get_tuning6() { TypeInit<SeatUtil>(); return tuning6; }
        static void set_tuning6(int32_t v) { TypeInit<SeatUtil>(); tuning6 = v; }
        static int32_t get_tuning7() { TypeInit<SeatUtil>(); return tuning7; }
        static void set_tuning7(int32_t v) { TypeInit<SeatUtil>(); tuning7 = v; }
        static int32_t get_tuning8() { TypeInit<SeatUtil>(); return tuning8; }
        static void set_tuning8(int32_t v) { TypeInit<SeatUtil>(); tuning8 = v; }
        static int32_t get_playerCount() { TypeInit<SeatUtil>(); return playerCount; }
        static void set_playerCount(int32_t v) { TypeInit<SeatUtil>(); playerCount = v; }
        static float get_tileWidth() { TypeInit<SeatUtil>(); return tileWidth; }
        static void set_tileWidth(float v) { TypeInit<SeatUtil>(); tileWidth = v; }
        static float get_pieceHeight() { TypeInit<SeatUtil>(); return pieceHeight; }
        static void set_pieceHeight(float v) { TypeInit<SeatUtil>(); pieceHeight = v; }
        static float get_tileDepth() { TypeInit<SeatUtil>(); return tileDepth; }
        static void set_tileDepth(float v) { TypeInit<SeatUtil>(); tileDepth = v; }
        static float get_layoutLength4() { TypeInit<SeatUtil>(); return layoutLength4; }
        static void set_layoutLength4(float v) { TypeInit<SeatUtil>(); layoutLength4 = v; }
        static bool get_tableSwitch() { TypeInit<SeatUtil>(); return tableSwitch; }
        static void set_tableSwitch(bool v) { TypeInit<SeatUtil>(); tableSwitch = v; }
        static Ref<System::String> get_tableText() { TypeInit<SeatUtil>(); return tableText; }
        static void set_tableText(Ref<System::String> v) { TypeInit<SeatUtil>(); tableText = v; }
        static Ref<System::String> get_assetPathPrefix() { TypeInit<SeatUtil>(); return assetPathPrefix; }
        static void set_assetPathPrefix(Ref<System::String> v) { TypeInit<SeatUtil>(); assetPathPrefix = v; }
        static int32_t get_nameListIndex() { TypeInit<SeatUtil>(); return nameListIndex; }
        static void set_nameListIndex(int32_t v) { TypeInit<SeatUtil>(); nameListIndex = v; }
        static Ref<Array<Ref<Texts>>> get_nameLists() { TypeInit<SeatUtil>(); return nameLists; }
        static void set_nameLists(Ref<Array<Ref<Texts>>> v) { TypeInit<SeatUtil>(); nameLists = v; }
        static Ref<System::Object> get_tableObject() { TypeInit<SeatUtil>(); return tableObject; }
        static void set_tableObject(Ref<System::Object> v) { TypeInit<SeatUtil>(); tableObject = v; }
        static bool get_handEnded() { TypeInit<SeatUtil>(); return handEnded; }
        static void set_handEnded(bool v) { TypeInit<SeatUtil>(); handEnded = v; }
        static Ref<Texts> get_variantTexts() { TypeInit<SeatUtil>(); return variantTexts; }
        static void set_variantTexts(Ref<Texts> v) { TypeInit<SeatUtil>(); variantTexts = v; }

    private:
        template<class E>
        static Ref<Array<E>> Rotate(Ref<Array<E>> values, int32_t seat);

        // In declaration order; what the type initialiser does not set starts at 0, false, null.
        static inline Ref<System::Object> sharedObject;  // unused here
        static inline int32_t groupsPerSeat;             // 7: a seat's piece groups
        static inline int32_t wallTileCount;             // tiles in the wall, set by the table
        static inline int32_t tuning2, tuning3, tuning4, tuning5, tuning6, tuning7;  // 95, 20, 24, 0, 2, 1
        static inline int32_t tuning8;                   // 5
        static inline int32_t playerCount;               // set by the table; 2 and 3 change the seat rules
        static inline float tileWidth;                   // 0.3: also the wall's stack spacing, two tiles a stack
        static inline float pieceHeight, tileDepth, layoutLength4;  // 0.4, 0.2, 0.005
        static inline bool tableSwitch;
        static inline Ref<System::String> tableText;
        static inline Ref<System::String> assetPathPrefix;  // of the asset names the table builds
        static inline int32_t nameListIndex;
        static inline Ref<Array<Ref<Texts>>> nameLists;     // 25 names, then 17
        static inline Ref<System::Object> tableObject;
        static inline bool handEnded;  // set by the hand end, cleared by the new-hand reset
        static inline Ref<Texts> variantTexts;  // the one text the revealed-hands table sets
    };

    class TileOptionFlags final : public System::Object
    {
        QUORAX_CLASS(TileOptionFlags, "", "TileOptionFlags", System::Object)

    public:
        TileOptionFlags()
        {
            option1 = false;
            option2 = false;
            option3 = false;
            option4 = false;
            option5 = false;
            option6 = true;
        }

        bool get_option1() { return option1; }
        void set_option1(bool value) { option1 = value; }
        bool get_option2() { return option2; }
        void set_option2(bool value) { option2 = value; }
        bool get_option3() { return option3; }
        void set_option3(bool value) { option3 = value; }
        bool get_option4() { return option4; }
        void set_option4(bool value) { option4 = value; }
        bool get_option5() { return option5; }
        void set_option5(bool value) { option5 = value; }

    private:
        bool option1, option2, option3, option4, option5;

    public:
        bool option6;  // no accessors
    };
}
