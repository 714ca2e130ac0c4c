/*
 * Carries the behaviour that the table rules classes have in common: per-seat arrays, values from
 * the user's records, sprites, sounds and the word filter. A sprite call goes from object to image
 * to loaded texture through virtual steps, so a game can replace one step and keep the others. A
 * sound call builds a clip name and ends in PlaySound. Seat display calls cast the untyped View to
 * TableViewBase and do nothing when that gives null. The word list and the strip texts are static
 * and shared by all rules objects, so the filter makes sure that the static constructor has run
 * before it reads them.
 */
#include "Game/Requests/TableRulesBase.h"
#include "Game/Common/GameText.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/SeatData.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/TableViewBase.h"
#include "Game/Session/SeatViewGroup.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/Text/TextAsset.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Debug;
    using System::String;
    using StringRef = Ref<String>;

    namespace
    {
        // Boxed because a single char16_t goes through the Concat overload that takes an object;
        // the result is the text "_".
        StringRef Sep() { return String::Concat(Ref<System::Object>(quorax::Box(TableRulesBase::kSeparator))); }
        // Copies the parts into a managed array, the form in which Concat takes many texts, and
        // keeps their order: "snd_", "a", "_" and "3" give "snd_a_3". Numbers have to be turned
        // into text by the caller.
        StringRef JoinRulesText(std::initializer_list<StringRef> parts)
        {
            Ref<Array<StringRef>> all = Array<StringRef>::New((int32_t)parts.size());
            int32_t i = 0;
            for (const StringRef& part : parts)
                all->at(i++) = part;
            return String::Concat(all);
        }

        // The number of characters a field of fixed width holds: up to the first NUL, those
        // above the full stop.
        int32_t CountFixedChars(const StringRef& text)
        {
            int32_t n = 0;
            // The length is tested before the character is read, so a field filled to its end,
            // with no NUL in it, stops the loop without an index past the end.
            for (int32_t i = 0; i < text->get_Length() && text->get_Chars(i) != u'\0'; ++i)
                if (text->get_Chars(i) > u'.')
                    ++n;
            return n;
        }

        // Writes the static wordList only after the asset was found and gave at least one byte. On
        // failure the field stays null, which MarkForbidden reads as not loaded.
        void LoadWordList()
        {
            Ref<MorvaEngine::Object> asset = AssetLoader::Load(TableRulesBase::wordListAsset, nullptr, 3, false);
            Ref<MorvaEngine::TextAsset> textAsset = As<MorvaEngine::TextAsset>(asset);
            // A failed cast and a missing asset both end as null bytes, so one test below covers
            // them together with an empty file.
            Ref<Array<uint8_t>> bytes = MorvaEngine::Object::op_Implicit(textAsset) ? textAsset->get_bytes() : nullptr;
            if (bytes.Get() == nullptr || bytes->get_Length() == 0)
            {
                LevelLog::Error(Text(TableRulesBase::kWordListMissing));
                return;
            }
            TableRulesBase::wordList = BaseFun::GetTextEncoding()->GetString(bytes);
            Debug::Log(String::Concat(Text(TableRulesBase::kWordListLoaded), TableRulesBase::wordList));
        }
    }

    // Turns the class's character constants into managed strings once. StripToWide depends on
    // stripTexts and LoadWordList on wordListAsset, so a static path that reaches either has to
    // call TypeInit first.
    void TableRulesBase::StaticConstructor()
    {
        stripTexts = Array<StringRef>::New(kStripCount);
        for (int32_t i = 0; i < kStripCount; ++i)
            stripTexts->at(i) = Text(kStripTexts[i]);
        wordListAsset = Text(kWordListAsset);
    }

    // Ids and marks start at -1 for unknown, values that are counted or shown start at 0. stepFlag
    // starts true and is changed by the rules switch that TableViewBase handles in OnClick.
    TableRulesBase::TableRulesBase() : myPlayerId(-1), myPlayerValue(-1), baseCounter(0), voiceSet(String::Empty()), mySeatCache(-1), mySeatValue(0), roundMark(-1), levelRate(0), stepFlag(true), baseScore(0)
    {
        TypeInit<TableRulesBase>();
        // These two flags are inherited, and C++ lets an initialiser list name only a class's own
        // members, so they are set in the body.
        activeFlag = true;
        readyFlag = true;
    }

    // Part of each voice clip name, so an override makes OnTableText, PlayPlayerVoice and
    // PlayPairSound pick that game's clips.
    StringRef TableRulesBase::GameKey() { return String::Empty(); }

    StringRef TableRulesBase::get_MenuLabel() { return String::Empty(); }

    // [SECTION] Per-seat state and the user's level
    Ref<Array<int32_t>> TableRulesBase::get_SeatValues()
    {
        // PlayerCount is virtual, and a call from the constructor would not reach a derived
        // override; at the first read the object is complete. Later reads return the same array,
        // so callers share one set of values.
        if (SeatValues.Get() == nullptr)
            SeatValues = Array<int32_t>::New(PlayerCount());
        return SeatValues;
    }

    Ref<Array<SeatState>> TableRulesBase::get_SeatStates()
    {
        if (SeatStates.Get() == nullptr)
            SeatStates = Array<SeatState>::New(PlayerCount());
        return SeatStates;
    }

    Ref<Array<Ref<game::SeatData>>> TableRulesBase::get_SeatData()
    {
        // Only the array is made here, no SeatData object, so a reader has to expect null at a
        // seat until something is stored there.
        if (SeatData.Get() == nullptr)
            SeatData = Array<Ref<game::SeatData>>::New(PlayerCount());
        return SeatData;
    }

    // Place counts from 0 and the result from 1: Place 2 gives seat 3. The user's player record
    // must exist; RefreshMySeat is the call that copes without one.
    int32_t TableRulesBase::get_MySeatNumber() { return RequestApi::get_Instance()->get_MyPlayer()->Place + 1; }

    // The user's seat 1..n from the player records (0 while unknown); GetMySeatValue is the
    // level's rate shown beside it, not a seat.
    void TableRulesBase::RefreshMySeat()
    {
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        // A missing record and a negative answer both count as unknown: -1 gives mySeatValue 0,
        // place 0 gives 1 and place 3 gives 4.
        const int32_t place = me.Get() != nullptr ? GameBase::GetPlayerNumber(me->UserId, kPlayerPlaceKind) : -1;
        mySeatValue = place >= 0 ? place + 1 : 0;
    }

    void TableRulesBase::ShowSeatDisplay()
    {
        Ref<TableViewBase> view = As<TableViewBase>(View);
        if (view.Get() == nullptr || view->seatGroup.Get() == nullptr)
            return;
        // Takes the added 1 off again, because ShowPlayer gets both seats counted from 0.
        const int32_t mySeat = get_MySeatNumber() - 1;
        // A seat without a player has a negative id and is passed over, so its view keeps what it
        // showed before.
        for (int32_t i = 0; i < PlayerCount(); ++i)
            if (GameBase::GetPlayerIdAt(i) >= 0)
                view->seatGroup->ShowPlayer(mySeat, i);
    }

    // The parameter hash is the view's own, computed once in its constructor; positionIndex goes
    // to the group unchanged.
    void TableRulesBase::ShowSeatReady(int32_t positionIndex, int32_t value)
    {
        Ref<TableViewBase> view = As<TableViewBase>(View);
        if (view.Get() != nullptr && view->seatGroup.Get() != nullptr)
            view->seatGroup->SetAnimInt(positionIndex, view->seatAnimHash, value);
    }

    void TableRulesBase::LoadLevelRate()
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<PlayerInfo> me = api->get_MyPlayer();
        // A missing player record is turned into a missing level record, so both cases meet in the
        // single test below and levelRate is not written.
        Ref<LevelRecord> level = me.Get() != nullptr ? api->GetLevelRecord(me->LevelIndex) : Ref<LevelRecord>();
        if (level.Get() == nullptr)
            return LevelLog::Error(Text(kNoLevelRecord));
        levelRate = level->rate;
    }

    // Takes the same way through the records as LoadLevelRate, but writes baseCounter and logs
    // nothing when a record is missing.
    void TableRulesBase::LoadSeatInfo()
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<PlayerInfo> me = api->get_MyPlayer();
        if (me.Get() == nullptr)
            return;
        if (Ref<LevelRecord> level = api->GetLevelRecord(me->LevelIndex); level.Get() != nullptr)
            baseCounter = level->rate;
    }

    // Virtual, so a game can add its own clean-up; an override that does not call this one also
    // skips ReleaseTable.
    void TableRulesBase::Release() { GameBase::ReleaseTable(); }

    // Has two separate paths. With fromRoomRecord a score is read from the room's last round and
    // nothing changes. Otherwise amount is applied to the seat and the player's number is read
    // back, so calling twice applies it twice.
    int32_t TableRulesBase::ApplySeatScore(int32_t seatNumber, int32_t amount, int32_t kind, bool fromRoomRecord)
    {
        if (fromRoomRecord)
        {
            Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
            // The last round is the current one. The room needs at least one round, since a count
            // of 0 would ask for item -1.
            Ref<RoundRecord> last = room->Rounds->get_Item(room->Rounds->get_Count() - 1);
            return last->Scores->at(seatNumber);
        }
        // On this path seatNumber counts from 1 and GameBase from 0: seat 2 is index 1. An empty
        // seat gives 0 and no score is applied.
        const int32_t userId = GameBase::GetPlayerIdAt(seatNumber - 1);
        if (userId < 0)
            return 0;
        GameBase::ApplyScore(seatNumber - 1, kind, amount);
        // Read after ApplyScore, so the caller gets the number as it stands once the amount has
        // been applied.
        return GameBase::GetPlayerNumber(userId, 4);
    }

    // [SECTION] Images, sprites and sounds
    void TableRulesBase::SetNamedSprite(ObjectRef object, int32_t index)
    {
        // kNamedSprites has 11 entries, so 0 to 10 are valid; another index leaves the object as
        // it was.
        if (index < 0 || index > 10)
            return;
        // The names already hold their number, so -1 asks for none to be added: index 3 loads
        // "mark_3_s".
        SetObjectSprite(object, Text(kNamedSprites[index]), -1, true);
    }

    // Ready means the ready sprite, the child hidden and the control not clickable; not ready is
    // the reverse, with variant choosing the sprite. The seat object itself must not be null, as
    // its component is read first.
    void TableRulesBase::SetSeatReady(ObjectRef seat, bool ready, int32_t variant, bool active)
    {
        Ref<MorvaEngine::UI::Selectable> selectable = seat->GetComponent<MorvaEngine::UI::Selectable>();
        // Checked before anything changes: a seat left half set would show the wrong state.
        if (!MorvaEngine::Object::op_Implicit(selectable))
            return LevelLog::Error(Text(kNoSelectable));
        Ref<MorvaEngine::Transform> child = seat->get_transform()->Find(Text(kReadyChildPath));
        // Any variant other than 0 counts as 1, so the index stays inside the two waiting sprites:
        // 0 gives "seat_wait", 5 gives "seat_wait_alt".
        if (ready)
            SetObjectSprite(seat, Text(kReadySprite), -1, true);
        else
            SetObjectSprite(seat, Text(kNotReadySprites[variant != 0 ? 1 : 0]), -1, true);
        // The child is optional: a seat without it still gets its sprite and its clickable state.
        if (MorvaEngine::Object::op_Implicit(child))
            child->get_gameObject()->SetActive(!ready);
        selectable->set_interactable(!ready);
        // Has to come last. SetObjectSprite above activates the object of the image, which is this
        // seat, so an earlier SetActive(false) would be undone.
        seat->SetActive(active);
    }

    // Any active value other than 0 means shown. An override here affects controls only, while one
    // of SetObjectSprite also reaches seats and named sprites.
    void TableRulesBase::SetControlState(ObjectRef control, StringRef name, int32_t index, int32_t active)
    {
        SetObjectSprite(control, name, index, active != 0);
    }

    // The base SetImageText is empty, so this shows nothing until a game overrides it. The image
    // is passed on untested, and the override has to expect an object without one.
    void TableRulesBase::SetObjectImage(ObjectRef object, StringRef text, int32_t second)
    {
        SetImageText(object->GetComponent<MorvaEngine::UI::Image>(), text, second);
    }

    // An object without an Image is left alone entirely: its active state is changed only in
    // SetImageSprite.
    void TableRulesBase::SetObjectSprite(ObjectRef object, StringRef name, int32_t index, bool active)
    {
        ImageRef image = object->GetComponent<MorvaEngine::UI::Image>();
        if (MorvaEngine::Object::op_Implicit(image))
            SetImageSprite(image, name, index, active);
    }

    void TableRulesBase::SetImageSprite(ImageRef image, StringRef name, int32_t index, bool active)
    {
        // A negative index leaves the number out. "tile" with -1 gives "tile_s", with 5 it gives
        // "tile5_s"; no separator goes before the number.
        StringRef assetName = index < 0 ? String::Concat(name, Text(kSpriteSuffix)) : JoinRulesText({ name, System::ToString(index), Text(kSpriteSuffix) });
        Ref<MorvaEngine::Object> asset = AssetLoader::Load(assetName, nullptr, 3, false);
        Ref<MorvaEngine::Texture2D> texture = As<MorvaEngine::Texture2D>(asset);
        if (!MorvaEngine::Object::op_Implicit(texture))
            return;  // nothing to show: the image keeps its sprite
        // The sprite covers the whole texture, with its pivot in the centre. A new Sprite is made
        // on each call, even for the name already shown.
        const MorvaEngine::Rect whole(0.0f, 0.0f, (float)texture->get_width(), (float)texture->get_height());
        image->set_sprite(MorvaEngine::Sprite::Create(texture, whole, MorvaEngine::Vector2(0.5f, 0.5f)));
        // Reached only when a texture was found, so with a missing asset active has no effect
        // either.
        image->get_gameObject()->SetActive(active);
    }

    void TableRulesBase::OnTableText(StringRef text, int32_t mode)
    {
        // Mode 2 is a phrase to be played as sound; texts of the other modes go to the base
        // unchanged.
        if (mode != 2)
        {
            GameBase::OnTableText(text, mode);
            return;
        }
        Ref<Array<StringRef>> parts = text->Split(kSeparator);
        int32_t n = 0;
        // The part count is tested before the second part is read, and TryParse reports a
        // malformed number instead of throwing. Both cases end in a warning without a sound.
        if (parts->get_Length() < 2 || !System::TryParse<int32_t>(parts->at(1), n))
        {
            LevelLog::Warning(String::Concat(QUORAX_STR("TableRulesBase: no phrase number in "), text));
            return;
        }
        // With key "k", the text "5_07" gives "voice_k_5_phrase7_v": the number is written from n,
        // so leading zeros are lost. Parts after the second are ignored.
        PlaySound(JoinRulesText({ Text(kVoicePrefix), GameKey(), Sep(), parts->at(0), Text(kPhraseMiddle), System::ToString(n), Text(kVoiceSuffix) }));
    }

    void TableRulesBase::PlayCueSound(int32_t kind)
    {
        if (View.Get() == nullptr)
            return;
        // Kinds 1 to 3 add a suffix, so 2 plays "snd_cue_b"; any other kind plays the plain
        // "snd_cue".
        StringRef name = Text(kCueName);
        if (kind >= 1 && kind <= 3)
            name = String::Concat(name, Text(kCueSuffixes[kind - 1]));
        PlaySound(name);
    }

    void TableRulesBase::PlayPlayerVoice(int32_t viewPosition, int32_t seatCount)
    {
        Ref<PlayerInfo> player = RequestApi::get_Instance()->GetPlayerAtView(viewPosition, seatCount, true);
        if (player.Get() == nullptr)
            return;
        // Attr5 of the player picks the clip: with key "k" and Attr5 3 the name is "voice_k_3_v".
        PlaySound(JoinRulesText({ Text(kVoicePrefix), GameKey(), Sep(), System::ToString(player->Attr5), Text(kVoiceSuffix) }));
    }

    void TableRulesBase::LogMarker() { Debug::Log(Text(kMarkerText)); }

    // Gives null when the current object is not a TableRulesBase. TableViewBase uses the result
    // without a test, so its callers need a table's rules to be set.
    Ref<TableRulesBase> TableRulesBase::get_Current() { return As<TableRulesBase>(GameBase::get_Current()); }

    void TableRulesBase::SetCurrent(Ref<TableRulesBase> rules) { GameBase::SetCurrent(rules); }

    // The sounds of both rules classes leave through here, so the channel and volume are decided
    // in one place.
    void TableRulesBase::PlaySound(StringRef name) { GameSound::get_Instance()->Play(name, GameSound::kEffectsChannel, 1.0f); }

    void TableRulesBase::PlayAnimatorState(ObjectRef object, StringRef stateName, int32_t layer, int32_t flag)
    {
        if (!MorvaEngine::Object::op_Implicit(object))
            return;
        Ref<MorvaEngine::Animator> animator = object->GetComponent<MorvaEngine::Animator>();
        if (!MorvaEngine::Object::op_Implicit(animator))
            return;
        // Any flag other than 0 counts as 1.
        animator->Play(stateName, layer, flag != 0 ? 0.0f : MorvaEngine::Animator::kNoTime);
    }

    // form decides which arguments are read: 0 variant, 1 part, number and name, 2 folder and
    // name, 3 folder, part, number and name. The others are ignored.
    void TableRulesBase::PlayTableSound(int32_t form, int32_t variant, StringRef part, int32_t number, StringRef folder, StringRef name)
    {
        StringRef sound = String::Empty();
        switch (form)
        {
            case 0:
                if (variant >= 0 && variant < 8)
                    sound = Text(kFormZeroNames[variant]);
                break;
            // Part "a", number 2 and name "b" give "snd_a_2_b"; form 3 with folder "f" gives
            // "f/sound/a_2_b".
            case 1: sound = JoinRulesText({ Text(kFormOnePrefix), part, Sep(), System::ToString(number), Sep(), name }); break;
            case 2: sound = JoinRulesText({ folder, Text(kFolderMiddle), name }); break;
            case 3: sound = JoinRulesText({ folder, Text(kFolderMiddle), part, Sep(), System::ToString(number), Sep(), name }); break;
            default: break;
        }
        // An unknown form, or a variant outside 0 to 7 in form 0, still comes here, with an empty
        // name.
        PlaySound(sound);
    }

    // [SECTION] The word filter and fixed texts
    StringRef TableRulesBase::StripToWide(StringRef text)
    {
        TypeInit<TableRulesBase>();
        // The wide strip texts, such as the ideographic space, have to go here because the loop
        // below would keep them. The ASCII ones would drop out there too.
        for (int32_t i = 0; i < stripTexts->get_Length(); ++i)
            text = text->Replace(stripTexts->at(i), String::Empty());
        // Sized for the case that every character is kept. n counts those really kept, and the
        // result is cut to it: "a牛b九" gives "牛九".
        Ref<Array<char16_t>> wide = Array<char16_t>::New(text->get_Length());
        int32_t n = 0;
        for (int32_t i = 0; i < text->get_Length(); ++i)
            if (text->get_Chars(i) >= 128)
                wide->at(n++) = text->get_Chars(i);
        return StringRef(QuoraxStringNewUTF16(wide->data(), n));
    }

    StringRef TableRulesBase::MarkForbidden(StringRef text)
    {
        TypeInit<TableRulesBase>();
        if (wordList.Get() == nullptr)
            LoadWordList();
        // Tested after the load, so without a list the text comes back unmarked and unchanged.
        if (String::IsNullOrEmpty(text) || wordList.Get() == nullptr)
            return text;
        // The search runs on the stripped copy, so a word broken up by spaces or ASCII characters
        // is still found. A list word therefore has to consist of characters that StripToWide
        // keeps in order to match. The mark is put before the original text.
        StringRef stripped = StripToWide(text);
        Ref<Array<StringRef>> words = wordList->Split(kWordSeparator);
        for (int32_t i = 0; i < words->get_Length(); ++i)
        {
            // Two separators in a row, or one at the end, give an empty word. Contains is true for
            // an empty word in any text, so without the skip every text would be marked.
            StringRef word = words->at(i);
            if (!String::IsNullOrEmpty(word) && stripped->Contains(word))
                return String::Concat(Ref<System::Object>(quorax::Box(kForbiddenMark)), text);
        }
        return text;
    }

    StringRef TableRulesBase::FilterText(StringRef text, StringRef replacement)
    {
        // Taken first because the test below reads character 0, which an empty text does not have.
        if (String::IsNullOrEmpty(text))
            return String::Empty();
        StringRef marked = MarkForbidden(text);
        // The first character alone decides, and replacement stands for the whole text, not just
        // for the word found.
        return marked->get_Chars(0) == kForbiddenMark ? replacement : marked;
    }

    StringRef TableRulesBase::TrimFixedText(StringRef text)
    {
        // A null is logged but answered like an empty field, so the caller can use the result
        // without a test.
        if (text.Get() == nullptr)
        {
            Debug::LogError(Text(kTrimNullError));
            return String::Empty();
        }
        if (text->get_Length() == 0 || text->get_Chars(0) == u'\0')
            return String::Empty();
        const int32_t n = CountFixedChars(text);
        // n counts characters of the text itself, so it cannot exceed the length and Substring
        // stays in range.
        return n == 0 ? String::Empty() : text->Substring(0, n);
    }

    void TableRulesBase::SetItemImage(ImageRef image, StringRef assetName, StringRef folder)
    {
        GameUi::SetImageSprite(image, assetName, false, folder, 3);
    }

    // For objects that may be missing or destroyed already; SetSeatObject relies on it.
    void TableRulesBase::SetActiveSafe(ObjectRef object, bool active)
    {
        if (MorvaEngine::Object::op_Implicit(object))
            object->SetActive(active);
    }

    StringRef TableRulesBase::get_BaseKey() { return Text(kBaseKey); }

    // [SECTION] NamedRulesBase
    NamedRulesBase::NamedRulesBase()
    {
        // Each object gets its own copy of the table, so a change to names shows in GetName of
        // that object while GetFixedName keeps the constants.
        names = Array<StringRef>::New(kNameCount);
        for (int32_t i = 0; i < kNameCount; ++i)
            names->at(i) = Text(kFixedNames[i]);
    }

    StringRef NamedRulesBase::GetFixedName(int32_t index)
    {
        return index >= 0 && index < kNameCount ? Text(kFixedNames[index]) : String::Empty();
    }

    StringRef NamedRulesBase::GetName(int32_t index)
    {
        // The limit is the array's own length, so the test still holds if names is given an array
        // of another size.
        return index >= 0 && index < names->get_Length() ? names->at(index) : String::Empty();
    }

    void NamedRulesBase::PlayPairSound(int32_t first, int32_t second)
    {
        // Like PlayPlayerVoice but with two numbers: key "k" with 3 and 5 gives "voice_k_3_5_v".
        PlaySound(JoinRulesText({ Text(kVoicePrefix), GameKey(), Sep(), System::ToString(first), Sep(), System::ToString(second), Text(kVoiceSuffix) }));
    }
}

// Entries refer to members by name, so renaming or removing one in the header means changing this
// block with it.
QUORAX_REGISTER(game::TableRulesBase, game::kGameImage)
{
    QUORAX_FIELD(myPlayerId);
    QUORAX_FIELD(myPlayerValue);
    QUORAX_FIELD(baseCounter);
    QUORAX_FIELD(voiceSet);
    QUORAX_FIELD(mySeatCache);
    QUORAX_FIELD(mySeatValue);
    QUORAX_FIELD(labelMode);
    QUORAX_FIELD(roundMark);
    QUORAX_FIELD(levelRate);
    QUORAX_FIELD(stepFlag);
    QUORAX_FIELD(StateObject);
    QUORAX_FIELD(View);
    QUORAX_FIELD(Attachment);
    QUORAX_FIELD(SeatValues);
    QUORAX_FIELD(SeatStates);
    QUORAX_FIELD(SeatData);
    QUORAX_FIELD(wordList);
    QUORAX_FIELD(stripTexts);
    QUORAX_FIELD(wordListAsset);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(PlayerCount);
    QUORAX_METHOD(GameKey);
    QUORAX_METHOD(SetImageText);
    QUORAX_METHOD(SetObjectSprite);
    QUORAX_METHOD(SetImageSprite);
    QUORAX_METHOD(OnTableText);
    QUORAX_METHOD(get_SeatValues);
    QUORAX_METHOD(get_SeatStates);
    QUORAX_METHOD(get_SeatData);
    QUORAX_METHOD(get_StateObject);
    QUORAX_METHOD(set_StateObject);
    QUORAX_METHOD(get_View);
    QUORAX_METHOD(set_View);
    QUORAX_METHOD(get_Attachment);
    QUORAX_METHOD(set_Attachment);
    QUORAX_METHOD(get_MySeatNumber);
    QUORAX_METHOD(RefreshMySeat);
    QUORAX_METHOD(ShowSeatDisplay);
    QUORAX_METHOD(ShowSeatReady);
    QUORAX_METHOD(DecodeText);
    QUORAX_METHOD(AfterSeatSync);
    QUORAX_METHOD(OnWaitingShown);
    QUORAX_METHOD(PlayerStep);
    QUORAX_METHOD(HideEffect);
    QUORAX_METHOD(ResetAll);
    QUORAX_METHOD(SetLabelMode);
    QUORAX_METHOD(LoadLevelRate);
    QUORAX_METHOD(LoadSeatInfo);
    QUORAX_METHOD(Release);
    QUORAX_METHOD(ApplySeatScore);
    QUORAX_METHOD(SetNamedSprite);
    QUORAX_METHOD(SetSeatReady);
    QUORAX_METHOD(SetControlState);
    QUORAX_METHOD(ResetForRound);
    QUORAX_METHOD(OnRoundOver);
    QUORAX_METHOD(SetObjectImage);
    QUORAX_METHOD(PlayCueSound);
    QUORAX_METHOD(PlayPlayerVoice);
    QUORAX_METHOD(LogMarker);
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(SetCurrent);
    QUORAX_METHOD(PlayTableSound);
    QUORAX_METHOD(FilterText);
    QUORAX_METHOD(MarkForbidden);
    QUORAX_METHOD(StripToWide);
    QUORAX_METHOD(TrimFixedText);
    QUORAX_METHOD(SetItemImage);
    QUORAX_METHOD(SetActiveSafe);
    QUORAX_METHOD(get_BaseKey);
}

// Holds just what NamedRulesBase adds; the inherited members are in the block above.
QUORAX_REGISTER(game::NamedRulesBase, game::kGameImage)
{
    QUORAX_FIELD(names);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(GetFixedName);
    QUORAX_METHOD(GetName);
    QUORAX_METHOD(PlayPairSound);
}
