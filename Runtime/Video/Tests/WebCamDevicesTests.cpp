// The webcam device services over the media stand-in's cameras: the device list with its
// unique names, the lookup by name with its two errors, and the start sequence on a
// recording target.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Platform/Media/Media.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Video/WebCamDevices.h"

namespace webcam_devices_tests
{
using threads_test::LogCapture;

const char* const kNoWebcams =
    "No available webcams are found. Either there is no webcam connected, or they are all in use by other applications (like Skype).";

// A target that records what the start does to it; it frees the record it was given.
class RecordingTarget : public WebCamTarget
{
public:
    // StartWebCam hands the record over through SetNativeHandle and the target owns it from then
    // on, so it is freed here. When the device was not found the handle is still null at this
    // point.
    ~RecordingTarget() override { media::DestroyCameraCapture(static_cast<media::CameraCapture*>(handle)); }
    void SetPlaying(bool value) override { playing = value; }
    void* GetNativeHandle() const override { return handle; }
    // Calls are counted so that a test can tell a record that was kept from one that was replaced.
    void SetNativeHandle(void* value) override
    {
        handle = value;
        ++handleSets;
    }
    bool IsDeviceOpen() const override { return open; }
    // Nothing is really opened and the record is not touched. Setting open is what makes a second
    // StartWebCam see a running device.
    void CreateCapture(int32_t deviceIndex, int32_t w, int32_t h, float rate) override
    {
        creates.push_back(Create{deviceIndex, w, h, rate});
        open = true;
    }

    struct Create
    {
        int32_t device, width, height;
        float frameRate;
    };
    // Starts as true so that the clearing done by StartWebCam is visible.
    bool playing = true;
    bool open = false;
    void* handle = nullptr;
    int handleSets = 0;
    std::vector<Create> creates;
};

class WebCamDevicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        media::ResetMedia();
        m_Live = media::GetLiveMediaObjectCount();
    }
    // The device list is rebuilt from the emptied cameras before the count is compared with the
    // one from SetUp.
    void TearDown() override
    {
        media::ResetMedia();
        UpdateWebCamDevices();
        EXPECT_EQ(media::GetLiveMediaObjectCount(), m_Live) << "every capture record was freed";
    }
    // Two steps are needed: the first sets what the platform reports, the second rebuilds the
    // named list that the lookups search.
    static void SetCameras(const std::vector<media::CameraDevice>& cameras)
    {
        media::SetCameraDevices(cameras);
        UpdateWebCamDevices();
    }
    int m_Live = 0;
};

TEST_F(WebCamDevicesTest, TheListHoldsThePlatformsCamerasInOrder)
{
    SetCameras({{"Back", false}, {"Front", true}, {"Back", true}});
    ASSERT_EQ(GetWebCamDeviceCount(), 3);
    EXPECT_STREQ(GetWebCamDevice(0)->name.c_str(), "Back");
    // The flag carries the camera's bool as 0 or 1.
    EXPECT_EQ(GetWebCamDevice(0)->flag, 0);
    EXPECT_STREQ(GetWebCamDevice(1)->name.c_str(), "Front");
    EXPECT_EQ(GetWebCamDevice(1)->flag, 1);
    EXPECT_STREQ(GetWebCamDevice(2)->name.c_str(), "Back 1") << "a taken name gets a number";
    EXPECT_EQ(GetWebCamDevice(2)->flag, 1);
    // An index past either end gives null, so callers can probe without checking the count first.
    EXPECT_EQ(GetWebCamDevice(3), nullptr);
    EXPECT_EQ(GetWebCamDevice(-1), nullptr);

    SetCameras({{"Side", false}});
    ASSERT_EQ(GetWebCamDeviceCount(), 1) << "emptied first";
    EXPECT_STREQ(GetWebCamDevice(0)->name.c_str(), "Side");
}

TEST_F(WebCamDevicesTest, TakenNamesGetTheFirstFreeNumberTriedOnTheReportedName)
{
    // The number is tried on the name as reported and counts up from 1 until it is free. In the
    // second row the third camera finds "Cam" and "Cam 1" both taken and becomes "Cam 2", never
    // "Cam 1 1". An empty name follows the same rule and becomes " 1", with the space.
    const struct
    {
        std::vector<const char*> reported;
        std::vector<const char*> listed;
    } cases[] = {
        {{"Cam", "Cam", "Cam"}, {"Cam", "Cam 1", "Cam 2"}},
        {{"Cam 1", "Cam", "Cam"}, {"Cam 1", "Cam", "Cam 2"}},
        {{"Cam", "Cam 1", "Cam"}, {"Cam", "Cam 1", "Cam 2"}},
        {{"", ""}, {"", " 1"}},
    };
    for (const auto& c : cases)
    {
        std::vector<media::CameraDevice> cameras;
        for (const char* name : c.reported)
            cameras.push_back(media::CameraDevice{name, false});
        SetCameras(cameras);
        std::vector<std::string> listed;
        for (int32_t i = 0; i < GetWebCamDeviceCount(); ++i)
            listed.push_back(GetWebCamDevice(i)->name.c_str());
        // Converted to std::string because comparing vectors of const char* would compare
        // addresses.
        EXPECT_EQ(listed, std::vector<std::string>(c.listed.begin(), c.listed.end()));
    }
}

TEST_F(WebCamDevicesTest, LookupsFindTheFirstDeviceOfTheNameOrLogWhyNot)
{
    SetCameras({{"Wide", false}, {"Back", false}, {"Back", true}});
    struct Case
    {
        const char* name;
        int32_t index;
        const char* error;  // null: none
    };
    // "Back" finds index 1, while the second camera of that name is reached as "Back 1" at index
    // 2. An empty name and a null one both take device 0. The comparison is case-sensitive, so
    // "back" fails with -1.
    const Case cases[] = {
        {"Back", 1, nullptr},
        {"Back 1", 2, nullptr},
        {"Wide", 0, nullptr},
        {"", 0, nullptr},
        {nullptr, 0, nullptr},
        {"Front", -1, "Cannot find webcam device Front."},
        {"back", -1, "Cannot find webcam device back."},
    };
    for (const Case& c : cases)
    {
        // A new capture for each row, so that an error logged by one case does not show up in the
        // next.
        LogCapture log;
        EXPECT_EQ(FindWebCamDevice(c.name), c.index) << (c.name != nullptr ? c.name : "(null)");
        const std::vector<std::string> expected = c.error != nullptr ? std::vector<std::string>{c.error} : std::vector<std::string>{};
        EXPECT_EQ(log.Messages(), expected);
    }

    SetCameras({});
    LogCapture log;
    // With an empty list there is no device 0 to fall back on, so the empty name gives -1 and the
    // message about missing webcams, not the one about a name that was not found.
    EXPECT_EQ(FindWebCamDevice(""), -1);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{kNoWebcams}));
}

TEST_F(WebCamDevicesTest, StartingAFoundDeviceMakesAZeroedRecordAndOpensItOnce)
{
    SetCameras({{"Front", true}, {"Back", false}});
    RecordingTarget target;
    StartWebCam(target, "Back", 1280, 720, 30.0f);
    // StartWebCam clears the playing state and leaves it cleared even when the device opens.
    EXPECT_FALSE(target.playing);
    ASSERT_NE(target.handle, nullptr);
    // The target's CreateCapture leaves the record alone, so these fields still hold what
    // StartWebCam put there.
    const media::CameraCapture* record = static_cast<const media::CameraCapture*>(target.handle);
    EXPECT_EQ(record->handle, nullptr);
    EXPECT_EQ(record->textureID, 0);
    EXPECT_FALSE(record->newFrame);
    EXPECT_FALSE(record->bufferCurrent);
    ASSERT_EQ(target.creates.size(), 1u);
    EXPECT_EQ(target.creates[0].device, 1);
    EXPECT_EQ(target.creates[0].width, 1280);
    EXPECT_EQ(target.creates[0].height, 720);
    EXPECT_EQ(target.creates[0].frameRate, 30.0f);

    // Already open: neither made nor opened again.
    target.playing = true;
    // Other sizes and another rate are passed on purpose: with the device open they have no
    // effect, and the first request stays the single one recorded.
    StartWebCam(target, "Back", 640, 480, 15.0f);
    EXPECT_FALSE(target.playing);
    EXPECT_EQ(target.handleSets, 1);
    EXPECT_EQ(target.creates.size(), 1u);
}

TEST_F(WebCamDevicesTest, StartingAMissingDeviceOpensNothing)
{
    SetCameras({{"Back", false}});
    RecordingTarget target;
    LogCapture log;
    StartWebCam(target, "Front", 640, 480, 30.0f);
    EXPECT_FALSE(target.playing) << "cleared first";
    // The lookup comes before the record is made, so a missing device leaves neither a record nor
    // an open request behind.
    EXPECT_EQ(target.handle, nullptr);
    EXPECT_TRUE(target.creates.empty());
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Cannot find webcam device Front."}));
}
}  // namespace webcam_devices_tests
