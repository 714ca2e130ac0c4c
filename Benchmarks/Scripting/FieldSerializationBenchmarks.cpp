// Script fields through the cached command lists against a hand-written reader and writer of
// the same fields over the same CachedReader / CachedWriter: 500 objects of a 20-field class
// (ints, floats, a Vector3, a string, a reference), 10,000 fields per iteration (aim: at most
// 1.5x each). The "builds" counter is the number of command caches built while measuring
// (aim: 0, the class's lists are built by the first object). Reads make 500 managed strings
// an iteration, so each read starts from a collected heap: the collector's state would
// otherwise weigh more than the fields.
#include <benchmark/benchmark.h>

#include <string.h>

#include <vector>

#include "Benchmarks/Quorax/ScriptingManagerStart.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Vector.h"
#include "Platform/Quorax/Quorax.h"
#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"
#include "Runtime/Objects/Serialize/BinaryReadTransfer.h"
#include "Runtime/Objects/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Objects/Serialize/MemoryCacheWriter.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ManagedScriptCache.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Serialization/SerializationCommands.h"

using namespace quorax;

namespace Bench
{
    class Twenty final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Twenty, "Bench", "Twenty", MorvaEngine::ManagedBehaviour)

    public:
        int32_t i0, i1, i2, i3, i4, i5, i6, i7, i8, i9, i10, i11;
        float f0, f1, f2, f3, f4;
        MorvaEngine::Vector3 position;
        Ref<System::String> name;
        Ref<MorvaEngine::Object> target;
    };
}

QUORAX_REGISTER(Bench::Twenty, "Bench.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(i0); QUORAX_FIELD(i1); QUORAX_FIELD(i2); QUORAX_FIELD(i3); QUORAX_FIELD(i4); QUORAX_FIELD(i5);
    QUORAX_FIELD(i6); QUORAX_FIELD(i7); QUORAX_FIELD(i8); QUORAX_FIELD(i9); QUORAX_FIELD(i10); QUORAX_FIELD(i11);
    QUORAX_FIELD(f0); QUORAX_FIELD(f1); QUORAX_FIELD(f2); QUORAX_FIELD(f3); QUORAX_FIELD(f4);
    QUORAX_FIELD(position);
    QUORAX_FIELD(name);
    QUORAX_FIELD(target);
}

namespace
{
    constexpr int kObjects = 500;

    struct World
    {
        std::vector<Ref<Bench::Twenty>>* objects;  // rooted by the static below
        ManagedScriptCache* cache;
        ScriptingClassPtr klass;
    };

    World& EnsureWorld()
    {
        static World world{};
        static Ref<Array<Ref<Bench::Twenty>>> s_Roots;
        if (world.cache != nullptr)
            return world;
        StartObjectModel();
        StartScriptingForBenchmarks({"MorvaEngine.dll", "Bench.dll"});
        world.klass = reinterpret_cast<ScriptingClassPtr>(const_cast<QuoraxClass*>(ClassOf<Bench::Twenty>()));
        world.cache = CreateManagedScriptCache(world.klass, nullptr, 0);
        s_Roots = Array<Ref<Bench::Twenty>>::New(kObjects);
        for (int i = 0; i < kObjects; ++i)
        {
            Ref<Bench::Twenty> object = New<Bench::Twenty>();
            object->i0 = i;
            object->f3 = (float)i * 0.5f;
            object->position.y = 2.0f;
            object->name = QUORAX_STR("a script object");
            s_Roots->at(i) = object;
        }
        static std::vector<Ref<Bench::Twenty>> view;  // raw views; the array above roots them
        world.objects = &view;
        for (int i = 0; i < kObjects; ++i)
            view.push_back(s_Roots->at(i));
        return world;
    }

    // Out of line, as a transfer of one object through the command lists is.
    [[gnu::noinline]] void HandWrite(CachedWriter& writer, Bench::Twenty& o)
    {
        for (int32_t* v : {&o.i0, &o.i1, &o.i2, &o.i3, &o.i4, &o.i5, &o.i6, &o.i7, &o.i8, &o.i9, &o.i10, &o.i11})
            writer.Write(*v);
        for (float* v : {&o.f0, &o.f1, &o.f2, &o.f3, &o.f4})
            writer.Write(*v);
        writer.Write(&o.position, 12);
        core::string text = ScriptingStringToCore((ScriptingStringPtr)o.name.Get());
        const int32_t length = (int32_t)text.size();
        writer.Write(length);
        writer.Write(text.data(), text.size());
        writer.Align();
        const int32_t id = ScriptingWrapperGetInstanceID((ScriptingObjectPtr)o.target.Get());
        const int64_t path = 0;
        writer.Write(id);
        writer.Write(path);
    }

    [[gnu::noinline]] void HandRead(CachedReader& reader, Bench::Twenty& o)
    {
        for (int32_t* v : {&o.i0, &o.i1, &o.i2, &o.i3, &o.i4, &o.i5, &o.i6, &o.i7, &o.i8, &o.i9, &o.i10, &o.i11})
            reader.Read(*v);
        for (float* v : {&o.f0, &o.f1, &o.f2, &o.f3, &o.f4})
            reader.Read(*v);
        reader.Read(&o.position, 12);
        int32_t length = 0;
        reader.Read(length);
        core::string text;
        text.resize((size_t)length);
        reader.Read(text.begin(), (size_t)length);
        reader.Align();
        o.name = Ref<System::String>((System::String*)ScriptingStringNewWithLength(text.c_str(), text.size()));
        int32_t id = 0;
        int64_t path = 0;
        reader.Read(id);
        reader.Read(path);
        o.target = Ref<MorvaEngine::Object>((MorvaEngine::Object*)InstanceIDToScriptingObject(id, 0));
    }

    void BM_CommandListWrite(benchmark::State& state)
    {
        World& world = EnsureWorld();
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.reserve(kObjects * 128);
        GetSerializationCommands(world.cache, kTransferKindBinaryWrite);
        const int32_t builds = GetSerializationCommandCacheBuildCount();
        for (auto _ : state)
        {
            bytes.clear();
            MemoryCacheWriter cacher(bytes);
            BinaryWriteTransfer transfer(0);
            transfer.GetCachedWriter().InitWrite(cacher);
            for (Ref<Bench::Twenty>& object : *world.objects)
                TransferManagedFields(transfer, (ScriptingObjectPtr)object.Get(), world.klass, world.cache);
            transfer.GetCachedWriter().CompleteWriting();
            benchmark::DoNotOptimize(bytes.data());
        }
        state.SetItemsProcessed(state.iterations() * kObjects * 20);
        state.counters["builds"] = GetSerializationCommandCacheBuildCount() - builds;
    }

    void BM_HandWrittenWrite(benchmark::State& state)
    {
        World& world = EnsureWorld();
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.reserve(kObjects * 128);
        for (auto _ : state)
        {
            bytes.clear();
            MemoryCacheWriter cacher(bytes);
            BinaryWriteTransfer transfer(0);
            transfer.GetCachedWriter().InitWrite(cacher);
            for (Ref<Bench::Twenty>& object : *world.objects)
                HandWrite(transfer.GetCachedWriter(), *object.Get());
            transfer.GetCachedWriter().CompleteWriting();
            benchmark::DoNotOptimize(bytes.data());
        }
        state.SetItemsProcessed(state.iterations() * kObjects * 20);
    }

    dynamic_array<uint8_t>& WrittenOnce()
    {
        static dynamic_array<uint8_t> bytes(kMemTempAlloc);
        if (!bytes.empty())
            return bytes;
        World& world = EnsureWorld();
        MemoryCacheWriter cacher(bytes);
        BinaryWriteTransfer transfer(0);
        transfer.GetCachedWriter().InitWrite(cacher);
        for (Ref<Bench::Twenty>& object : *world.objects)
            TransferManagedFields(transfer, (ScriptingObjectPtr)object.Get(), world.klass, world.cache);
        transfer.GetCachedWriter().CompleteWriting();
        return bytes;
    }

    void BM_CommandListRead(benchmark::State& state)
    {
        World& world = EnsureWorld();
        dynamic_array<uint8_t>& bytes = WrittenOnce();
        const int32_t builds = GetSerializationCommandCacheBuildCount();
        QuoraxGCCollect();
        for (auto _ : state)
        {
            MemoryCacheReader cacher(bytes);
            BinaryReadTransfer transfer(0);
            transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
            for (Ref<Bench::Twenty>& object : *world.objects)
                TransferManagedFields(transfer, (ScriptingObjectPtr)object.Get(), world.klass, world.cache);
            transfer.GetCachedReader().End();
        }
        state.SetItemsProcessed(state.iterations() * kObjects * 20);
        state.counters["builds"] = GetSerializationCommandCacheBuildCount() - builds;
    }

    void BM_HandWrittenRead(benchmark::State& state)
    {
        World& world = EnsureWorld();
        dynamic_array<uint8_t>& bytes = WrittenOnce();
        QuoraxGCCollect();
        for (auto _ : state)
        {
            MemoryCacheReader cacher(bytes);
            BinaryReadTransfer transfer(0);
            transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
            for (Ref<Bench::Twenty>& object : *world.objects)
                HandRead(transfer.GetCachedReader(), *object.Get());
            transfer.GetCachedReader().End();
        }
        state.SetItemsProcessed(state.iterations() * kObjects * 20);
    }

    BENCHMARK(BM_HandWrittenWrite);
    BENCHMARK(BM_CommandListWrite);
    BENCHMARK(BM_HandWrittenRead);
    BENCHMARK(BM_CommandListRead);
}
