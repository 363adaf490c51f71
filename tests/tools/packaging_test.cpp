// What a user gets from `cmake --install` and from the Debian package: the
// programs and Quillon under its soname, a valid menu entry and AppStream
// file, the icon at every size, manual pages that render, and a package
// whose dependencies name the runtime libraries and whose programs run.
#include "usb_subprocess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kVersion = VELMORA_VERSION_TEXT;
const std::string kAppId = "com.zonteq.Velmora";

std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The program's full path, found on PATH; the name itself when it is not there.
std::string Which(const std::string& strName)
{
    std::istringstream path(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "");
    std::string strDir;
    while (std::getline(path, strDir, ':')) {
        const fs::path candidate = fs::path(strDir) / strName;
        if (!strDir.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return strName;
}

// Width and height from a PNG file's header; {0, 0} when it is not a PNG.
std::pair<uint32_t, uint32_t> PngSize(const fs::path& path)
{
    const std::string strData = ReadText(path);
    if (strData.size() < 24 || strData.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        strData.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    auto be32 = [&](size_t n) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<uint8_t>(strData[n + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

std::set<std::string> Names(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

class PackagingTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
                ("velmora-packaging-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    UsbProcessResult Run(const std::vector<std::string>& args, const UsbEnv& env = {},
                         std::chrono::seconds timeout = std::chrono::seconds(120))
    {
        std::vector<std::string> argv = args;
        if (argv[0].find('/') == std::string::npos)
            argv[0] = Which(argv[0]);
        return UsbRun(argv, env, m_dir.string(), timeout);
    }

    // The checks an installed tree under root (a prefix, or the package's
    // usr/) passes either way.
    void ExpectDesktopFiles(const fs::path& root, const std::string& strLibDir)
    {
        const fs::path share = root / "share";
        std::vector<std::string> pages{"velmora-transfer", "velmora-sampledb", "velmora-stb-sim"};
#ifdef VELMORA_EXE
        pages.push_back("velmora");
        // The menu entry.
        const fs::path desktop = share / "applications" / (kAppId + ".desktop");
        const UsbProcessResult entry = Run({"desktop-file-validate", desktop.string()});
        EXPECT_EQ(entry.nExitCode, 0) << "desktop-file-validate (scripts/deps.sh installs it)\n"
                                      << entry.strStderr;
        EXPECT_EQ(entry.strStdout + entry.strStderr, "");
        const std::string strEntry = ReadText(desktop);
        for (const char* pszLine :
             {"\nExec=velmora %f\n", "\nGenericName=Channel list editor\n", "\nName=Velmora\n",
              "\nIcon=com.zonteq.Velmora\n", "\nMimeType=application/vnd.sqlite3;"})
            EXPECT_NE(strEntry.find(pszLine), std::string::npos) << pszLine << "\n" << strEntry;

        // The AppStream description, tied to the entry and with a screenshot.
        const fs::path metainfo = share / "metainfo" / (kAppId + ".metainfo.xml");
        const UsbProcessResult appstream =
                Run({"appstreamcli", "validate", "--no-net", metainfo.string()});
        EXPECT_EQ(appstream.nExitCode, 0) << "appstreamcli (scripts/deps.sh installs it)\n"
                                          << appstream.strStdout << appstream.strStderr;
        const std::string strMeta = ReadText(metainfo);
        EXPECT_NE(strMeta.find("<launchable type=\"desktop-id\">" + kAppId + ".desktop<"),
                  std::string::npos);
        EXPECT_NE(strMeta.find("<release version=\"" + kVersion + "\""), std::string::npos);
        EXPECT_NE(strMeta.find("<screenshot type=\"default\">"), std::string::npos);

        // The icon: the drawing and the usual sizes.
        const fs::path hicolor = share / "icons" / "hicolor";
        EXPECT_TRUE(fs::is_regular_file(hicolor / "scalable" / "apps" / (kAppId + ".svg")));
        for (uint32_t nSize : {16u, 32u, 48u, 64u, 128u, 256u}) {
            const std::string strSize = std::to_string(nSize) + "x" + std::to_string(nSize);
            EXPECT_EQ(PngSize(hicolor / strSize / "apps" / (kAppId + ".png")),
                      std::make_pair(nSize, nSize))
                    << strSize;
        }
#endif
        // Quillon under its soname.
        const fs::path lib = root / strLibDir;
        EXPECT_EQ(Names(lib), (std::set<std::string>{"libquillon.so", "libquillon.so.1",
                                                     "libquillon.so." + kVersion}));
        const UsbProcessResult elf = Run({"readelf", "-d", (lib / "libquillon.so.1").string()});
        EXPECT_NE(elf.strStdout.find("Library soname: [libquillon.so.1]"), std::string::npos)
                << elf.strStdout << elf.strStderr;

        // The manual pages render without a warning.
        for (const std::string& strPage : pages) {
            SCOPED_TRACE(strPage);
            const fs::path page = share / "man" / "man1" / (strPage + ".1");
            const UsbProcessResult man =
                    Run({"man", "--warnings", "-l", page.string()},
                        {{"MANWIDTH", "80"}, {"MANPAGER", "cat"}, {"PAGER", "cat"}});
            EXPECT_EQ(man.nExitCode, 0) << man.strStderr;
            EXPECT_EQ(man.strStderr, "");
            EXPECT_NE(man.strStdout.find("NAME"), std::string::npos) << man.strStdout;
            // NAME: "<page> - what it is" (justified, so the spaces vary).
            EXPECT_NE(man.strStdout.find("NAME\n       " + strPage + " "), std::string::npos)
                    << man.strStdout;
            EXPECT_NE(man.strStdout.find("EXIT STATUS"), std::string::npos);
        }
    }

    fs::path m_dir;
};

TEST_F(PackagingTest, InstallPutsEverythingWhereADesktopExpectsIt)
{
    const fs::path prefix = m_dir / "prefix";
    const UsbProcessResult install = Run(
            {VELMORA_CMAKE_COMMAND, "--install", VELMORA_BINARY_DIR, "--prefix", prefix.string()},
            {}, std::chrono::seconds(300));
    ASSERT_EQ(install.nExitCode, 0) << install.strStdout << install.strStderr;

    std::set<std::string> programs{"velmora-transfer", "velmora-sampledb", "velmora-stb-sim"};
#ifdef VELMORA_EXE
    programs.insert("velmora");
#endif
    // The programs and nothing else (no test or benchmark programs), each
    // finding Quillon from where it was installed.
    EXPECT_EQ(Names(prefix / "bin"), programs);
    for (const std::string& strProgram : programs) {
        const UsbProcessResult version = Run({(prefix / "bin" / strProgram).string(), "--version"});
        EXPECT_EQ(version.nExitCode, 0) << strProgram << version.strStderr;
        EXPECT_EQ(version.strStdout, strProgram + " " + kVersion + "\n");
    }
    ExpectDesktopFiles(prefix, VELMORA_INSTALL_LIBDIR);
}

// `cpack -G DEB` as a packager runs it, once: the package's dependencies
// come from the programs, and its tree works where it is unpacked.
TEST_F(PackagingTest, DebianPackageNamesItsDependenciesAndItsProgramsRun)
{
    const fs::path out = m_dir / "deb";
    const UsbProcessResult cpack =
            Run({VELMORA_CPACK_COMMAND, "-G", "DEB", "--config",
                 std::string(VELMORA_BINARY_DIR) + "/CPackConfig.cmake", "-B", out.string()},
                {}, std::chrono::seconds(600));
    ASSERT_EQ(cpack.nExitCode, 0) << cpack.strStdout << cpack.strStderr;
    fs::path deb;
    for (const auto& entry : fs::directory_iterator(out))
        if (entry.path().extension() == ".deb")
            deb = entry.path();
    ASSERT_FALSE(deb.empty()) << cpack.strStdout;
    EXPECT_EQ(deb.filename().string().rfind("velmora_" + kVersion + "_", 0), 0u) << deb;

    const UsbProcessResult fields =
            Run({"dpkg-deb", "--field", deb.string(), "Package", "Version", "Depends"});
    ASSERT_EQ(fields.nExitCode, 0) << fields.strStderr;
    EXPECT_NE(fields.strStdout.find("Package: velmora\n"), std::string::npos) << fields.strStdout;
    EXPECT_NE(fields.strStdout.find("Version: " + kVersion + "\n"), std::string::npos);
    std::vector<std::string> libraries{"libc6 ", "libsqlite3-0 ", "libstdc++6 "};
#ifdef VELMORA_EXE
    libraries.insert(libraries.end(), {"libqt6core6 ", "libqt6gui6 ", "libqt6widgets6 "});
#endif
    const std::size_t nDepends = fields.strStdout.find("Depends: ");
    ASSERT_NE(nDepends, std::string::npos) << fields.strStdout;
    const std::string strDepends = fields.strStdout.substr(nDepends);
    for (const std::string& strLibrary : libraries)
        EXPECT_NE(strDepends.find(" " + strLibrary + "(>= "), std::string::npos)
                << strLibrary << "\n"
                << strDepends;
    // Quillon travels inside the package, not as a dependency.
    EXPECT_EQ(strDepends.find("quillon"), std::string::npos) << strDepends;

    const fs::path root = m_dir / "root";
    const UsbProcessResult unpack = Run({"dpkg-deb", "-x", deb.string(), root.string()});
    ASSERT_EQ(unpack.nExitCode, 0) << unpack.strStderr;
    const fs::path usr = root / "usr";
    const UsbProcessResult help =
            Run({(usr / "bin" / "velmora-transfer").string(), "--help"},
                {{"LD_LIBRARY_PATH", (usr / VELMORA_INSTALL_LIBDIR).string()}});
    EXPECT_EQ(help.nExitCode, 0) << help.strStderr;
    EXPECT_EQ(help.strStdout.rfind("usage: velmora-transfer", 0), 0u) << help.strStdout;
    EXPECT_EQ(help.strStderr, "");
    ExpectDesktopFiles(usr, VELMORA_INSTALL_LIBDIR);
}

}  // namespace
