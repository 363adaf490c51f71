/*
 * Checks which device folder the program's discovery settles on under the simulated USB root. Each
 * test starts simulators, opens the target through OpenTargetDevice, compares g_szDevicePath with
 * the expected folder and checks that every connection was closed; VELMORA_USB_ROOT decides where
 * discovery looks, and some tests repoint it.
 */
#include "usb_sim_test.h"
#include "usblib/device_discovery.h"
#include "usblib/quillon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

using DeviceDiscoveryTest = UsbSimTest;

// Copies the global buffer into a string so gtest can compare and print it.
std::string DevicePath()
{
    return g_szDevicePath;
}

TEST_F(DeviceDiscoveryTest, StaleFirstInterfaceIsSkippedForTheSecond)
{
    CStbSimulator& sim = StartSim({.bStaleFirst = true});
    UsbHandle h = OpenTargetDevice();
    ASSERT_NE(h, kInvalidUsbHandle);
    EXPECT_EQ(DevicePath(), sim.DeviceDir());
    UsbCloseHandle(h);
    ExpectAllClosed();
}

TEST_F(DeviceDiscoveryTest, EntriesThatCannotBeOpenedOrNamedAreSkipped)
{
    // In name order: a plain file, a folder whose path does not fit the
    // 256-character buffer (its server would answer), then the receiver.
    std::string strClassDir = (Root() / kUsbInterfaceClass).string();
    std::filesystem::create_directories(strClassDir);
    std::ofstream(strClassDir + "/0-not-a-folder") << "x";
    // The full path is the class folder, a slash, the two-character prefix and this run, which
    // comes to kDevicePathSize plus 3 characters, so it cannot fit the buffer.
    std::string strLongName = "1-" + std::string(kDevicePathSize - strClassDir.size(), 'l');
    StbSimOptions longOptions;
    longOptions.strRoot = Root().string();
    longOptions.strDir = StbDir().string();
    longOptions.strName = strLongName;
    CStbSimulator longSim(longOptions);
    std::string strError;
    ASSERT_TRUE(longSim.Start(&strError)) << strError;
    CStbSimulator& sim = StartSim({.strName = "2-receiver"});

    UsbHandle h = OpenTargetDevice();
    ASSERT_NE(h, kInvalidUsbHandle);
    EXPECT_EQ(DevicePath(), sim.DeviceDir());
    UsbCloseHandle(h);
    // Zero connections proves discovery skipped the long entry without contacting its server.
    EXPECT_EQ(longSim.TotalConnections("device"), 0);
    ExpectAllClosed();
}

TEST_F(DeviceDiscoveryTest, DeepRootBeyondSocketAddressLengthWorks)
{
    std::filesystem::path deepRoot = Base() / std::string(120, 'd');
    std::filesystem::create_directories(deepRoot);
    ::setenv("VELMORA_USB_ROOT", deepRoot.c_str(), 1);
    CStbSimulator& sim = StartSim({.strRoot = deepRoot.string()});
    // Makes sure the socket path is longer than 108 characters, the sun_path size of a Linux
    // sockaddr_un.
    ASSERT_GT(sim.DeviceDir().size() + std::strlen("/device"), 108u);

    EXPECT_EQ(GetFirmVer(), 1);
    UsbHandle h = OpenTargetDevice();
    EXPECT_NE(h, kInvalidUsbHandle);
    UsbCloseHandle(h);
    ExpectAllClosed();
}

TEST_F(DeviceDiscoveryTest, RootIsReadAtEachDiscovery)
{
    StartSim();
    ::setenv("VELMORA_USB_ROOT", (Base() / "elsewhere").c_str(), 1);
    EXPECT_EQ(OpenTargetDevice(), kInvalidUsbHandle);
    ::setenv("VELMORA_USB_ROOT", (Root().string() + "/").c_str(), 1);
    UsbHandle h = OpenTargetDevice();
    EXPECT_NE(h, kInvalidUsbHandle);
    UsbCloseHandle(h);
    ::unsetenv("VELMORA_USB_ROOT");
    // With the variable unset, the class folder falls back to a fixed path under /run.
    EXPECT_EQ(UsbInterfaceClassDir(), "/run/velmora-usb/{21817EDD-EDAD-48E7-9BCF-990370C5401F}");
}

// Quillon's discovery fills Quillon's buffer, never the program's.
TEST_F(DeviceDiscoveryTest, QuillonAndProgramHaveTheirOwnDevicePathBuffers)
{
    CStbSimulator& sim = StartSim();
    // A sentinel in the program's buffer shows whether GetFirmVer writes into it.
    std::strcpy(g_szDevicePath, "untouched");
    EXPECT_EQ(GetFirmVer(), 1);
    EXPECT_EQ(DevicePath(), "untouched");

    UsbHandle h = OpenTargetDevice();
    EXPECT_NE(h, kInvalidUsbHandle);
    EXPECT_EQ(DevicePath(), sim.DeviceDir());
    UsbCloseHandle(h);
}

}  // namespace
