/*
 * Implements the asset bundle classes as thin layers over engine internal calls. Opening a bundle
 * yields a create request, the request yields the bundle, and the bundle's loads yield objects,
 * arrays or a further request. Each public asset load runs in the same steps: the overload without
 * a type fills in Object, the typed overload checks the arguments, and the matching _Internal
 * method calls the engine. Nothing is cached on this side, so the request getters ask the engine
 * on each read.
 */
#include "Managed/Api/Assets/AssetBundle.h"

#include "Managed/Api/ApiTexts.h"

namespace MorvaEngine
{
    namespace
    {
        using Lookup = QuoraxObject* (*)(QuoraxObject*, QuoraxObject*, QuoraxObject*);

        // The checks of every asset load, before the engine is asked.
        void CheckAssetArguments(const Ref<System::String>& name, const Ref<System::Type>& type)
        {
            // Must come first, since the length test below reads through name. These checks also
            // rely on Throw not returning.
            if (name.Get() == nullptr)
                Throw(New<System::NullReferenceException>(ApiTexts::AssetNameNull()));
            // Tests the length alone: a name of one space has length 1 and passes on to the
            // engine.
            if (name->get_Length() == 0)
                Throw(New<System::ArgumentException>(ApiTexts::AssetNameEmpty()));
            // Tested last, so a call with both an empty name and a null type reports the name.
            if (type.Get() == nullptr)
                Throw(New<System::NullReferenceException>(ApiTexts::AssetTypeNull()));
        }

        // Inside this namespace Object means MorvaEngine::Object, not System::Object, so an
        // untyped load asks for the engine's base class.
        Ref<System::Type> ObjectType() { return TypeOf<Object>(); }
    }

    // [SECTION] AssetBundleCreateRequest
    Ref<AssetBundle> AssetBundleCreateRequest::get_assetBundle()
    {
        // FromObject gives the engine's untyped pointer its static type. No test is made here of
        // whether the operation has finished.
        return Ref<AssetBundle>::FromObject(
            QUORAX_ICALL("MorvaEngine.AssetBundleCreateRequest::get_assetBundle()", QuoraxObject* (*)(QuoraxObject*))(this));
    }

    void AssetBundleCreateRequest::DisableCompatibilityChecks()
    {
        QUORAX_ICALL("MorvaEngine.AssetBundleCreateRequest::DisableCompatibilityChecks()", void (*)(QuoraxObject*))(this);
    }

    // [SECTION] AssetBundle
    Ref<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(Ref<System::String> path, uint32_t crc, uint64_t offset)
    {
        // A static call, so the argument list starts with the path and not with an object. The
        // cast has to keep the widths of the signature, 32 bits for the CRC and 64 for the offset.
        // CheckAssetArguments is not run, as it covers asset names and types, not paths.
        return Ref<AssetBundleCreateRequest>::FromObject(
            QUORAX_ICALL("MorvaEngine.AssetBundle::LoadFromFileAsync(System.String,System.UInt32,System.UInt64)",
                         QuoraxObject* (*)(QuoraxObject*, uint32_t, uint64_t))(path.GetObject(), crc, offset));
    }

    // Becomes the full form with CRC 0 and offset 0: no checksum test, and reading from the start
    // of the file.
    Ref<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(Ref<System::String> path) { return LoadFromFileAsync(path, 0, 0); }

    Ref<AssetBundleCreateRequest> AssetBundle::LoadFromMemoryAsync(Ref<Bytes> binary, uint32_t crc)
    {
        return Ref<AssetBundleCreateRequest>::FromObject(
            QUORAX_ICALL("MorvaEngine.AssetBundle::LoadFromMemoryAsync(System.Byte[],System.UInt32)",
                         QuoraxObject* (*)(QuoraxObject*, uint32_t))(binary.GetObject(), crc));
    }

    // As with files, the short form passes CRC 0 and so asks for no checksum test.
    Ref<AssetBundleCreateRequest> AssetBundle::LoadFromMemoryAsync(Ref<Bytes> binary) { return LoadFromMemoryAsync(binary, 0); }

    // Goes through the typed overload and not straight to LoadAsset_Internal, so the name is still
    // checked.
    Ref<Object> AssetBundle::LoadAsset(Ref<System::String> name) { return LoadAsset(name, ObjectType()); }

    Ref<Object> AssetBundle::LoadAsset(Ref<System::String> name, Ref<System::Type> type)
    {
        CheckAssetArguments(name, type);
        return LoadAsset_Internal(name, type);
    }

    Ref<AssetBundleRequest> AssetBundle::LoadAssetAsync(Ref<System::String> name) { return LoadAssetAsync(name, ObjectType()); }

    Ref<AssetBundleRequest> AssetBundle::LoadAssetAsync(Ref<System::String> name, Ref<System::Type> type)
    {
        // Runs before any request exists, so a bad argument throws at the call itself and is never
        // reported through the AssetBundleRequest.
        CheckAssetArguments(name, type);
        return LoadAssetAsync_Internal(name, type);
    }

    Ref<AssetBundle::Objects> AssetBundle::LoadAssetWithSubAssets(Ref<System::String> name)
    {
        return LoadAssetWithSubAssets(name, ObjectType());
    }

    Ref<AssetBundle::Objects> AssetBundle::LoadAssetWithSubAssets(Ref<System::String> name, Ref<System::Type> type)
    {
        // The array form keeps the same checks. A new load method should call them too, because
        // the _Internal methods pass on whatever they get.
        CheckAssetArguments(name, type);
        return LoadAssetWithSubAssets_Internal(name, type);
    }

    void AssetBundle::Unload(bool unloadAllLoadedObjects)
    {
        QUORAX_ICALL("MorvaEngine.AssetBundle::Unload(System.Boolean)", void (*)(QuoraxObject*, bool))(this, unloadAllLoadedObjects);
    }

    Ref<Object> AssetBundle::LoadAsset_Internal(Ref<System::String> name, Ref<System::Type> type)
    {
        // Lookup takes three pointers of one type: the bundle, the name, the type. Swapping the
        // last two would still compile, so their order has to be compared with the signature text
        // by eye.
        return Ref<Object>::FromObject(QUORAX_ICALL("MorvaEngine.AssetBundle::LoadAsset_Internal(System.String,System.Type)", Lookup)(
            this, name.GetObject(), type.GetObject()));
    }

    Ref<AssetBundleRequest> AssetBundle::LoadAssetAsync_Internal(Ref<System::String> name, Ref<System::Type> type)
    {
        // The same Lookup shape as the direct load. What differs is the signature text and the
        // wrapper, since the pointer that comes back is a request and not the asset.
        return Ref<AssetBundleRequest>::FromObject(QUORAX_ICALL(
            "MorvaEngine.AssetBundle::LoadAssetAsync_Internal(System.String,System.Type)", Lookup)(this, name.GetObject(), type.GetObject()));
    }

    Ref<AssetBundle::Objects> AssetBundle::LoadAssetWithSubAssets_Internal(Ref<System::String> name, Ref<System::Type> type)
    {
        // Here the pointer is a managed array, wrapped as Array<Ref<Object>>. The elements keep
        // the base type whatever type was asked for, so a caller needing a narrower one has to
        // cast each element.
        return Ref<Objects>::FromObject(QUORAX_ICALL("MorvaEngine.AssetBundle::LoadAssetWithSubAssets_Internal(System.String,System.Type)",
                                                     Lookup)(this, name.GetObject(), type.GetObject()));
    }

    // [SECTION] AssetBundleRequest, AssetBundleManifest
    Ref<Object> AssetBundleRequest::get_asset()
    {
        // Reads the engine's current answer without first testing for completion; get_allAssets
        // does the same.
        return Ref<Object>::FromObject(QUORAX_ICALL("MorvaEngine.AssetBundleRequest::get_asset()", QuoraxObject* (*)(QuoraxObject*))(this));
    }

    Ref<AssetBundle::Objects> AssetBundleRequest::get_allAssets()
    {
        return Ref<AssetBundle::Objects>::FromObject(
            QUORAX_ICALL("MorvaEngine.AssetBundleRequest::get_allAssets()", QuoraxObject* (*)(QuoraxObject*))(this));
    }

    Ref<Array<Ref<System::String>>> AssetBundleManifest::GetAllAssetBundles()
    {
        return Ref<Array<Ref<System::String>>>::FromObject(
            QUORAX_ICALL("MorvaEngine.AssetBundleManifest::GetAllAssetBundles()", QuoraxObject* (*)(QuoraxObject*))(this));
    }
}

QUORAX_REGISTER(MorvaEngine::AssetBundleCreateRequest, MorvaEngine::kImage)
{
    // The two request classes register a constructor. AssetBundle and AssetBundleManifest below do
    // not.
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_assetBundle);
    QUORAX_METHOD(DisableCompatibilityChecks);
}

QUORAX_REGISTER(MorvaEngine::AssetBundle, MorvaEngine::kImage)
{
    // Overloaded names are registered with their full signature, since the name alone would not
    // tell the two forms apart. A changed parameter list has to be changed here as well.
    QUORAX_OVERLOAD(LoadFromFileAsync, Ref<MorvaEngine::AssetBundleCreateRequest>(Ref<System::String>, uint32_t, uint64_t));
    QUORAX_OVERLOAD(LoadFromFileAsync, Ref<MorvaEngine::AssetBundleCreateRequest>(Ref<System::String>));
    QUORAX_OVERLOAD(LoadFromMemoryAsync, Ref<MorvaEngine::AssetBundleCreateRequest>(Ref<MorvaEngine::AssetBundle::Bytes>, uint32_t));
    QUORAX_OVERLOAD(LoadFromMemoryAsync, Ref<MorvaEngine::AssetBundleCreateRequest>(Ref<MorvaEngine::AssetBundle::Bytes>));
    QUORAX_OVERLOAD(LoadAsset, Ref<MorvaEngine::Object>(Ref<System::String>));
    QUORAX_OVERLOAD(LoadAsset, Ref<MorvaEngine::Object>(Ref<System::String>, Ref<System::Type>));
    QUORAX_OVERLOAD(LoadAssetAsync, Ref<MorvaEngine::AssetBundleRequest>(Ref<System::String>));
    QUORAX_OVERLOAD(LoadAssetAsync, Ref<MorvaEngine::AssetBundleRequest>(Ref<System::String>, Ref<System::Type>));
    QUORAX_OVERLOAD(LoadAssetWithSubAssets, Ref<MorvaEngine::AssetBundle::Objects>(Ref<System::String>));
    QUORAX_OVERLOAD(LoadAssetWithSubAssets, Ref<MorvaEngine::AssetBundle::Objects>(Ref<System::String>, Ref<System::Type>));
    QUORAX_METHOD(Unload);
    // The three _Internal methods are public in C++ but registered private: they skip the argument
    // checks.
    QUORAX_METHOD(LoadAsset_Internal, QUORAX_PRIVATE);
    QUORAX_METHOD(LoadAssetAsync_Internal, QUORAX_PRIVATE);
    QUORAX_METHOD(LoadAssetWithSubAssets_Internal, QUORAX_PRIVATE);
}

QUORAX_REGISTER(MorvaEngine::AssetBundleRequest, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_asset);
    QUORAX_METHOD(get_allAssets);
}

QUORAX_REGISTER(MorvaEngine::AssetBundleManifest, MorvaEngine::kImage)
{
    QUORAX_METHOD(GetAllAssetBundles);
}
