/*
 * SetUp makes a unique temp base with root, stb and work folders and exports VELMORA_USB_ROOT.
 * TearDown stops any simulator, unsets the variable and deletes the base. At most one simulator
 * lives at a time, because StartSim stops the previous one.
 */
#include "usb_sim_test.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

void UsbSimTest::SetUp()
{
    std::string strTemplate = (fs::temp_directory_path() / "velmora-usb-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so afterwards strTemplate holds the created folder's
    // name.
    ASSERT_NE(::mkdtemp(strTemplate.data()), nullptr);
    m_base = strTemplate;
    fs::create_directories(Root());
    fs::create_directories(StbDir());
    fs::create_directories(WorkDir());
    ::setenv("VELMORA_USB_ROOT", Root().c_str(), 1);
}

void UsbSimTest::TearDown()
{
    StopSim();
    ::unsetenv("VELMORA_USB_ROOT");
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing during teardown.
    fs::remove_all(m_base, ec);
}

CStbSimulator& UsbSimTest::StartSim(StbSimOptions options)
{
    StopSim();
    if (options.strRoot.empty())
        options.strRoot = Root().string();
    if (options.strDir.empty())
        options.strDir = StbDir().string();
    m_pSim = std::make_unique<CStbSimulator>(options);
    std::string strError;
    // A failed start becomes a test failure carrying its reason, but the simulator is still
    // returned.
    EXPECT_TRUE(m_pSim->Start(&strError)) << strError;
    return *m_pSim;
}

void UsbSimTest::StopSim()
{
    if (m_pSim) {
        m_pSim->Stop();
        m_pSim.reset();
    }
}

std::vector<uint8_t> UsbSimTest::PatternBytes(size_t nSize, uint32_t nSeed)
{
    // Not periodic within a chunk, so a misplaced or repeated chunk shows.
    std::vector<uint8_t> bytes(nSize);
    // Each byte is the low byte of a xorshift state derived from nSeed, so the same size and seed
    // always give the same bytes.
    uint32_t x = nSeed * 2654435761u + 12345u;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    return bytes;
}

void UsbSimTest::WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good()) << path;
}

std::vector<uint8_t> UsbSimTest::ReadBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void UsbSimTest::ExpectAllClosed()
{
    ASSERT_TRUE(m_pSim);
    EXPECT_TRUE(m_pSim->WaitIdle()) << m_pSim->OpenConnections() << " connection(s) left open";
}
