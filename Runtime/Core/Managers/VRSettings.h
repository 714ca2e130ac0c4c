#pragma once
// [SECTION] VRSettings: per-device options of the supported VR devices.
// A value record inside PlayerSettings (its field "vrSettings", 20 bytes of data). The VR
// display reads the two Google records at start-up: depthFormat 0, 1, 2 select its depth
// settings 2, 1, 0, any other value 3. The sustained-performance switch and the hololens
// record are carried only.

struct VRDeviceNone
{
    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "DeviceNone"; }
    template<class TransferFunction>
    void Transfer(TransferFunction&) {}
};

struct VRDeviceCardboard
{
    int depthFormat = 0;
    bool enableTransitionView = false;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "Google"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(depthFormat, "depthFormat");
        transfer.Align();
        transfer.Transfer(enableTransitionView, "enableTransitionView");
    }
};

struct VRDeviceDaydream
{
    int depthFormat = 0;
    bool useSustainedPerformanceMode = false;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "Google"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(depthFormat, "depthFormat");
        transfer.Transfer(useSustainedPerformanceMode, "useSustainedPerformanceMode");
        transfer.Align();
    }
};

struct VRDeviceHoloLens
{
    int depthFormat = 1;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "HoloLens"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(depthFormat, "depthFormat");
    }
};

struct VRSettings
{
    VRDeviceNone none;
    VRDeviceCardboard cardboard;
    VRDeviceDaydream daydream;
    VRDeviceHoloLens hololens;

    // Cardboard and daydream depth format 0 with both switches off, hololens depth format 1.
    void Reset() { *this = VRSettings(); }

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "VRSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(none, "none");
        transfer.Align();
        transfer.Transfer(cardboard, "cardboard");
        transfer.Align();
        transfer.Transfer(daydream, "daydream");
        transfer.Align();
        transfer.Transfer(hololens, "hololens");
        transfer.Align();
    }
};
