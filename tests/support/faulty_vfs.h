#pragma once
// FaultyVfs: makes SQLite's writes fail as a full disk would, for the files
// whose path contains a given text, while the object lives. It wraps the
// default VFS and is installed as the default, so the code under test needs
// no seam of its own.
//
//   FaultyVfs full(".velmora-");     // saves cannot write their temporary
//   EXPECT_FALSE(SaveWorkingDb(...));

#include <string>

class FaultyVfs {
public:
    explicit FaultyVfs(std::string strPathPart);
    ~FaultyVfs();
    FaultyVfs(const FaultyVfs&) = delete;
    FaultyVfs& operator=(const FaultyVfs&) = delete;

    // How many writes were refused.
    int Refused() const;
};
