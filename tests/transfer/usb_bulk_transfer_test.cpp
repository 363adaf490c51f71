/*
 * Runs USB downloads and uploads against an STB simulator, calling the same start steps and worker
 * functions the transfer dialogs use. It checks what crossed the link, what the owner was told,
 * how the dialog ended and that every handle was closed. Observe turns the simulator's event log
 * into chunk commands, pipe transfer sizes and pipe resets. A transfer first checks the
 * connection, then announces a download or prepares an upload, and only then runs the worker; a
 * failed start step returns -1 and starts no worker.
 */
#include "transfer/usb_bulk_transfer.h"

#include "recording_owner.h"
#include "transfer/upload_target.h"
#include "transfer/usb_target.h"
#include "transfer/usb_transfer_start.h"
#include "usb_sim_test.h"
#include "usblib/device_discovery.h"
#include "usblib/usb_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Text the owner receives after a successful download; a successful upload shows none.
constexpr const char* kDownloadDone = "DB download is completed! Please restart the STB!";
constexpr const char* kNotConnected = "USB is not connected. Try again!";

using Bytes = std::vector<uint8_t>;

// The receiver's view of a transfer: chunk commands and pipe operations.
struct Traffic {
    std::vector<Bytes> chunkCommands;
    std::vector<uint32_t> chunkRequests;
    std::vector<uint32_t> pipeLengths;  // bytes written or handed out
    std::vector<std::string> resets;    // pipes that were reset
};

// Only ioctls that write a chunk request count as chunk commands, and only successful pipe reads
// and writes add to pipeLengths, so failed transfers add no lengths.
Traffic Observe(const CStbSimulator& sim)
{
    Traffic t;
    for (const StbSimEvent& e : sim.Events()) {
        if (e.strOp == "ioctl" && e.nCode == kIoctlUsbWrite &&
            (e.nRequest == kRequestChunkToTarget || e.nRequest == kRequestChunkFromTarget)) {
            t.chunkCommands.push_back(e.data);
            t.chunkRequests.push_back(e.nRequest);
        } else if ((e.strOp == "write" || e.strOp == "read") && e.bOk) {
            t.pipeLengths.push_back(e.nCount);
        } else if (e.strOp == "ioctl" && e.nCode == kIoctlResetPipe) {
            t.resets.push_back(e.strSocket);
        }
    }
    return t;
}

class UsbBulkTransferTest : public UsbSimTest {
protected:
    // The download dialog's Start and worker, as the editor runs them.
    int Download(const fs::path& file, CRecordingOwner& owner)
    {
        // The size announced is the one the owner was built with.
        if (!UsbCheckConnection(owner) || !UsbAnnounceDownload(owner, owner.GetFileSize()))
            return -1;
        return UsbDownloadThread(owner, file.string());
    }

    // The upload dialog's Start and worker; the target is chosen in WorkDir.
    int Upload(CRecordingOwner& owner, std::string& strTarget, bool bRemoveTarget = false)
    {
        if (!UsbCheckConnection(owner))
            return -1;
        // The target name is reserved in WorkDir before the upload is prepared; an upload that
        // fails must give it back, which the failure test checks.
        strTarget = ChooseUploadTarget(WorkDir().string());
        UsbUploadJob job;
        if (!UsbPrepareUpload(owner, strTarget, job))
            return -1;
        EXPECT_EQ(job.strFilePath, strTarget);
        EXPECT_EQ(job.pOwner, &owner);
        // Removing the reserved file between preparation and the worker leaves the worker unable
        // to open its target.
        if (bRemoveTarget)
            fs::remove(strTarget);
        return UsbUploadThread(job);
    }
};

TEST_F(UsbBulkTransferTest, DownloadSendsChunksOf8192WithTheirCommands)
{
    const Bytes data = PatternBytes(20000);
    WriteBytes(WorkDir() / "channels.dat", data);
    CStbSimulator& sim = StartSim();
    CRecordingOwner owner(20000);

    EXPECT_EQ(Download(WorkDir() / "channels.dat", owner), 1);

    Traffic t = Observe(sim);
    // Bytes 3 and 4 of each command hold the chunk length low byte first: 0x2000 is 8192, and
    // 0x0E20 is 3616, the 20000 - 2 × 8192 bytes left.
    EXPECT_EQ(t.chunkCommands, (std::vector<Bytes>{{0, 0, 0, 0x00, 0x20, 0},
                                                   {0, 0, 0, 0x00, 0x20, 0},
                                                   {0, 0, 0, 0x20, 0x0E, 0}}));
    EXPECT_EQ(t.chunkRequests, (std::vector<uint32_t>{1, 1, 1}));
    EXPECT_EQ(t.pipeLengths, (std::vector<uint32_t>{8192, 8192, 3616}));
    // Progress is the share sent, truncated: 8192 of 20000 is 40.96 and gives 40, and 16384 gives
    // 81.
    EXPECT_EQ(owner.Progress(), (std::vector<int>{40, 81, 100}));
    EXPECT_EQ(owner.Messages(), std::vector<std::string>{kDownloadDone});
    EXPECT_EQ(owner.Ends(), std::vector<TransferEnd>{TransferEnd::Ok});
    EXPECT_EQ(ReadBytes(StbDir() / "edit_db.dat"), data);
    ExpectAllClosed();
}

TEST_F(UsbBulkTransferTest, EmptyFileDownloadsWithoutAnyChunk)
{
    WriteBytes(WorkDir() / "empty.dat", {});
    CStbSimulator& sim = StartSim();
    CRecordingOwner owner(0);

    EXPECT_EQ(Download(WorkDir() / "empty.dat", owner), 1);

    Traffic t = Observe(sim);
    // A zero-byte file makes no chunk command and no progress report, yet the receiver still gets
    // an empty edit_db.dat.
    EXPECT_TRUE(t.chunkCommands.empty());
    EXPECT_TRUE(t.pipeLengths.empty());
    EXPECT_TRUE(owner.Progress().empty());
    EXPECT_EQ(owner.Messages(), std::vector<std::string>{kDownloadDone});
    EXPECT_EQ(owner.Ends(), std::vector<TransferEnd>{TransferEnd::Ok});
    EXPECT_TRUE(fs::exists(StbDir() / "edit_db.dat"));
    EXPECT_EQ(fs::file_size(StbDir() / "edit_db.dat"), 0u);
    ExpectAllClosed();
}

TEST_F(UsbBulkTransferTest, UploadReadsChunksAfterAllZeroCommands)
{
    const Bytes data = PatternBytes(0x5000, 7);  // size query yields 00 00 50 00
    WriteBytes(StbDir() / "db.dat", data);
    CStbSimulator& sim = StartSim();
    CRecordingOwner owner;

    std::string strTarget;
    EXPECT_EQ(Upload(owner, strTarget), 1);

    Traffic t = Observe(sim);
    // Upload commands carry no length, unlike download ones, yet the pieces still come as 8192,
    // 8192 and the 4096 left of 0x5000 (20480) bytes.
    EXPECT_EQ(t.chunkCommands, std::vector<Bytes>(3, Bytes(6, 0)));
    EXPECT_EQ(t.chunkRequests, (std::vector<uint32_t>{2, 2, 2}));
    EXPECT_EQ(t.pipeLengths, (std::vector<uint32_t>{8192, 8192, 4096}));
    // 8192 and 16384 of 20480 bytes are exactly 40% and 80%.
    EXPECT_EQ(owner.Progress(), (std::vector<int>{40, 80, 100}));
    EXPECT_TRUE(owner.Messages().empty()) << "a USB upload shows no completion message";
    EXPECT_EQ(owner.Ends(), std::vector<TransferEnd>{TransferEnd::Ok});
    EXPECT_EQ(strTarget, (WorkDir() / "db.dat").string());
    EXPECT_EQ(ReadBytes(strTarget), data);
    ExpectAllClosed();
}

TEST_F(UsbBulkTransferTest, PipePathIsTheDevicePathAndThePipeName)
{
    CStbSimulator& sim = StartSim({.bStaleFirst = true});
    for (const char* pszPipe : {kPipeToTarget, kPipeFromTarget}) {
        UsbHandle hPipe = OpenTargetPipe(pszPipe);
        ASSERT_NE(hPipe, kInvalidUsbHandle);
        // OpenTargetPipe leaves the full pipe path in g_szDevicePath: the device directory, a
        // slash, then the pipe name.
        EXPECT_EQ(std::string(g_szDevicePath), sim.DeviceDir() + "/" + pszPipe);
        UsbCloseHandle(hPipe);
        // The simulator records opens as they happen, so the test waits until exactly one open of
        // this pipe appears instead of reading the log at once.
        EXPECT_TRUE(sim.WaitUntil([&](const std::vector<StbSimEvent>& events, int) {
            return std::count_if(events.begin(), events.end(), [&](const StbSimEvent& e) {
                       return e.strOp == "open" && e.strSocket == pszPipe;
                   }) == 1;
        }));
    }
    EXPECT_EQ(IsTargetPresent(), 1);
    // IsTargetPresent sets g_szDevicePath back to the device directory itself.
    EXPECT_EQ(std::string(g_szDevicePath), sim.DeviceDir());
    ExpectAllClosed();

    StopSim();
    // With the simulator stopped, no target is found and no pipe can be opened.
    EXPECT_EQ(IsTargetPresent(), 0);
    EXPECT_EQ(OpenTargetPipe(kPipeToTarget), kInvalidUsbHandle);
}

// Every way a transfer can fail, with what the user is told and how the
// dialog ends. Start steps that fail leave no worker (result -1).
TEST_F(UsbBulkTransferTest, FailuresShowTheirMessageAndCloseEverything)
{
    enum Direction { kDown, kUp };
    struct Case {
        const char* name;
        Direction dir;
        std::optional<StbSimOptions> sim;  // none: nothing attached
        std::vector<std::string> messages;
        int nResult;  // worker's result, -1 when it never started
        std::vector<TransferEnd> ends;
        const char* pszReset = nullptr;  // pipe that must have been reset
        bool bNoDbFile = false;          // the receiver has no db.dat
        bool bLocalFileMissing = false;  // download source / upload target
    };
    // Expected dialog endings: none when the worker never ran or stopped before transferring, and
    // one Ok or one Cancel otherwise.
    const std::vector<TransferEnd> none;
    const std::vector<TransferEnd> ok{TransferEnd::Ok};
    const std::vector<TransferEnd> cancel{TransferEnd::Cancel};
    // In this table, a download that fails once chunk commands have started ends the dialog with
    // Ok, and an upload ends it with Cancel, each after its message. A failure to open the file,
    // pipe or device returns 0 from the worker with no ending.
    const Case cases[] = {
            {"down: nothing attached", kDown, std::nullopt, {kNotConnected}, -1, none},
            {"up: nothing attached", kUp, std::nullopt, {kNotConnected}, -1, none},
            {"down: firmware request refused",
             kDown,
             StbSimOptions{.refuseRequests = {kRequestFirmVer}},
             {kNotConnected},
             -1,
             none},
            {"down: header counted 0",
             kDown,
             StbSimOptions{.zeroCountRequests = {kRequestDownloadHeader}},
             {kNotConnected},
             -1,
             none},
            {"down: header refused (-2)",
             kDown,
             StbSimOptions{.refuseRequests = {kRequestDownloadHeader}},
             {kNotConnected},
             -1,
             none},
            {"down: device gone before the header (-1)",
             kDown,
             StbSimOptions{.nMaxDeviceOpens = 1},
             {kNotConnected},
             -1,
             none},
            {"up: size counted 0",
             kUp,
             StbSimOptions{.zeroCountRequests = {kRequestDbSize}},
             {"Can not get file size from STB!"},
             -1,
             none},
            {"up: size refused (-2)",
             kUp,
             StbSimOptions{.refuseRequests = {kRequestDbSize}},
             {"Can not get file size from STB!"},
             -1,
             none},
            {"up: no db.dat on the receiver",
             kUp,
             StbSimOptions{},
             {"Can not get file size from STB!"},
             -1,
             none,
             nullptr,
             true},
            {"up: device gone before the size query (-1)",
             kUp,
             StbSimOptions{.nMaxDeviceOpens = 1},
             {"Can not get file size from STB!"},
             -1,
             none},
            {"up: header refused (-2)",
             kUp,
             StbSimOptions{.refuseRequests = {kRequestUploadHeader}},
             {kNotConnected},
             -1,
             none},
            {"down: file cannot be opened",
             kDown,
             StbSimOptions{},
             {"File Opened failed!"},
             0,
             none,
             nullptr,
             false,
             true},
            {"up: target cannot be opened",
             kUp,
             StbSimOptions{},
             {},
             0,
             none,
             nullptr,
             false,
             true},
            {"down: no pipe",
             kDown,
             StbSimOptions{.missingPipes = {"PIPE03"}},
             {"Open driver failed! Can't write to PIPE03."},
             0,
             none},
            {"up: no pipe",
             kUp,
             StbSimOptions{.missingPipes = {"PIPE02"}},
             {"Open driver failed! Can't write to PIPE02."},
             0,
             none},
            // Start steps take two (down) or three (up) device opens, the pipe's
            // presence check one more; the worker's own open is refused.
            {"down: device cannot be opened",
             kDown,
             StbSimOptions{.nMaxDeviceOpens = 3},
             {"Open device handle failed! Can't write to PIPE03."},
             0,
             none},
            {"up: device cannot be opened",
             kUp,
             StbSimOptions{.nMaxDeviceOpens = 4},
             {"Open device handle failed! Can't write to PIPE02."},
             0,
             none},
            {"down: chunk command refused",
             kDown,
             StbSimOptions{.refuseRequests = {kRequestChunkToTarget}},
             {"Requesting data transfer on PIPE03 failed!"},
             1,
             ok},
            {"up: chunk command refused",
             kUp,
             StbSimOptions{.refuseRequests = {kRequestChunkFromTarget}},
             {"Requesting data transfer on PIPE02 failed!"},
             1,
             cancel},
            {"down: pipe write fails",
             kDown,
             StbSimOptions{.bFailPipeOps = true},
             {"Writing PIPE03 failed!"},
             1,
             ok,
             "PIPE03"},
            {"up: pipe read fails",
             kUp,
             StbSimOptions{.bFailPipeOps = true},
             {"Reading PIPE02 failed!"},
             1,
             cancel,
             "PIPE02"},
            {"up: pipe read brings nothing",
             kUp,
             StbSimOptions{.bEmptyPipeRead = true},
             {"Reading PIPE02 failed!"},
             1,
             cancel,
             "PIPE02"},
            {"down: receiver vanishes mid-transfer",
             kDown,
             StbSimOptions{.nVanishAfterChunks = 2},
             {"Writing PIPE03 failed!"},
             1,
             ok},
            {"up: receiver vanishes mid-transfer",
             kUp,
             StbSimOptions{.nVanishAfterChunks = 2},
             {"Reading PIPE02 failed!"},
             1,
             cancel},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stopping first means the cases with no simulator really have nothing attached.
        StopSim();
        fs::remove_all(StbDir());
        fs::remove_all(WorkDir());
        fs::create_directories(StbDir());
        fs::create_directories(WorkDir());
        // Without db.dat the receiver has no size to report, and the table expects the upload
        // start to fail.
        if (!c.bNoDbFile)
            WriteBytes(StbDir() / "db.dat", PatternBytes(20000, 3));
        const fs::path source = WorkDir() / "source.dat";
        // Only a download case with a missing file goes without source.dat; uploads still get one,
        // so the check below can tell it apart from what the upload left.
        if (!(c.dir == kDown && c.bLocalFileMissing))
            WriteBytes(source, PatternBytes(20000, 4));
        if (c.sim)
            StartSim(*c.sim);

        // 20000 is the size announced for downloads, matching the source file written above.
        CRecordingOwner owner(20000);
        int nResult;
        std::string strTarget;
        if (c.dir == kDown)
            nResult = Download(source, owner);
        else
            nResult = Upload(owner, strTarget, c.bLocalFileMissing);

        EXPECT_EQ(owner.Messages(), c.messages);
        EXPECT_EQ(nResult, c.nResult);
        EXPECT_EQ(owner.Ends(), c.ends);
        // OpenAfter stays false whenever an upload worker ran and failed.
        if (c.dir == kUp && c.nResult == 1) {
            EXPECT_FALSE(owner.OpenAfter());
        }
        if (c.sim) {
            Traffic t = Observe(Sim());
            // Only the cases that name a pipe must have reset it, and every other case must reset
            // none.
            if (c.pszReset != nullptr) {
                EXPECT_EQ(t.resets, std::vector<std::string>{c.pszReset});
            } else {
                EXPECT_TRUE(t.resets.empty());
            }
            ExpectAllClosed();
        }
        // No half-sent file ever takes the receiver's edit_db.dat, and a
        // failed upload leaves nothing of its own: no data, no reserved name.
        EXPECT_FALSE(fs::exists(StbDir() / "edit_db.dat"));
        if (c.dir == kUp) {
            std::vector<std::string> left;
            for (const auto& entry : fs::directory_iterator(WorkDir()))
                left.push_back(entry.path().filename().string());
            // source.dat is the only file left, so the reserved target, empty or partly written,
            // has been removed.
            EXPECT_EQ(left, std::vector<std::string>{"source.dat"});
        }
    }
}

// Sizes travel as unsigned 32-bit values; one the receiver could not hold,
// or the disk could not take, is refused before anything moves.
TEST_F(UsbBulkTransferTest, UploadRefusesSizesNoDatabaseHasBeforeAnythingMoves)
{
    WriteBytes(StbDir() / "db.dat", PatternBytes(20000));
    // Values at or above 0x80000000, and one past kMaxUploadSize, are all refused at preparation.
    for (uint32_t nSize : {0x80000000u, 0xFFFFFFFFu, kMaxUploadSize + 1}) {
        SCOPED_TRACE(nSize);
        StartSim(StbSimOptions{.announcedDbSize = nSize});
        CRecordingOwner owner;
        std::string strTarget;
        EXPECT_EQ(Upload(owner, strTarget), -1);
        ASSERT_EQ(owner.Messages().size(), 1u);
        // The refusal message names the size in decimal, followed by " bytes".
        EXPECT_NE(owner.Messages()[0].find(std::to_string(nSize) + " bytes"), std::string::npos)
                << owner.Messages()[0];
        EXPECT_TRUE(owner.Ends().empty());
        // No header announced the upload, and the reserved name is given back.
        for (const StbSimEvent& e : Sim().Events())
            EXPECT_NE(e.nRequest, kRequestUploadHeader);
        // WorkDir is empty, so the file ChooseUploadTarget reserved has been removed again.
        EXPECT_TRUE(fs::is_empty(WorkDir()));
        ExpectAllClosed();
    }
}

// A receiver that stops answering cannot hold a transfer: each request gives
// up after the endpoint's time-out with the failure message of that step,
// and Cancel during such a stall ends the worker at once, quietly.
TEST_F(UsbBulkTransferTest, SilentOrStalledReceiverEndsTheTransfer)
{
    ::setenv("VELMORA_USB_TIMEOUT_MS", "300", 1);
    // The 300 ms time-out set above lets each stalled request fail quickly.
    WriteBytes(StbDir() / "db.dat", PatternBytes(40000, 2));
    WriteBytes(WorkDir() / "source.dat", PatternBytes(40000, 3));
    const fs::path source = WorkDir() / "source.dat";

    {
        SCOPED_TRACE("silent from the start");
        StartSim(StbSimOptions{.bSilent = true});
        CRecordingOwner owner(40000);
        // A receiver that answers nothing fails the connection check itself, so no worker starts.
        EXPECT_FALSE(UsbCheckConnection(owner));
        EXPECT_EQ(owner.Messages(), std::vector<std::string>{kNotConnected});
    }
    struct Case {
        const char* name;
        bool bDown;
        bool bCancel;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
            {"download stalls", true, false, {"Writing PIPE03 failed!"}},
            {"upload stalls", false, false, {"Reading PIPE02 failed!"}},
            {"download cancelled in the stall", true, true, {}},
            {"upload cancelled in the stall", false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cancel cases raise the time-out to 600000 ms, so only Cancel can end the worker
        // within the test's time.
        if (c.bCancel)
            ::setenv("VELMORA_USB_TIMEOUT_MS", "600000", 1);
        // 40000 bytes take five chunks of 8192, so a stall after two leaves the worker waiting
        // mid-transfer.
        StartSim(StbSimOptions{.nStallAfterChunks = 2});
        CRecordingOwner owner(40000);
        std::string strTarget;
        int nResult = -1;
        // The transfer runs on its own thread so that this thread can cancel it during the stall.
        std::thread worker(
                [&] { nResult = c.bDown ? Download(source, owner) : Upload(owner, strTarget); });
        if (c.bCancel) {
            // Cancel once the receiver has stopped answering.
            ASSERT_TRUE(Sim().WaitUntil([](const std::vector<StbSimEvent>& events, int) {
                return std::any_of(events.begin(), events.end(),
                                   [](const StbSimEvent& e) { return e.strOp == "unanswered"; });
            }));
            // Cancel comes only once the simulator has logged an unanswered request, so it lands
            // while the worker is waiting.
            owner.Cancel();
        }
        worker.join();
        // A time-out and a cancel both still return 1 from the worker; a cancel shows no message
        // and gives no ending at all.
        EXPECT_EQ(nResult, 1);
        EXPECT_EQ(owner.Messages(), c.messages);
        EXPECT_EQ(owner.Ends().size(), c.bCancel ? 0u : 1u);
        EXPECT_FALSE(fs::exists(StbDir() / "edit_db.dat"));
        if (!c.bDown) {
            EXPECT_FALSE(owner.OpenAfter());
            // The upload's target file is removed in both cases.
            EXPECT_FALSE(fs::exists(strTarget));
        }
        StopSim();
    }
    ::unsetenv("VELMORA_USB_TIMEOUT_MS");
}

// A worker is a plain function: it runs on the caller's thread of choice.
TEST_F(UsbBulkTransferTest, WorkersRunOnAWorkerThread)
{
    const Bytes data = PatternBytes(8192 * 3);
    WriteBytes(WorkDir() / "channels.dat", data);
    WriteBytes(StbDir() / "db.dat", data);
    StartSim();

    // The owner's size must be the file's, 3 × 8192 bytes, because UsbAnnounceDownload announces
    // it.
    CRecordingOwner downOwner(static_cast<uint32_t>(data.size()));
    ASSERT_TRUE(UsbCheckConnection(downOwner));
    ASSERT_TRUE(UsbAnnounceDownload(downOwner, downOwner.GetFileSize()));
    bool bSent = false;
    std::thread([&] {
        // The last argument is a flag the worker sets, and here it must end up true.
        UsbDownloadThread(downOwner, (WorkDir() / "channels.dat").string(), &bSent);
    }).join();
    EXPECT_TRUE(bSent);
    EXPECT_EQ(ReadBytes(StbDir() / "edit_db.dat"), data);

    CRecordingOwner upOwner;
    UsbUploadJob job;
    ASSERT_TRUE(UsbPrepareUpload(upOwner, ChooseUploadTarget(WorkDir().string()), job));
    bool bFetched = false;
    std::thread([&] { UsbUploadThread(job, &bFetched); }).join();
    EXPECT_TRUE(bFetched);
    EXPECT_EQ(ReadBytes(job.strFilePath), data);
    // Three equal chunks give a third and two thirds of 100, truncated to 33 and 66.
    EXPECT_EQ(upOwner.Progress(), (std::vector<int>{33, 66, 100}));
    ExpectAllClosed();
}

}  // namespace
