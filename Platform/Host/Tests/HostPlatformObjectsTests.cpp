// The platform objects of the host: property lists and the information dictionary, the
// notification centre, the device profile, graphics contexts and the Metal stand-in, and
// the assertion handler.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Platform/Host/HostAssertion.h"
#include "Platform/Host/HostDeviceProfile.h"
#include "Platform/Host/HostGraphics.h"
#include "Platform/Host/HostNotificationCenter.h"
#include "Platform/Host/HostPathsStandIn.h"
#include "Platform/Host/HostPropertyList.h"
#include "Platform/Host/HostViews.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"

namespace host_platform_objects_tests
{

using host::PropertyList;

namespace
{
    // The error text is optional, so tests that care only about the answer can omit it. The length
    // is passed explicitly rather than found from a terminating zero.
    bool Parse(const std::string& xml, PropertyList& out, core::string* error = nullptr)
    {
        return host::ParsePropertyList(xml.data(), xml.size(), out, error);
    }

    // Puts the XML header and the plist element around a body, so the cases hold just the value
    // under test. An empty body gives a plist element with no value in it.
    std::string Plist(const std::string& body)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
    }

    // A folder on disk that lives as long as the object. Keep the object in scope while the host
    // may still read from the path.
    struct TempFolder
    {
        std::string path;
        TempFolder()
        {
            // mkdtemp fills in this local array and returns a pointer to it; the assignment copies
            // the text before the array goes away.
            char pattern[] = "/tmp/morva_host_XXXXXX";
            path = mkdtemp(pattern);
        }
        ~TempFolder() { (void)system(("rm -rf '" + path + "'").c_str()); }
        void Write(const char* name, const std::string& text) const
        {
            // Opening for writing empties an existing file, so writing the same name again
            // replaces it. The information dictionary test relies on that.
            FILE* file = fopen((path + "/" + name).c_str(), "wb");
            fwrite(text.data(), 1, text.size(), file);
            fclose(file);
        }
    };
}

// [SECTION] Property lists
TEST(HostPropertyList, ReadsEveryKindOfValue)
{
    PropertyList root;
    core::string error;
    ASSERT_TRUE(Parse(Plist("<dict>"
                            "<key>UIStatusBarHidden</key><true/>"
                            "<key>Name</key><string>Orlavo &amp; friends</string>"
                            "<key>Count</key><integer> -42 </integer>"
                            "<key>Scale</key><real>2.5</real>"
                            "<key>Off</key><false/>"
                            "<key>When</key><date>2017-03-01T12:00:00Z</date>"
                            "<key>Token</key><data>AAEC/w==</data>"
                            "<key>UISupportedInterfaceOrientations</key><array>"
                            "<string>UIInterfaceOrientationPortrait</string><integer>3</integer><dict/></array>"
                            "<key>Name</key><string>replaced</string>"
                            "</dict>"),
                      root, &error))
        << error.c_str();
    ASSERT_EQ(root.GetType(), PropertyList::kDictionary);
    // The text has nine entries, but Name occurs twice. The second value takes the place of the
    // first, so the count is 8 and Name stays at position 1.
    EXPECT_EQ(root.GetCount(), 8u) << "a repeated key replaces its value in place";
    EXPECT_STREQ(root.KeyAt(1), "Name");
    EXPECT_STREQ(root.Find("Name")->GetString(), "replaced");
    EXPECT_TRUE(root.Find("UIStatusBarHidden")->GetBoolean());
    // The spaces around -42 in the text are ignored.
    EXPECT_EQ(root.Find("Count")->GetInteger(), -42);
    EXPECT_DOUBLE_EQ(root.Find("Scale")->GetReal(), 2.5);
    EXPECT_FALSE(root.Find("Off")->GetBoolean());
    EXPECT_EQ(root.Find("Off")->GetType(), PropertyList::kBoolean);
    // A date is read through the real getter, as seconds since the start of 1970 in UTC.
    EXPECT_DOUBLE_EQ(root.Find("When")->GetReal(), 1488369600.0);
    const core::string& token = root.Find("Token")->GetDataBytes();
    ASSERT_EQ(token.size(), 4u);
    // The cast matters where plain char is signed: the byte 0xff would otherwise compare as -1.
    EXPECT_EQ((unsigned char)token[3], 0xffu);
    const PropertyList& orientations = *root.Find("UISupportedInterfaceOrientations");
    ASSERT_EQ(orientations.GetCount(), 3u);
    EXPECT_STREQ(orientations.At(0).GetString(), "UIInterfaceOrientationPortrait");
    EXPECT_EQ(orientations.At(1).GetInteger(), 3);
    EXPECT_EQ(orientations.At(2).GetType(), PropertyList::kDictionary);
    // Reading past the end of an array answers a null value, whereas Find answers a null pointer
    // for a missing key. Callers have to test for them differently.
    EXPECT_TRUE(orientations.At(3).IsNull());
    EXPECT_EQ(root.Find("Missing"), nullptr);
    EXPECT_STREQ(root.Find("Count")->GetString(), "") << "the wrong kind answers empty";
}

TEST(HostPropertyList, MalformedInputIsRefusedWithAReason)
{
    // The cases cover a key without a value, a value without a key, contents that don't fit their
    // element, an unknown element and a plist with no value.
    const char* const bodies[] = {
        "<dict><key>a</key></dict>",
        "<dict><string>no key</string></dict>",
        "<integer>twelve</integer>",
        "<real></real>",
        "<date>yesterday</date>",
        "<data>!!!</data>",
        "<unknown/>",
        "",
    };
    for (const char* body : bodies)
    {
        // Starts with a value so that the last check means something: a failed parse sets the
        // result to null and doesn't leave the earlier contents.
        PropertyList value = PropertyList::String("before");
        core::string error;
        EXPECT_FALSE(Parse(Plist(body), value, &error)) << body;
        EXPECT_FALSE(error.empty()) << body;
        EXPECT_TRUE(value.IsNull()) << body;
    }
    PropertyList value;
    // An unclosed document, a wrong root element and a null buffer of length 0 are refused as
    // well, here without asking for a reason.
    EXPECT_FALSE(Parse("<plist><dict>", value));
    EXPECT_FALSE(Parse("<notaplist/>", value));
    EXPECT_FALSE(host::ParsePropertyList(nullptr, 0, value));
}

TEST(HostPropertyList, EntitiesAreNotExpanded)
{
    TempFolder folder;
    folder.Write("secret.txt", "SECRET");
    // The entity names a real, readable file, so a parser that loaded external entities would put
    // its text into the string.
    const std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY leak SYSTEM \"file://" + folder.path +
                            "/secret.txt\">]>\n<plist><string>&leak;</string></plist>";
    PropertyList value;
    // The answer is ignored on purpose. Refusing the document and reading it without the entity
    // are both acceptable, as long as the file's text doesn't appear.
    Parse(xml, value);
    EXPECT_EQ(std::string(value.GetString()).find("SECRET"), std::string::npos);
}

TEST(HostPropertyList, TheInformationDictionaryComesFromTheBundle)
{
    TempFolder bundle;
    ASSERT_TRUE(HostStandInSetFolders(bundle.path.c_str(), nullptr, nullptr));
    // The dictionary is cached separately from the folders, so changing the bundle has no effect
    // until it is forgotten too.
    host::ForgetInfoDictionary();
    EXPECT_EQ(host::GetInfoDictionary().GetType(), PropertyList::kDictionary);
    EXPECT_EQ(host::GetInfoDictionary().GetCount(), 0u) << "no file: empty";

    bundle.Write("Info.plist", Plist("<dict><key>UILaunchStoryboardName</key><string>LaunchScreen</string></dict>"));
    // The file exists by now, but the empty answer from before was cached like any other, so the
    // new contents appear only after the next reset.
    EXPECT_EQ(host::GetInfoDictionary().GetCount(), 0u) << "read once";
    host::ForgetInfoDictionary();
    EXPECT_STREQ(host::GetInfoDictionary().Find("UILaunchStoryboardName")->GetString(), "LaunchScreen");

    // A well-formed plist whose root is an array can't serve as the dictionary. It is treated as
    // an empty one, and the problem is logged.
    bundle.Write("Info.plist", Plist("<array/>"));
    host::ForgetInfoDictionary();
    {
        // The file is read at the first question after the reset, so the capture must be in place
        // before that question.
        threads_test::LogCapture log;
        EXPECT_EQ(host::GetInfoDictionary().GetCount(), 0u);
        EXPECT_EQ(log.Messages().size(), 1u);
    }
    // Both caches are dropped, so a later test sees neither this dictionary nor the path of a
    // bundle folder that is about to be removed.
    host::ForgetInfoDictionary();
    HostStandInResetFolders();
}

// [SECTION] Notification centre
namespace
{
    // With removeFrom left null an observer just records names. Setting it makes the observer
    // remove another one from inside its callback.
    struct Observer
    {
        std::vector<std::string> seen;
        host::NotificationCenter* removeFrom = nullptr;
        void* removeWhom = nullptr;
    };

    void Observe(void* observer, const host::Notification& notification)
    {
        // The callback gets back the pointer that was registered, so an Observer must be passed to
        // AddObserver together with this function.
        Observer& o = *static_cast<Observer*>(observer);
        // Recorded before the removal, so the observer's own call is counted whatever the removal
        // does.
        o.seen.push_back(notification.name);
        if (o.removeFrom != nullptr)
            o.removeFrom->RemoveObserver(o.removeWhom);
    }
}

TEST(HostNotificationCenter, PostsReachTheObserversOfThatNameAndSender)
{
    host::NotificationCenter center;
    Observer any, fromA, other;
    int senderA = 0, senderB = 0;
    // Without a sender the observer hears posts from any sender; with one it hears that sender
    // alone. The post from senderB reaches one observer and the post from senderA reaches both,
    // giving counts of 2 and 1.
    center.AddObserver(&any, Observe, "kMorvaOnOpenURL");
    center.AddObserver(&fromA, Observe, "kMorvaOnOpenURL", &senderA);
    center.AddObserver(&other, Observe, "kMorvaViewDidAppear");
    EXPECT_EQ(center.GetObserverCount("kMorvaOnOpenURL"), 2u);

    center.Post("kMorvaOnOpenURL", &senderB, nullptr);
    center.Post("kMorvaOnOpenURL", &senderA, nullptr);
    EXPECT_EQ(any.seen.size(), 2u);
    EXPECT_EQ(fromA.seen.size(), 1u);
    EXPECT_TRUE(other.seen.empty());

    center.RemoveObserver(&any);
    center.Post("kMorvaOnOpenURL", &senderA, nullptr);
    // The removed observer stays at 2 while the one bound to senderA goes on to 2, so removal
    // affects just the observer named.
    EXPECT_EQ(any.seen.size(), 2u);
    EXPECT_EQ(fromA.seen.size(), 2u);

    // Each of the four calls lacks one required argument: observer, callback, name to observe,
    // name to post. Each is logged once and registers nothing.
    threads_test::LogCapture log;
    center.AddObserver(nullptr, Observe, "x");
    center.AddObserver(&any, nullptr, "x");
    center.AddObserver(&any, Observe, nullptr);
    center.Post(nullptr, nullptr, nullptr);
    EXPECT_EQ(log.Messages().size(), 4u);
    EXPECT_EQ(center.GetObserverCount("x"), 0u);
}

TEST(HostNotificationCenter, AnObserverRemovedDuringAPostIsNotCalledAfterwards)
{
    host::NotificationCenter center;
    Observer first, second;
    first.removeFrom = &center;
    first.removeWhom = &second;
    // The order of registration matters: the first observer has to run before the second for the
    // removal to happen in time. A post that walked a copy of the list without checking it again
    // would still call the second one.
    center.AddObserver(&first, Observe, "n");
    center.AddObserver(&second, Observe, "n");
    center.Post("n", nullptr, nullptr);
    EXPECT_EQ(first.seen.size(), 1u);
    EXPECT_TRUE(second.seen.empty());
}

// [SECTION] Device profile
TEST(HostDeviceProfile, JsonChangesOnlyTheKeysItNames)
{
    // The profile is shared by the process, so the test starts from the defaults and puts them
    // back at the end.
    host::ResetDeviceProfile();
    EXPECT_STREQ(host::GetDeviceProfile().systemVersion.c_str(), "10.3");
    // The unknown key "other" is ignored, and keys that aren't named, such as the model, keep
    // their values.
    ASSERT_TRUE(host::SetDeviceProfileFromJson("{\"systemVersion\": \"7.1\", \"processorCount\": 1, \"other\": [1]}"));
    EXPECT_STREQ(host::GetDeviceProfile().systemVersion.c_str(), "7.1");
    EXPECT_EQ(host::GetDeviceProfile().processorCount, 1);
    EXPECT_STREQ(host::GetDeviceProfile().model.c_str(), "iPhone9,1");
    EXPECT_TRUE(host::GetDeviceProfile().metalFramework);

    // Refused are a root that isn't an object, unfinished text, values of the wrong type and a
    // negative count. A number doesn't pass for a boolean: metalFramework must be true or false,
    // not 1.
    const char* const refused[] = {
        "[1, 2]", "{", "{\"systemVersion\": 7}", "{\"processorCount\": -1}", "{\"metalFramework\": 1}",
        "{\"adSupportFramework\": \"yes\"}", "{\"en0Address\": 5}",
    };
    for (const char* json : refused)
    {
        core::string error;
        EXPECT_FALSE(host::SetDeviceProfileFromJson(json, &error)) << json;
        EXPECT_FALSE(error.empty()) << json;
        // The version set earlier is still there, so a profile is accepted or refused as a whole.
        EXPECT_STREQ(host::GetDeviceProfile().systemVersion.c_str(), "7.1") << "unchanged after " << json;
    }

    TempFolder folder;
    folder.Write("profile.json", "{\"model\": \"iPad4,7\", \"metalFramework\": false}");
    EXPECT_TRUE(host::LoadDeviceProfileFile((folder.path + "/profile.json").c_str()));
    EXPECT_STREQ(host::GetDeviceProfile().model.c_str(), "iPad4,7");
    // The version was 7.1 before the load and the file doesn't name it, so 10.3 shows that the
    // earlier changes were dropped.
    EXPECT_STREQ(host::GetDeviceProfile().systemVersion.c_str(), "10.3") << "a file starts from the defaults";
    EXPECT_FALSE(host::GetDeviceProfile().metalFramework);
    EXPECT_FALSE(host::LoadDeviceProfileFile((folder.path + "/missing.json").c_str()));

    ASSERT_TRUE(host::SetDeviceProfileFromJson(
        "{\"preferredLanguage\": \"ko-KR\", \"vendorIdentifier\": \"V\", \"advertisingIdentifier\": \"A\","
        " \"advertisingTrackingEnabled\": true, \"adSupportFramework\": true, \"en0Address\": \"00:1A:2B:3C:4D:5E\"}"));
    const host::DeviceProfile& profile = host::GetDeviceProfile();
    EXPECT_STREQ(profile.preferredLanguage.c_str(), "ko-KR");
    EXPECT_STREQ(profile.vendorIdentifier.c_str(), "V");
    EXPECT_STREQ(profile.advertisingIdentifier.c_str(), "A");
    EXPECT_TRUE(profile.advertisingTrackingEnabled);
    EXPECT_TRUE(profile.adSupportFramework);
    EXPECT_STREQ(profile.en0Address.c_str(), "00:1A:2B:3C:4D:5E");
    host::ResetDeviceProfile();
}

TEST(HostDeviceProfile, TheScreenSizeAndScaleMakeTheMainScreen)
{
    host::ResetDeviceProfile();
    // The main screen is built once from the profile and then kept. This reset makes the next
    // question build it again, so it must follow a profile change for the new size to be seen.
    host::ResetViewLayer();
    EXPECT_EQ(host::Screen::Main().GetBounds().size.width, 1280.0) << "the headless display by default";
    EXPECT_EQ(host::Screen::Main().GetScale(), 1.0);
    ASSERT_TRUE(host::SetDeviceProfileFromJson("{\"screenWidth\": 375, \"screenHeight\": 667.5, \"screenScale\": 2}"));
    EXPECT_EQ(host::Screen::Main().GetBounds().size.width, 1280.0) << "read when the screen is first asked for";
    host::ResetViewLayer();
    EXPECT_EQ(host::Screen::Main().GetBounds().size.width, 375.0);
    EXPECT_EQ(host::Screen::Main().GetBounds().size.height, 667.5);
    EXPECT_EQ(host::Screen::Main().GetScale(), 2.0);
    // Zero, a negative number, a text and a number that is far too large all get the same message,
    // so 1e9 is refused despite being above 0.
    for (const char* json : {"{\"screenWidth\": 0}", "{\"screenHeight\": -3}", "{\"screenScale\": \"2\"}",
                             "{\"screenWidth\": 1e9}"})
    {
        core::string error;
        EXPECT_FALSE(host::SetDeviceProfileFromJson(json, &error)) << json;
        EXPECT_NE(error.find("is not a size above 0"), core::string::npos) << json;
    }
    EXPECT_EQ(host::GetDeviceProfile().screenScale, 2.0) << "a refused profile changes nothing";
    // The profile is reset before the view layer, so a screen built from here on uses the default
    // size.
    host::ResetDeviceProfile();
    host::ResetViewLayer();
}

// [SECTION] Graphics
TEST(HostGraphics, OpenGLESContextsOfVersionTwoAndThree)
{
    // Other contexts may already be alive, so the checks compare with this starting count instead
    // of with fixed numbers.
    const int before = host::GetLiveGLContextCount();
    host::GLContext* two = host::CreateGLContext(2);
    ASSERT_NE(two, nullptr) << "EGL on Mesa makes an OpenGL ES 2 context";
    host::GLContext* three = host::CreateGLContext(3, two);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(host::GetGLContextAPI(two), 2);
    EXPECT_EQ(host::GetGLContextAPI(three), 3);
    EXPECT_EQ(host::CreateGLContext(4), nullptr);
    EXPECT_EQ(host::CreateGLContext(1), nullptr);
    // The refused versions 4 and 1 add nothing to the count; just the two real contexts do.
    EXPECT_EQ(host::GetLiveGLContextCount(), before + 2);

    EXPECT_TRUE(host::MakeGLContextCurrent(three));
    EXPECT_EQ(host::GetCurrentGLContext(), three);
    // The context being destroyed is the current one, so the current pointer must become null and
    // not keep pointing at it.
    host::DestroyGLContext(three);
    EXPECT_EQ(host::GetCurrentGLContext(), nullptr) << "destroying the current context clears it";
    host::DestroyGLContext(two);
    EXPECT_EQ(host::GetLiveGLContextCount(), before);

    host::StandInRefuseGLContexts(true);
    EXPECT_EQ(host::CreateGLContext(2), nullptr);
    // The refusal is a shared switch and has to be turned off, or later tests couldn't create
    // contexts.
    host::StandInRefuseGLContexts(false);
}

TEST(HostGraphics, MetalHasADeviceOnlyWhenScripted)
{
    // The symbol lookup gives an untyped address, so nothing checks this signature when it is
    // cast; it has to match the function's real form.
    typedef void* (*CreateDevice)();
    host::ResetDeviceProfile();
    host::Bundle* metal = host::BundleWithPath(host::kMetalFrameworkPath);
    ASSERT_NE(metal, nullptr);
    EXPECT_EQ(host::BundleWithPath("/System/Library/Frameworks/Other.framework"), nullptr);
    // The order is part of the check: the bundle can be found by its path, but its function can't
    // be looked up until LoadBundle has run.
    EXPECT_EQ(host::FindLoadedSymbol(host::kMetalCreateDeviceSymbol), nullptr) << "not loaded yet";
    ASSERT_TRUE(host::LoadBundle(metal));
    auto create = reinterpret_cast<CreateDevice>(host::FindLoadedSymbol(host::kMetalCreateDeviceSymbol));
    ASSERT_NE(create, nullptr);
    // The function can be called without a device being scripted and then answers null, so having
    // the framework doesn't imply having a device.
    EXPECT_EQ(create(), nullptr);
    // The address of any object will do as a device, because the test compares pointers and
    // doesn't use what they point to.
    int device = 0;
    host::StandInSetMetalDevice(&device);
    EXPECT_EQ(create(), &device);
    host::UnloadBundle(metal);
    EXPECT_FALSE(host::IsBundleLoaded(metal));
    host::StandInSetMetalDevice(nullptr);
    EXPECT_EQ(host::FindLoadedSymbol("no_such_function_anywhere"), nullptr);
    EXPECT_NE(host::FindLoadedSymbol("malloc"), nullptr) << "the process's own images";

    // Starts from a default profile and switches off the framework alone; the path that was found
    // above then gives no bundle.
    host::DeviceProfile profile;
    profile.metalFramework = false;
    host::SetDeviceProfile(profile);
    EXPECT_EQ(host::BundleWithPath(host::kMetalFrameworkPath), nullptr);
    host::ResetDeviceProfile();
}

// [SECTION] Assertion handler
TEST(HostAssertion, FailuresAreRecordedLoggedAndReturn)
{
    // Records are shared by the process, so the indices and counts below hold only from an empty
    // log.
    HostClearAssertionFailures();
    threads_test::LogCapture log;
    // The message is built from the format and its arguments, so the "x" ends up in front of
    // "called twice". The handler returns, which lets the next lines run.
    HostHandleAssertionFailure("-[MorvaAppController startMorva:]", "MorvaAppController.cpp", 142, "%s called twice", "x");
    ASSERT_EQ(HostGetAssertionFailureCount(), 1u);
    HostAssertionFailure failure;
    ASSERT_TRUE(HostGetAssertionFailure(0, failure));
    EXPECT_STREQ(failure.message, "x called twice");
    EXPECT_STREQ(failure.file, "MorvaAppController.cpp");
    EXPECT_EQ(failure.line, 142);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_NE(log.Messages()[0].find("x called twice"), std::string::npos);

    // With K records kept, one earlier failure and K + 1 new ones make K + 2 in total. The last K
    // have indices 2 to K + 1, so index 1 is gone. Index K + 1 came from the step i = K, which is
    // the line number expected there.
    for (int i = 0; i < kHostKeptAssertionFailures + 1; ++i)
        HostHandleAssertionFailure("f", "file", i, "n%d", i);
    EXPECT_EQ(HostGetAssertionFailureCount(), (size_t)kHostKeptAssertionFailures + 2);
    EXPECT_FALSE(HostGetAssertionFailure(1, failure)) << "no longer kept";
    ASSERT_TRUE(HostGetAssertionFailure(kHostKeptAssertionFailures + 1, failure));
    EXPECT_EQ(failure.line, kHostKeptAssertionFailures);
    HostClearAssertionFailures();
    EXPECT_EQ(HostGetAssertionFailureCount(), 0u);
}

}  // namespace host_platform_objects_tests
