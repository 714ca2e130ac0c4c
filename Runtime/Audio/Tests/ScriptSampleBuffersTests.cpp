// The shared sample arrays of script readers and script filters: their lengths from the
// sound system's format, the shared array for its own length and a fresh copy for any other,
// new arrays on Recreate, and the audio settings' one instance.
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include "Runtime/Audio/ScriptSampleBuffers.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace script_sample_buffers_tests
{
using namespace audiotest;

namespace
{
// Gives the address of element 0 as floats; the elements are then indexed as one contiguous block.
// It is only meant for arrays of float.
float* Elements(ScriptingArrayPtr array)
{
    return static_cast<float*>(ScriptingArrayElementAddress(array, sizeof(float), 0));
}

// Numbers every element of the array by its index from first on.
void Number(ScriptingArrayPtr array, float first)
{
    // Called with first = 1, element i holds i + 1, so no element is zero and a numbered array
    // can't be mistaken for a freshly zeroed one.
    float* elements = Elements(array);
    for (int32_t i = 0; i < ScriptingArrayLength(array); ++i)
        elements[i] = first + (float)i;
}

// A kit system of its own format, for the filter array's length.
class KitSystem
{
public:
    // Output, format and block size are set before init, which starts the system with them. The
    // checks are EXPECT rather than ASSERT because ASSERT returns from the function, which a
    // constructor does not allow.
    KitSystem(unsigned int bufferLength, int outputChannels, int maxInputChannels)
    {
        EXPECT_EQ(soundkit::System_Create(&m_System), soundkit::kOk);
        EXPECT_EQ(m_System->setOutput(soundkit::kOutputTypeNoSoundNRT), soundkit::kOk);
        EXPECT_EQ(m_System->setSoftwareFormat(kRate, soundkit::kSoundFormatPcmFloat, outputChannels, maxInputChannels,
                                              soundkit::kDspResamplerLinear),
                  soundkit::kOk);
        EXPECT_EQ(m_System->setDSPBufferSize(bufferLength, 4), soundkit::kOk);
        EXPECT_EQ(m_System->init(16, soundkit::kInitNormal, nullptr), soundkit::kOk);
    }
    ~KitSystem() { m_System->release(); }
    // The destructor releases the system, so a copy would release it a second time.
    KitSystem(const KitSystem&) = delete;
    KitSystem& operator=(const KitSystem&) = delete;
    soundkit::System* Get() const { return m_System; }

private:
    soundkit::System* m_System = nullptr;
};

class ScriptSampleBuffersTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, as Open works on what it prepares.
        AudioManagerTest::SetUp();
        Open();
    }
};

TEST_F(ScriptSampleBuffersTest, TheFiltersLengthIsABlockOfTheWidestChannelCount)
{
    struct Case
    {
        const char* what;
        unsigned int bufferLength;
        int outputChannels;
        int maxInputChannels;
        int32_t filterLength;
    };
    // The filter length is the block length times the larger of the two channel counts: 256 * 8 =
    // 2048, 512 * 6 = 3072 and 1024 * 2 = 2048. The first two cases make each side the larger one
    // in turn.
    const Case cases[] = {
        {"inputs wider", 256, 2, 8, 2048},
        {"output wider", 512, 6, 2, 3072},
        {"equal", 1024, 2, 2, 2048},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        KitSystem system(c.bufferLength, c.outputChannels, c.maxInputChannels);
        // Declared after the system, so the buffers are destroyed first while the system they were
        // made from still exists.
        ScriptSampleBuffers buffers(system.Get());
        // The readers' length stays 4096 in every case: unlike the filters' length it does not
        // follow the format.
        EXPECT_EQ(buffers.GetPCMReaderLength(), 4096);
        EXPECT_EQ(buffers.GetFilterLength(), c.filterLength);
        // The tests hold the matching lock whenever they fetch an array and while they use its
        // elements.
        Mutex::AutoLock filterLock(buffers.GetFilterLock());
        EXPECT_EQ(ScriptingArrayLength(buffers.GetFilterArray(c.filterLength)), c.filterLength);
    }
    // Without a system there are no filter samples; the readers' array is there.
    ScriptSampleBuffers buffers(nullptr);
    EXPECT_EQ(buffers.GetFilterLength(), 0);
    Mutex::AutoLock readerLock(buffers.GetPCMReaderLock());
    EXPECT_EQ(ScriptingArrayLength(buffers.GetPCMReaderArray(4096)), 4096);
}

TEST_F(ScriptSampleBuffersTest, TheSharedLengthGetsTheSharedArrayAndAnyOtherACopyKeptForItsLength)
{
    KitSystem system(256, 2, 8);
    ScriptSampleBuffers buffers(system.Get());
    // Both getters have the same signature, so one loop can run the same steps on the readers' and
    // the filters' arrays through a member pointer.
    typedef ScriptingArrayPtr (ScriptSampleBuffers::*Getter)(int32_t);
    struct Case
    {
        const char* what;
        Mutex& lock;
        Getter get;
        int32_t shared;
        bool filled;  // another length starts with the shared values
    };
    // The shared filter length follows from the system above: 256 frames times 8 input channels is
    // 2048.
    const Case cases[] = {
        {"readers", buffers.GetPCMReaderLock(), &ScriptSampleBuffers::GetPCMReaderArray, 4096, true},
        {"filters", buffers.GetFilterLock(), &ScriptSampleBuffers::GetFilterArray, 2048, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Mutex::AutoLock lock(c.lock);
        ScriptingArrayPtr shared = (buffers.*c.get)(c.shared);
        ASSERT_EQ(ScriptingArrayLength(shared), c.shared);
        EXPECT_EQ((buffers.*c.get)(c.shared), shared) << "twice the same object";
        Number(shared, 1.0f);

        ScriptingArrayPtr shorter = (buffers.*c.get)(1000);
        ASSERT_EQ(ScriptingArrayLength(shorter), 1000);
        EXPECT_NE(shorter, shared);
        // A reader's array of 1000 starts with the first 1000 shared values, 1 to 1000; a filter's
        // starts with zeros although its shared array was numbered too.
        for (int32_t i = 0; i < 1000; ++i)
            ASSERT_EQ(Elements(shorter)[i], c.filled ? 1.0f + (float)i : 0.0f) << i;
        // Writing into a copy leaves the shared array as it was.
        Elements(shorter)[0] = -7.0f;
        EXPECT_EQ(Elements(shared)[0], 1.0f);
        // The copy serves the next call of its length, a reader's filled from the shared array again.
        ScriptingArrayPtr again = (buffers.*c.get)(1000);
        EXPECT_EQ(again, shorter) << "kept for its length";
        // The -7 written above tells the two kinds apart. A reader's copy is filled again on each
        // request, so element 0 is back to 1, while a filter's array comes back untouched and
        // still holds -7.
        EXPECT_EQ(Elements(again)[0], c.filled ? 1.0f : -7.0f);

        // A longer one (a reader's) starts with all shared values; the rest is zero.
        ScriptingArrayPtr longer = (buffers.*c.get)(c.shared + 100);
        ASSERT_EQ(ScriptingArrayLength(longer), c.shared + 100);
        EXPECT_NE(longer, shorter) << "another length, another array";
        // For readers the length is 4196: elements 0 to 4095 hold 1 to 4096 and the last 100 are
        // zero, so the fill stops at the end of the shared array. For filters all 2148 elements
        // are zero.
        for (int32_t i = 0; i < c.shared + 100; ++i)
            ASSERT_EQ(Elements(longer)[i], c.filled && i < c.shared ? 1.0f + (float)i : 0.0f) << i;
        EXPECT_EQ((buffers.*c.get)(c.shared), shared) << "the shared array was not replaced";
        // A length of zero is a valid request and gives an empty array.
        EXPECT_EQ(ScriptingArrayLength((buffers.*c.get)(0)), 0);
    }
}

TEST_F(ScriptSampleBuffersTest, RecreateMakesNewZeroedArrays)
{
    KitSystem first(256, 2, 8);
    // The second system changes the filter length from 256 * 8 = 2048 to 512 * 2 = 1024, while the
    // readers' length stays the same.
    KitSystem second(512, 2, 2);
    ScriptSampleBuffers buffers(first.Get());
    ScriptingArrayPtr reader;
    ScriptingArrayPtr filter;
    {
        // This block ends before Recreate, so the test holds neither lock while the arrays are
        // replaced. Both places that need the two locks take the filter's first and the reader's
        // second.
        Mutex::AutoLock filterLock(buffers.GetFilterLock());
        Mutex::AutoLock readerLock(buffers.GetPCMReaderLock());
        reader = buffers.GetPCMReaderArray(4096);
        filter = buffers.GetFilterArray(2048);
        // Both arrays are filled with nonzero values, so zeros found after Recreate can't be left
        // over from here.
        Number(reader, 1.0f);
        Number(filter, 1.0f);
    }
    buffers.Recreate(second.Get());
    EXPECT_EQ(buffers.GetPCMReaderLength(), 4096);
    EXPECT_EQ(buffers.GetFilterLength(), 1024);
    Mutex::AutoLock filterLock(buffers.GetFilterLock());
    Mutex::AutoLock readerLock(buffers.GetPCMReaderLock());
    ScriptingArrayPtr newReader = buffers.GetPCMReaderArray(4096);
    ScriptingArrayPtr newFilter = buffers.GetFilterArray(1024);
    // The reader's length did not change, so only the object's identity shows that its array was
    // really made anew.
    EXPECT_NE(newReader, reader);
    EXPECT_NE(newFilter, filter);
    ASSERT_EQ(ScriptingArrayLength(newFilter), 1024);
    for (int32_t i = 0; i < 4096; ++i)
        ASSERT_EQ(Elements(newReader)[i], 0.0f) << i;
    for (int32_t i = 0; i < 1024; ++i)
        ASSERT_EQ(Elements(newFilter)[i], 0.0f) << i;
}

TEST_F(ScriptSampleBuffersTest, TheAudioSettingsHoldOneInstanceThatTheLoadedClassesRemake)
{
    ScriptSampleBuffers* buffers = m_Manager->GetScriptSampleBuffers();
    ASSERT_NE(buffers, nullptr);
    EXPECT_EQ(m_Manager->GetScriptSampleBuffers(), buffers);
    EXPECT_EQ(buffers->GetFilterLength(), (int32_t)BlockLength() * 8) << "the manager's systems take eight input channels";
    ScriptingArrayPtr reader;
    {
        Mutex::AutoLock lock(buffers->GetPCMReaderLock());
        reader = buffers->GetPCMReaderArray(4096);
    }
    // The call keeps the ScriptSampleBuffers object and replaces the arrays inside it, so pointers
    // to the object stay valid while an array fetched earlier is no longer the shared one.
    AudioManager::RecreateScriptSampleBuffers();
    EXPECT_EQ(m_Manager->GetScriptSampleBuffers(), buffers);
    Mutex::AutoLock lock(buffers->GetPCMReaderLock());
    EXPECT_NE(buffers->GetPCMReaderArray(4096), reader);
}

TEST_F(ScriptSampleBuffersTest, WithAudioDisabledNothingIsMade)
{
    StoredDisabled stored;
    // The manager is switched to disabled by reading stored settings, the way a project's settings
    // would reach it. The buffers must be built after this to see the disabled state.
    managertest::ConvertingReadFrom(*m_Manager, stored);
    ASSERT_TRUE(m_Manager->IsAudioDisabled());
    ScriptSampleBuffers buffers(System());
    EXPECT_EQ(buffers.GetPCMReaderLength(), 0);
    EXPECT_EQ(buffers.GetFilterLength(), 0);
    // Every request is then served by the array kept for its length.
    Mutex::AutoLock lock(buffers.GetPCMReaderLock());
    // With a shared length of 0, even 4096 counts as another length, and the caller still gets an
    // array of the size it asked for.
    ScriptingArrayPtr first = buffers.GetPCMReaderArray(4096);
    EXPECT_EQ(ScriptingArrayLength(first), 4096);
    EXPECT_EQ(ScriptingArrayLength(buffers.GetPCMReaderArray(512)), 512);
}
}  // namespace
}  // namespace script_sample_buffers_tests
