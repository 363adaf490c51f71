// velmora-transfer and velmora-stb-sim as the user runs them: files go to the
// receiver and back byte for byte, and failures end with the program's
// message and exit code 1.
#include "sample_db.h"
#include "test_waits.h"
#include "usb_sim_test.h"
#include "usb_subprocess.h"
#include "usblib/device_discovery.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Declared so that RunOnTerminal can copy the test's own environment into the spawned program.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs the transfer program against the simulated receiver from UsbSimTest, with VELMORA_USB_ROOT
// set to the simulated USB root and Base() as the working folder.
class VelmoraTransferUsbTest : public UsbSimTest {
protected:
    UsbProcessResult Transfer(const std::vector<std::string>& args,
                              const std::string& strProgram = "")
    {
        // An empty strProgram means the program from this build; the install test passes the
        // installed copy instead.
        std::vector<std::string> argv{strProgram.empty() ? VELMORA_TRANSFER_EXE : strProgram};
        argv.insert(argv.end(), args.begin(), args.end());
        return UsbRun(argv, {{"VELMORA_USB_ROOT", Root().string()}}, Base().string());
    }

    // The last non-empty line of the text; upload prints the path of the saved file there.
    static std::string LastLine(const std::string& strText)
    {
        std::istringstream lines(strText);
        std::string strLine, strLast;
        while (std::getline(lines, strLine)) {
            if (!strLine.empty())
                strLast = strLine;
        }
        return strLast;
    }
};

TEST_F(VelmoraTransferUsbTest, FilesGoToTheReceiverAndBackByteIdentical)
{
    StartSim();
    // Sizes: empty, 20000 (not a multiple of 1024), 20480 (exactly 20 KiB) and 1 MiB.
    for (size_t nSize : {size_t{0}, size_t{20000}, size_t{20480}, size_t{1048576}}) {
        SCOPED_TRACE(nSize);
        // Each direction uses a different pattern, so a file that simply came back unchanged would
        // not match.
        const std::vector<uint8_t> toTarget = PatternBytes(nSize, 11);
        const fs::path source = WorkDir() / ("source-" + std::to_string(nSize) + ".dat");
        WriteBytes(source, toTarget);

        UsbProcessResult down =
                Transfer({"download", "--force", "--usb", "--stats", source.string()});
        EXPECT_EQ(down.nExitCode, 0) << down.strStderr;
        EXPECT_NE(down.strStderr.find("DB download is completed! Please restart the STB!"),
                  std::string::npos);
        EXPECT_NE(down.strStderr.find("payload bytes: " + std::to_string(nSize)), std::string::npos)
                << down.strStderr;
        // A download arrives on the receiver as edit_db.dat, and an upload fetches its db.dat.
        EXPECT_EQ(ReadBytes(StbDir() / "edit_db.dat"), toTarget);

        const std::vector<uint8_t> fromTarget = PatternBytes(nSize, 12);
        WriteBytes(StbDir() / "db.dat", fromTarget);
        const fs::path folder = WorkDir() / ("upload-" + std::to_string(nSize));
        fs::create_directories(folder);
        UsbProcessResult up = Transfer({"upload", "--usb", folder.string()});
        EXPECT_EQ(up.nExitCode, 0) << up.strStderr;
        EXPECT_EQ(LastLine(up.strStdout), (folder / "db.dat").string());
        EXPECT_EQ(ReadBytes(folder / "db.dat"), fromTarget);
    }
    // Once all transfers are done, every handle opened on the simulated device must be closed
    // again.
    ExpectAllClosed();
}

TEST_F(VelmoraTransferUsbTest, FailuresEndWithTheMessageAndExitCodeOne)
{
    WriteBytes(WorkDir() / "source.dat", PatternBytes(20000));
    WriteBytes(StbDir() / "db.dat", PatternBytes(20000));
    struct Case {
        const char* name;
        std::optional<StbSimOptions> sim;
        const char* mode;
        const char* message;
    };
    // Each case either has no simulator or one set up to fail in a certain way; every case must
    // exit with 1 and print its message. 0x80000000 is 2^31, which appears in decimal in the
    // expected message.
    const Case cases[] = {
            {"download, nothing attached", std::nullopt, "download",
             "USB is not connected. Try again!"},
            {"upload, nothing attached", std::nullopt, "upload",
             "USB is not connected. Try again!"},
            {"download, pipe write fails", StbSimOptions{.bFailPipeOps = true}, "download",
             "Writing PIPE03 failed!"},
            {"upload, receiver vanishes", StbSimOptions{.nVanishAfterChunks = 1}, "upload",
             "Reading PIPE02 failed!"},
            {"upload, receiver announces 2 GiB", StbSimOptions{.announcedDbSize = 0x80000000u},
             "upload", "The STB reports a DB file of 2147483648 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The simulator is stopped before each case so that failure options do not carry over;
        // cases without options leave none running.
        StopSim();
        if (c.sim)
            StartSim(*c.sim);
        std::string strPath = std::string(c.mode) == "download"
                                      ? (WorkDir() / "source.dat").string()
                                      : WorkDir().string();
        // The test files are patterns, not databases.
        std::vector<std::string> args{c.mode, "--usb", strPath};
        if (std::string(c.mode) == "download")
            args.insert(args.begin() + 1, "--force");
        UsbProcessResult result = Transfer(args);
        EXPECT_EQ(result.nExitCode, 1);
        EXPECT_NE(result.strStderr.find(c.message), std::string::npos) << result.strStderr;
        // No case may leave a received file on the receiver.
        EXPECT_FALSE(fs::exists(StbDir() / "edit_db.dat"));
    }
}

// A local disk that refuses the data: the upload stops, says why in words
// of its own, and leaves nothing behind, not even the name reserved at Start.
TEST_F(VelmoraTransferUsbTest, UploadToADiskThatRefusesTheDataSaysWhyAndLeavesNoFile)
{
    // The receiver's database is 200000 bytes, twice the file-size limit that prlimit sets below.
    WriteBytes(StbDir() / "db.dat", PatternBytes(200000, 5));
    StartSim();
    const fs::path folder = WorkDir() / "up";
    fs::create_directories(folder);

    // Part way: the process may write no more than 100000 bytes to a file.
    UsbProcessResult partWay = UsbRun({"/usr/bin/prlimit", "--fsize=100000", VELMORA_TRANSFER_EXE,
                                       "upload", "--usb", folder.string()},
                                      {{"VELMORA_USB_ROOT", Root().string()}}, Base().string());
    EXPECT_EQ(partWay.nExitCode, 1) << partWay.strStderr;
    EXPECT_NE(partWay.strStderr.find("Could not write " + (folder / "db.dat").string() +
                                     ": the file is too large."),
              std::string::npos)
            << partWay.strStderr;
    // Neither the partial data nor the name reserved at the start may remain in the folder.
    EXPECT_TRUE(fs::is_empty(folder));

    // Before anything is written: a disk with less room than the file needs
    // (a small tmpfs in a mount namespace of the program's own).
    const std::string strScript = "mount -t tmpfs -o size=64k tmpfs '" + folder.string() +
                                  "' && '" + VELMORA_TRANSFER_EXE + "' upload --usb '" +
                                  folder.string() + "'; echo exit=$?; ls -A '" + folder.string() +
                                  "'";
    UsbProcessResult full = UsbRun({"/usr/bin/unshare", "-rm", "sh", "-c", strScript},
                                   {{"VELMORA_USB_ROOT", Root().string()}}, Base().string());
    // Without "exit=" the script never ran its commands, taken to mean that mount namespaces are
    // not available here.
    if (full.strStdout.find("exit=") == std::string::npos)
        GTEST_SKIP() << "no mount namespace here: " << full.strStderr;
    EXPECT_EQ(full.strStdout, "exit=1\n");
    EXPECT_NE(full.strStderr.find("Not enough free disk space"), std::string::npos)
            << full.strStderr;
}

// Only a database of the chosen receiver goes out unless the user insists;
// help is asked for on standard output.
TEST_F(VelmoraTransferUsbTest, DownloadSendsOnlyADatabaseOfTheTargetUnlessForced)
{
    StartSim();
    const fs::path veyra = WorkDir() / "veyra400.dat";
    SampleDbOptions sample;
    sample.channels = 20;
    // Default sample options with 20 channels; nullptr asks for no error text.
    ASSERT_TRUE(WriteSampleDb(veyra.string(), sample, nullptr));
    WriteBytes(WorkDir() / "text.dat", {'r', 'o', 'o', 't', ':', 'x', '\n'});
    WriteBytes(WorkDir() / "empty.dat", {});
    struct Case {
        std::vector<std::string> args;
        int nExit;
        const char* pszSaid;
    };
    // A text file is refused as non-SQLite, an empty file gets past that check but has no
    // revision, and a database of another target is refused; the matching target and the default
    // target are accepted, and --force sends even the text file.
    const Case cases[] = {
            {{(WorkDir() / "text.dat").string()}, 1, "not an SQLite database"},
            {{(WorkDir() / "empty.dat").string()}, 1, "it has no schema revision"},
            {{"--target", "Corvid200", veyra.string()}, 1, "the active target expects"},
            {{"--target", "Veyra400", veyra.string()}, 0, "DB download is completed!"},
            {{veyra.string()}, 0, "DB download is completed!"},
            {{"--force", (WorkDir() / "text.dat").string()}, 0, "DB download is completed!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back() + " " + c.args.front());
        // Removed before each case, so the existence check below reflects that case alone.
        fs::remove(StbDir() / "edit_db.dat");
        std::vector<std::string> args{"download", "--usb"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        UsbProcessResult result = Transfer(args);
        EXPECT_EQ(result.nExitCode, c.nExit) << result.strStderr;
        EXPECT_NE(result.strStderr.find(c.pszSaid), std::string::npos) << result.strStderr;
        EXPECT_EQ(fs::exists(StbDir() / "edit_db.dat"), c.nExit == 0);
    }

    // Help goes to standard output with exit code 0 and nothing on standard error; an unknown mode
    // exits with 2 and writes nothing to standard output.
    UsbProcessResult help = Transfer({"--help"});
    EXPECT_EQ(help.nExitCode, 0);
    EXPECT_EQ(help.strStdout.rfind("usage: velmora-transfer", 0), 0u) << help.strStdout;
    EXPECT_EQ(help.strStderr, "");
    UsbProcessResult wrong = Transfer({"sideways"});
    EXPECT_EQ(wrong.nExitCode, 2);
    EXPECT_EQ(wrong.strStdout, "");
}

// Runs velmora-transfer with its standard error on a terminal (a pty) and
// returns what the terminal received; the exit code goes to *pnExit.
std::string RunOnTerminal(const std::vector<std::string>& args, const std::string& strUsbRoot,
                          int* pnExit)
{
    int fdMaster = -1, fdSlave = -1;
    // On failure the returned text is the reason and *pnExit is left unchanged, so the caller's
    // exit check fails and shows it.
    if (::openpty(&fdMaster, &fdSlave, nullptr, nullptr, nullptr) != 0)
        return "openpty failed";
    std::vector<std::string> argv{VELMORA_TRANSFER_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp;
    // posix_spawn takes null-terminated arrays of char*; data() of the non-const strings supplies
    // them, and argv and envStrings must outlive the spawn call.
    for (std::string& str : argv)
        argp.push_back(str.data());
    argp.push_back(nullptr);
    // The test's own VELMORA_USB_ROOT is put first and any inherited one is skipped, so the child
    // sees only the simulated root.
    std::vector<std::string> envStrings{"VELMORA_USB_ROOT=" + strUsbRoot};
    for (char** p = environ; *p != nullptr; ++p)
        if (std::string(*p).rfind("VELMORA_USB_ROOT=", 0) != 0)
            envStrings.emplace_back(*p);
    std::vector<char*> envp;
    for (std::string& str : envStrings)
        envp.push_back(str.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input and output go to /dev/null and only standard error goes to the pty, so the
    // captured text is what the program writes to standard error; the child then closes its copies
    // of both pty descriptors.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fdSlave, 2);
    posix_spawn_file_actions_addclose(&actions, fdMaster);
    posix_spawn_file_actions_addclose(&actions, fdSlave);
    pid_t pid = -1;
    const int nError = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fdSlave);
    std::string strText;
    if (nError != 0) {
        ::close(fdMaster);
        return "spawn failed";
    }
    // Read while it runs (a full pty would stop it), then what is left.
    const auto tEnd = std::chrono::steady_clock::now() + kEventWait;
    int nStatus = 0;
    bool bEnded = false;
    for (;;) {
        pollfd pfd{fdMaster, POLLIN, 0};
        char buf[4096];
        if (::poll(&pfd, 1, 50) > 0) {
            const ssize_t n = ::read(fdMaster, buf, sizeof buf);
            if (n > 0) {
                strText.append(buf, static_cast<size_t>(n));
                continue;
            }
            // Before the child ends, only a real read error stops the loop; EINTR and EAGAIN are
            // retried.
            if (bEnded || (n < 0 && errno != EINTR && errno != EAGAIN))
                break;
        } else if (bEnded) {
            break;
        }
        if (!bEnded && ::waitpid(pid, &nStatus, WNOHANG) == pid)
            bEnded = true;
        // After kEventWait the child is killed and reaped, so a hung program cannot stall the
        // test.
        if (!bEnded && std::chrono::steady_clock::now() > tEnd) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &nStatus, 0);
            bEnded = true;
        }
    }
    // The loop can stop on a read error before the child was reaped, so this waits for it.
    if (!bEnded)
        ::waitpid(pid, &nStatus, 0);
    ::close(fdMaster);
    *pnExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    return strText;
}

// On a terminal the progress is one line redrawn in place with percentage,
// bytes, rate and time left; into a pipe or a file nothing of it, unless
// plain "progress N%" lines are asked for.
TEST_F(VelmoraTransferUsbTest, ProgressShowsAsALineOnATerminalOnly)
{
    StartSim();
    const fs::path source = WorkDir() / "source.dat";
    WriteBytes(source, PatternBytes(1048576, 3));
    WriteBytes(StbDir() / "db.dat", PatternBytes(1048576, 4));
    const std::string strDone = "DB download is completed! Please restart the STB!";

    // Both directions run on a terminal with 1 MiB patterns, so the final redraw reads 1.0 MiB of
    // 1.0 MiB.
    for (const char* pszMode : {"download", "upload"}) {
        SCOPED_TRACE(pszMode);
        const bool bDown = std::string(pszMode) == "download";
        const fs::path folder = WorkDir() / "up";
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string strPath = bDown ? source.string() : folder.string();
        int nExit = -1;
        std::vector<std::string> args{pszMode, "--usb", strPath};
        if (bDown)
            args.insert(args.begin() + 1, "--force");  // a pattern, not a database
        const std::string strTerminal = RunOnTerminal(args, Root().string(), &nExit);
        EXPECT_EQ(nExit, 0) << strTerminal;
        // The terminal turns \n into \r\n.
        EXPECT_NE(strTerminal.find("\r100%  1.0 MiB / 1.0 MiB  "), std::string::npos)
                << strTerminal;
        EXPECT_NE(strTerminal.find(" left"), std::string::npos) << strTerminal;
        EXPECT_NE(strTerminal.find("/s  "), std::string::npos) << strTerminal;
        // On a terminal the plain "progress N%" lines must not appear.
        EXPECT_EQ(strTerminal.find("progress "), std::string::npos) << strTerminal;
        // The final message starts a line of its own.
        EXPECT_NE(strTerminal.find(" in all\r\n"), std::string::npos) << strTerminal;
        if (bDown)
            EXPECT_EQ(ReadBytes(StbDir() / "edit_db.dat"), PatternBytes(1048576, 3));
        else
            EXPECT_EQ(ReadBytes(folder / "db.dat"), PatternBytes(1048576, 4));
    }

    // With standard error on a pipe and no progress option, the completion message is the only
    // output.
    const UsbProcessResult quiet = Transfer({"download", "--force", "--usb", source.string()});
    EXPECT_EQ(quiet.nExitCode, 0);
    EXPECT_EQ(quiet.strStderr, strDone + "\n");

    const UsbProcessResult plain =
            Transfer({"download", "--force", "--usb", "--progress=plain", source.string()});
    EXPECT_EQ(plain.nExitCode, 0);
    // --progress=plain gives "progress 100%" on the line right before the message, and no carriage
    // return anywhere.
    EXPECT_NE(plain.strStderr.find("progress 100%\n" + strDone), std::string::npos)
            << plain.strStderr;
    EXPECT_EQ(plain.strStderr.find('\r'), std::string::npos);

    int nExit = -1;
    const std::string strNone =
            RunOnTerminal({"download", "--force", "--usb", "--progress=none", source.string()},
                          Root().string(), &nExit);
    EXPECT_EQ(nExit, 0);
    // --progress=none on a terminal leaves only the message, with the pty's \r\n.
    EXPECT_EQ(strNone, strDone + "\r\n");
}

// The simulator as a program: serves until SIGTERM, logs every request in a
// form a script can read, and leaves nothing behind.
TEST_F(VelmoraTransferUsbTest, SimulatorProgramServesLogsAndCleansUp)
{
    const fs::path log = Base() / "sim.log";
    // The simulator runs in the background under the label "sim"; its output is collected later by
    // UsbWait.
    pid_t pid = UsbSpawn({VELMORA_STB_SIM_EXE, "--root", Root().string(), "--dir",
                          StbDir().string(), "--name", "stb", "--log", log.string()},
                         {}, Base().string(), "sim");
    ASSERT_GT(pid, 0);
    const fs::path deviceDir = Root() / kUsbInterfaceClass / "stb";
    const auto tEnd = std::chrono::steady_clock::now() + kEventWait;
    // Waits, at most kEventWait, for the PIPE03 node, then requires the device node as well before
    // the transfer starts.
    while (!fs::exists(deviceDir / "PIPE03") && std::chrono::steady_clock::now() < tEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(deviceDir / "device"));

    WriteBytes(WorkDir() / "source.dat", PatternBytes(20000));
    UsbProcessResult down =
            Transfer({"download", "--force", "--usb", (WorkDir() / "source.dat").string()});
    EXPECT_EQ(down.nExitCode, 0) << down.strStderr;
    EXPECT_EQ(ReadBytes(StbDir() / "edit_db.dat"), PatternBytes(20000));

    ::kill(pid, SIGTERM);
    UsbProcessResult sim = UsbWait(pid, Base().string(), "sim");
    EXPECT_EQ(sim.nExitCode, 0) << sim.strStderr;
    EXPECT_NE(sim.strStdout.find("serving " + deviceDir.string()), std::string::npos)
            << sim.strStdout;
    EXPECT_FALSE(fs::exists(deviceDir));

    std::ifstream logFile(log);
    std::string strLine;
    std::vector<std::string> chunkData;
    int nOpens = 0, nCloses = 0;
    // Opens and closes in the log must balance, and the data of one particular logged request is
    // collected in order; for this 20000-byte download the sequence must be exactly the three
    // values below.
    while (std::getline(logFile, strLine)) {
        nOpens += strLine.find(" op=open ") != std::string::npos;
        nCloses += strLine.find(" op=close ") != std::string::npos;
        if (strLine.find("socket=device op=ioctl code=0x80002010 request=0x1 length=6 status=ok") !=
            std::string::npos)
            chunkData.push_back(strLine.substr(strLine.find("data=") + 5));
    }
    EXPECT_EQ(chunkData,
              (std::vector<std::string>{"000000002000", "000000002000", "000000200e00"}));
    EXPECT_GT(nOpens, 0);
    EXPECT_EQ(nOpens, nCloses);
}

// After `cmake --install` the program still finds Quillon (in the lib folder).
TEST_F(VelmoraTransferUsbTest, InstalledProgramLoadsQuillon)
{
    const fs::path prefix = Base() / "prefix";
    // Installs this build into a private prefix, allowing up to 300 seconds, then runs the
    // installed transfer program, which only succeeds if it loads the library from the installed
    // lib folder.
    UsbProcessResult install = UsbRun(
            {VELMORA_CMAKE_COMMAND, "--install", VELMORA_BINARY_DIR, "--prefix", prefix.string()},
            {}, Base().string(), std::chrono::seconds(300));
    ASSERT_EQ(install.nExitCode, 0) << install.strStdout << install.strStderr;
    EXPECT_TRUE(fs::exists(prefix / VELMORA_INSTALL_LIBDIR / "libquillon.so"));

    StartSim();
    WriteBytes(WorkDir() / "source.dat", PatternBytes(20480));
    UsbProcessResult down =
            Transfer({"download", "--force", "--usb", (WorkDir() / "source.dat").string()},
                     (prefix / "bin" / "velmora-transfer").string());
    EXPECT_EQ(down.nExitCode, 0) << down.strStderr;
    EXPECT_EQ(ReadBytes(StbDir() / "edit_db.dat"), PatternBytes(20480));

#ifdef VELMORA_EXE
    // The editor needs Quillon at load time, from the build folder and from
    // the installed tree alike; the dynamic loader's trace shows where from.
    const std::string strInstalledLib =
            (prefix / VELMORA_INSTALL_LIBDIR / "libquillon.so").string();
    const std::string strBuiltLib =
            (fs::path(VELMORA_EXE).parent_path() / "libquillon.so").string();
    const std::pair<std::string, std::string> programs[] = {
            {(prefix / "bin" / "velmora").string(), strInstalledLib},
            {VELMORA_EXE, strBuiltLib},
    };
    for (const auto& [strProgram, strExpectedLib] : programs) {
        // LD_TRACE_LOADED_OBJECTS=1 makes the dynamic loader print each library it resolves and
        // exit instead of running the program.
        UsbProcessResult trace = UsbRun({strProgram}, {{"LD_TRACE_LOADED_OBJECTS", "1"}},
                                        Base().string(), std::chrono::seconds(30));
        EXPECT_EQ(trace.nExitCode, 0) << strProgram << trace.strStderr;
        const std::string strArrow = "libquillon.so.1 => ";
        const std::size_t nAt = trace.strStdout.find(strArrow);
        ASSERT_NE(nAt, std::string::npos) << strProgram << "\n" << trace.strStdout;
        // The resolved path sits between "=> " and the " (" that starts the load address.
        const std::size_t nFrom = nAt + strArrow.size();
        const fs::path loaded =
                trace.strStdout.substr(nFrom, trace.strStdout.find(" (", nFrom) - nFrom);
        // canonical resolves symlinks on both sides, so the versioned name and libquillon.so
        // compare equal when they lead to the same file.
        EXPECT_EQ(fs::canonical(loaded), fs::canonical(strExpectedLib)) << strProgram;
    }
#endif
}

}  // namespace
