#pragma once
// The local file an upload writes to: chosen and reserved at Start (the
// first of db.dat, db1.dat, db2.dat, ... in the folder that does not exist
// yet or exists but is empty), written by the worker through a replacement
// file, and given back when the upload fails.

#include <string>

// Returns the chosen path (folder + "/" + name), leaving an empty file of
// that name behind, or an empty string when no candidate could be opened.
std::string ChooseUploadTarget(const std::string& strFolder);

// A failed upload gives its reservation back: the file goes if it is still
// the empty file that Start made (anything with data in it stays).
void ReleaseUploadTarget(const std::string& strPath);

// The message a failed local write shows: what could not be written and why
// in the user's words ("the disk is full").
std::string LocalWriteFailureText(const std::string& strPath, int nError);
