// velmora-transfer against real lrzsz: `busybox sh` with rz and sz on the far
// end of a socat pty plays the receiver's console.
#include "lrzsz_alone.h"
#include "serial_fault_relay.h"
#include "serial_pty_shell.h"
#include "serial_transfer_process.h"
#include "test_waits.h"
#include "zmodem_wire.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using zmtest::Bytes;
using zmtest::ReadFile;
using zmtest::WriteFile;

// Upper limit in ms for each Wait on a transfer process; the noisy-line test uses its own 150000.
constexpr int kTransferTimeoutMs = 90000;

// Returns the bare file names as a set, so tests can compare a folder's exact contents in any
// order.
std::set<std::string> Listing(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

bool Contains(const std::string& strHaystack, const std::string& strNeedle)
{
    return strHaystack.find(strNeedle) != std::string::npos;
}

// Percentage of a "progress N%" line (--progress=plain), or -1.
int ProgressOf(const std::string& strLine)
{
    // Stays -1 unless the line starts with "progress " and a number: "progress 37%" gives 37, and
    // any other line gives -1.
    int n = -1;
    return std::sscanf(strLine.c_str(), "progress %d%%", &n) == 1 ? n : -1;
}

class ZmodemInteropTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string strName = testing::UnitTest::GetInstance()->current_test_info()->name();
        // Parameterized test names contain '/', which would otherwise make a nested path.
        for (char& c : strName)
            if (c == '/')
                c = '_';
        // The pid and test name give each run its own folder. Any leftover from an earlier run is
        // removed first, and only the pc folder is created here.
        m_root = fs::temp_directory_path() /
                 ("velmora-interop-" + std::to_string(::getpid()) + "-" + strName);
        fs::remove_all(m_root);
        fs::create_directories(m_root / "pc");
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path StbDir() const { return m_root / "stb"; }
    fs::path PcDir() const { return m_root / "pc"; }
    fs::path Tty() const { return m_root / "tty"; }

    fs::path m_root;
};

// The parameter is the file size in bytes.
class ZmodemInteropSizeTest : public ZmodemInteropTest,
                              public testing::WithParamInterface<size_t> {};

TEST_P(ZmodemInteropSizeTest, DownloadArrivesAsEditDbDat)
{
    CPtyShell shell(StbDir(), Tty());
    ASSERT_TRUE(shell.Ready()) << shell.Error();
    // The seed is derived from the size, so each size gets different content, and the upload test
    // uses +5 so the two directions differ too.
    Bytes content = zmtest::RandomBytes(GetParam(), static_cast<uint32_t>(GetParam()) + 3);
    WriteFile(PcDir() / "channels.dat", content);

    CTransferProcess transfer({"download", "--force", "--serial", Tty().string(), "--stats",
                               (PcDir() / "channels.dat").string()});
    ASSERT_TRUE(transfer.Wait(kTransferTimeoutMs)) << transfer.Err();
    EXPECT_EQ(transfer.ExitCode(), 0) << transfer.Err();
    EXPECT_TRUE(Contains(transfer.Err(), "DB serial download is completed!\n")) << transfer.Err();
    // The --stats output must report a payload byte count equal to the file size.
    EXPECT_TRUE(Contains(transfer.Err(), "payload bytes: " + std::to_string(GetParam()) + "\n"))
            << transfer.Err();

    // The console took "exit 0" after the file had been stored.
    std::string strStatus;
    // Waits for the console to end and takes its exit status text, which must be "0".
    EXPECT_TRUE(shell.WaitConsoleEnded(kEventWaitMs, &strStatus));
    EXPECT_EQ(strStatus, "0");
    EXPECT_EQ(ReadFile(StbDir() / "edit_db.dat"), content);
}

TEST_P(ZmodemInteropSizeTest, UploadFetchesDbDatIntoTheFirstFreeName)
{
    CPtyShell shell(StbDir(), Tty());
    ASSERT_TRUE(shell.Ready()) << shell.Error();
    Bytes content = zmtest::RandomBytes(GetParam(), static_cast<uint32_t>(GetParam()) + 5);
    WriteFile(StbDir() / "db.dat", content);
    // A db.dat already in the pc folder must survive: the upload goes to db1.dat, and that path is
    // the last line on stdout.
    WriteFile(PcDir() / "db.dat", zmtest::ToBytes("an earlier upload"));

    CTransferProcess transfer({"upload", "--serial", Tty().string(), "--stats", PcDir().string()});
    ASSERT_TRUE(transfer.Wait(kTransferTimeoutMs)) << transfer.Err();
    EXPECT_EQ(transfer.ExitCode(), 0) << transfer.Err();
    EXPECT_TRUE(Contains(transfer.Err(), "DB serial upload is completed!\n")) << transfer.Err();
    EXPECT_EQ(transfer.LastOutLine(), (PcDir() / "db1.dat").string());
    EXPECT_EQ(ReadFile(PcDir() / "db1.dat"), content);
    EXPECT_EQ(zmtest::ToText(ReadFile(PcDir() / "db.dat")), "an earlier upload");
    // Exactly the two files remain, so nothing temporary is left behind.
    EXPECT_EQ(Listing(PcDir()), (std::set<std::string>{"db.dat", "db1.dat"}));
}

// Sizes run from empty and single-byte files to 1 MiB, and each instance is named by its size.
INSTANTIATE_TEST_SUITE_P(Sizes, ZmodemInteropSizeTest,
                         testing::Values(0, 1, 1500, 2048, 100000, 1048576),
                         [](const testing::TestParamInfo<size_t>& info) {
                             return std::to_string(info.param);
                         });

// Ctrl-C once the data is flowing; the line is slowed so that the transfer
// is surely still running.
void InterruptMidTransfer(CTransferProcess& transfer)
{
    // bSent makes Interrupt happen once, at the first progress line of 5 percent or more.
    bool bSent = false;
    ASSERT_TRUE(transfer.Wait(kTransferTimeoutMs, [&](const std::string& strLine) {
        if (!bSent && ProgressOf(strLine) >= 5) {
            bSent = true;
            transfer.Interrupt();
        }
    })) << transfer.Err();
    // If the transfer ended before reaching 5 percent, no interrupt was sent and this fails.
    EXPECT_TRUE(bSent) << transfer.Err();
}

TEST_F(ZmodemInteropTest, CancelledDownloadEndsAndLeavesTheShellUsable)
{
    CPtyShell shell(StbDir(), Tty());
    ASSERT_TRUE(shell.Ready()) << shell.Error();
    CFaultRelay::Options slow;
    // At 100 KiB/s a 1 MiB file takes about 10 s, so the transfer is still running at 5 percent.
    slow.nBytesPerSecond = 100 * 1024;
    CFaultRelay relay(Tty().string(), slow);
    ASSERT_TRUE(relay.Ready());
    Bytes content = zmtest::RandomBytes(1048576, 17);
    WriteFile(PcDir() / "channels.dat", content);

    CTransferProcess transfer({"download", "--force", "--progress=plain", "--serial",
                               relay.NearPath(), (PcDir() / "channels.dat").string()});
    InterruptMidTransfer(transfer);
    EXPECT_EQ(transfer.ExitCode(), 1);
    EXPECT_TRUE(Contains(transfer.Err(), "DB serial download is Failed!\n")) << transfer.Err();
    EXPECT_FALSE(Contains(transfer.Err(), "completed"));

    // rz gave up on the abort sequence; the shell takes commands again.
    EXPECT_TRUE(shell.WaitUsable(kEventWaitMs));
    // The stored file must not equal the full content, since the download was cut short.
    EXPECT_NE(ReadFile(StbDir() / "edit_db.dat"), content);
}

TEST_F(ZmodemInteropTest, CancelledUploadEndsAndLeavesTheShellUsable)
{
    CPtyShell shell(StbDir(), Tty());
    ASSERT_TRUE(shell.Ready()) << shell.Error();
    CFaultRelay::Options slow;
    slow.nBytesPerSecond = 100 * 1024;
    CFaultRelay relay(Tty().string(), slow);
    ASSERT_TRUE(relay.Ready());
    WriteFile(StbDir() / "db.dat", zmtest::RandomBytes(1048576, 19));

    CTransferProcess transfer(
            {"upload", "--progress=plain", "--serial", relay.NearPath(), PcDir().string()});
    InterruptMidTransfer(transfer);
    EXPECT_EQ(transfer.ExitCode(), 1);
    EXPECT_TRUE(Contains(transfer.Err(), "DB serial upload is Failed!\n")) << transfer.Err();
    EXPECT_EQ(transfer.Out(), "");

    EXPECT_TRUE(shell.WaitUsable(kEventWaitMs));
    // No partial data anywhere, and the name reserved at Start is given back.
    EXPECT_EQ(Listing(PcDir()), std::set<std::string>{});
}

// The receiver's rz dies in the middle of a download on a 115200 bit/s line.
// The sender must notice that nobody takes the data any more and end with
// the failure message, instead of pushing the rest of the file (about a
// minute and a half at this rate) into the dead line and waiting out every
// time-out after it.
TEST_F(ZmodemInteropTest, ReceiverThatDiesMidDownloadIsNoticed)
{
    CPtyShell shell(StbDir(), Tty());
    ASSERT_TRUE(shell.Ready()) << shell.Error();
    CFaultRelay::Options line;
    // 11520 bytes per second is 115200 bit/s at 10 bits per byte, so 1 MiB would take about 91 s.
    line.nBytesPerSecond = 11520;
    CFaultRelay relay(Tty().string(), line);
    ASSERT_TRUE(relay.Ready());
    WriteFile(PcDir() / "channels.dat", zmtest::RandomBytes(1048576, 23));

    CTransferProcess transfer({"download", "--force", "--progress=plain", "--serial",
                               relay.NearPath(), (PcDir() / "channels.dat").string()});
    std::chrono::steady_clock::time_point tKilled;
    bool bKilled = false;
    ASSERT_TRUE(transfer.Wait(kTransferTimeoutMs, [&](const std::string& strLine) {
        // No kill is tried until 2 percent progress. If KillProgram finds no rz, later lines try
        // again.
        if (!bKilled && ProgressOf(strLine) >= 2 && shell.KillProgram("rz") > 0) {
            bKilled = true;
            tKilled = std::chrono::steady_clock::now();
        }
    })) << transfer.Err();
    ASSERT_TRUE(bKilled) << transfer.Err();
    // Time from the kill until Wait returned.
    const double dSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - tKilled).count();
    EXPECT_EQ(transfer.ExitCode(), 1);
    EXPECT_TRUE(Contains(transfer.Err(), "DB serial download is Failed!\n")) << transfer.Err();
    EXPECT_FALSE(Contains(transfer.Err(), "completed"));
    // The fixed 5 s before "exit 0" and little else (about 5.2 s measured);
    // the bound only tells noticing apart from streaming the rest.
    EXPECT_LT(dSeconds, 20.0);
    std::printf("receiver killed: the download ended %.1f s later\n", dSeconds);
}

TEST_F(ZmodemInteropTest, ReceiverWithoutDbDatFailsCleanly)
{
    // No db.dat is written on the console side, so the upload has nothing to fetch.
    CPtyShell shell(StbDir(), Tty());
    ASSERT_TRUE(shell.Ready()) << shell.Error();

    // Without --stats or --progress; the checks rest only on the exit code, the message and the
    // empty output and folder.
    CTransferProcess transfer({"upload", "--serial", Tty().string(), PcDir().string()});
    ASSERT_TRUE(transfer.Wait(kTransferTimeoutMs)) << transfer.Err();
    EXPECT_EQ(transfer.ExitCode(), 1);
    EXPECT_TRUE(Contains(transfer.Err(), "DB serial upload is Failed!\n")) << transfer.Err();
    EXPECT_EQ(transfer.Out(), "");
    EXPECT_EQ(Listing(PcDir()), std::set<std::string>{});
}

TEST_F(ZmodemInteropTest, PortThatDoesNotExist)
{
    WriteFile(PcDir() / "channels.dat", zmtest::RandomBytes(10, 1));
    CTransferProcess transfer({"download", "--force", "--serial", (m_root / "no-such-tty").string(),
                               (PcDir() / "channels.dat").string()});
    ASSERT_TRUE(transfer.Wait(kTransferTimeoutMs));
    EXPECT_EQ(transfer.ExitCode(), 1);
    // The whole stderr must be exactly these two lines.
    EXPECT_EQ(transfer.Err(), "Open fail! You can't open serial port.\n" +
                                      (m_root / "no-such-tty").string() + ": no such device.\n");
}

// A line that drops and flips bytes: every transfer either delivers the file
// exactly and says so, or fails and says so.
struct FaultCase {
    // Whether the case is a download or an upload; false means upload.
    bool bDownload;
    // Total fault probability per byte, split evenly between drops and flips.
    double dRate;
    // Seeds both the relay's faults and the file content.
    uint32_t nSeed;
};

// gtest prints parameters with this overload in test output.
void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << (c.bDownload ? "download" : "upload") << " at " << c.dRate;
}

class ZmodemFaultTest : public ZmodemInteropTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(ZmodemFaultTest, NoisyLineNeverYieldsAWrongFileReportedAsSuccess)
{
    const FaultCase& c = GetParam();
    CPtyShell shell(StbDir(), Tty());
    ASSERT_TRUE(shell.Ready()) << shell.Error();
    CFaultRelay::Options noise;
    // Splits the rate evenly, so 1e-4 becomes 5e-5 drops plus 5e-5 flips.
    noise.dDropRate = c.dRate / 2;
    noise.dFlipRate = c.dRate / 2;
    noise.nSeed = c.nSeed;
    noise.nGraceBytes = 20;  // the shell command itself arrives intact
    CFaultRelay relay(Tty().string(), noise);
    ASSERT_TRUE(relay.Ready());
    Bytes content = zmtest::RandomBytes(100000, c.nSeed);

    std::unique_ptr<CTransferProcess> transfer;
    if (c.bDownload) {
        WriteFile(PcDir() / "channels.dat", content);
        transfer = std::make_unique<CTransferProcess>(
                std::vector<std::string>{"download", "--force", "--serial", relay.NearPath(),
                                         (PcDir() / "channels.dat").string()});
    } else {
        WriteFile(StbDir() / "db.dat", content);
        transfer = std::make_unique<CTransferProcess>(
                std::vector<std::string>{"upload", "--serial", relay.NearPath(), PcDir().string()});
    }
    // A longer limit than kTransferTimeoutMs, because a noisy line can slow the transfer.
    ASSERT_TRUE(transfer->Wait(150000)) << transfer->Err();
    // At least one byte must have been damaged, or the case proves nothing about faults.
    EXPECT_GT(relay.Damaged(), 0u);

    const std::string strDone =
            c.bDownload ? "DB serial download is completed!\n" : "DB serial upload is completed!\n";
    const std::string strFailed =
            c.bDownload ? "DB serial download is Failed!\n" : "DB serial upload is Failed!\n";
    if (transfer->ExitCode() == 0) {
        EXPECT_TRUE(Contains(transfer->Err(), strDone));
        if (c.bDownload) {
            EXPECT_EQ(ReadFile(StbDir() / "edit_db.dat"), content);
        } else {
            // The pc folder starts empty, so a successful upload takes the plain name db.dat.
            EXPECT_EQ(transfer->LastOutLine(), (PcDir() / "db.dat").string());
            EXPECT_EQ(ReadFile(PcDir() / "db.dat"), content);
        }
    } else {
        EXPECT_EQ(transfer->ExitCode(), 1);
        EXPECT_TRUE(Contains(transfer->Err(), strFailed)) << transfer->Err();
        EXPECT_FALSE(Contains(transfer->Err(), strDone));
        // A failed upload must print no path and leave no file.
        if (!c.bDownload) {
            EXPECT_EQ(transfer->Out(), "");
            EXPECT_EQ(Listing(PcDir()), std::set<std::string>{});
        }
    }
    std::printf("%s at %g: %s after %llu damaged bytes\n", c.bDownload ? "download" : "upload",
                c.dRate, transfer->ExitCode() == 0 ? "arrived" : "failed",
                static_cast<unsigned long long>(relay.Damaged()));
}

INSTANTIATE_TEST_SUITE_P(Noise, ZmodemFaultTest,
                         testing::Values(FaultCase{true, 2e-5, 7}, FaultCase{true, 1e-4, 1},
                                         FaultCase{true, 1e-4, 2}, FaultCase{true, 2e-3, 3},
                                         FaultCase{false, 1e-4, 4}, FaultCase{false, 1e-4, 5},
                                         FaultCase{false, 2e-3, 6}),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                             // Names each case by direction and seed, so instance names differ
                             // where the seeds differ.
                             return std::string(info.param.bDownload ? "download" : "upload") +
                                    "_seed" + std::to_string(info.param.nSeed);
                         });

// How often transfers complete on a noisy line, against lrzsz's own sz and
// rz on the same line with the same faults: ours must complete at least as
// often, and never report a wrong file as success.
struct CompletionCase {
    bool bDownload;
    double dRate;
};

void PrintTo(const CompletionCase& c, std::ostream* os)
{
    *os << (c.bDownload ? "download" : "upload") << " at " << c.dRate;
}

class ZmodemCompletionTest : public ZmodemInteropTest,
                             public testing::WithParamInterface<CompletionCase> {
protected:
    // One run's console, fault relay and its own stb and pc folders.
    struct Line {
        std::unique_ptr<CPtyShell> shell;
        std::unique_ptr<CFaultRelay> relay;
        fs::path stb, pc;
    };

    // A fresh console and relay with the seed's faults, in a folder of its own.
    Line Open(const std::string& strName, uint32_t nSeed)
    {
        Line line;
        const fs::path dir = m_root / strName;
        line.stb = dir / "stb";
        line.pc = dir / "pc";
        fs::create_directories(line.pc);
        line.shell = std::make_unique<CPtyShell>(line.stb, dir / "tty");
        CFaultRelay::Options noise;
        noise.dDropRate = GetParam().dRate / 2;
        noise.dFlipRate = GetParam().dRate / 2;
        noise.nSeed = nSeed;
        noise.nGraceBytes = 20;  // the shell command itself arrives intact
        // The relay is built only when the shell is ready, so it may be null; callers assert the
        // shell is ready before using it.
        if (line.shell->Ready())
            line.relay = std::make_unique<CFaultRelay>((dir / "tty").string(), noise);
        return line;
    }
};

TEST_P(ZmodemCompletionTest, CompletesAtLeastAsOftenAsLrzszAlone)
{
    const CompletionCase& c = GetParam();
    constexpr size_t kSize = 200000;
    int nOurs = 0;
    int nReference = 0;
    // For each seed, lrzsz alone and then this tool each run on their own fresh line with the same
    // seeded faults.
    for (uint32_t nSeed : {11u, 12u, 13u}) {
        SCOPED_TRACE(nSeed);
        const Bytes content = zmtest::RandomBytes(kSize, nSeed);

        Line ref = Open("ref" + std::to_string(nSeed), nSeed);
        ASSERT_TRUE(ref.shell->Ready()) << ref.shell->Error();
        ASSERT_TRUE(ref.relay->Ready());
        LrzszRun run;
        if (c.bDownload) {
            WriteFile(ref.pc / "edit_db.dat", content);
            // The reference run counts only if it completed and the stored file matches byte for
            // byte.
            run = RunSzAlone(ref.relay->NearPath(), (ref.pc / "edit_db.dat").string(), 60000);
            if (run.bCompleted && ReadFile(ref.stb / "edit_db.dat") == content)
                ++nReference;
        } else {
            WriteFile(ref.stb / "db.dat", content);
            run = RunRzAlone(ref.relay->NearPath(), ref.pc.string(), 60000);
            if (run.bCompleted && ReadFile(ref.pc / "db.dat") == content)
                ++nReference;
        }

        Line ours = Open("ours" + std::to_string(nSeed), nSeed);
        ASSERT_TRUE(ours.shell->Ready()) << ours.shell->Error();
        ASSERT_TRUE(ours.relay->Ready());
        std::unique_ptr<CTransferProcess> transfer;
        if (c.bDownload) {
            WriteFile(ours.pc / "channels.dat", content);
            transfer = std::make_unique<CTransferProcess>(std::vector<std::string>{
                    "download", "--force", "--serial", ours.relay->NearPath(),
                    (ours.pc / "channels.dat").string()});
        } else {
            WriteFile(ours.stb / "db.dat", content);
            transfer = std::make_unique<CTransferProcess>(std::vector<std::string>{
                    "upload", "--serial", ours.relay->NearPath(), ours.pc.string()});
        }
        // Only exit code 0 counts as a completion for this tool.
        ASSERT_TRUE(transfer->Wait(kTransferTimeoutMs)) << transfer->Err();
        if (transfer->ExitCode() == 0) {
            // Success is only ever reported for the exact file.
            EXPECT_EQ(ReadFile(c.bDownload ? ours.stb / "edit_db.dat" : ours.pc / "db.dat"),
                      content);
            ++nOurs;
        }
        std::printf("seed %u: lrzsz %s in %.2f s, ours %s\n", nSeed,
                    run.bCompleted ? "completed" : "failed", run.dSeconds,
                    transfer->ExitCode() == 0 ? "completed" : "failed");
        if (transfer->ExitCode() != 0)
            std::printf("%s", transfer->Err().c_str());
    }
    std::printf("%s at %g: ours %d of 3, lrzsz alone %d of 3\n",
                c.bDownload ? "download" : "upload", c.dRate, nOurs, nReference);
    // Over the three seeds, this tool must complete at least as many transfers as the reference.
    EXPECT_GE(nOurs, nReference);
}

INSTANTIATE_TEST_SUITE_P(Rates, ZmodemCompletionTest,
                         testing::Values(CompletionCase{true, 1e-5}, CompletionCase{true, 3e-5},
                                         CompletionCase{true, 1e-4}, CompletionCase{false, 1e-5},
                                         CompletionCase{false, 3e-5}, CompletionCase{false, 1e-4}),
                         [](const testing::TestParamInfo<CompletionCase>& info) {
                             // Maps the rate to a name part: below 2e-5 gives "1e5", below 5e-5
                             // gives "3e5", and anything else gives "1e4". For example, 3e-5 gives
                             // "upload_3e5".
                             const char* pszRate = info.param.dRate < 2e-5   ? "1e5"
                                                   : info.param.dRate < 5e-5 ? "3e5"
                                                                             : "1e4";
                             return std::string(info.param.bDownload ? "download_" : "upload_") +
                                    pszRate;
                         });

}  // namespace
