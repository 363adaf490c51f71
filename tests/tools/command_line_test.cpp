// The programs' command lines as a user meets them: --help on standard
// output with exit 0, --version, and every mistake named on standard error
// with exit 2, before anything else happens.
#include "usb_subprocess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One invocation of a program and what it must produce, with nExit as the expected process exit
// code.
struct CliCase {
    std::vector<std::string> args;
    int nExit;
    // Standard output starts with this ("" when it must stay empty) and
    // standard error contains this ("" when it must stay empty).
    std::string strStdoutStart;
    std::string strStderrHas;
};

// Each test gets its own empty directory, named from the process id and the test name, so parallel
// or repeated runs do not share files.
class CommandLineTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
                ("velmora-cli-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        // Anything left by an earlier run with the same name is removed before the directory is
        // created again.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Runs the cases in order against one program, passing env to every run. A case with exit 2
    // must also point to --help on standard error.
    void Check(const std::string& strProgram, const std::vector<CliCase>& cases,
               const UsbEnv& env = {})
    {
        for (const CliCase& c : cases) {
            // The trace names the program file and its arguments, so a failed expectation shows
            // which command line produced it.
            std::string strTrace = fs::path(strProgram).filename().string();
            for (const std::string& strArg : c.args)
                strTrace += " " + strArg;
            SCOPED_TRACE(strTrace);
            std::vector<std::string> argv{strProgram};
            argv.insert(argv.end(), c.args.begin(), c.args.end());
            // Every program runs with the test directory as its working directory.
            const UsbProcessResult r = UsbRun(argv, env, m_dir.string());
            EXPECT_EQ(r.nExitCode, c.nExit) << r.strStderr;
            if (c.strStdoutStart.empty()) {
                EXPECT_EQ(r.strStdout, "");
            } else {
                // rfind from 0 tests for a prefix: the output must begin with the expected text,
                // not merely contain it.
                EXPECT_EQ(r.strStdout.rfind(c.strStdoutStart, 0), 0u) << r.strStdout;
            }
            if (c.strStderrHas.empty()) {
                EXPECT_EQ(r.strStderr, "");
            } else {
                EXPECT_NE(r.strStderr.find(c.strStderrHas), std::string::npos) << r.strStderr;
            }
            // A mistake says where help is.
            if (c.nExit == 2) {
                EXPECT_NE(r.strStderr.find("--help"), std::string::npos) << r.strStderr;
            }
        }
        // Nothing was written by any of the cases.
        EXPECT_TRUE(fs::is_empty(m_dir / "out")) << "a refused command wrote a file";
    }

    // Each test creates this directory before calling Check, because Check's final emptiness check
    // looks inside it.
    fs::path Out() const { return m_dir / "out"; }

    fs::path m_dir;
};

// The version text comes from the build; --version must print the program name, a space, this text
// and a newline.
const std::string kVersion = VELMORA_VERSION_TEXT;

TEST_F(CommandLineTest, VelmoraTransfer)
{
    // The missing file is never created, so a well-formed download gets past parsing and fails in
    // the transfer with exit 1.
    fs::create_directories(Out());
    const std::string strFile = (m_dir / "missing.dat").string();
    // -h after a command and its options still prints help with exit 0. Options given after the
    // file are parsed too, so a trailing --serial is reported as needing a value.
    Check(VELMORA_TRANSFER_EXE,
          {
                  {{"--help"}, 0, "usage: velmora-transfer download", ""},
                  {{"download", "--usb", "-h", strFile}, 0, "usage: velmora-transfer", ""},
                  {{"--version"}, 0, "velmora-transfer " + kVersion + "\n", ""},
                  {{}, 2, "", "usage: velmora-transfer"},
                  {{"download", "--usb", "--bogus", strFile}, 2, "", "unknown option --bogus"},
                  {{"upload", "-q", "--usb", Out().string()}, 2, "", "unknown option -q"},
                  {{"sideways", "--usb", strFile}, 2, "", "unknown command 'sideways'"},
                  {{"download", "--usb", "--target", "Veyra500", strFile},
                   2,
                   "",
                   "--target: 'Veyra500' is not Corvid200, Veyra300 or Veyra400"},
                  {{"download", "--usb", "--progress=fancy", strFile},
                   2,
                   "",
                   "--progress: 'fancy' is not auto, plain or none"},
                  {{"download", "--usb", "--stats=yes", strFile}, 2, "", "--stats=yes"},
                  {{"download", strFile, "--serial"}, 2, "", "--serial needs a value"},
                  {{"download", "--usb", strFile, "second.dat"},
                   2,
                   "",
                   "'second.dat' is one too many"},
                  {{"download", "--usb", "--serial", "COM1", strFile},
                   2,
                   "",
                   "one of --serial PORT and --usb"},
                  {{"upload", "--usb", "--force", Out().string()},
                   2,
                   "",
                   "--force is for download only"},
                  // Well formed: the failure is the transfer's, exit 1.
                  {{"download", "--serial", "COM9", strFile}, 1, "", "cannot read the file"},
          });
}

TEST_F(CommandLineTest, VelmoraSampledb)
{
    // The output path lies inside out, so a refused command that wrote its file would fail the
    // final emptiness check.
    fs::create_directories(Out());
    const std::string strOut = (Out() / "x.dat").string();
    // The output file is a required positional argument, and an option placed after it is still
    // parsed. --summary takes no value, and a negative --seed is refused.
    Check(VELMORA_SAMPLEDB_EXE,
          {
                  {{"--help"}, 0, "usage: velmora-sampledb --target", ""},
                  {{"--target", "Veyra400", "-h"}, 0, "usage: velmora-sampledb", ""},
                  {{"--version"}, 0, "velmora-sampledb " + kVersion + "\n", ""},
                  {{}, 2, "", "usage: velmora-sampledb"},
                  {{"--target", "Veyra400", "--bogus", strOut}, 2, "", "unknown option --bogus"},
                  {{"--target", "Veyra500", strOut},
                   2,
                   "",
                   "--target: 'Veyra500' is not Corvid200, Veyra300 or Veyra400"},
                  {{"--target", "Veyra400", "--channels", "many", strOut},
                   2,
                   "",
                   "--channels: 'many' is not a number"},
                  {{"--target", "Veyra400", "--seed", "-3", strOut},
                   2,
                   "",
                   "--seed: '-3' is not a non-negative number"},
                  {{"--target", "Veyra400", strOut, "--groups"}, 2, "", "--groups needs a number"},
                  {{"--target", "Veyra400", strOut, "b.dat"}, 2, "", "'b.dat' is one too many"},
                  {{"--target", "Veyra400"}, 2, "", "OUT.dat is missing"},
                  {{"--summary", strOut, "--target", "Veyra400"}, 2, "", "--summary takes no"},
          });
}

TEST_F(CommandLineTest, VelmoraStbSim)
{
    // ROOT lies under out while the --dir path does not, so only files written under the root are
    // caught by the emptiness check.
    fs::create_directories(Out());
    const std::string strRoot = (Out() / "root").string();
    const std::string strDir = (m_dir / "stb").string();
    // This program reports surplus positional arguments as "unexpected argument" and requires
    // --dir even when --root is given.
    Check(VELMORA_STB_SIM_EXE,
          {
                  {{"--help"}, 0, "usage: velmora-stb-sim --root ROOT", ""},
                  {{"--root", strRoot, "-h"}, 0, "usage: velmora-stb-sim", ""},
                  {{"--version"}, 0, "velmora-stb-sim " + kVersion + "\n", ""},
                  {{}, 2, "", "usage: velmora-stb-sim"},
                  {{"--root", strRoot, "--dir", strDir, "--bogus"},
                   2,
                   "",
                   "unknown option --bogus"},
                  {{"--root", strRoot, "--dir", strDir, "--db-size", "big"},
                   2,
                   "",
                   "--db-size: 'big' is not a 32-bit number"},
                  {{"--root", strRoot, "--dir", strDir, "--vanish-after-chunks", "-1"},
                   2,
                   "",
                   "--vanish-after-chunks: '-1' is not a count"},
                  {{"--root", strRoot, "--dir", strDir, "--missing-pipe", "PIPE09"},
                   2,
                   "",
                   "--missing-pipe: 'PIPE09' is not PIPE02 or PIPE03"},
                  {{"--root", strRoot, "--dir", strDir, "--name", "a/b"},
                   2,
                   "",
                   "--name: 'a/b' must not contain '/'"},
                  {{"--root", strRoot, "--dir", strDir, "--log"}, 2, "", "--log needs a value"},
                  {{"--root", strRoot, "--dir", strDir, "extra"},
                   2,
                   "",
                   "unexpected argument 'extra'"},
                  {{"--root", strRoot}, 2, "", "--dir is needed"},
          });
}

#ifdef VELMORA_EXE
// The editor answers without a display: with no X server and no Wayland to
// reach, any attempt to open a window would end in Qt's abort instead.
TEST_F(CommandLineTest, Velmora)
{
    fs::create_directories(Out());
    const std::string strFile = (Out() / "a.dat").string();
    // "-platform offscreen" is taken as an option and its value, so the error names -x. A
    // "-platform" with nothing after it is itself a usage error.
    Check(VELMORA_EXE,
          {
                  {{"--help"}, 0, "usage: velmora [FILE.dat]", ""},
                  {{"-h"}, 0, "usage: velmora [FILE.dat]", ""},
                  {{strFile, "--help"}, 0, "usage: velmora", ""},
                  {{"--version"}, 0, "velmora " + kVersion + "\n", ""},
                  {{"--bogus"}, 2, "", "unknown option --bogus"},
                  {{"-platform", "offscreen", "-x", strFile}, 2, "", "unknown option -x"},
                  {{strFile, "-platform"}, 2, "", "-platform needs a value"},
                  {{strFile, (Out() / "b.dat").string()}, 2, "", "is one too many"},
          },
          {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", "xcb"}});
}
#endif

}  // namespace
