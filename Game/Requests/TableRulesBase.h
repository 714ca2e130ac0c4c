#pragma once
// [SECTION] TableRulesBase: the base of the card games' (and the 108-tile game's) rules and
// state objects, paired with one table view.
//   - The per-seat arrays are made on first read with PlayerCount elements and never resized.
//   - Sounds go through GameSound.Play on the effects channel at volume 1; names are composed
//     with kSeparator and numbers in decimal.
//   - The word filter: a text is stripped of kStripTexts and of every character below 128,
//     then searched for each word of the word list (a text asset, split at kWordSeparator);
//     a hit marks the text with kForbiddenMark in front. A list that cannot be loaded is
//     logged and tried again at the next use.
// NamedRulesBase adds a fixed table of 14 names.
// Main thread only.

#include "Game/Session/GameBase.h"
#include "Game/Common/SeatState.h"

namespace MorvaEngine
{
    class GameObject;
    namespace UI
    {
        class Image;
    }
}

namespace game
{
    class SeatData;

    class TableRulesBase : public GameBase
    {
        QUORAX_CLASS(TableRulesBase, "", "TableRulesBase", GameBase)
        QUORAX_CCTOR(TableRulesBase)

    public:
        using ImageRef = Ref<MorvaEngine::UI::Image>;
        using ObjectRef = Ref<MorvaEngine::GameObject>;
        static constexpr char16_t kForbiddenMark = u'\u0255';
        static constexpr char16_t kSeparator = u'_';
        static constexpr char16_t kWordSeparator = u'|';
        static constexpr int32_t kStripCount = 15;
        static constexpr const char* kStripTexts[kStripCount] = { " ", "*", "#", "\u3000", "\uFF0C", "\u3002", "\uFF01", "\uFF1F",
                                                                 "\u3001", "\u2026", "\u2014", "\u00B7", "\uFF5E", "\u300C", "\u300D" };
        static constexpr const char* kWordListAsset = "txt_wordlist";
        static constexpr const char* kWordListLoaded = "Word list: ";
        static constexpr const char* kWordListMissing = "TableRulesBase: the word list cannot be read";
        static constexpr const char* kTrimNullError = "TableRulesBase.TrimFixedText: no text";
        static constexpr const char* kMarkerText = "TableRulesBase: marker";
        static constexpr const char* kNoLevelRecord = "TableRulesBase: no level record for the user's level; the rate is kept";
        static constexpr const char* kNoSelectable = "TableRulesBase.SetSeatReady: the seat object has no Selectable; nothing changed";
        static constexpr const char* kBaseKey = "table";
        static constexpr const char* kFormZeroNames[8] = { "snd_deal", "snd_shuffle", "snd_chip",  "snd_win",
                                                           "snd_lose", "snd_draw",    "snd_alarm", "snd_turn" };
        static constexpr const char* kFormOnePrefix = "snd_";
        static constexpr const char* kFolderMiddle = "/sound/";
        static constexpr const char* kVoicePrefix = "voice_";
        static constexpr const char* kPhraseMiddle = "_phrase";
        static constexpr const char* kVoiceSuffix = "_v";
        static constexpr const char* kCueName = "snd_cue";
        static constexpr const char* kCueSuffixes[3] = { "_a", "_b", "_c" };
        static constexpr const char* kNamedSprites[11] = { "mark_0", "mark_1", "mark_2", "mark_3", "mark_4", "mark_5",
                                                           "mark_6", "mark_7", "mark_8", "mark_9", "mark_10" };
        static constexpr const char* kReadySprite = "seat_ready";
        static constexpr const char* kNotReadySprites[2] = { "seat_wait", "seat_wait_alt" };
        static constexpr const char* kReadyChildPath = "ReadyMark";
        static constexpr int32_t kPlayerPlaceKind = 1;  // GameBase::GetPlayerNumber: the seat, from 0
        static constexpr const char* kSpriteSuffix = "_s";

        TableRulesBase();

        // [SECTION] What the games supply
        virtual int32_t PlayerCount() { return 4; }
        virtual StringRef GameKey();
        virtual void SetImageText(ImageRef, StringRef, int32_t) {}
        virtual void SetObjectSprite(ObjectRef object, StringRef name, int32_t index, bool active);
        virtual void SetImageSprite(ImageRef image, StringRef name, int32_t index, bool active);
        void OnTableText(StringRef text, int32_t mode) override;

        // [SECTION] Per-seat state and the user's level
        Ref<Array<int32_t>> get_SeatValues();
        Ref<Array<SeatState>> get_SeatStates();
        Ref<Array<Ref<game::SeatData>>> get_SeatData();
        ObjectRef get_StateObject() { return StateObject; }
        void set_StateObject(ObjectRef value) { StateObject = value; }
        Ref<System::Object> get_View() { return View; }
        void set_View(Ref<System::Object> value) { View = value; }
        Ref<System::Object> get_Attachment() { return Attachment; }
        void set_Attachment(Ref<System::Object> value) { Attachment = value; }
        int32_t get_MySeatNumber();
        virtual void RefreshMySeat();  // mySeatValue from the player records
        // The seat views show the player of every occupied seat (nothing without a view or seats).
        virtual void ShowSeatDisplay();
        // A seat's object shown or hidden (a missing object is skipped).
        virtual void SetSeatObject(ObjectRef object, bool shown) { SetActiveSafe(object, shown); }
        // The ready animation of the seat view at that view position index, by the view's value.
        virtual void ShowSeatReady(int32_t positionIndex, int32_t value);
        // A fixed-length text field as shown: up to its first NUL.
        virtual StringRef DecodeText(StringRef text) { return TrimFixedText(text); }
        virtual void RestartTable(int32_t) {}      // a restart request with its code
        virtual void TimeoutWarning(int32_t) {}    // a seat timer's warning, level 1 or 2
        virtual void OnResultClosed() {}           // the round result was closed
        virtual StringRef get_VoiceSet() { return voiceSet; }  // the speaker's voice set in clip names
        virtual void set_VoiceSet(StringRef value) { voiceSet = value; }
        virtual StringRef get_MenuLabel();         // the settings menu's label; "" here
        virtual void AfterSeatSync() {}
        virtual void OnWaitingShown() {}                // the waiting state is shown
        virtual void PlayerStep(int32_t) {}             // the tick's step for one player (1 or 2)
        virtual void HideEffect(ObjectRef, int32_t) {}  // an effect object is put away
        virtual void ResetAll() {}
        virtual void SetLabelMode(StringRef name) { labelMode = name; }
        void LoadLevelRate();
        // baseCounter := the rate of my level record (my player record's level index in the
        // room table); a missing record leaves it as it is.
        void LoadSeatInfo();
        virtual void Release();  // the view's release when it is destroyed
        virtual void ResetForRound() {}
        virtual void OnRoundOver() {}
        int32_t ApplySeatScore(int32_t seatNumber, int32_t amount, int32_t kind, bool fromRoomRecord);

        // [SECTION] Images, sprites and sounds
        void SetNamedSprite(ObjectRef object, int32_t index);
        void SetSeatReady(ObjectRef seat, bool ready, int32_t variant, bool active);
        // A control's state as its sprite: SetObjectSprite with the name, index and whether shown.
        virtual void SetControlState(ObjectRef control, StringRef name, int32_t index, int32_t active);
        void SetObjectImage(ObjectRef object, StringRef text, int32_t second);
        void PlayCueSound(int32_t kind);
        void PlayPlayerVoice(int32_t viewPosition, int32_t seatCount);
        void LogMarker();

        static Ref<TableRulesBase> get_Current();
        static void SetCurrent(Ref<TableRulesBase> rules);
        static void PlayTableSound(int32_t form, int32_t variant, StringRef part, int32_t number, StringRef folder, StringRef name);
        static void PlaySound(StringRef name);
        // Plays a state on the object's animator when it has a live one; flag 1 starts the
        // state from its beginning, 0 keeps its current time.
        virtual void PlayAnimatorState(ObjectRef object, StringRef stateName, int32_t layer, int32_t flag);

        // [SECTION] The word filter and fixed texts
        static StringRef FilterText(StringRef text, StringRef replacement);
        static StringRef MarkForbidden(StringRef text);
        static StringRef StripToWide(StringRef text);
        static StringRef TrimFixedText(StringRef text);
        static void SetItemImage(ImageRef image, StringRef assetName, StringRef folder);
        static void SetActiveSafe(ObjectRef object, bool active);
        static StringRef get_BaseKey();

        int32_t myPlayerId;     // -1 until known
        int32_t myPlayerValue;  // the user id of my player record; -1 until known
        int32_t baseCounter;
        StringRef voiceSet;
        int32_t mySeatCache;  // -1 until known
        int32_t mySeatValue;
        StringRef labelMode;
        int64_t roundMark;
        int32_t levelRate;
        bool stepFlag;
        ObjectRef StateObject;
        Ref<System::Object> View;
        Ref<System::Object> Attachment;
        Ref<Array<int32_t>> SeatValues;
        Ref<Array<SeatState>> SeatStates;
        Ref<Array<Ref<game::SeatData>>> SeatData;
        int32_t baseScore;  // the room's base score; 0 until the table's room sets it

        static inline StringRef wordList;
        static inline Ref<Array<StringRef>> stripTexts;
        static inline StringRef wordListAsset;
    };

    class NamedRulesBase : public TableRulesBase
    {
        QUORAX_CLASS(NamedRulesBase, "", "NamedRulesBase", TableRulesBase)

    public:
        static constexpr int32_t kNameCount = 14;
        // The banker game's hand-type names by type: no bull, bull 1 to 9, bull-bull, four
        // flowers, five flowers, four of a kind.
        static constexpr const char* kFixedNames[kNameCount] = { "无牛", "牛一", "牛二", "牛三", "牛四", "牛五", "牛六",
                                                                 "牛七", "牛八", "牛九", "牛牛", "四花", "五花", "炸弹" };

        NamedRulesBase();
        static StringRef GetFixedName(int32_t index);
        StringRef GetName(int32_t index);
        void PlayPairSound(int32_t first, int32_t second);

        Ref<Array<StringRef>> names;
    };
}
