// The system: result texts, settings before init, drivers, fault injection, close and
// release, channel groups.
#include <string.h>

#include <set>
#include <string>

#include "Platform/SoundKit/Tests/SoundKitTestSupport.h"

namespace soundkit
{
namespace testing
{
namespace
{
// Exercises the system object through its whole life, from creation and settings through init,
// updates and close to release, along with the channel groups it owns. The plain system fixture
// creates a system but leaves init to the test, because many settings are accepted only before it.
// The group fixture starts a ready system instead. Drivers, faults and the rendering control are
// set by free functions outside any one system, so they are put back after use.
TEST(SoundKitResultTest, EveryCodeInRangeHasItsOwnText)
{
    EXPECT_STREQ(ErrorString(kOk), "No errors.");
    // 0 and 95 have texts of their own, while 96 and -1 lie just outside and get the fallback.
    EXPECT_STREQ(ErrorString(96), "Unknown error.");
    EXPECT_STREQ(ErrorString(-1), "Unknown error.");
    EXPECT_STRNE(ErrorString(95), "Unknown error.");
    // A set drops duplicates, so its size matches the number of codes only if all the texts
    // differ.
    std::set<std::string> texts;
    for (int code = 0; code < kResultTextCount; ++code)
    {
        ASSERT_NE(ErrorString(code), nullptr);
        EXPECT_GT(strlen(ErrorString(code)), 0u) << code;
        texts.insert(ErrorString(code));
    }
    EXPECT_EQ(texts.size(), (size_t)kResultTextCount) << "no two codes share a text";
    // Pins three enumerators to their numbers, so adding or removing a code ahead of them shows up
    // here.
    EXPECT_EQ(kErrChannelAlloc, 10);
    EXPECT_EQ(kErrInvalidHandle, 36);
    EXPECT_EQ(kErrUnsupported, 80);
}

class SystemTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(System_Create(&m_System), kOk); }
    void TearDown() override
    {
        // A test that releases the system itself sets the pointer to null, which keeps it from
        // being released twice.
        if (m_System != nullptr)
        {
            EXPECT_EQ(m_System->release(), kOk);
        }
        // Faults and drivers outlive the system, so they are cleared here to keep them out of the
        // next test.
        Test_ClearFaults();
        Test_SetDrivers(nullptr, 0);
    }
    System* m_System = nullptr;
};

TEST_F(SystemTest, DefaultsBeforeInit)
{
    unsigned int length = 0;
    int buffers = 0;
    ASSERT_EQ(m_System->getDSPBufferSize(&length, &buffers), kOk);
    EXPECT_EQ(length, 1024u);
    EXPECT_EQ(buffers, 4);
    int rate = 0, outputs = 0, inputs = 0, bits = 0;
    SoundFormat format;
    DspResampler resampler;
    ASSERT_EQ(m_System->getSoftwareFormat(&rate, &format, &outputs, &inputs, &resampler, &bits), kOk);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(format, kSoundFormatPcmFloat);
    EXPECT_EQ(outputs, 2);
    EXPECT_EQ(inputs, 8);
    EXPECT_EQ(resampler, kDspResamplerLinear);
    EXPECT_EQ(bits, 32);
    unsigned int version = 0;
    ASSERT_EQ(m_System->getVersion(&version), kOk);
    EXPECT_EQ(version, kVersion);
    unsigned int level = 1;
    ASSERT_EQ(Debug_SetLevel(0x09000000), kOk);
    ASSERT_EQ(Debug_GetLevel(&level), kOk);
    EXPECT_EQ(level, 0x09000000u);
    unsigned int high;
    // The settings above can be read before init, but the clock, the master group and update have
    // nothing to work on until then.
    EXPECT_EQ(m_System->getDSPClock(&high, nullptr), kErrUninitialized);
    ChannelGroup* master = nullptr;
    EXPECT_EQ(m_System->getMasterChannelGroup(&master), kErrUninitialized);
    EXPECT_EQ(m_System->update(), kErrUninitialized);
}

struct RateCase
{
    int rate;
    Result expected;
};

class SoftwareRateTest : public SystemTest, public ::testing::WithParamInterface<RateCase>
{
};

TEST_P(SoftwareRateTest, RatesOutside8000To192000AreRefused)
{
    EXPECT_EQ(m_System->setSoftwareFormat(GetParam().rate, kSoundFormatPcmFloat, 0, 8, kDspResamplerLinear),
              GetParam().expected);
}

// Each limit is tested together with its neighbour outside, which shows that 8000 and 192000
// themselves are accepted.
INSTANTIATE_TEST_SUITE_P(Rates, SoftwareRateTest,
                         ::testing::Values(RateCase{7999, kErrInvalidParam}, RateCase{8000, kOk}, RateCase{44100, kOk},
                                           RateCase{192000, kOk}, RateCase{192001, kErrInvalidParam}));

TEST_F(SystemTest, SoftwareFormatRefusesWhatTheMixerDoesNotDo)
{
    // Each refused call differs in one argument from a set that would pass, so the result belongs
    // to that argument: the sample format, too many outputs, no inputs, then the resampler.
    EXPECT_EQ(m_System->setSoftwareFormat(48000, kSoundFormatPcm16, 0, 8, kDspResamplerLinear), kErrFormat);
    EXPECT_EQ(m_System->setSoftwareFormat(48000, kSoundFormatPcmFloat, 9, 8, kDspResamplerLinear), kErrInvalidParam);
    EXPECT_EQ(m_System->setSoftwareFormat(48000, kSoundFormatPcmFloat, 0, 0, kDspResamplerLinear), kErrInvalidParam);
    EXPECT_EQ(m_System->setSoftwareFormat(48000, kSoundFormatPcmFloat, 0, 8, kDspResamplerNoInterp), kErrUnsupported);
    // With 0 outputs the speaker mode decides the count. The 3 here differs from the stereo
    // default of 2, so the two cannot be confused.
    ASSERT_EQ(m_System->setSoftwareFormat(32000, kSoundFormatPcmFloat, 3, 2, kDspResamplerLinear), kOk);
    int rate = 0, outputs = 0, inputs = 0;
    ASSERT_EQ(m_System->getSoftwareFormat(&rate, nullptr, &outputs, &inputs, nullptr, nullptr), kOk);
    EXPECT_EQ(rate, 32000);
    EXPECT_EQ(outputs, 3) << "an explicit count overrides the speaker mode";
    EXPECT_EQ(inputs, 2);
}

// The mode is a plain int so that rows can hold numbers outside the enum, such as 0 and 8.
struct SpeakerCase
{
    int mode;
    Result expected;
    int outputs;
};

class SpeakerModeTest : public SystemTest, public ::testing::WithParamInterface<SpeakerCase>
{
};

TEST_P(SpeakerModeTest, ModesMapToOutputChannels)
{
    const SpeakerCase& c = GetParam();
    ASSERT_EQ(m_System->setSpeakerMode((SpeakerMode)c.mode), c.expected);
    // A refused mode has no output count to check, so the rest applies to accepted modes only.
    if (c.expected != kOk)
        return;
    ASSERT_EQ(m_System->setOutput(kOutputTypeNoSoundNRT), kOk);
    ASSERT_EQ(m_System->init(8, kInitNormal, nullptr), kOk);
    int outputs = 0;
    ASSERT_EQ(m_System->getSoftwareFormat(nullptr, nullptr, &outputs, nullptr, nullptr, nullptr), kOk);
    EXPECT_EQ(outputs, c.outputs);
    // Room for two blocks, so one block of 1024 fits whole.
    ASSERT_EQ(m_System->setMemorySink(2048), kOk);
    ASSERT_EQ(m_System->renderBlocks(1), kOk);
    unsigned int held = 0;
    ASSERT_EQ(m_System->getMemorySinkInfo(&held, nullptr), kOk);
    // The same 1024 is expected with one output or eight, so the sink counts frames and not
    // samples.
    EXPECT_EQ(held, 1024u);
}

INSTANTIATE_TEST_SUITE_P(Modes, SpeakerModeTest,
                         ::testing::Values(SpeakerCase{0, kErrInvalidParam, 0}, SpeakerCase{1, kOk, 1}, SpeakerCase{2, kOk, 2},
                                           SpeakerCase{3, kOk, 4}, SpeakerCase{4, kOk, 5}, SpeakerCase{5, kOk, 6},
                                           SpeakerCase{6, kOk, 8}, SpeakerCase{7, kOk, 2}, SpeakerCase{8, kErrInvalidParam, 0}));

TEST_F(SystemTest, SettingsTakenBeforeInitAreRefusedAfterIt)
{
    // An invented address. Init has to accept it without reading through it.
    void* extra = reinterpret_cast<void*>(0x1234);
    ASSERT_EQ(m_System->setOutput(kOutputTypeNoSoundNRT), kOk);
    // A refused channel count must leave the system uninitialised, or the valid init two lines
    // down would answer kErrInitialized.
    EXPECT_EQ(m_System->init(0, kInitNormal, nullptr), kErrInvalidParam);
    EXPECT_EQ(m_System->init(kMaxChannels + 1, kInitNormal, nullptr), kErrInvalidParam);
    ASSERT_EQ(m_System->init(32, kInitNormal, extra), kOk) << "the extra driver data is kept and ignored";
    EXPECT_EQ(m_System->init(32, kInitNormal, nullptr), kErrInitialized);
    // The arguments from here down would be fine before init, so the refusal comes from the timing
    // and not from the values.
    EXPECT_EQ(m_System->setOutput(kOutputTypeNoSound), kErrInitialized);
    EXPECT_EQ(m_System->setSpeakerMode(kSpeakerModeQuad), kErrInitialized);
    EXPECT_EQ(m_System->setDSPBufferSize(512, 2), kErrInitialized);
    EXPECT_EQ(m_System->setSoftwareFormat(44100, kSoundFormatPcmFloat, 0, 8, kDspResamplerLinear), kErrInitialized);
    EXPECT_EQ(m_System->setSoftwareChannels(4), kErrInitialized);
    EXPECT_EQ(m_System->setVirtualClock(true), kErrInitialized);
    EXPECT_EQ(m_System->advanceClock(1024), kErrUnsupported) << "only the paced output follows the clock";
}

TEST_F(SystemTest, BufferSizeIsValidated)
{
    // 15 and 16385 fall just outside the accepted lengths, and a buffer count of 0 is refused on
    // its own.
    EXPECT_EQ(m_System->setDSPBufferSize(15, 4), kErrInvalidParam);
    EXPECT_EQ(m_System->setDSPBufferSize(16385, 4), kErrInvalidParam);
    EXPECT_EQ(m_System->setDSPBufferSize(256, 0), kErrInvalidParam);
    ASSERT_EQ(m_System->setDSPBufferSize(256, 2), kOk);
    ASSERT_EQ(m_System->setOutput(kOutputTypeNoSoundNRT), kOk);
    ASSERT_EQ(m_System->init(8, kInitNormal, nullptr), kOk);
    ASSERT_EQ(m_System->renderBlocks(3), kOk);
    unsigned int low = 0;
    ASSERT_EQ(m_System->getDSPClock(nullptr, &low), kOk);
    // The clock counts frames: three blocks of 256 make 768. With the default length it would read
    // 3072.
    EXPECT_EQ(low, 768u);
}

// The hooks come as a set of four, synchronous only; the read-ahead needs a size and a unit.
TEST_F(SystemTest, FileHooksAndStreamBufferAreValidated)
{
    // The hooks are plain function pointers, which these lambdas can become because they capture
    // nothing. They do no work, since the test looks only at how they are registered.
    const FileOpenCallback open = [](const char*, int, unsigned int*, void**, void**) { return kOk; };
    const FileCloseCallback close = [](void*, void*) { return kOk; };
    const FileReadCallback read = [](void*, void*, unsigned int, unsigned int*, void*) { return kOk; };
    const FileSeekCallback seek = [](void*, unsigned int, void*) { return kOk; };
    const FileAsyncReadCallback asyncRead = [](void*, void*) { return kOk; };
    struct Case
    {
        FileOpenCallback open;
        FileReadCallback read;
        FileAsyncReadCallback asyncRead;
        int blockAlign;
        Result expected;
    };
    // Close and seek are passed in every row, so a row that leaves out open or read is an
    // incomplete set. For the block alignment, -1 and 2048 pass and -2 does not. A complete set
    // with an asynchronous read answers kErrUnsupported, not kErrInvalidParam.
    const Case cases[] = {
        {open, read, nullptr, -1, kOk},
        {nullptr, nullptr, nullptr, -1, kErrInvalidParam},  // close and seek without the others
        {open, nullptr, nullptr, -1, kErrInvalidParam},
        {open, read, asyncRead, -1, kErrUnsupported},
        {open, read, nullptr, -2, kErrInvalidParam},
        {open, read, nullptr, 2048, kOk},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_System->setFileSystem(c.open, close, c.read, seek, c.asyncRead, nullptr, c.blockAlign), c.expected)
            << c.blockAlign;
    // Passing no hooks at all is allowed, unlike passing some of them.
    EXPECT_EQ(m_System->setFileSystem(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, -1), kOk) << "back to none";

    EXPECT_EQ(m_System->setStreamBufferSize(64000, kTimeUnitRawBytes), kOk);
    EXPECT_EQ(m_System->setStreamBufferSize(0, kTimeUnitRawBytes), kErrInvalidParam);
    // The size is the one accepted above, so it is the unit that is refused.
    EXPECT_EQ(m_System->setStreamBufferSize(64000, 0x40), kErrInvalidParam);
}

// The paced outputs mix on the caller while the control is set; it applies at init.
TEST_F(SystemTest, RenderingOnTheCallingThreadTakesThePacedOutputsAtInit)
{
    for (OutputType output : {kOutputTypeNoSound, kOutputTypeAutoDetect})
    {
        // Switched on just for init and off again before rendering. That renderBlocks still works
        // shows that the choice was taken at init and kept.
        Test_RenderOnCallingThread(true);
        ASSERT_EQ(m_System->setOutput(output), kOk);
        ASSERT_EQ(m_System->init(8, kInitNormal, nullptr), kOk);
        Test_RenderOnCallingThread(false);
        EXPECT_EQ(m_System->renderBlocks(2), kOk) << output;
        unsigned int low = 0;
        ASSERT_EQ(m_System->getDSPClock(nullptr, &low), kOk);
        // Two blocks of 1024. The second pass expects the same number on the same system, so the
        // clock must restart with each init.
        EXPECT_EQ(low, 2048u) << output;
        // The output in use: auto-detect found no device (device outputs are off).
        OutputType inUse = kOutputTypeNoSoundNRT;
        ASSERT_EQ(m_System->getOutput(&inUse), kOk);
        EXPECT_EQ(inUse, kOutputTypeNoSound);
        // The output can be changed only while the system is not initialised, so the next pass
        // needs it closed.
        ASSERT_EQ(m_System->close(), kOk);
        ASSERT_EQ(m_System->getOutput(&inUse), kOk);
        EXPECT_EQ(inUse, output) << "closed, the output asked for";
    }
    // No setOutput here: the output asked for in the last pass survives the close.
    ASSERT_EQ(m_System->init(8, kInitNormal, nullptr), kOk);
    EXPECT_EQ(m_System->renderBlocks(1), kErrUnsupported) << "initialised without the control: the mixer thread paces it";
}

TEST_F(SystemTest, WithoutDriversTheNullOutputIsDriverZero)
{
    int count = -1;
    // The count is 0, yet driver 0 can still be queried and selected. Index 1 is the first one
    // refused.
    ASSERT_EQ(m_System->getNumDrivers(&count), kOk);
    EXPECT_EQ(count, 0);
    int driver = -1;
    ASSERT_EQ(m_System->getDriver(&driver), kOk);
    EXPECT_EQ(driver, 0);
    // 99 and the raw speaker mode are placeholders that differ from the expected answers, so the
    // getter has to write both.
    Caps caps = 99;
    int rate = 0;
    SpeakerMode mode = kSpeakerModeRaw;
    ASSERT_EQ(m_System->getDriverCaps(0, &caps, &rate, &mode), kOk);
    EXPECT_EQ(caps, kCapsNone);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(mode, kSpeakerModeStereo);
    // Eight bytes hold seven characters and the terminator, so a longer name is cut after the
    // seventh.
    char name[8];
    Guid guid;
    // Filled with ones so that a zero in the result must have been written by the call.
    memset(&guid, 0xFF, sizeof(guid));
    ASSERT_EQ(m_System->getDriverInfo(0, name, sizeof(name), &guid), kOk);
    EXPECT_STREQ(name, "Null ou") << "cut to the buffer";
    EXPECT_EQ(guid.data1, 0u);
    EXPECT_EQ(m_System->getDriverCaps(1, &caps, nullptr, nullptr), kErrInvalidParam);
    EXPECT_EQ(m_System->setDriver(1), kErrInvalidParam);
    EXPECT_EQ(m_System->setDriver(0), kOk);
}

// The driver is zeroed first, so guid bytes not set here are 0. The id goes into the first field
// and the last byte, which lets a test check both ends of the copied guid. The name must fit in
// the driver's name field together with its terminator.
TestDriver MakeDriver(const char* name, uint32_t id, SpeakerMode mode)
{
    TestDriver driver;
    memset(&driver, 0, sizeof(driver));
    strcpy(driver.name, name);
    driver.guid.data1 = id;
    driver.guid.data4[7] = (uint8_t)id;
    driver.caps = kCapsOutputFormatPcm16 | kCapsOutputFormatPcmFloat;
    driver.rate = 44100;
    driver.speakerMode = mode;
    return driver;
}

Result CountDeviceChanges(System*, SystemCallbackType type, void*, void*);
// Shared with the callback, so a test that counts must reset it before it starts.
int s_DeviceChanges = 0;
// The callback may be told of other kinds of events as well; those are ignored, so the count is of
// device list changes alone.
Result CountDeviceChanges(System*, SystemCallbackType type, void*, void*)
{
    if (type == kSystemCallbackTypeDeviceListChanged)
        ++s_DeviceChanges;
    return kOk;
}

TEST_F(SystemTest, ConfiguredDriversAreReportedAndAChangeIsRaisedOnceInTheNextUpdate)
{
    TestDriver drivers[2] = {MakeDriver("Speakers", 7, kSpeakerMode5Point1), MakeDriver("Headset", 8, kSpeakerModeStereo)};
    ASSERT_EQ(Test_SetDrivers(drivers, 2), kOk);
    ASSERT_EQ(m_System->setOutput(kOutputTypeNoSoundNRT), kOk);
    ASSERT_EQ(m_System->setCallback(CountDeviceChanges), kOk);
    ASSERT_EQ(m_System->init(8, kInitNormal, nullptr), kOk);
    // Reset after init, so that anything raised during init is left out of the count.
    s_DeviceChanges = 0;
    int count = 0;
    ASSERT_EQ(m_System->getNumDrivers(&count), kOk);
    EXPECT_EQ(count, 2);
    char name[64];
    Guid guid;
    ASSERT_EQ(m_System->getDriverInfo(1, name, sizeof(name), &guid), kOk);
    EXPECT_STREQ(name, "Headset");
    EXPECT_EQ(guid.data1, 8u);
    EXPECT_EQ(guid.data4[7], 8);
    Caps caps = 0;
    SpeakerMode mode = kSpeakerModeRaw;
    int rate = 0;
    ASSERT_EQ(m_System->getDriverCaps(0, &caps, &rate, &mode), kOk);
    EXPECT_EQ(caps, kCapsOutputFormatPcm16 | kCapsOutputFormatPcmFloat);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(mode, kSpeakerMode5Point1);
    // Selects the second driver, which the shorter list set below no longer has.
    ASSERT_EQ(m_System->setDriver(1), kOk);

    ASSERT_EQ(m_System->update(), kOk);
    EXPECT_EQ(s_DeviceChanges, 0) << "the list seen at init is not a change";
    // Drops the list from two drivers to one. That is a change to report, and it also takes away
    // the selected driver.
    ASSERT_EQ(Test_SetDrivers(drivers, 1), kOk);
    EXPECT_EQ(s_DeviceChanges, 0) << "raised by update, not by the change";
    ASSERT_EQ(m_System->update(), kOk);
    EXPECT_EQ(s_DeviceChanges, 1);
    ASSERT_EQ(m_System->update(), kOk);
    EXPECT_EQ(s_DeviceChanges, 1) << "once";
    int driver = -1;
    ASSERT_EQ(m_System->getDriver(&driver), kOk);
    EXPECT_EQ(driver, 0) << "the selected driver went away";
    // The array holds two drivers, so the excessive count has to be refused before any entries are
    // read.
    EXPECT_EQ(Test_SetDrivers(drivers, kMaxTestDrivers + 1), kErrInvalidParam);
}

// Faults are counted per function name, so failing init does not use up the fault set for
// setDriver.
TEST_F(SystemTest, InjectedFaultsFailTheirOccurrences)
{
    ASSERT_EQ(m_System->setOutput(kOutputTypeNoSoundNRT), kOk);
    ASSERT_EQ(Test_InjectFault("System::init", kErrOutputInit, 1), kOk);
    // Adds the second occurrence beside the first. Both stay pending, so two attempts in a row
    // fail.
    ASSERT_EQ(Test_InjectFault("System::init", kErrOutputInit, 2), kOk);
    ASSERT_EQ(Test_InjectFault("System::setDriver", kErrOutputInit, 1), kOk);
    EXPECT_EQ(m_System->init(8, kInitNormal, nullptr), kErrOutputInit);
    EXPECT_EQ(m_System->init(8, kInitNormal, nullptr), kErrOutputInit);
    EXPECT_EQ(m_System->init(8, kInitNormal, nullptr), kOk) << "the third attempt is clean";
    EXPECT_EQ(m_System->setDriver(0), kErrOutputInit);
    EXPECT_EQ(m_System->setDriver(0), kOk);

    // Lets the first setVolume through and fails the second, so there is a known 0.5 to find
    // unchanged afterwards.
    ASSERT_EQ(Test_InjectFault("Channel::setVolume", kErrInternal, 2), kOk);
    CreateSoundExInfo exinfo;
    // Fields not set below have to read as zero, and cbsize tells the kit how large the structure
    // is.
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = sizeof(exinfo);
    exinfo.format = kSoundFormatPcm16;
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = 8000;
    exinfo.length = 16;
    Sound* sound = nullptr;
    ASSERT_EQ(m_System->createSound(nullptr, kOpenUser, &exinfo, &sound), kOk);
    Channel* channel = nullptr;
    ASSERT_EQ(m_System->playSound(kChannelFree, sound, true, &channel), kOk);
    EXPECT_EQ(channel->setVolume(0.5f), kOk);
    EXPECT_EQ(channel->setVolume(0.25f), kErrInternal);
    float volume = 0.0f;
    ASSERT_EQ(channel->getVolume(&volume), kOk);
    EXPECT_EQ(volume, 0.5f) << "a failed call changes nothing";
    EXPECT_EQ(Test_InjectFault(nullptr, kErrInternal, 1), kErrInvalidParam);
    // Occurrences count from 1, so 0 names no call.
    EXPECT_EQ(Test_InjectFault("System::init", kErrInternal, 0), kErrInvalidParam);
}

TEST_F(SystemTest, CloseKeepsTheSystemForALaterInit)
{
    ASSERT_EQ(m_System->setOutput(kOutputTypeNoSoundNRT), kOk);
    // Differs from the default of 1024, so finding 512 after the second init shows that the
    // setting was kept.
    ASSERT_EQ(m_System->setDSPBufferSize(512, 2), kOk);
    ASSERT_EQ(m_System->init(8, kInitNormal, nullptr), kOk);
    ChannelGroup* group = nullptr;
    ASSERT_EQ(m_System->createChannelGroup("music", &group), kOk);
    // Moves the clock to 1024, so that the 0 read after the second init is a real restart.
    ASSERT_EQ(m_System->renderBlocks(2), kOk);
    ASSERT_EQ(m_System->close(), kOk);
    EXPECT_EQ(m_System->close(), kOk) << "closing a closed system does nothing";
    float volume;
    EXPECT_EQ(group->getVolume(&volume), kErrInvalidHandle);
    // The output is not set again: like the buffer size, it is kept across the close.
    ASSERT_EQ(m_System->init(8, kInitNormal, nullptr), kOk);
    unsigned int length = 0, low = 99;
    ASSERT_EQ(m_System->getDSPBufferSize(&length, nullptr), kOk);
    EXPECT_EQ(length, 512u);
    ASSERT_EQ(m_System->getDSPClock(nullptr, &low), kOk);
    EXPECT_EQ(low, 0u) << "the clock starts again";
    // Checked again because a new init could have handed the old group's place to something else.
    EXPECT_EQ(group->getVolume(&volume), kErrInvalidHandle) << "handles from before close stay stale";
}

TEST_F(SystemTest, ReleasedSystemsAnswerInvalidHandleAndSlotsAreReused)
{
    System* released = m_System;
    ASSERT_EQ(m_System->release(), kOk);
    // Tells TearDown that the system is already gone.
    m_System = nullptr;
    EXPECT_EQ(released->release(), kErrInvalidHandle);
    EXPECT_EQ(released->init(8, kInitNormal, nullptr), kErrInvalidHandle);
    std::vector<System*> systems;
    // Sixteen systems fit at once. The one released above must have given its slot back for all of
    // them to be created.
    for (int i = 0; i < 16; ++i)
    {
        System* system = nullptr;
        ASSERT_EQ(System_Create(&system), kOk) << i;
        systems.push_back(system);
    }
    System* seventeenth = nullptr;
    EXPECT_EQ(System_Create(&seventeenth), kErrMemory);
    // A failed create leaves the caller's pointer null.
    EXPECT_EQ(seventeenth, nullptr);
    // The released system's slot is in use again by now, so the old handle has to be told apart
    // from the slot's new owner.
    EXPECT_EQ(released->update(), kErrInvalidHandle) << "a new system in the same slot does not revive the old handle";
    // Frees the slots, so that later tests can create their own systems.
    for (System* system : systems)
        EXPECT_EQ(system->release(), kOk);
}

class ChannelGroupTest : public KitFixture
{
protected:
    void SetUp() override { Start(); }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. If creation
    // fails, the test goes on with whatever the pointer holds.
    ChannelGroup* Group(const char* name)
    {
        ChannelGroup* group = nullptr;
        EXPECT_EQ(m_System->createChannelGroup(name, &group), kOk);
        return group;
    }
    ChannelGroup* Master()
    {
        ChannelGroup* master = nullptr;
        EXPECT_EQ(m_System->getMasterChannelGroup(&master), kOk);
        return master;
    }
};

TEST_F(ChannelGroupTest, GroupsFormATreeUnderTheMaster)
{
    ChannelGroup* master = Master();
    ChannelGroup* fx = Group("FX_IgnoreVol");
    ChannelGroup* use = Group("FX_UseVol");
    ChannelGroup* parent = nullptr;
    ASSERT_EQ(use->getParentGroup(&parent), kOk);
    EXPECT_EQ(parent, master) << "a new group hangs under the master";
    // Adding a group moves it and does not copy it. It leaves the master, which is why the master
    // counts one child below and not two.
    ASSERT_EQ(fx->addGroup(use), kOk);
    ASSERT_EQ(use->getParentGroup(&parent), kOk);
    EXPECT_EQ(parent, fx);
    ASSERT_EQ(master->getParentGroup(&parent), kOk);
    EXPECT_EQ(parent, nullptr);
    int count = 0;
    ASSERT_EQ(master->getNumGroups(&count), kOk);
    EXPECT_EQ(count, 1);
    ChannelGroup* child = nullptr;
    ASSERT_EQ(fx->getGroup(0, &child), kOk);
    EXPECT_EQ(child, use);
    EXPECT_EQ(fx->getGroup(1, &child), kErrInvalidParam);
    // Six bytes hold five characters of the name and the terminator.
    char name[6];
    ASSERT_EQ(use->getName(name, sizeof(name)), kOk);
    EXPECT_STREQ(name, "FX_Us");

    // use is already a child of fx, so this would close a loop. Adding a group to itself or moving
    // the master would also break the tree, and the master cannot be released.
    EXPECT_EQ(use->addGroup(fx), kErrInvalidParam) << "a cycle";
    EXPECT_EQ(fx->addGroup(fx), kErrInvalidParam);
    EXPECT_EQ(fx->addGroup(master), kErrInvalidParam);
    EXPECT_EQ(master->release(), kErrInvalidParam);
}

TEST_F(ChannelGroupTest, ReleasingAGroupMovesItsChildrenAndChannelsToTheMaster)
{
    ChannelGroup* master = Master();
    ChannelGroup* outer = Group("outer");
    ChannelGroup* inner = Group("inner");
    ASSERT_EQ(outer->addGroup(inner), kOk);
    Sound* ramp = MakeRamp(4000);
    Channel* a = Play(ramp, true);
    Channel* b = Play(ramp, true);
    ASSERT_EQ(a->setChannelGroup(outer), kOk);
    ASSERT_EQ(b->setChannelGroup(outer), kOk);
    int count = 0;
    ASSERT_EQ(outer->getNumChannels(&count), kOk);
    EXPECT_EQ(count, 2);
    // Channels are listed in the order they joined, so index 1 is b.
    Channel* second = nullptr;
    ASSERT_EQ(outer->getChannel(1, &second), kOk);
    EXPECT_EQ(second, b);
    // Silences the group before it goes away. If its volume still applied to the channel, the
    // first output sample would be 0.
    ASSERT_EQ(outer->setVolume(0.0f), kOk);

    ASSERT_EQ(outer->release(), kOk);
    ChannelGroup* group = nullptr;
    ASSERT_EQ(a->getChannelGroup(&group), kOk);
    EXPECT_EQ(group, master);
    ASSERT_EQ(inner->getParentGroup(&group), kOk);
    EXPECT_EQ(group, master);
    // Both channels are counted, although the parent group was checked for one of them only.
    ASSERT_EQ(master->getNumChannels(&count), kOk);
    EXPECT_EQ(count, 2);
    float volume;
    EXPECT_EQ(outer->getVolume(&volume), kErrInvalidHandle);
    EXPECT_EQ(a->setChannelGroup(outer), kErrInvalidHandle);
    // b stays paused, so the output is a alone and can be compared exactly with the ramp's first
    // value.
    ASSERT_EQ(a->setPaused(false), kOk);
    std::vector<float> out = Render(1);
    EXPECT_EQ(out[0], RampValue(0)) << "the released group's volume no longer applies";
    ASSERT_EQ(a->setChannelGroup(nullptr), kOk) << "null is the master";
}

TEST_F(ChannelGroupTest, SettingsAreValidatedAndClamped)
{
    ChannelGroup* group = Group("g");
    EXPECT_EQ(group->setVolume(__builtin_nanf("")), kErrInvalidFloat);
    EXPECT_EQ(group->setPitch(__builtin_inff()), kErrInvalidFloat);
    EXPECT_EQ(group->setAudibilityFactor(__builtin_nanf("")), kErrInvalidFloat);
    // Finite values out of range are accepted and clamped, unlike the non-finite ones above, which
    // are refused: volume 2 reads back as 1 and pitch -1 as 0.
    ASSERT_EQ(group->setVolume(2.0f), kOk);
    float value = 0.0f;
    ASSERT_EQ(group->getVolume(&value), kOk);
    EXPECT_EQ(value, 1.0f);
    ASSERT_EQ(group->setPitch(-1.0f), kOk);
    ASSERT_EQ(group->getPitch(&value), kOk);
    EXPECT_EQ(value, 0.0f);
    ASSERT_EQ(group->setMute(true), kOk);
    bool mute = false;
    ASSERT_EQ(group->getMute(&mute), kOk);
    EXPECT_TRUE(mute);
}

TEST_F(ChannelGroupTest, ManyGroupsGrowTheTableWithoutLosingAny)
{
    std::vector<ChannelGroup*> groups;
    ChannelGroup* parent = Master();
    for (int i = 0; i < 100; ++i)
    {
        ChannelGroup* group = Group(("g" + std::to_string(i)).c_str());
        // Hangs each group under the one before it, so the result is a single chain and not a
        // hundred children of the master.
        ASSERT_EQ(parent->addGroup(group), kOk);
        // Odd positions halve the volume, which makes 50 halvings over 100 groups.
        ASSERT_EQ(group->setVolume(i % 2 == 0 ? 1.0f : 0.5f), kOk);
        groups.push_back(group);
        parent = group;
    }
    char name[8];
    // A group from the middle of the list must still answer with its own name after the later ones
    // were created.
    ASSERT_EQ(groups[77]->getName(name, sizeof(name)), kOk);
    EXPECT_STREQ(name, "g77");
    Sound* ramp = MakeRamp(100);
    Channel* channel = Play(ramp, true);
    // The deepest group, so the channel's volume is multiplied by all hundred on the way up to the
    // master.
    ASSERT_EQ(channel->setChannelGroup(groups.back()), kOk);
    ASSERT_EQ(channel->setPaused(false), kOk);
    std::vector<float> out = Render(1);
    // Halving is exact in floating point, so the product can be compared for equality. A group
    // lost from the chain at an odd position would double the value.
    EXPECT_EQ(out[0], RampValue(0) * (float)(1.0 / (double)(1ull << 50))) << "fifty halvings down a hundred-deep tree";
}
}  // namespace
}  // namespace testing
}  // namespace soundkit
