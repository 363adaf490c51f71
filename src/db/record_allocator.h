#pragma once
// Where the statement layer's list reads get their record arrays: always
// new (std::nothrow) T[n], released by the caller with delete[]. The pointer
// is a seam for the layer's own tests, which put in an allocator that fails
// to see how a list read copes when memory runs out; nothing else sets it.

#include <cstddef>
#include <new>

template <class T>
struct RecordAllocator {
    using NewFn = T* (*)(std::size_t nCount);

    static T* NewArray(std::size_t nCount) { return new (std::nothrow) T[nCount]; }

    static inline NewFn pfnNew = &NewArray;
};
