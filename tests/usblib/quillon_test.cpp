/*
 * Tests the Quillon library's four exported functions against the simulated receiver. SaveHeader
 * is checked byte by byte. GetFirmVer, USBRead and USBWrite are checked for their return codes and
 * for the ioctl events the simulator logged: 1 or 0 for the firmware query, the byte count on
 * success, -1 when no device is found and -2 when a request is refused. Further tests check that
 * each call opens and closes one device connection and that the shared library exports no other
 * symbols.
 */
#include "usb_sim_test.h"
#include "usblib/quillon.h"
#include "usblib/transfer_header.h"
#include "usblib/usb_request.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <dlfcn.h>
#include <functional>
#include <set>
#include <sstream>
#include <string>

namespace {

using QuillonTest = UsbSimTest;

// Keeps only the driver requests from the simulator's event log, dropping other operations such as
// close, so tests can index the requests in order.
std::vector<StbSimEvent> Requests(const CStbSimulator& sim)
{
    std::vector<StbSimEvent> requests;
    for (const StbSimEvent& e : sim.Events()) {
        if (e.strOp == "ioctl")
            requests.push_back(e);
    }
    return requests;
}

TEST(QuillonHeaderTest, SaveHeaderWritesNameSizeAndTrailer)
{
    std::array<unsigned char, kTransferHeaderSize> header;
    // Filling with 0xAA first shows that SaveHeader clears every byte it does not set, since the
    // expected array is zero everywhere else.
    header.fill(0xAA);
    SaveHeader(header.data(), "edit_db.dat", 74565);

    std::array<unsigned char, kTransferHeaderSize> expected{};
    const unsigned char name[] = {0x65, 0x64, 0x69, 0x74, 0x5F, 0x64,
                                  0x62, 0x2E, 0x64, 0x61, 0x74, 0x00};
    std::copy(std::begin(name), std::end(name), expected.begin());
    // 74565 is 0x012345, stored big-endian in bytes 256 to 259 as 00 01 23 45.
    expected[256] = 0x00;
    expected[257] = 0x01;
    expected[258] = 0x23;
    expected[259] = 0x45;
    expected[260] = 0x03;
    expected[261] = 0x01;
    expected[262] = 0x00;
    EXPECT_EQ(header, expected);

    // A name longer than the field is cut, and the terminator still fits.
    std::string strLong(300, 'n');
    SaveHeader(header.data(), strLong.c_str(), 0xFFFFFFFF);
    // Of the 300 characters only 255 are kept, which leaves byte 255 for the terminator;
    // 0xFFFFFFFF fills the size bytes with 0xFF.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.data())), std::string(255, 'n'));
    EXPECT_EQ(header[255], 0);
    EXPECT_EQ(header[256], 0xFF);
    EXPECT_EQ(header[259], 0xFF);
    EXPECT_EQ(header[260], 3);
}

TEST_F(QuillonTest, NothingAttachedMeansNotConnectedAndNoDevice)
{
    // An empty root, and then no root at all.
    for (int i = 0; i < 2; ++i) {
        unsigned char buffer[4] = {};
        EXPECT_EQ(GetFirmVer(), 0);
        EXPECT_EQ(USBWrite(kRequestDownloadHeader, 4, buffer), -1);
        EXPECT_EQ(USBRead(kRequestDbSize, 4, buffer), -1);
        ::setenv("VELMORA_USB_ROOT", (Base() / "missing").c_str(), 1);
    }
}

TEST_F(QuillonTest, ReadsAndWritesThroughTheDriverRequests)
{
    WriteBytes(StbDir() / "db.dat", PatternBytes(0x012345));
    CStbSimulator& sim = StartSim();

    EXPECT_EQ(GetFirmVer(), 1);

    unsigned char size[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    // The 0xEE fill shows that all four bytes are overwritten with the big-endian size 0x012345 of
    // db.dat.
    EXPECT_EQ(USBRead(kRequestDbSize, 4, size), 4);
    EXPECT_EQ(std::vector<unsigned char>(size, size + 4),
              (std::vector<unsigned char>{0x00, 0x01, 0x23, 0x45}));

    std::array<unsigned char, kTransferHeaderSize> header{};
    SaveHeader(header.data(), "db.dat", 0x012345);
    EXPECT_EQ(USBWrite(kRequestUploadHeader, kTransferHeaderSize, header.data()), 263);

    // What the receiver got: the request codes, lengths and the header bytes.
    std::vector<StbSimEvent> requests = Requests(sim);
    // Three requests are expected: the firmware query reads 1 byte, the size read takes 4, and the
    // header upload carries the header bytes unchanged.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].nCode, kIoctlUsbRead);
    EXPECT_EQ(requests[0].nRequest, kRequestFirmVer);
    EXPECT_EQ(requests[0].nLength, 1u);
    EXPECT_EQ(requests[1].nCode, kIoctlUsbRead);
    EXPECT_EQ(requests[1].nRequest, kRequestDbSize);
    EXPECT_EQ(requests[1].nLength, 4u);
    EXPECT_EQ(requests[2].nCode, kIoctlUsbWrite);
    EXPECT_EQ(requests[2].nRequest, kRequestUploadHeader);
    EXPECT_EQ(requests[2].data, std::vector<uint8_t>(header.begin(), header.end()));
    for (const StbSimEvent& e : requests)
        EXPECT_TRUE(e.bOk);
}

TEST_F(QuillonTest, RefusedRequestsFailWithMinusTwo)
{
    WriteBytes(StbDir() / "db.dat", PatternBytes(10));
    unsigned char buffer[kTransferHeaderSize] = {};

    StartSim({.refuseCodes = {kIoctlUsbRead}});
    // A refused firmware query gives 0 rather than -2.
    EXPECT_EQ(GetFirmVer(), 0);
    EXPECT_EQ(USBRead(kRequestDbSize, 4, buffer), -2);
    // Writing a chunk before any download header has been announced is also refused with -2.
    EXPECT_EQ(USBWrite(kRequestChunkToTarget, 6, buffer), -2) << "no download announced";

    // This simulator refuses only the download header, so the firmware query still answers 1.
    StartSim({.refuseRequests = {kRequestDownloadHeader}});
    SaveHeader(buffer, "edit_db.dat", 10);
    EXPECT_EQ(USBWrite(kRequestDownloadHeader, kTransferHeaderSize, buffer), -2);
    EXPECT_EQ(GetFirmVer(), 1);
}

TEST_F(QuillonTest, StaleFirstInterfaceIsSkippedForTheSecond)
{
    CStbSimulator& sim = StartSim({.bStaleFirst = true});
    // The stale folder sorts before the live one, so discovery meets it first, yet only one device
    // connection is counted.
    ASSERT_LT(sim.StaleDir(), sim.DeviceDir());
    EXPECT_EQ(GetFirmVer(), 1);
    EXPECT_EQ(sim.TotalConnections("device"), 1);
}

// Every export opens the device once and closes it again, whatever came of
// the request.
TEST_F(QuillonTest, EveryCallClosesItsDeviceHandle)
{
    WriteBytes(StbDir() / "db.dat", PatternBytes(100));
    std::array<unsigned char, kTransferHeaderSize> header{};
    SaveHeader(header.data(), "edit_db.dat", 100);
    unsigned char size[4] = {};

    struct Case {
        const char* name;
        StbSimOptions options;
        std::function<int()> call;
        int nExpected;
    };
    // Each case pairs simulator options with a call and its expected return: the byte count or 1
    // when answered, -2 when refused or when the request code is unknown, 0 for a refused firmware
    // query, and 0 for a write the driver counts as 0 bytes.
    const Case cases[] = {
            {"GetFirmVer answered", {}, [] { return GetFirmVer(); }, 1},
            {"GetFirmVer refused",
             {.refuseRequests = {kRequestFirmVer}},
             [] { return GetFirmVer(); },
             0},
            {"USBRead answered", {}, [&] { return USBRead(kRequestDbSize, 4, size); }, 4},
            {"USBRead refused",
             {.refuseCodes = {kIoctlUsbRead}},
             [&] { return USBRead(kRequestDbSize, 4, size); },
             -2},
            {"USBRead of an unknown request", {}, [&] { return USBRead(0x99, 4, size); }, -2},
            {"USBWrite answered",
             {},
             [&] { return USBWrite(kRequestDownloadHeader, 263, header.data()); },
             263},
            {"USBWrite counted 0",
             {.zeroCountRequests = {kRequestDownloadHeader}},
             [&] { return USBWrite(kRequestDownloadHeader, 263, header.data()); },
             0},
            {"USBWrite refused",
             {.refuseRequests = {kRequestDownloadHeader}},
             [&] { return USBWrite(kRequestDownloadHeader, 263, header.data()); },
             -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStbSimulator& sim = StartSim(c.options);
        EXPECT_EQ(c.call(), c.nExpected);
        // Polls the event log until no connection is open and exactly one close was logged, so a
        // close that reaches the simulator late is still counted.
        EXPECT_TRUE(sim.WaitUntil([](const std::vector<StbSimEvent>& events, int nOpen) {
            return nOpen == 0 &&
                   std::count_if(events.begin(), events.end(),
                                 [](const StbSimEvent& e) { return e.strOp == "close"; }) == 1;
        })) << sim.OpenConnections()
            << " open";
        EXPECT_EQ(sim.TotalConnections("device"), 1);
    }
}

// Quillon shows the four functions and nothing else, under their plain names.
TEST(QuillonExportsTest, ExportsExactlyTheFourFunctions)
{
    Dl_info info{};
    // dladdr names the shared object that holds GetFirmVer, which must be libquillon.so.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&GetFirmVer), &info), 0);
    ASSERT_NE(info.dli_fname, nullptr);
    std::string strLibrary = info.dli_fname;
    EXPECT_NE(strLibrary.find("libquillon.so"), std::string::npos) << strLibrary;

    // nm -D --defined-only lists the dynamic symbols the library defines, one per line as address,
    // type and name; lines that do not split into three fields are skipped.
    std::string strCommand = "nm -D --defined-only '" + strLibrary + "'";
    FILE* pPipe = ::popen(strCommand.c_str(), "r");
    ASSERT_NE(pPipe, nullptr);
    std::set<std::string> names;
    char szLine[512];
    while (std::fgets(szLine, sizeof(szLine), pPipe) != nullptr) {
        std::istringstream line(szLine);
        std::string strAddress, strType, strName;
        if (line >> strAddress >> strType >> strName)
            names.insert(strName);
    }
    // pclose returns nm's exit status, so 0 means the listing ran successfully.
    EXPECT_EQ(::pclose(pPipe), 0);
    EXPECT_EQ(names, (std::set<std::string>{"GetFirmVer", "SaveHeader", "USBRead", "USBWrite"}));

    // With RTLD_NOLOAD, dlopen returns a handle only if the library is already loaded and does not
    // load it again; the dlclose at the end drops the reference this adds.
    void* hLibrary = ::dlopen(strLibrary.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(hLibrary, nullptr);
    for (const char* pszName : {"GetFirmVer", "SaveHeader", "USBRead", "USBWrite"})
        EXPECT_NE(::dlsym(hLibrary, pszName), nullptr) << pszName;
    // The program's buffer and OpenTargetDevice, under both its mangled and plain names, must not
    // resolve.
    for (const char* pszName : {"g_szDevicePath", "_Z16OpenTargetDevicev", "OpenTargetDevice"})
        EXPECT_EQ(::dlsym(hLibrary, pszName), nullptr) << pszName;
    ::dlclose(hLibrary);
}

}  // namespace
