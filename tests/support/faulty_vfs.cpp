/*
 * Replaces SQLite's default VFS with a wrapper that forwards every call to the real default VFS,
 * except that writes to files whose name contains a chosen substring fail as if the disk were
 * full. The FaultyVfs constructor saves the real VFS, builds the wrapper and registers it as the
 * default. The destructor restores the real VFS as the default, so only connections opened while
 * the object lives use the wrapper. The substring, the saved VFS and the refusal count are
 * globals, so all FaultyVfs objects share them.
 */
#include "faulty_vfs.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

namespace {

sqlite3_vfs* g_pReal = nullptr;
sqlite3_vfs g_faulty{};
std::string g_strPathPart;
int g_nRefused = 0;

// SQLite allocates szOsFile bytes for each open file, so base must come first: the sqlite3_file
// pointer is cast back to FaultyFile. pReal holds the real VFS's file, and bFail marks a file
// whose writes are refused.
struct FaultyFile {
    sqlite3_file base;
    sqlite3_file* pReal;
    bool bFail;
};

sqlite3_file* Real(sqlite3_file* p)
{
    return reinterpret_cast<FaultyFile*>(p)->pReal;
}

// Frees the real file's memory after closing it. The real close is skipped if that file has no
// methods.
int Close(sqlite3_file* p)
{
    FaultyFile* f = reinterpret_cast<FaultyFile*>(p);
    int rc = f->pReal->pMethods ? f->pReal->pMethods->xClose(f->pReal) : SQLITE_OK;
    sqlite3_free(f->pReal);
    return rc;
}
int Read(sqlite3_file* p, void* buf, int n, sqlite3_int64 off)
{
    return Real(p)->pMethods->xRead(Real(p), buf, n, off);
}
int Write(sqlite3_file* p, const void* buf, int n, sqlite3_int64 off)
{
    // errno is set to ENOSPC along with SQLITE_FULL, so a caller that reports the system's reason
    // shows "No space left on device". Each refusal is counted for Refused().
    if (reinterpret_cast<FaultyFile*>(p)->bFail) {
        ++g_nRefused;
        errno = ENOSPC;
        return SQLITE_FULL;
    }
    return Real(p)->pMethods->xWrite(Real(p), buf, n, off);
}
int Truncate(sqlite3_file* p, sqlite3_int64 size)
{
    return Real(p)->pMethods->xTruncate(Real(p), size);
}
int Sync(sqlite3_file* p, int flags)
{
    return Real(p)->pMethods->xSync(Real(p), flags);
}
int FileSize(sqlite3_file* p, sqlite3_int64* pSize)
{
    return Real(p)->pMethods->xFileSize(Real(p), pSize);
}
int Lock(sqlite3_file* p, int n)
{
    return Real(p)->pMethods->xLock(Real(p), n);
}
int Unlock(sqlite3_file* p, int n)
{
    return Real(p)->pMethods->xUnlock(Real(p), n);
}
int CheckReservedLock(sqlite3_file* p, int* pOut)
{
    return Real(p)->pMethods->xCheckReservedLock(Real(p), pOut);
}
int FileControl(sqlite3_file* p, int op, void* pArg)
{
    return Real(p)->pMethods->xFileControl(Real(p), op, pArg);
}
int SectorSize(sqlite3_file* p)
{
    return Real(p)->pMethods->xSectorSize(Real(p));
}
int DeviceCharacteristics(sqlite3_file* p)
{
    return Real(p)->pMethods->xDeviceCharacteristics(Real(p));
}
int ShmMap(sqlite3_file* p, int i, int sz, int b, void volatile** pp)
{
    return Real(p)->pMethods->xShmMap(Real(p), i, sz, b, pp);
}
int ShmLock(sqlite3_file* p, int off, int n, int flags)
{
    return Real(p)->pMethods->xShmLock(Real(p), off, n, flags);
}
void ShmBarrier(sqlite3_file* p)
{
    Real(p)->pMethods->xShmBarrier(Real(p));
}
int ShmUnmap(sqlite3_file* p, int del)
{
    return Real(p)->pMethods->xShmUnmap(Real(p), del);
}
int Fetch(sqlite3_file* p, sqlite3_int64 off, int n, void** pp)
{
    return Real(p)->pMethods->xFetch(Real(p), off, n, pp);
}
int Unfetch(sqlite3_file* p, sqlite3_int64 off, void* ptr)
{
    return Real(p)->pMethods->xUnfetch(Real(p), off, ptr);
}

// Version 3 of the method table includes the shared memory and Fetch/Unfetch entries, all
// forwarded.
const sqlite3_io_methods kMethods = {3,
                                     Close,
                                     Read,
                                     Write,
                                     Truncate,
                                     Sync,
                                     FileSize,
                                     Lock,
                                     Unlock,
                                     CheckReservedLock,
                                     FileControl,
                                     SectorSize,
                                     DeviceCharacteristics,
                                     ShmMap,
                                     ShmLock,
                                     ShmBarrier,
                                     ShmUnmap,
                                     Fetch,
                                     Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename zName, sqlite3_file* pFile, int flags, int* pOutFlags)
{
    FaultyFile* f = reinterpret_cast<FaultyFile*>(pFile);
    // SQLite calls xClose after a failed open if pMethods is set, so it stays null until the real
    // open succeeds.
    f->base.pMethods = nullptr;
    f->pReal = static_cast<sqlite3_file*>(sqlite3_malloc(g_pReal->szOsFile));
    if (!f->pReal)
        return SQLITE_NOMEM;
    std::memset(f->pReal, 0, static_cast<size_t>(g_pReal->szOsFile));
    // A null name (a temporary file SQLite names itself) is never failed. Otherwise the file fails
    // if its name contains the substring, and an empty substring matches every name.
    f->bFail = zName && std::strstr(zName, g_strPathPart.c_str()) != nullptr;
    int rc = g_pReal->xOpen(g_pReal, zName, f->pReal, flags, pOutFlags);
    if (rc != SQLITE_OK) {
        sqlite3_free(f->pReal);
        f->pReal = nullptr;
        return rc;
    }
    f->base.pMethods = &kMethods;
    return SQLITE_OK;
}

int Delete(sqlite3_vfs*, const char* z, int sync)
{
    return g_pReal->xDelete(g_pReal, z, sync);
}
int Access(sqlite3_vfs*, const char* z, int flags, int* pOut)
{
    return g_pReal->xAccess(g_pReal, z, flags, pOut);
}
int FullPathname(sqlite3_vfs*, const char* z, int n, char* out)
{
    return g_pReal->xFullPathname(g_pReal, z, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* z)
{
    return g_pReal->xDlOpen(g_pReal, z);
}
void DlError(sqlite3_vfs*, int n, char* z)
{
    g_pReal->xDlError(g_pReal, n, z);
}
void (*DlSym(sqlite3_vfs*, void* p, const char* z))(void)
{
    return g_pReal->xDlSym(g_pReal, p, z);
}
void DlClose(sqlite3_vfs*, void* p)
{
    g_pReal->xDlClose(g_pReal, p);
}
int Randomness(sqlite3_vfs*, int n, char* z)
{
    return g_pReal->xRandomness(g_pReal, n, z);
}
int Sleep(sqlite3_vfs*, int n)
{
    return g_pReal->xSleep(g_pReal, n);
}
int CurrentTime(sqlite3_vfs*, double* p)
{
    return g_pReal->xCurrentTime(g_pReal, p);
}
int GetLastError(sqlite3_vfs*, int n, char* z)
{
    // xGetLastError may be null in the real VFS, in which case 0 is returned.
    return g_pReal->xGetLastError ? g_pReal->xGetLastError(g_pReal, n, z) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* p)
{
    return g_pReal->xCurrentTimeInt64(g_pReal, p);
}

}  // namespace

FaultyVfs::FaultyVfs(std::string strPathPart)
{
    // sqlite3_vfs_find needs SQLite initialized. With a null name it returns the current default,
    // which is the VFS all calls are forwarded to.
    sqlite3_initialize();
    g_pReal = sqlite3_vfs_find(nullptr);
    g_strPathPart = std::move(strPathPart);
    g_nRefused = 0;
    g_faulty = sqlite3_vfs{};
    // Version 2 of the VFS structure ends at xCurrentTimeInt64, so the system call hooks of
    // version 3 are not needed.
    g_faulty.iVersion = 2;
    // Makes SQLite allocate room for a whole FaultyFile for each open file.
    g_faulty.szOsFile = static_cast<int>(sizeof(FaultyFile));
    g_faulty.mxPathname = g_pReal->mxPathname;
    g_faulty.zName = "velmora-faulty";
    g_faulty.xOpen = Open;
    g_faulty.xDelete = Delete;
    g_faulty.xAccess = Access;
    g_faulty.xFullPathname = FullPathname;
    g_faulty.xDlOpen = DlOpen;
    g_faulty.xDlError = DlError;
    g_faulty.xDlSym = DlSym;
    g_faulty.xDlClose = DlClose;
    g_faulty.xRandomness = Randomness;
    g_faulty.xSleep = Sleep;
    g_faulty.xCurrentTime = CurrentTime;
    g_faulty.xGetLastError = GetLastError;
    g_faulty.xCurrentTimeInt64 = CurrentTimeInt64;
    // The second argument 1 makes the wrapper the default for connections opened after this point.
    sqlite3_vfs_register(&g_faulty, 1);
}

FaultyVfs::~FaultyVfs()
{
    sqlite3_vfs_unregister(&g_faulty);
    // Unregistering alone would leave the default unspecified, so the real VFS is registered again
    // as the default.
    sqlite3_vfs_register(g_pReal, 1);
}

// Counts the writes refused since this object was constructed.
int FaultyVfs::Refused() const
{
    return g_nRefused;
}
