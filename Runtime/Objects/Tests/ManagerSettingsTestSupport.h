#pragma once
// Test support for the project-wide managers: hex fixtures, object round trips over every
// binary kind, converting reads from data an older (or hand-made) layout wrote, and a log
// echo for death tests.

#include <gtest/gtest.h>

#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/IIMGUI.h"
#include "Runtime/Core/Managers/AsyncReadManager.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Objects/BaseObjects/BehaviourManager.h"
#include "Runtime/Objects/Persistence/InstanceIDMap.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"
#include "Runtime/Objects/Serialize/TypeConversions.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

// [SECTION] Stand-ins for classes the managers name but that are not built here: each
// is a plain named object whose row derives from the real class (class IDs 901700 on).
class ManagerTestTexture2D : public NamedObject
{
    MORVA_OBJECT_CLASS(ManagerTestTexture2D, NamedObject)
public:
    ManagerTestTexture2D(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode) {}
};
class ManagerTestFont : public NamedObject
{
    MORVA_OBJECT_CLASS(ManagerTestFont, NamedObject)
public:
    ManagerTestFont(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode) {}
};
class ManagerTestMaterial : public NamedObject
{
    MORVA_OBJECT_CLASS(ManagerTestMaterial, NamedObject)
public:
    ManagerTestMaterial(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode) {}
};
// Both note the order in which they wake (AwakeOrder).
class ManagerTestScript : public NamedObject
{
    MORVA_OBJECT_CLASS(ManagerTestScript, NamedObject)
public:
    ManagerTestScript(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode) {}
    void AwakeAfterLoad(int mode) override;
};
class ManagerTestAsset : public NamedObject
{
    MORVA_OBJECT_CLASS(ManagerTestAsset, NamedObject)
public:
    ManagerTestAsset(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode) {}
    void AwakeAfterLoad(int mode) override;
};

namespace managertest
{
    // Instance IDs of ManagerTestAsset and ManagerTestScript objects in the order they woke.
    std::vector<InstanceID>& AwakeOrder();

    // A graphics device that counts the plug-in brackets and what ran between them.
    class FakeGfxDevice : public GfxDeviceNull
    {
    public:
        void InvalidateState() override { calls.push_back("invalidate"); }
        void BeforeNativePluginCall() override
        {
            calls.push_back("before");
            GfxDevice::BeforeNativePluginCall();
        }
        void AfterNativePluginCall() override
        {
            calls.push_back("after");
            GfxDevice::AfterNativePluginCall();
        }
        std::vector<std::string> calls;
    };

    // Installs the device as the current one for the scope.
    class ScopedGfxDevice
    {
    public:
        explicit ScopedGfxDevice(GfxDevice* device) { SetGfxDevice(device); }
        ~ScopedGfxDevice() { SetGfxDevice(nullptr); }
    };

    // The GUI module's cursor state, as far as the managers reach it.
    class FakeIMGUI : public IIMGUI
    {
    public:
        void SetDefaultCursor(Texture2D* texture, const Vector2f& hotspot) override
        {
            ++calls;
            lastTexture = texture;
            lastHotspot = hotspot;
        }
        void ClearDeveloperConsole() override { ++consoleClears; }
        ScriptingClass* GetGUIStyleClass() override { return styleClass; }
        ScriptingClass* styleClass = nullptr;
        bool DoGUI(int displayIndex, ObjectGUIState& state, int layoutType, int skinMode, ScriptingMethodDescriptor* onGUI,
                   uint8_t, int32_t instanceID) override
        {
            ++guiCalls;
            lastGUICall = GUICall{displayIndex, &state, layoutType, skinMode, onGUI, instanceID};
            return guiAnswer;
        }
        struct GUICall
        {
            int displayIndex = 0;
            ObjectGUIState* state = nullptr;
            int layoutType = 0;
            int skinMode = 0;
            ScriptingMethodDescriptor* onGUI = nullptr;
            int32_t instanceID = 0;
        };
        int guiCalls = 0;
        GUICall lastGUICall;
        bool guiAnswer = false;
        int32_t GetGUITargetDisplayMask(ScriptingClass* scriptClass) override
        {
            lastScriptClass = scriptClass;
            return targetDisplays;
        }
        // The GUI list: a manager's lists serve (the node is linked while listed).
        void RegisterGUIBehaviour(BehaviourListNode& node) override { guiList->AddBehaviour(node, 0); }
        int calls = 0;
        int consoleClears = 0;
        int32_t targetDisplays = 1;
        ScriptingClass* lastScriptClass = nullptr;
        std::unique_ptr<BehaviourManager> guiList = std::make_unique<BehaviourManager>();
        Texture2D* lastTexture = nullptr;
        Vector2f lastHotspot{0.0f, 0.0f};
    };

    // Bytes from hex digits; spaces, line breaks and "|" separators are ignored.
    inline std::vector<uint8_t> Hex(const char* text)
    {
        std::vector<uint8_t> bytes;
        int high = -1;
        for (const char* p = text; *p != 0; ++p)
        {
            if (!isxdigit((unsigned char)*p))
                continue;
            const int digit = isdigit((unsigned char)*p) ? *p - '0' : tolower((unsigned char)*p) - 'a' + 10;
            if (high < 0)
                high = digit;
            else
            {
                bytes.push_back((uint8_t)(high * 16 + digit));
                high = -1;
            }
        }
        EXPECT_LT(high, 0) << "odd number of hex digits";
        return bytes;
    }

    inline std::string ToHex(const std::vector<uint8_t>& bytes)
    {
        std::string out;
        char digits[4];
        for (size_t i = 0; i < bytes.size(); ++i)
        {
            snprintf(digits, sizeof(digits), "%02x", bytes[i]);
            out += digits;
            out += (i % 16 == 15) ? '\n' : ' ';
        }
        return out;
    }

    using serializetest::ReadObject;
    using serializetest::TreeOf;
    using serializetest::WriteObject;

    inline std::string DumpTreeOf(Object& object)
    {
        return DumpTypeTree(TreeOf(object)).c_str();
    }

    // The object's data in the other byte order, as a big-endian file holds it.
    inline std::vector<uint8_t> SwappedBytesOf(Object& object)
    {
        std::vector<uint8_t> bytes = WriteObject(object);
        EXPECT_TRUE(SwapObjectDataByTree(TreeOf(object), bytes.data(), bytes.size()));
        return bytes;
    }

    using serializetest::ConvertingRead;

    // Reads a value (a structure standing for an older layout, its root typed with the
    // class name) into the object by field name.
    template<class Stored>
    void ConvertingReadFrom(Object& object, Stored& stored)
    {
        TypeTree tree;
        GenerateTypeTree(stored, "Base", tree);
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteValueToMemory(stored, bytes);
        ConvertingRead(object, tree, serializetest::ToVector(bytes));
    }

    // Remaps every reference through a function, writing the answers back.
    class FunctionRemapper : public GenerateIDFunctor
    {
    public:
        typedef InstanceID (*Function)(InstanceID);
        explicit FunctionRemapper(Function function) : m_Function(function) {}
        InstanceID GenerateInstanceID(InstanceID oldID, uint32_t) override
        {
            visited.push_back(oldID);
            return m_Function(oldID);
        }
        std::vector<InstanceID> visited;

    private:
        Function m_Function;
    };

    inline std::vector<InstanceID> RemapObject(Object& object, FunctionRemapper::Function function)
    {
        FunctionRemapper remapper(function);
        RemapPPtrTransfer transfer(kNoTransferFlags, true, &remapper);
        object.TransferRemapPPtr(transfer);
        return remapper.visited;
    }

    // Inside a death test: every log message also goes to standard error, where the death
    // test looks for it.
    class LogToStandardError
    {
    public:
        LogToStandardError() { GetEngineCallbacks().logCallbacks.Register(Echo); }
        ~LogToStandardError() { GetEngineCallbacks().logCallbacks.Unregister(Echo); }

    private:
        static void Echo(const core::string& message, const core::string&, int, bool)
        {
            fprintf(stderr, "%s\n", message.c_str());
            fflush(stderr);
        }
    };

    // Destroys the object at the end of the scope.
    template<class T>
    class ScopedObject
    {
    public:
        ScopedObject() : m_Object(CreateTestObject<T>()) {}
        ~ScopedObject() { DeleteObjectInternal(m_Object); }
        ScopedObject(const ScopedObject&) = delete;
        ScopedObject& operator=(const ScopedObject&) = delete;
        T* operator->() const { return m_Object; }
        T& operator*() const { return *m_Object; }
        T* get() const { return m_Object; }

    private:
        T* m_Object;
    };

    // [SECTION] Files: a persistent manager of the test's own (IDs far above any other
    // live object's) and a folder for the files the test writes. Objects loaded from
    // those files are destroyed afterwards, then the process manager comes back.
    class ManagerFileTest : public ::testing::Test
    {
    protected:
        enum : InstanceID { kFirstHighestID = 300000000 };

        void SetUp() override
        {
            m_Previous = SetPersistentManagerForTests(nullptr);
            m_Manager = MORVA_NEW(PathNamePersistentManager, kMemSerialization)(2);
            m_Manager->GetInstanceIDMap().SetHighestID(kFirstHighestID);
            m_Folder = std::filesystem::temp_directory_path() /
                       ("morva_managers_" + std::to_string(getpid()) + "_" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
            std::filesystem::remove_all(m_Folder);
            std::filesystem::create_directories(m_Folder);
            AwakeOrder().clear();
        }

        void TearDown() override
        {
            for (const std::string& path : m_Paths)
            {
                dynamic_array<InstanceID> loaded(kMemTempAlloc);
                m_Manager->GetLoadedInstanceIDsAtPath(core::string(path.c_str()), loaded);
                for (InstanceID id : loaded)
                    DeleteObjectInternal(Object::IDToPointer(id));
            }
            MORVA_DELETE(m_Manager, kMemSerialization);
            SetPersistentManagerForTests(m_Previous);
            if (m_Previous != nullptr)
                RegisterTypeConversions();
            for (const std::string& file : m_Files)
                AsyncReadManager::CloseCachedFile(core::string(file.c_str()));
            std::error_code ignored;
            std::filesystem::remove_all(m_Folder, ignored);
        }

        PersistentManager& Manager() { return *m_Manager; }

        // Writes a file of one new object of each class under its local ID (made and
        // destroyed here) at a path of the folder; answers that path. name is the path
        // the persistent manager knows the file by (its own path when empty).
        std::string WriteFile(const char* fileName, const std::map<int64_t, const TypeRecord*>& content,
                              const char* name = "")
        {
            const std::string file = (m_Folder / fileName).string();
            SerializedFileWriter writer;
            const int index = writer.AddFile(file.c_str());
            std::vector<Object*> made;
            for (const auto& [localID, type] : content)
            {
                Object* object = Object::CreateInstanceOfType(type, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
                EXPECT_NE(object, nullptr) << type->className;
                if (object == nullptr)
                    continue;
                made.push_back(object);
                EXPECT_TRUE(writer.AddObject(index, *object, localID));
            }
            EXPECT_TRUE(writer.WriteToDisk(index, file.c_str()));
            for (Object* object : made)
                DeleteObjectInternal(object);
            m_Files.push_back(file);
            const std::string known = name[0] != 0 ? name : file;
            if (name[0] != 0)
                m_Manager->SetPathRemap(core::string(name), core::string(file.c_str()));
            m_Paths.push_back(known);
            return known;
        }

        InstanceID IDOf(const std::string& path, int64_t localID)
        {
            return m_Manager->GetInstanceIDFromPathAndPathID(core::string(path.c_str()), localID);
        }

    private:
        PersistentManager* m_Previous = nullptr;
        PersistentManager* m_Manager = nullptr;
        std::filesystem::path m_Folder;
        std::vector<std::string> m_Files;  // on disk
        std::vector<std::string> m_Paths;  // as the manager knows them
    };
}
