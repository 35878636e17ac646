/* segjoin's runtime library: trace facility, heap manager and string utilities.
 * Plain C interface; every function returns 0 for success and -1 for failure,
 * or a null pointer where it hands out a handle or memory. */
#ifndef GRELLON_GRELLON_H
#define GRELLON_GRELLON_H

#include <stddef.h>
#include <stdint.h>

#if defined(GRELLON_BUILDING)
#define GRELLON_API __attribute__((visibility("default")))
#else
#define GRELLON_API
#endif

#if defined(__GNUC__)
#define GRELLON_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define GRELLON_PRINTF(fmt, args)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Trace facility ---------------------------------------------------- */

/* The only version TraceInit accepts. */
#define TRACE_VERSION 0x100
/* Longest formatted message, terminator included. */
#define TRACE_MESSAGE_SIZE 1024

/* Output kinds of an instance. */
#define TRACE_OUTPUT_NONE 0
#define TRACE_OUTPUT_DEBUGGER 1
#define TRACE_OUTPUT_CONSOLE 8

/* An instance of the trace facility; a null handle stands for the default instance. */
typedef struct TraceInstance* HTRACE;

/* Nonzero when a message of this level is to be shown. */
typedef int32_t (*TraceFilterProc)(uintptr_t user, int32_t level, uintptr_t reserved1,
                                   uintptr_t reserved2);
/* Writes one formatted message; 0 on success. The text is valid only during the call. */
typedef int32_t (*TraceWriterProc)(uintptr_t user, int32_t level, const char* text,
                                   uintptr_t reserved1, uintptr_t reserved2);

GRELLON_API HTRACE TraceInit(uint32_t version, void* module);
GRELLON_API int32_t TraceTerm(HTRACE handle);
GRELLON_API int32_t TraceLevelIsEnabled(HTRACE handle, int32_t level);
GRELLON_API int32_t TraceGetLevel(HTRACE handle);
GRELLON_API int32_t TraceSetLevel(HTRACE handle, int32_t level);
GRELLON_API int32_t TraceOutput(HTRACE handle, int32_t level, const char* text);
GRELLON_API int32_t TracePrintf(HTRACE handle, int32_t level, const char* format, ...)
    GRELLON_PRINTF(3, 4);
GRELLON_API int32_t TraceSetCallback(HTRACE handle, uintptr_t user, TraceFilterProc filter,
                                     TraceWriterProc writer, uintptr_t reserved1,
                                     uintptr_t reserved2);
GRELLON_API int32_t DefaultTraceFilter(uintptr_t user, int32_t level, uintptr_t reserved1,
                                       uintptr_t reserved2);
GRELLON_API int32_t DefaultTraceWriter(uintptr_t user, int32_t level, const char* text,
                                       uintptr_t reserved1, uintptr_t reserved2);

/* ---- Heap manager ------------------------------------------------------ */

/* A heap of the heap manager. Heaps are never destroyed. */
typedef struct MemHeap* HMEMHEAP;

/* Bit 0 of dwFlags: leave new memory as it is instead of zero-filling it. */
#define MEM_NO_ZERO_FILL 0x1u
/* Every block is preceded by a header holding the handle of the heap that owns it. */
#define MEM_HEADER_SIZE ((int32_t)sizeof(HMEMHEAP))

/* file and line name the caller in log lines; hMem and hInst appear only in failure
 * reports. MemFreeEx returns null on success, else the block's header address. MemSize
 * takes an allocation's address (a block's header address) and returns its size, or 0. */
GRELLON_API HMEMHEAP MemInit(uintptr_t reserved, void* hInst);
GRELLON_API int32_t MemTerm(HMEMHEAP hMem);
GRELLON_API void* MemAllocEx(HMEMHEAP hMem, int32_t sizBlock, uint32_t dwFlags, const char* file,
                             uint32_t line);
GRELLON_API void* MemReAllocEx(HMEMHEAP hMem, void* lpBlock, int32_t sizBlock, uint32_t dwFlags,
                               const char* file, uint32_t line);
GRELLON_API void* MemFreeEx(HMEMHEAP hMem, void* lpBlock, const char* file, uint32_t line);
GRELLON_API int64_t MemSize(HMEMHEAP hMemLocal, const void* lpBlock);

/* ---- String utilities -------------------------------------------------- */

/* Null-terminated byte strings in UTF-8; functions that edit a buffer in place return it,
 * and the caller guarantees its size. A null pointer where text is needed gives the
 * function's failure value: null, -1 or 0. */
GRELLON_API char* StrItoA(int32_t value, char* buffer, int32_t radix);
GRELLON_API char* StrLtoA(int32_t value, char* buffer, int32_t radix);
GRELLON_API int32_t StrAtoI(const char* text);
GRELLON_API int32_t StrAtoL(const char* text);
GRELLON_API char* StrDup(const char* text);
GRELLON_API int32_t StrDupFree(char* copy);
GRELLON_API char* StrClean(char* buffer, const char* source, int32_t length);
GRELLON_API char StrGetLastChr(const char* text);
GRELLON_API char* StrSetLastChr(char* text, char character);
GRELLON_API char* StrTrimChr(char* text, char character);
GRELLON_API char* StrTrimChrLeading(char* text, char character);
GRELLON_API char* StrTrimWhite(char* text);
GRELLON_API char* StrTrimWhiteLeading(char* text);
GRELLON_API char* StrTrimQuotes(char* text);
GRELLON_API char* StrChrCat(char* text, char character);
GRELLON_API char* StrChrCatLeft(char* text, char character);
GRELLON_API char* StrInsert(char* buffer, const char* text);
GRELLON_API char* StrSetN(char* buffer, char character, int32_t count);
GRELLON_API char* StrCpyXChr(char* buffer, const char* source, char character);
GRELLON_API int32_t StrGetRowColumnCount(const char* text, int32_t* rows, int32_t* columns);
GRELLON_API int32_t StrGetRow(const char* text, int32_t row, char* out, int32_t size);

#ifdef __cplusplus
}
#endif

#endif
