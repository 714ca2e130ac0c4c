// The game UI service over the panel registry and the asset loader: sprites on images and
// renderers, an item's sprite or text with its cache and defaults, the panel actions, the
// message boxes opened as panels (loaded, bound, filled and answered to the asking screen),
// and the instance's initialisation.
#include "Game/Tests/GameTestSupport.h"
#include "Game/Tests/RecordingHost.h"

#include <ctype.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/MessageBoxPanel.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Common/Tests/Support/UiFixtures.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/baseFun/DataTableReader.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/DataTables.h"
#include "Game/UI/ResourceService.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/FakeRendering.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/Api/Text/TextAsset.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Tools/DataTableBuilder/DataTableBuilder.h"

namespace game_ui_service_tests
{

using namespace game_test;
using game::GameUi;
using game::PanelRegistry;
using game::UiItem;
using MorvaEngine::GameObject;
using MorvaEngine::Sprite;
using MorvaEngine::Texture2D;
using MorvaEngine::UI::Image;

namespace service_test
{
    // The list lives in a function-local static, built on first use. The panel's methods write to
    // it and the tests read it. It outlives a single test, which is why SetUp clears it.
    std::vector<std::string>& Notes()
    {
        static std::vector<std::string> notes;
        return notes;
    }

    // Notes what the panel actions ask of it; a panel named "Bad" raises from its state
    // operation.
    class NotingPanel final : public game::PanelBase
    {
        QUORAX_CLASS(NotingPanel, "", "ServiceNotingPanel", game::PanelBase)

    public:
        NotingPanel() {}
        // The note is taken before the base class closes the panel, so the name is read while the
        // panel is still open.
        void Close() override
        {
            Notes().push_back("close " + Utf8(get_name()));
            PanelBase::Close();
        }
        // The returned text is what the registry walk passes on to FollowUp, so a note such as
        // "follow A result" proves that the value travelled from one call to the other.
        Ref<System::Object> SetState(bool on, Ref<System::Object> argument) override
        {
            // The raise comes before the note, so a refused call leaves no "state Bad" entry
            // behind.
            if (Utf8(get_name()) == "Bad")
                Throw(New<System::InvalidOperationException>(QUORAX_STR("refused")));
            Notes().push_back("state " + Utf8(get_name()) + (on ? " on " : " off ") + Utf8(Cast<System::String>(argument)));
            return QUORAX_STR("result");
        }
        void FollowUp(Ref<System::Object> result, Ref<System::Object>) override
        {
            Notes().push_back("follow " + Utf8(get_name()) + " " + Utf8(Cast<System::String>(result)));
        }
    };
}

QUORAX_REGISTER(service_test::NotingPanel, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using fake_engine::Recorder;
    using service_test::Notes;
    using Strings = std::vector<std::string>;

    // The recorder looks calls up by their full signature. One constant serves both for setting
    // the answer and for reading the recorded call back, so the two cannot drift apart.
    constexpr const char* kCreateSprite =
        "MorvaEngine.Sprite::INTERNAL_CALL_Create(MorvaEngine.Texture2D,MorvaEngine.Rect&,MorvaEngine.Vector2&,System.Single,"
        "System.UInt32,MorvaEngine.SpriteMeshType,MorvaEngine.Vector4&)";
    constexpr const char* kCloneSingle = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";
    constexpr const char* kGetBytes = "MorvaEngine.TextAsset::get_bytes()";

    // The resource loader's assets by the name it is asked for ("<bundle>|<asset>" for an asset
    // in a bundle), and what it was asked (test memory: the tests keep the assets alive).
    std::map<std::string, Ref<MorvaEngine::Object>> s_Assets;
    // Load keys in the order of the requests, misses included. These lists stand at namespace
    // scope because the delegates' lambdas capture nothing and can reach only static storage.
    std::vector<std::string> s_Loads;
    // Each log line as its level and its text.
    std::vector<std::pair<int32_t, std::string>> s_Lines;

    class GameUiServiceTest : public GameTest
    {
    protected:
        // The base fixture goes first, then the spatial fakes. The lists are static and would
        // otherwise carry entries over from the test before.
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SpatialFakes::Get().Install();
            s_Assets.clear();
            s_Loads.clear();
            s_Lines.clear();
            Notes().clear();
            ui_fixtures::Calls().clear();
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) { s_Lines.push_back({ level, Utf8(text) }); });
            // The loader ignores the number and the third argument. A name without an entry in
            // s_Assets gives a null reference, which is how the tests play a missing asset.
            game::BundleManager::resourceLoader = game::ResourceLoader::Create([](int32_t, Ref<System::String> name, Ref<System::String>,
                                                                                  Ref<System::String> inner) {
                // With an inner name the two are joined: "cards.bundle" and "ace" give
                // "cards.bundle|ace". Without one the key is the name alone, such as "spr".
                const std::string key = Utf8(name) + (inner.Get() != nullptr ? "|" + Utf8(inner) : std::string());
                // Noted before the lookup, so a request for a missing asset counts as a load too.
                s_Loads.push_back(key);
                auto found = s_Assets.find(key);
                return found != s_Assets.end() ? found->second : Ref<MorvaEngine::Object>();
            });
        }
        void TearDown() override
        {
            // The delegates and the asset references are static, so they are dropped here, before
            // the base fixture takes its own state down.
            game::BundleManager::resourceLoader = nullptr;
            game::LevelLog::sink = nullptr;
            fake_engine::SpatialFakes::Get().Reset();
            s_Assets.clear();
            GameTest::TearDown();
        }
        static Ref<Texture2D> NewTexture(const char* name, int32_t width, int32_t height)
        {
            return Ref<Texture2D>::FromObject(fake_engine::NewTexture(ClassOf<Texture2D>(), name, width, height));
        }
        static Ref<Sprite> NewSprite(const char* name) { return Ref<Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<Sprite>(), name)); }
        // Null stays a null reference and does not become an empty string. The tests need the
        // difference, because the image calls treat null and "" differently.
        static Ref<System::String> S(const char* text) { return text != nullptr ? Ref<System::String>(QuoraxStringNew(text)) : Ref<System::String>(); }
        // Counts exact matches of the key, so a load from a bundle does not count for the bare
        // name: "deck.bundle|spr" is not "spr".
        static int Loads(const std::string& key)
        {
            int n = 0;
            for (const std::string& load : s_Loads)
                n += load == key ? 1 : 0;
            return n;
        }
        // A panel component of class T on a new object, bound in the registry under its name
        // (a recording host loads it when there is no host).
        template<class T>
        Ref<T> BoundPanel(const char* name)
        {
            // A host that is already in place is kept, so a test may install its own before or
            // after calling this.
            if (PanelRegistry::Host.Get() == nullptr)
                RecordingHost::Install(RecordingHost::kNever);
            Ref<T> panel = AddScript<T>(name);
            // The panel is opened as "A*A" for the name "A". The record has to exist before Start
            // runs, since Start ties the component to the record of the same name.
            PanelRegistry::Open(System::String::Concat(S(name), S("*"), S(name)));
            panel->Start();
            return panel;
        }
    };

    // [SECTION] Sprites
    TEST_F(GameUiServiceTest, ATextureBecomesAWholeSpriteASpriteIsPutAsItIsAndOtherAssetsLeaveTheOldOne)
    {
        Ref<Image> image = AddScript<Image>("Icon");
        // Two distinct sprites: "made" can reach the image only through the sprite creation call,
        // "packed" only by being loaded as a sprite.
        Ref<Sprite> made = NewSprite("made"), packed = NewSprite("packed");
        Recorder().SetObjectResult(kCreateSprite, made.GetObject());
        s_Assets["tex"] = NewTexture("tex", 64, 32);
        s_Assets["spr"] = packed;
        // A game object is neither a texture nor a sprite, so it takes the third path: the call
        // succeeds but puts no new sprite.
        s_Assets["obj"] = Engine().CreateGameObject("NotAnImage");

        EXPECT_TRUE(GameUi::SetImageSprite(image, S("tex"), false, nullptr, 0));
        EXPECT_EQ(image->get_sprite().Get(), made.Get());
        // The whole texture, pivot in the middle, 100 pixels per unit.
        EXPECT_EQ(Recorder().Last(kCreateSprite)->args, "<Texture2D>, 0, 0, 64, 32, 0.5, 0.5, 100, 0, 1, 0, 0, 0, 0");
        EXPECT_TRUE(GameUi::SetImageSprite(image, S("spr"), false, nullptr, 0));
        EXPECT_EQ(image->get_sprite().Get(), packed.Get());
        // Switched off first, so that the check below shows the call turning the image on even
        // when it leaves the old sprite in place.
        image->set_enabled(false);
        EXPECT_TRUE(GameUi::SetImageSprite(image, S("obj"), false, nullptr, 0));
        EXPECT_EQ(image->get_sprite().Get(), packed.Get());
        EXPECT_TRUE(image->get_enabled());
        EXPECT_TRUE(s_Lines.empty());

        // A missing asset: false and one error line; the sprite stays.
        EXPECT_FALSE(GameUi::SetImageSprite(image, S("gone"), false, nullptr, 0));
        // An ASSERT, because the next lines index the first entry and must not run on an empty
        // list.
        ASSERT_EQ(s_Lines.size(), 1u);
        EXPECT_EQ(s_Lines[0].first, 2);
        EXPECT_NE(s_Lines[0].second.find("gone"), std::string::npos);
        EXPECT_EQ(image->get_sprite().Get(), packed.Get());
        // From a bundle: the bundle path loads with the name as its inner asset.
        s_Assets["cards.bundle|ace"] = packed;
        // The image still shows "packed" from before. Without clearing it, the last check would
        // pass even if the bundle load put nothing.
        image->set_sprite(nullptr);
        EXPECT_TRUE(GameUi::SetImageSprite(image, S("ace"), false, S("cards.bundle"), 0));
        EXPECT_EQ(image->get_sprite().Get(), packed.Get());
    }

    // Runs the same four cases through the image form and the renderer form, which must agree. The
    // image is asked for its state, while for the renderer the recorded engine call is checked.
    TEST_F(GameUiServiceTest, EmptyNamesHideOrKeepTheImageByTheHideWhenEmptyRule)
    {
        struct Case
        {
            const char* name;
            bool hideWhenEmpty;
            bool enabledAfter;
        };
        // Null hides the image whatever the flag says. An empty string hides it only when the flag
        // is set, so { "", false } is the one case that stays enabled.
        const Case cases[] = { { nullptr, true, false }, { "", true, false }, { nullptr, false, false }, { "", false, true } };
        Ref<Image> image = AddScript<Image>("Icon");
        Ref<GameObject> go = Engine().CreateGameObject("Sprite");
        Ref<MorvaEngine::SpriteRenderer> renderer = Cast<MorvaEngine::SpriteRenderer>(Engine().AddComponent(go, ClassOf<MorvaEngine::SpriteRenderer>()));
        for (const Case& c : cases)
        {
            // Each case starts from an enabled image, since the case before may have hidden it.
            image->set_enabled(true);
            EXPECT_TRUE(GameUi::SetImageSprite(image, S(c.name), c.hideWhenEmpty, nullptr, 0));
            EXPECT_EQ(image->get_enabled(), c.enabledAfter) << (c.name != nullptr) << c.hideWhenEmpty;
            // Forgets the calls of earlier cases, so that Last can find only a call made by the
            // renderer form in this case.
            Recorder().Reset();
            EXPECT_TRUE(GameUi::SetRendererSprite(renderer, S(c.name), c.hideWhenEmpty, nullptr, 0));
            const auto disabled = Recorder().Last("MorvaEngine.Renderer::set_enabled(System.Boolean)");
            // Checks only whether set_enabled was called at all. For "" with the flag off no call
            // is expected, so the renderer keeps the state it had.
            EXPECT_EQ(disabled.has_value(), !c.enabledAfter);
        }
        // None of the eight calls reached the loader: an empty name is settled before any asset is
        // asked for.
        EXPECT_TRUE(s_Loads.empty());
    }

    // Unlike the image form, which logs one error line for a missing asset, the renderer form
    // reports it by its false result alone.
    TEST_F(GameUiServiceTest, TheRendererFormPutsTheSpriteAndAnswersAMissingAssetWithoutALog)
    {
        Ref<GameObject> go = Engine().CreateGameObject("Sprite");
        Ref<MorvaEngine::SpriteRenderer> renderer = Cast<MorvaEngine::SpriteRenderer>(Engine().AddComponent(go, ClassOf<MorvaEngine::SpriteRenderer>()));
        EXPECT_FALSE(GameUi::SetRendererSprite(renderer, S("gone"), false, nullptr, 0));
        EXPECT_TRUE(s_Lines.empty());
        // The failed call must not touch the sprite, not even to put a null one.
        EXPECT_EQ(Recorder().Count("MorvaEngine.SpriteRenderer::SetSprite_INTERNAL(MorvaEngine.Sprite)"), 0u);
        s_Assets["spr"] = NewSprite("packed");
        EXPECT_TRUE(GameUi::SetRendererSprite(renderer, S("spr"), false, nullptr, 0));
        EXPECT_EQ(Recorder().Last("MorvaEngine.SpriteRenderer::SetSprite_INTERNAL(MorvaEngine.Sprite)")->args, "<SpriteRenderer>, <Sprite>");
        EXPECT_EQ(Recorder().Last("MorvaEngine.Renderer::set_enabled(System.Boolean)")->args, "<SpriteRenderer>, true");
    }

    // [SECTION] An item's sprite or text
    TEST_F(GameUiServiceTest, AnItemsSpriteLoadsOncePerNameAndBundleAsTheCallerSpellsIt)
    {
        Ref<UiItem> item = AddScript<UiItem>("Item");
        item->image = AddScript<Image>("ItemImage");
        Ref<Sprite> packed = NewSprite("packed");
        s_Assets["spr"] = packed;
        // The same sprite sits under both keys, so the image cannot tell the loads apart. Only the
        // load counts show which key was asked for.
        s_Assets["deck.bundle|spr"] = packed;

        // The result tells what was set: 1 for the sprite, 2 for the text, 0 for neither. An
        // answer from the cache also counts as 1, as the second call shows.
        EXPECT_EQ(GameUi::SetItemVisual(item, S("spr"), nullptr, false, nullptr, 0), 1);
        EXPECT_EQ(GameUi::SetItemVisual(item, S("spr"), nullptr, false, nullptr, 0), 1);
        EXPECT_EQ(Loads("spr"), 1);
        // Another case of the same name loads again (lower-cased), and is what the cache keeps.
        EXPECT_EQ(GameUi::SetItemVisual(item, S("SPR"), nullptr, false, nullptr, 0), 1);
        // The cache compares names as spelled, so "SPR" does not match the cached "spr". The
        // loader is then asked for the lower-cased name, which takes the count for "spr" from 1 to
        // 2.
        EXPECT_EQ(Loads("spr"), 2);
        EXPECT_EQ(Utf8(item->spriteName), "SPR");
        // Another bundle loads again.
        EXPECT_EQ(GameUi::SetItemVisual(item, S("spr"), nullptr, false, S("deck.bundle"), 0), 1);
        EXPECT_EQ(Loads("deck.bundle|spr"), 1);
        // From here the cache holds "spr" with "deck.bundle", the pair that the failed request
        // below must leave alone.
        EXPECT_EQ(Utf8(item->spriteBundle), "deck.bundle");
        // A missing asset: 0, the cached name and bundle kept.
        EXPECT_EQ(GameUi::SetItemVisual(item, S("gone"), nullptr, false, nullptr, 0), 0);
        // Name and bundle are kept together on a failure, so the cache goes on describing the
        // sprite that the image really shows.
        EXPECT_EQ(Utf8(item->spriteName), "spr");
        EXPECT_EQ(Utf8(item->spriteBundle), "deck.bundle");
        EXPECT_EQ(item->image->get_sprite().Get(), packed.Get());
    }

    // Covers an item that has an image and no label. The fourth argument turns the defaults on,
    // and the default sprite is preferred to the default name.
    TEST_F(GameUiServiceTest, AnEmptyNameUsesTheDefaultSpriteOrItsNameOnlyWithDefaults)
    {
        Ref<UiItem> item = AddScript<UiItem>("Item");
        item->image = AddScript<Image>("ItemImage");
        // Defaults are off and the item has no label for the text, so nothing is set and the
        // result is 0. The image is not hidden by this.
        EXPECT_EQ(GameUi::SetItemVisual(item, S(""), S("text"), false, nullptr, 0), 0);
        EXPECT_TRUE(item->image->get_enabled());
        // Defaults without a default sprite: the default sprite's name loads.
        Ref<Sprite> named = NewSprite("named");
        s_Assets["star"] = named;
        // Spelled with a capital on purpose: the loader is asked for "star", while the cache keeps
        // "Star" as the item spells it.
        item->defaultSpriteName = S("Star");
        EXPECT_EQ(GameUi::SetItemVisual(item, nullptr, nullptr, true, nullptr, 0), 1);
        EXPECT_EQ(item->image->get_sprite().Get(), named.Get());
        EXPECT_EQ(Utf8(item->spriteName), "Star");
        // With a default sprite: put as it is, the marker cached, nothing loaded.
        item->defaultSprite = NewSprite("default");
        // Drops the load of "star", so that the check for no loads covers only the next call.
        s_Loads.clear();
        EXPECT_EQ(GameUi::SetItemVisual(item, S(""), nullptr, true, nullptr, 0), 1);
        EXPECT_EQ(item->image->get_sprite().Get(), item->defaultSprite.Get());
        // The marker takes the place of an asset name in the cache, because this sprite came from
        // the item itself and not from a load.
        EXPECT_EQ(Utf8(item->spriteName), GameUi::kDefaultSpriteMarker);
        EXPECT_TRUE(s_Loads.empty());
    }

    // Covers an item with a label and no image. The steps build on each other: each one checks the
    // label text left by the one before.
    TEST_F(GameUiServiceTest, ATextItemTakesTextsKeepsAFixedOneAndFallsBackToItsDefault)
    {
        Ref<UiItem> item = AddScript<UiItem>("Item");
        EXPECT_EQ(GameUi::SetItemVisual(item, nullptr, S("hello"), true, nullptr, 0), 0);  // neither image nor label
        item->label = AddScript<MorvaEngine::UI::Text>("Label");
        EXPECT_EQ(GameUi::SetItemVisual(item, S("spr"), S("hello"), false, nullptr, 0), 2);
        EXPECT_EQ(Utf8(item->label->get_text()), "hello");
        EXPECT_TRUE(s_Loads.empty());  // no image: the name is not loaded
        // An empty text without defaults is no request to clear the label, so "hello" stays.
        EXPECT_EQ(GameUi::SetItemVisual(item, nullptr, S(""), false, nullptr, 0), 0);
        EXPECT_EQ(Utf8(item->label->get_text()), "hello");
        item->defaultText = S("none yet");
        // The default text is written to the label, yet the result is 0. A caller cannot take 0 to
        // mean that the label is unchanged.
        EXPECT_EQ(GameUi::SetItemVisual(item, nullptr, nullptr, true, nullptr, 0), 0);
        EXPECT_EQ(Utf8(item->label->get_text()), "none yet");
        // With a fixed text the call still answers 2, although "other" is not written. So 2 means
        // that the item takes texts, not that the label changed.
        item->textFixed = true;
        EXPECT_EQ(GameUi::SetItemVisual(item, nullptr, S("other"), false, nullptr, 0), 2);
        EXPECT_EQ(Utf8(item->label->get_text()), "none yet");
    }

    // [SECTION] Panel actions
    TEST_F(GameUiServiceTest, PanelActionsWalkTheLivePanelsInOrderThroughTheFilter)
    {
        BoundPanel<service_test::NotingPanel>("A");
        Ref<service_test::NotingPanel> gone = BoundPanel<service_test::NotingPanel>("B");
        BoundPanel<service_test::NotingPanel>("C");
        PanelRegistry::Open(S("Queued*Queued"));  // not loaded yet: no panel
        // Only the object is destroyed. The record of "B" stays in the registry, so the walk meets
        // a record whose panel is no longer alive and has to pass over it.
        Engine().Destroy(gone->get_gameObject());
        Ref<System::Collections::Generic::List<Ref<System::String>>> filter = New<System::Collections::Generic::List<Ref<System::String>>>();
        // The filter names "C" and the destroyed "B". Being named does not bring "B" back, so the
        // filtered walk reaches "C" alone.
        filter->Add(S("C"));
        filter->Add(S("B"));

        GameUi::ApplyPanelAction(nullptr, 1, S("x"));
        // Action 1 passes "on" and then gives the result to FollowUp, and each panel finishes both
        // steps before the next one begins.
        EXPECT_EQ(Notes(), (Strings{ "state A on x", "follow A result", "state C on x", "follow C result" }));
        Notes().clear();
        GameUi::ApplyPanelAction(filter, 0, S("y"));
        // Action 0 passes "off" and makes no follow-up call, though SetState returns a result here
        // as well.
        EXPECT_EQ(Notes(), (Strings{ "state C off y" }));
        Notes().clear();
        // An action number other than 0 and 1 reaches no panel, and the check at the end shows
        // that it logs nothing either.
        GameUi::ApplyPanelAction(nullptr, 7, S("z"));
        EXPECT_TRUE(Notes().empty());
        GameUi::HideAllPanels();
        EXPECT_EQ(Notes(), (Strings{ "close A", "close C" }));
        EXPECT_EQ(RequestedPanels(), (Strings{ "B", "Queued" }));  // the destroyed and the queued stay
        EXPECT_TRUE(s_Lines.empty());
    }

    // The exception is caught around the whole walk, not per panel: "A" is already done, "Bad"
    // raises and "C" is never asked. The caller sees no exception, only the log line.
    TEST_F(GameUiServiceTest, AnExceptionEndsThePanelWalkWithOneErrorLine)
    {
        BoundPanel<service_test::NotingPanel>("A");
        BoundPanel<service_test::NotingPanel>("Bad");
        BoundPanel<service_test::NotingPanel>("C");
        GameUi::ApplyPanelAction(nullptr, 1, S("x"));
        EXPECT_EQ(Notes(), (Strings{ "state A on x", "follow A result" }));
        ASSERT_EQ(s_Lines.size(), 1u);
        EXPECT_EQ(s_Lines[0].first, 2);
        EXPECT_NE(s_Lines[0].second.find("refused"), std::string::npos);
        // Closing still reaches every panel: only the state operation raises.
        Notes().clear();
        GameUi::HideAllPanels();
        EXPECT_EQ(Notes(), (Strings{ "close A", "close Bad", "close C" }));
        // With every panel closed the registry's depth is back at -1, its value for no open panel.
        EXPECT_EQ(PanelRegistry::Depth, -1);
    }

    // [SECTION] Message boxes
    TEST_F(GameUiServiceTest, ABoxRequestQueuesTheBoxPanelOfItsModeWithItsArguments)
    {
        RecordingHost::Install(RecordingHost::kNever);
        Ref<Array<Ref<System::Object>>> arguments = Array<Ref<System::Object>>::New(1);
        arguments->at(0) = Box(1);
        // The last number picks the panel: 2 opens the second box panel and 1 the plain one. In
        // the ShownBoxes text it comes first, so this request with 5 and 2 reads "2,5,Leave?".
        GameUi::ShowMessageBox(S("quit"), S("Title"), S("Leave?"), 5, 2, arguments);
        GameUi::ShowMessageBox(S("note"), S("Title"), S("Saved."), -1, 1, nullptr);
        EXPECT_EQ(RequestedPanels(), (Strings{ GameUi::kSecondBoxPanel, GameUi::kBoxPanel }));
        EXPECT_EQ(ShownBoxes(), (Strings{ "2,5,Leave?", "1,-1,Saved." }));
        Ref<game::PanelRecord> first = PanelRegistry::Find(S(GameUi::kSecondBoxPanel));
        EXPECT_EQ(Utf8(first->Tag), GameUi::kBoxOpenTag);
        Ref<game::MessageBoxArgs> args = Cast<game::MessageBoxArgs>(first->Payload);
        EXPECT_EQ(Utf8(args->boxId), "quit");
        EXPECT_EQ(Utf8(args->title), "Title");
        // The very same array object, not a copy, so an answer written into it can be seen by the
        // caller that passed it.
        EXPECT_EQ(args->arguments.Get(), arguments.Get());
        // This form takes no asking item, so there is no screen to record.
        EXPECT_EQ(args->ownerData.Get(), nullptr);
    }

    // Follows one box from the request to the answer. The order matters: asking side, host and
    // clone are built first, then come the request, the binding by Start and at last the answer.
    TEST_F(GameUiServiceTest, ABoxForAnItemLoadsBindsFillsAndAnswersTheAskingScreen)
    {
        // The asking item's panel and screen.
        Ref<ui_fixtures::RecordingScreen> asking = AddScript<ui_fixtures::RecordingScreen>("Asking");
        Ref<game::PanelBase> askingPanel = BoundPanel<game::PanelBase>("AskingPanel");
        // The request finds the asking screen through the item: its owner panel, then that panel's
        // Screen. Both links must be set before the box is asked for.
        askingPanel->Screen = asking;
        Ref<UiItem> askingItem = AddScript<UiItem>("Gift");
        askingItem->ownerPanel = askingPanel;

        // The box prefab and the clone the engine makes of it: panel, box screen, buttons.
        PanelRegistry::Host = New<GameUi>();  // the host, without its initialisation
        PanelRegistry::UiRoot = Engine().CreateGameObject("UiRoot");
        // The key is in lower case, as the loader is asked for the panel's asset in that spelling.
        s_Assets["assets/ui/panels/messagebox"] = Engine().CreateGameObject("MessageBox");
        Ref<GameObject> clone = Engine().CreateGameObject("MessageBox(Clone)");
        Ref<game::PanelBase> boxPanel = AddScriptTo<game::PanelBase>(clone);
        Ref<game::MessageBoxPanel> box = AddScriptTo<game::MessageBoxPanel>(clone);
        box->buttons = Array<Ref<UiItem>>::New(2);
        for (int32_t i = 0; i < 2; ++i)
        {
            box->buttons->at(i) = AddScriptTo<UiItem>(Engine().CreateGameObject(i == 0 ? "1" : "2", clone));
            box->buttons->at(i)->ownerPanel = boxPanel;
        }
        box->titleLabel = AddScriptTo<MorvaEngine::UI::Text>(Engine().CreateGameObject("Title", clone));
        box->messageLabel = AddScriptTo<MorvaEngine::UI::Text>(Engine().CreateGameObject("Message", clone));
        // The fake engine does not copy the prefab. It answers the clone call with this prepared
        // object, so the clone must be complete before the request is made.
        Recorder().SetObjectResult(kCloneSingle, clone.GetObject());

        // The load happens within this call: the clone has been made by the time it returns.
        GameUi::ShowMessageBoxFor(askingItem, S("gift"), S("Gift"), S("Send 10?"), -1, 1, nullptr);
        ASSERT_EQ(Recorder().Count(kCloneSingle), 1u);
        // Named like its scene, so that it binds to the loading record.
        EXPECT_EQ(Utf8(clone->get_name()), GameUi::kBoxPanel);
        // State 1 is that of a record whose panel has been created but has not yet been bound by
        // Start.
        EXPECT_EQ(PanelRegistry::Find(S(GameUi::kBoxPanel))->State, 1);
        EXPECT_EQ(box->countdown, -1);  // not bound yet: the engine starts it on the next frame

        // Created just before Start, so that the count covers only the routines that binding
        // starts.
        StartedRoutines started;
        boxPanel->Start();
        EXPECT_EQ(started.count, 1);  // the countdown
        EXPECT_EQ(boxPanel->Screen.Get(), box.Get());
        EXPECT_EQ(Utf8(box->openTag), GameUi::kBoxOpenTag);
        EXPECT_EQ(Utf8(box->boxId), "gift");
        EXPECT_EQ(Utf8(box->titleLabel->get_text()), "Gift");
        EXPECT_EQ(Utf8(box->messageLabel->get_text()), "Send 10?");
        // What the box keeps is the asking screen itself, neither the item nor its panel.
        EXPECT_EQ(box->args->ownerData.Get(), asking.Get());
        EXPECT_EQ(boxPanel->Record->Depth, 2);
        EXPECT_EQ(PanelRegistry::Depth, 2);

        box->AutoAnswer(false);
        EXPECT_EQ(ui_fixtures::Calls(), (Strings{ "NumberedHook:1" }));
        // The request passed null for the arguments, yet the answer is found at index 0. An array
        // is therefore made along the way, and the screen's hook can rely on one being there.
        EXPECT_EQ(Utf8(Cast<System::String>(box->args->arguments->at(0))), game::MessageBoxPanel::kAnswerText);
        // UiRoot is static and TearDown does not reset it, so the test lets go of its object here.
        PanelRegistry::UiRoot = nullptr;
    }

    TEST_F(GameUiServiceTest, ClosingEveryPanelLeavesAnOpenBoxThatStillAnswersItsScreen)
    {
        // Every message and web reply ends by closing every panel; a box asked for an answer
        // is left up, and its button still reaches the screen that asked.
        Ref<ui_fixtures::RecordingScreen> asking = AddScript<ui_fixtures::RecordingScreen>("Asking");
        BoundPanel<service_test::NotingPanel>("Other");
        Ref<game::PanelBase> boxPanel = BoundPanel<game::PanelBase>(GameUi::kSecondBoxPanel);
        // The box script is added after BoundPanel has already run Start, so binding could not
        // find it. That is why the screen is handed over by hand.
        Ref<game::MessageBoxPanel> box = AddScriptTo<game::MessageBoxPanel>(boxPanel->get_gameObject());
        boxPanel->Screen = box;  // as the host's opening hands it on
        // The button's object is named "0", the number that the hook call expected at the end
        // carries.
        Ref<UiItem> confirm = AddScriptTo<UiItem>(Engine().CreateGameObject("0", boxPanel->get_gameObject()));
        confirm->ownerPanel = boxPanel;
        Ref<game::MessageBoxArgs> args = New<game::MessageBoxArgs>();
        args->boxId = S("leave");
        args->ownerData = asking;
        // BoundPanel opens the panel without arguments, so the record gets its payload here. The
        // answer needs it to find the asking screen.
        boxPanel->Record->Payload = args;

        // Both panels are open, but the walk closes only "Other" and leaves the box with its
        // record and its active object.
        GameUi::HideAllPanels();
        EXPECT_EQ(Notes(), (Strings{ "close Other" }));
        EXPECT_EQ(RequestedPanels(), (Strings{ GameUi::kSecondBoxPanel }));
        EXPECT_TRUE(boxPanel->get_gameObject()->get_activeSelf());
        // Presses the button. The way back runs from the item to its owner panel, to the box as
        // that panel's screen, and on to the screen held in the box's arguments.
        confirm->OnChannel1(nullptr);
        EXPECT_EQ(ui_fixtures::Calls(), (Strings{ "NumberedHook:0" }));
    }

    // Checks two ways of having no owner: an item that never had a panel, and one whose panel has
    // been destroyed.
    TEST_F(GameUiServiceTest, WithoutAnAliveOwnerPanelTheBoxRecordsNoScreen)
    {
        RecordingHost::Install(RecordingHost::kNever);
        Ref<UiItem> loose = AddScript<UiItem>("Loose");
        GameUi::ShowMessageBoxFor(loose, S("id"), S("T"), S("Text"), 0, 1, nullptr);
        EXPECT_EQ(LastBox()->ownerData.Get(), nullptr);
        Ref<game::PanelBase> closed = BoundPanel<game::PanelBase>("Closed");
        // The panel does have a screen, so a null result below can come only from the panel being
        // dead.
        closed->Screen = AddScript<ui_fixtures::RecordingScreen>("Screen");
        loose->ownerPanel = closed;
        // The item's reference to the panel is still set after this, so a plain null check would
        // not notice. The request has to ask whether the panel is alive.
        Engine().Destroy(closed);
        GameUi::ShowMessageBoxFor(loose, S("id"), S("T"), S("Text"), 0, 1, nullptr);
        EXPECT_EQ(LastBox()->ownerData.Get(), nullptr);
    }

    // A kept panel is reused: the second request finds the existing record and shows the panel
    // again by its scale, without loading or queueing another.
    TEST_F(GameUiServiceTest, ABoxRequestWhileTheKeptBoxPanelIsUpShowsItAgainWithoutANewRecord)
    {
        Ref<game::PanelBase> shown = BoundPanel<game::PanelBase>(GameUi::kBoxPanel);
        shown->KeepMode = 1;
        // Scaled to zero, the panel is invisible though still open. The request has to bring the
        // scale back to 1.
        shown->get_transform()->set_localScale(MorvaEngine::Vector3(0.0f, 0.0f, 0.0f));
        Ref<game::PanelRecord> before = PanelRegistry::Find(S(GameUi::kBoxPanel));
        GameUi::ShowMessageBox(S("again"), S("T"), S("Text"), 0, 1, nullptr);
        EXPECT_EQ(PanelRegistry::Find(S(GameUi::kBoxPanel)).Get(), before.Get());
        EXPECT_EQ(shown->get_transform()->get_localScale().x, 1.0f);
    }

    // [SECTION] The instance
    TEST_F(GameUiServiceTest, TheInstanceSetsUpOnceLoadsTheStartupTablesAndInstallsItself)
    {
        // One table's bytes serve the three start-up tables (the recorded get_bytes answers one value).
        using namespace data_table_builder;
        DataTable t;
        t.columns = { { data_table::kText, true }, { data_table::kText }, { data_table::kText } };
        // The first column is the key. Looking up the first screen's name in column 2, counted
        // from 0, gives "4.5", which the check near the end reads through table 181.
        t.rows = { { std::string(game::GameRoot::kFirstScreenName), std::string("-"), std::string("4.5") },
                   { std::string("x"), std::string("-"), std::string("1") } };
        const std::vector<uint8_t> built = BuildDataTable(t);
        Ref<Array<uint8_t>> bytes = Array<uint8_t>::New((int32_t)built.size());
        memcpy(bytes->data(), built.data(), built.size());
        Recorder().SetObjectResult(kGetBytes, bytes.GetObject());
        // The order in which the start-up loads the tables, which is not ascending. The paths
        // built from it are compared with the recorded loads entry by entry.
        const int32_t tables[] = { 181, 185, 184 };
        Strings paths;
        for (int32_t n : tables)
        {
            std::string asset = DataTablePath(game::GameRoot::kTableFolder, n);
            // The loader receives lower-case paths, so the keys are lowered too. The cast to
            // unsigned char is needed because tolower is undefined for negative values other than
            // EOF.
            for (char& c : asset)
                c = (char)tolower((unsigned char)c);
            paths.push_back(asset);
            s_Assets[asset] = Ref<MorvaEngine::Object>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::TextAsset>(), asset.c_str()));
        }
        // Holding the reference keeps the old sink alive, so a new sink cannot be given the same
        // address and spoil the comparison below.
        Ref<game::LevelLogSink> sink = game::LevelLog::sink;
        // Cleared first, so that finding it true afterwards proves that the initialisation set it.
        game::ResourceService::IsSetUp = false;
        // In the player the tables are packaged assets.
        fake_engine::Recorder().SetResult("MorvaEngine.Application::get_isPlaying()", true);

        // The first request for the instance does all the work: it installs the host, sets up the
        // resource service, replaces the log sink and loads the tables.
        Ref<GameUi> ui = GameUi::get_Instance();
        EXPECT_EQ(PanelRegistry::Host.Get(), ui.Get());
        EXPECT_TRUE(game::ResourceService::IsSetUp);
        EXPECT_NE(game::LevelLog::sink.Get(), sink.Get());  // the framework's sink
        // Forced, in this order.
        EXPECT_EQ(s_Loads, paths);
        // All three tables share the same bytes, so each one reports the two rows built above.
        for (int32_t n : tables)
            EXPECT_EQ(game::DataTableReader::GetRowCount(n), 2) << n;
        EXPECT_EQ(Utf8(game::DataTables::GetTextByName(181, 2, S(game::GameRoot::kFirstScreenName))), "4.5");
        // Again: the same instance; Init only logs.
        EXPECT_EQ(GameUi::get_Instance().Get(), ui.Get());
        // A second Init loads nothing, so the count stays at the three start-up tables.
        ui->Init();
        EXPECT_EQ(s_Loads.size(), 3u);

        // These are statics that outlive the test. They are cleared by hand, so that later tests
        // do not start with what this one left.
        game::ResourceService::IsSetUp = false;
        game::BaseFun::hostHandler = nullptr;
        game::BaseFun::encodingFactory = nullptr;
        game::BaseFun::mainThread = nullptr;
        game::LevelLog::sink = nullptr;
    }
}

}  // namespace game_ui_service_tests
