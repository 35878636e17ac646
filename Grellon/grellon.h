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

/* @@MEMORY@@ heap manager declarations follow this line. */

/* @@STRINGS@@ string utility declarations follow this line. */

#ifdef __cplusplus
}
#endif

#endif
