#pragma once
// Choosing the local file an upload writes to: the first of db.dat, db1.dat,
// db2.dat, ... in the folder that does not exist yet or exists but is empty.

#include <string>

// Returns the chosen path (folder + "/" + name), leaving an empty file of
// that name behind, or an empty string when no candidate could be opened.
std::string ChooseUploadTarget(const std::string& strFolder);
