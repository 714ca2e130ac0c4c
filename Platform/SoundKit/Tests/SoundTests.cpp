// Sounds: creation from memory, lengths, formats and direct access to the PCM bytes.
#include <string.h>

#include <thread>

#include "Platform/SoundKit/Tests/SoundKitTestSupport.h"

namespace soundkit
{
namespace testing
{
namespace
{
// Runs on the default options: stereo, blocks of 1024 frames and a sink of 65536 frames.
class SoundTest : public KitFixture
{
protected:
    void SetUp() override { Start(); }

    // Unlike MakeSound, length is in bytes here, and no sound is created, so a test can alter
    // fields before it calls createSound itself.
    CreateSoundExInfo Info(SoundFormat format, int channels, int rate, unsigned int length)
    {
        CreateSoundExInfo exinfo;
        memset(&exinfo, 0, sizeof(exinfo));
        exinfo.cbsize = sizeof(exinfo);
        exinfo.format = format;
        exinfo.numchannels = channels;
        exinfo.defaultfrequency = rate;
        exinfo.length = length;
        return exinfo;
    }
};

TEST_F(SoundTest, LengthIsInFramesMillisecondsRoundedDownAndBytes)
{
    // 1000 frames at 44100 Hz last 22.67 ms, and at 2 channels of 2 bytes they take 4000 bytes.
    Sound* sound = MakeSound(kSoundFormatPcm16, 2, 44100, 1000);
    unsigned int length = 0;
    ASSERT_EQ(sound->getLength(&length, kTimeUnitPcm), kOk);
    EXPECT_EQ(length, 1000u);
    ASSERT_EQ(sound->getLength(&length, kTimeUnitMs), kOk);
    EXPECT_EQ(length, 22u) << "22.67 ms";
    ASSERT_EQ(sound->getLength(&length, kTimeUnitPcmBytes), kOk);
    EXPECT_EQ(length, 4000u);
    // A unit that getLength does not know is an error, not a length of 0.
    EXPECT_EQ(sound->getLength(&length, (TimeUnit)0x40), kErrInvalidParam);
    EXPECT_EQ(sound->getLength(nullptr, kTimeUnitPcm), kErrInvalidParam);
}

TEST_F(SoundTest, FormatDefaultsAndOpenStateDescribeTheSound)
{
    CreateSoundExInfo exinfo = Info(kSoundFormatPcm24, 2, 22050, 600);
    int marker = 0;
    exinfo.userdata = &marker;
    Sound* sound = nullptr;
    ASSERT_EQ(m_System->createSound(nullptr, kOpenUser | kNonBlocking | k3D, &exinfo, &sound), kOk);
    SoundType type;
    SoundFormat format;
    int channels = 0, bits = 0;
    ASSERT_EQ(sound->getFormat(&type, &format, &channels, &bits), kOk);
    EXPECT_EQ(type, kSoundTypeUser);
    EXPECT_EQ(format, kSoundFormatPcm24);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(bits, 24);
    // The starting values differ from the expected ones, pan 1 against 0 for instance, so a call
    // that wrote nothing would fail. The state and the subsound count below are prepared in the
    // same way.
    float frequency = 0, volume = 0, pan = 1;
    int priority = 0;
    ASSERT_EQ(sound->getDefaults(&frequency, &volume, &pan, &priority), kOk);
    EXPECT_EQ(frequency, 22050.0f);
    EXPECT_EQ(volume, 1.0f);
    EXPECT_EQ(pan, 0.0f);
    EXPECT_EQ(priority, 128);
    OpenState state = kOpenStateLoading;
    ASSERT_EQ(sound->getOpenState(&state, nullptr, nullptr, nullptr), kOk);
    EXPECT_EQ(state, kOpenStateReady) << "memory sounds are ready at once, non-blocking or not";
    void* userData = nullptr;
    ASSERT_EQ(sound->getUserData(&userData), kOk);
    EXPECT_EQ(userData, &marker) << "the creation info's user data";
    int subSounds = -1;
    ASSERT_EQ(sound->getNumSubSounds(&subSounds), kOk);
    EXPECT_EQ(subSounds, 0);
    // Starts as a valid pointer to show that a failed getSubSound clears its result and does not
    // leave the old value there.
    Sound* sub = sound;
    EXPECT_EQ(sound->getSubSound(0, &sub), kErrInvalidParam);
    EXPECT_EQ(sub, nullptr);
    unsigned int length = 0;
    ASSERT_EQ(sound->getLength(&length, kTimeUnitPcm), kOk);
    // Stereo PCM24 takes 2 × 3 = 6 bytes a frame.
    EXPECT_EQ(length, 100u) << "600 bytes of 6-byte frames";
}

TEST_F(SoundTest, RawMemoryIsCopiedFromItsOffset)
{
    // The two 99s fill the 4 bytes that the offset skips. The 12 bytes of length after them are
    // the six samples from 1000 to 6000, so a 99 in the output would mean that the offset was
    // ignored.
    int16_t bytes[8] = {99, 99, 1000, 2000, 3000, 4000, 5000, 6000};
    CreateSoundExInfo exinfo = Info(kSoundFormatPcm16, 1, 48000, 12);
    exinfo.fileoffset = 4;
    Sound* sound = nullptr;
    ASSERT_EQ(m_System->createSound(reinterpret_cast<const char*>(bytes), kOpenMemory | kOpenRaw, &exinfo, &sound), kOk);
    // This is the first sample of the sound; if the kit still read the caller's memory, frame 0
    // would play 0 and not 1000.
    bytes[2] = 0;  // the kit holds its own copy
    SoundType type;
    ASSERT_EQ(sound->getFormat(&type, nullptr, nullptr, nullptr), kOk);
    EXPECT_EQ(type, kSoundTypeRaw);
    Play(sound);
    std::vector<float> out = Render(1);
    // The mix is interleaved stereo, so 2 * k is the left sample of frame k. PCM16 is divided by
    // 32768, and the frame after the sixth must be silent.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(out[2 * k], (float)(1000 * (k + 1)) / 32768.0f) << k;
    EXPECT_EQ(out[2 * 6], 0.0f);
}

// One createSound call and its expected result. The fields from cbsize to length fill the creation
// info, which is passed only when withInfo is true.
struct CreateCase
{
    const char* name;
    Mode mode;
    bool withInfo;
    int cbsize;
    SoundFormat format;
    int channels;
    int rate;
    unsigned int length;
    Result expected;
};

class CreateSoundTest : public SoundTest, public ::testing::WithParamInterface<CreateCase>
{
};

TEST_P(CreateSoundTest, AnswersItsResult)
{
    const CreateCase& c = GetParam();
    CreateSoundExInfo exinfo = Info(c.format, c.channels, c.rate, c.length);
    exinfo.cbsize = c.cbsize;
    // 64 zero bytes carry no file header, which is what MemoryOfNoKnownType needs to get a format
    // error.
    static const uint8_t data[64] = {};
    // An invalid pointer that is never followed; it shows that a failed call writes null to its
    // result.
    Sound* sound = reinterpret_cast<Sound*>(1);
    // Every mode without kOpenMemory gets this name, user sounds included. MissingFile relies on
    // there being no such file.
    const char* source = (c.mode & kOpenMemory) != 0 ? reinterpret_cast<const char*>(data) : "sounds/any.wav";
    EXPECT_EQ(m_System->createSound(source, c.mode, c.withInfo ? &exinfo : nullptr, &sound), c.expected);
    EXPECT_EQ(sound == nullptr, c.expected != kOk);
}

const int kInfoSize = (int)sizeof(CreateSoundExInfo);
// The failing kOpenUser rows stay close to the valid UserSample, so the result points at what was
// changed. Nine channels are a format error while none is an invalid parameter, and LessThanAFrame
// gives 3 bytes where a stereo PCM16 frame takes 4.
const CreateCase kCreateCases[] = {
    {"UserSample", kOpenUser | kCreateSample, true, kInfoSize, kSoundFormatPcm16, 1, 8000, 64, kOk},
    {"CompressedSampleOfPcmStaysPcm", kOpenUser | kCreateCompressedSample, true, kInfoSize, kSoundFormatPcm8, 1, 8000, 64, kOk},
    {"UserStream", kOpenUser | kCreateStream, true, kInfoSize, kSoundFormatPcm16, 1, 8000, 64, kOk},
    {"MissingFile", kDefault, true, kInfoSize, kSoundFormatPcm16, 1, 8000, 64, kErrFileNotFound},
    {"MemoryOfNoKnownType", kOpenMemory, true, kInfoSize, kSoundFormatPcm16, 1, 8000, 64, kErrFormat},
    {"TwoWaysToKeepTheData", kOpenUser | kCreateSample | kCreateStream, true, kInfoSize, kSoundFormatPcm16, 1, 8000, 64,
     kErrInvalidParam},
    {"MissingInfo", kOpenUser, false, kInfoSize, kSoundFormatPcm16, 1, 8000, 64, kErrInvalidParam},
    {"WrongInfoSize", kOpenUser, true, kInfoSize - 8, kSoundFormatPcm16, 1, 8000, 64, kErrInvalidParam},
    {"NoFormat", kOpenUser, true, kInfoSize, kSoundFormatNone, 1, 8000, 64, kErrFormat},
    {"TooManyChannels", kOpenUser, true, kInfoSize, kSoundFormatPcm16, 9, 8000, 64, kErrFormat},
    {"NoChannels", kOpenUser, true, kInfoSize, kSoundFormatPcm16, 0, 8000, 64, kErrInvalidParam},
    {"NoRate", kOpenUser, true, kInfoSize, kSoundFormatPcm16, 1, 0, 64, kErrInvalidParam},
    {"LessThanAFrame", kOpenUser, true, kInfoSize, kSoundFormatPcm16, 2, 8000, 3, kErrInvalidParam},
};

INSTANTIATE_TEST_SUITE_P(Cases, CreateSoundTest, ::testing::ValuesIn(kCreateCases),
                         [](const ::testing::TestParamInfo<CreateCase>& info) { return std::string(info.param.name); });

TEST_F(SoundTest, LockPastTheEndWrapsIntoASecondPart)
{
    Sound* sound = MakeSound(kSoundFormatPcm16, 1, 48000, 100);  // 200 bytes
    void *p1 = nullptr, *p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    // The range 150 to 250 passes the end at 200, so 50 bytes come from the end and the other 50
    // from the start.
    ASSERT_EQ(sound->lock(150, 100, &p1, &p2, &l1, &l2), kOk);
    EXPECT_EQ(l1, 50u);
    EXPECT_EQ(l2, 50u);
    EXPECT_EQ(l1 + l2, 100u);
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(p1) - static_cast<uint8_t*>(p2), 150) << "the second part is the sound's start";
    // Different fill values let the second lock show which part went where.
    memset(p1, 0x11, l1);
    memset(p2, 0x22, l2);
    ASSERT_EQ(sound->unlock(p1, p2, l1, l2), kOk);

    // A lock that does not wrap gives a null second part of length 0. Bytes 50 to 149 lay outside
    // the first lock and must still be the zeros of a new user sound.
    ASSERT_EQ(sound->lock(0, 200, &p1, &p2, &l1, &l2), kOk);
    EXPECT_EQ(l1, 200u);
    EXPECT_EQ(l2, 0u);
    EXPECT_EQ(p2, nullptr);
    const uint8_t* bytes = static_cast<const uint8_t*>(p1);
    EXPECT_EQ(bytes[0], 0x22);
    EXPECT_EQ(bytes[49], 0x22);
    EXPECT_EQ(bytes[50], 0x00);
    EXPECT_EQ(bytes[149], 0x00);
    EXPECT_EQ(bytes[150], 0x11);
    EXPECT_EQ(bytes[199], 0x11);
    ASSERT_EQ(sound->unlock(p1, p2, l1, l2), kOk);
}

TEST_F(SoundTest, LockRefusesBadRangesAndUnlockRefusesWhatWasNotLocked)
{
    Sound* sound = MakeSound(kSoundFormatPcm16, 1, 48000, 100);
    void *p1 = nullptr, *p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    // The sound has 200 bytes, so offset 200 is already past the last one.
    EXPECT_EQ(sound->lock(200, 10, &p1, &p2, &l1, &l2), kErrInvalidParam);
    EXPECT_EQ(sound->lock(0, 0, &p1, &p2, &l1, &l2), kErrInvalidParam);
    // Bytes 150 to 250 would need two parts, and with no pointer for the second the lock is
    // refused as a whole.
    EXPECT_EQ(sound->lock(150, 100, &p1, nullptr, &l1, nullptr), kErrInvalidParam) << "a wrap needs the second part";
    EXPECT_EQ(sound->unlock(p1, nullptr, 4, 0), kErrInvalidParam) << "nothing is locked";

    // Only the length is cut, from 1000 to 200; it does not wrap round onto bytes already covered.
    ASSERT_EQ(sound->lock(0, 1000, &p1, &p2, &l1, &l2), kOk);
    EXPECT_EQ(l1, 200u) << "a length past the sound is the whole sound";
    // Starts as kOk so that the error can only come from the other thread's call. A lock belongs
    // to the thread that took it, and join makes the result ready to read.
    Result fromOtherThread = kOk;
    std::thread other([&] { fromOtherThread = sound->unlock(p1, p2, l1, l2); });
    other.join();
    EXPECT_EQ(fromOtherThread, kErrInvalidParam);
    int outside = 0;
    // A pointer outside the sound is refused as well. Neither refusal drops the lock, since the
    // matching unlock below still succeeds.
    EXPECT_EQ(sound->unlock(&outside, nullptr, 4, 0), kErrInvalidParam);
    EXPECT_EQ(sound->unlock(p1, p2, l1, l2), kOk);
}

TEST_F(SoundTest, ReleasingALockedSoundDropsTheLock)
{
    Sound* sound = MakeSound(kSoundFormatPcm16, 1, 48000, 100);
    void *p1 = nullptr, *p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    ASSERT_EQ(sound->lock(0, 10, &p1, &p2, &l1, &l2), kOk);
    // The release succeeds although the lock is still held, and the late unlock then fails on the
    // handle and not on its arguments.
    ASSERT_EQ(sound->release(), kOk);
    EXPECT_EQ(sound->unlock(p1, p2, l1, l2), kErrInvalidHandle);
    // The mixer can still take every record's lock: rendering does not wait forever.
    Sound* next = MakeRamp(10);
    Play(next);
    std::vector<float> out = Render(1);
    EXPECT_EQ(out[0], RampValue(0));
}

TEST_F(SoundTest, LoopPointsAreValidated)
{
    Sound* sound = MakeSound(kSoundFormatPcm16, 1, 1000, 100);
    // The start must lie before the end, and the end is the last frame played, so 100 is one too
    // many for a sound of 100 frames.
    EXPECT_EQ(sound->setLoopPoints(10, kTimeUnitPcm, 10, kTimeUnitPcm), kErrInvalidParam);
    EXPECT_EQ(sound->setLoopPoints(10, kTimeUnitPcm, 100, kTimeUnitPcm), kErrInvalidParam);
    EXPECT_EQ(sound->setLoopPoints(0, (TimeUnit)0x40, 50, kTimeUnitPcm), kErrInvalidParam);
    EXPECT_EQ(sound->setLoopPoints(0, kTimeUnitMs, 99, kTimeUnitMs), kOk) << "ms at 1000 Hz are frames";
    // 198 bytes of mono PCM16 are frame 99, the last valid end.
    EXPECT_EQ(sound->setLoopPoints(0, kTimeUnitPcmBytes, 198, kTimeUnitPcmBytes), kOk);
}

TEST_F(SoundTest, ReleasedSoundsAnswerInvalidHandle)
{
    Sound* sound = MakeRamp(10);
    ASSERT_EQ(sound->release(), kOk);
    EXPECT_EQ(sound->release(), kErrInvalidHandle);
    void* userData;
    EXPECT_EQ(sound->getUserData(&userData), kErrInvalidHandle);
    // Made after the release so that it can take over the freed record. The old handle must stay
    // invalid even then, while the new one works.
    Sound* again = MakeRamp(10);
    EXPECT_NE(again, sound) << "a reused record has a new generation";
    EXPECT_EQ(sound->getUserData(&userData), kErrInvalidHandle);
    EXPECT_EQ(again->getUserData(&userData), kOk);
}
}  // namespace
}  // namespace testing
}  // namespace soundkit
