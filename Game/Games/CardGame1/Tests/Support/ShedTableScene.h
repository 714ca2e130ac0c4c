#pragma once
// The table scene of card table game 1 built from code, for either variant, as the scene
// "<entry id + 10000>" carries it (names from lobby_texts::shed_table): the view on an inactive
// root wired to the hand parent with its 16 hand cards, the play and held rows of 16 slots, the
// throwers with their animators, the throw marks, the labels (texts stay under one inactive
// holder: the player binds no white texture to enable graphics), the buttons and panels, the
// camera and its targets, the seat-panel anchor, and one clickable item per click key. The
// caller activates the root (the view's Awake runs then). For programs that run in the player
// or over the fake engine with the game library.

#include <string>

#include "Game/Common/CardItem.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/CardGame1/ShedTableView.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"

namespace shed_scene
{
    using quorax::Array;
    using quorax::Ref;
    using ObjectRef = Ref<MorvaEngine::GameObject>;
    namespace names = game::lobby_texts::shed_table;

    inline Ref<System::String> Name(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    inline ObjectRef Child(const std::string& name, const ObjectRef& parent, bool active = true)
    {
        ObjectRef go = quorax::New<MorvaEngine::GameObject>(Name(name));
        if (parent.Get() != nullptr)
            go->get_transform()->SetParent(parent->get_transform(), false);
        go->SetActive(active);
        return go;
    }

    template<int32_t S>
    struct ShedTableScene
    {
        using View = game::ShedTableView<S>;
        using Items = System::Collections::Generic::Dictionary<Ref<System::String>, Ref<game::UiItem>>;
        ObjectRef root;
        Ref<View> view;
        Ref<Items> buttons;  // by click key

        // The clickable item of a key, optionally with a part after '/' in its name.
        Ref<game::UiItem> Button(const char* key) const { return buttons->get_Item(Name(key)); }

        static ShedTableScene Build(int32_t entryId)
        {
            ShedTableScene scene;
            scene.root = Child(std::to_string(names::kSceneBase + entryId), nullptr, false);
            scene.view = scene.root->template AddComponent<View>();
            Ref<View> v = scene.view;
            const ObjectRef labels = Child(names::kLabels, scene.root, false);
            auto objects = [&](const char* name, int32_t count, bool active) {
                Ref<Array<ObjectRef>> row = Array<ObjectRef>::New(count);
                for (int32_t i = 0; i < count; ++i)
                    row->at(i) = Child(name + std::to_string(i), scene.root, active);
                return row;
            };
            auto cards = [&](const char* name, const ObjectRef& parent) {
                Ref<Array<Ref<game::CardItem>>> row = Array<Ref<game::CardItem>>::New(names::kRowSlots);
                const ObjectRef holder = Child(name, parent);
                for (int32_t i = 0; i < names::kRowSlots; ++i)
                {
                    const ObjectRef slot = Child(name + std::to_string(i), holder, false);
                    slot->get_transform()->set_localPosition(MorvaEngine::Vector3((float)i, 0.0f, 0.0f));
                    row->at(i) = slot->template AddComponent<game::CardItem>();
                }
                return row;
            };
            auto text = [&](const std::string& name) { return Child(name, labels)->template AddComponent<MorvaEngine::UI::Text>(); };
            auto item = [&](const std::string& name, const ObjectRef& parent) {
                const ObjectRef go = Child(name, parent);
                Ref<game::UiItem> made = go->template AddComponent<game::UiItem>();
                made->label = Child(name + "Text", labels)->template AddComponent<MorvaEngine::UI::Text>();
                return made;
            };
            auto single = [&](names::SceneObject which) { return Child(names::kObjects[which], scene.root, false); };

            // The hand: 16 cards under the hand parent, each clickable by the hand-card key.
            v->handParent = Child(names::kHandParent, scene.root)->get_transform();
            v->handCards = Array<ObjectRef>::New(game::ShedViewNumbers::kHandCards);
            const char* handKey = S == 3 ? game::ShedClickKeys::kThree[14] : game::ShedClickKeys::kTwo[13];
            for (int32_t i = 0; i < v->handCards->get_Length(); ++i)
            {
                const ObjectRef card = Child(std::string(handKey) + "/" + std::to_string(i), v->handParent->get_gameObject(), false);
                card->template AddComponent<game::CardItem>();
                card->template AddComponent<game::UiItem>();
                v->handCards->at(i) = card;
            }
            v->playRow0 = cards(names::kPlayRows[0], scene.root);
            v->playRow1 = cards(names::kPlayRows[1], scene.root);
            v->heldRow0 = cards(names::kHeldRows[0], scene.root);
            v->heldRow1 = cards(names::kHeldRows[1], scene.root);
            if (S == 3)
            {
                v->playRow2 = cards(names::kPlayRows[2], scene.root);
                v->heldRow2 = cards(names::kHeldRows[2], scene.root);
            }
            v->throwers = objects(names::kThrower, S, false);
            for (int32_t i = 0; i < S; ++i)
                v->throwers->at(i)->AddComponent(quorax::TypeOf<MorvaEngine::Animator>());
            v->throwMarks0 = objects(names::kThrowMarks[0], 2, false);
            v->throwMarks1 = objects(names::kThrowMarks[1], 2, false);
            v->throwMarks2 = objects(names::kThrowMarks[2], 2, false);

            // Labels.
            v->cardsLeftLabels = Array<Ref<MorvaEngine::UI::Text>>::New(S);
            v->resultCountLabels = Array<Ref<game::UiItem>>::New(S);
            v->effectLabels = Array<Ref<game::UiItem>>::New(S);
            for (int32_t i = 0; i < S; ++i)
            {
                v->cardsLeftLabels->at(i) = text(names::kCardsLeft + std::to_string(i));
                v->resultCountLabels->at(i) = item(names::kResultCount + std::to_string(i), labels);
                v->effectLabels->at(i) = item(names::kEffectLabel + std::to_string(i), labels);
            }
            v->countdownLabel = text(names::kCountdown);
            v->seatValueLabel = text(names::kSeatValue);

            // Buttons, panels and banners, hidden as before the first round.
            v->readyButton = single(names::ReadyButton);
            v->joinButtonA = single(names::JoinA);
            v->joinButtonB = single(names::JoinB);
            v->turnControls = single(names::TurnControls);
            v->turnControls->template AddComponent<MorvaEngine::UI::Selectable>();
            v->turnButton = single(names::TurnButton);
            v->passButton = single(names::PassButton);
            v->followButton = single(names::FollowButton);
            v->playButton = single(names::PlayButton);
            v->settlementPanel = single(names::Settlement);
            v->extraPanel = single(names::ExtraPanel);
            v->winBanner = single(names::WinBanner);
            v->loseBanner = single(names::LoseBanner);
            v->settlementExtraA = single(names::SettlementWon);
            v->settlementExtraB = single(names::SettlementLost);
            v->stateObject = single(names::AutoPlayState);
            v->centerObject = single(names::Center);
            v->typeEffect7 = single(names::Effect7);
            v->typeEffect4 = single(names::Effect4);
            v->auxObject = single(names::Aux);
            v->chatPanel = single(names::ChatPanel);
            v->voicePanel = single(names::VoicePanel);
            v->phrasePanel = single(names::PhrasePanel);
            v->sidePanel = single(names::SidePanel);
            v->seatPanelAnchor = single(names::SeatPanelAnchor);
            v->seatGroupParent = single(names::SeatGroupParent)->get_transform();
            v->passMarks = objects(names::kPassMark, S, false);
            v->resultIcons = objects(names::kResultIcon, S, false);
            v->resultCountMarks = objects(names::kResultMark, S, false);
            v->effectSlots = objects(names::kEffectSlot, S, false);

            // The camera and the objects its switch moves.
            const ObjectRef camera = Child(names::kCamera, scene.root);
            v->tableCamera = quorax::Cast<MorvaEngine::Camera>(camera->AddComponent(quorax::TypeOf<MorvaEngine::Camera>()));
            auto transforms = [&](const char* name) {
                Ref<Array<Ref<MorvaEngine::Transform>>> row = Array<Ref<MorvaEngine::Transform>>::New(2);
                for (int32_t i = 0; i < 2; ++i)
                    row->at(i) = Child(name + std::to_string(i), scene.root)->get_transform();
                return row;
            };
            v->cameraTargetsTop = transforms(names::kCameraTargetsTop);
            v->cameraTargetsAngled = transforms(names::kCameraTargetsAngled);
            v->cameraMovers = objects(names::kCameraMover, 2, true);

            // The chat input (inactive: its text is a graphic) and one item per click key.
            v->chatInput = Child(names::kChatInput, labels)->template AddComponent<MorvaEngine::UI::InputField>();
            scene.buttons = quorax::New<Items>();
            const ObjectRef buttons = Child("Buttons", scene.root);
            for (int32_t i = 0; i < 24; ++i)
            {
                const char* key = S == 3 ? game::ShedClickKeys::kThree[i] : game::ShedClickKeys::kTwo[i];
                scene.buttons->set_Item(Name(key), item(key, buttons));
            }
            v->chatButton = scene.Button(S == 3 ? game::ShedClickKeys::kThree[1] : game::ShedClickKeys::kTwo[1]);
            return scene;
        }
    };
}
