#pragma once
// A folder of its own for a benchmark's files (velmora-bench-XXXXXX in the
// system's temporary folder, or under base), removed with everything in it
// when it goes. A benchmark that cannot make it has nothing to measure: the
// program ends.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace bench {

class ScratchDir {
public:
    explicit ScratchDir(const std::filesystem::path& base = std::filesystem::temp_directory_path())
    {
        std::string strTemplate = (base / "velmora-bench-XXXXXX").string();
        if (mkdtemp(strTemplate.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        m_path = strTemplate;
    }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace bench
