#pragma once
// Fixture for USB tests: a temp folder of its own holding the endpoint root
// (VELMORA_USB_ROOT points there for the test), the simulated receiver's
// file system and a work folder; velmora-stb-sim runs in-process.

#include "stb_simulator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class UsbSimTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts a receiver under Root() serving StbDir(); root and dir are filled in.
    CStbSimulator& StartSim(StbSimOptions options = {});
    void StopSim();
    CStbSimulator& Sim() { return *m_pSim; }

    std::filesystem::path Base() const { return m_base; }
    std::filesystem::path Root() const { return m_base / "root"; }
    std::filesystem::path StbDir() const { return m_base / "stb"; }
    std::filesystem::path WorkDir() const { return m_base / "work"; }

    static std::vector<uint8_t> PatternBytes(size_t nSize, uint32_t nSeed = 1);
    static void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
    static std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);

    // Waits until the receiver has seen every connection closed.
    void ExpectAllClosed();

private:
    std::filesystem::path m_base;
    std::unique_ptr<CStbSimulator> m_pSim;
};
