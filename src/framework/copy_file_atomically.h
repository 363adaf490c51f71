#pragma once
// CopyFileAtomically: copies a file over another so that the target is
// always either the old file or the complete new one, never a torn mix.
//
// The bytes go to a temporary file in the target's folder, which is flushed
// to disk and then renamed over the target. When anything fails the target
// is left exactly as it was, the temporary file is removed, false is
// returned and *pError (when given) says why. A symbolic link as the target
// is followed, so the file it points to is replaced. A target that exists
// but is read-only or not a regular file is refused, and so is a copy of a
// file onto itself.

#include <QString>

namespace framework {

bool CopyFileAtomically(const QString& source, const QString& target, QString* pError = nullptr);

}  // namespace framework
