/* The WAV file library segjoin links: open, read the format of, append and close
 * RIFF/WAVE files. Handles and format blocks are opaque; null means failure. */
#ifndef WAVUTILS_SONALITH_H
#define WAVUTILS_SONALITH_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The flags value every caller passes to WavOpen. */
#define WAV_OPEN_FLAGS 0x108
/* Open modes. */
#define WAV_MODE_READ 0
#define WAV_MODE_CREATE 6
/* WavGetFormat's only flag. */
#define WAV_FORMAT_COPY 1
/* A file shorter than this is read whole when it is opened and holds no descriptor while
 * open: keeping it open costs its bytes of memory and nothing else. */
#define WAV_SMALL_FILE_BYTES (64 * 1024)

typedef struct SonalithWav* HWAV;
typedef struct SonalithFormat* HWAVFORMAT;

/* Called while copying; the second value is the percentage done. Its result is ignored. */
typedef int32_t (*WavProgressProc)(uint32_t framesDone, uint32_t percent);

/* Mode 0 opens an existing RIFF/WAVE file for reading (the name is matched without regard
 * to case when the exact name does not exist). Mode 6 creates the file, truncating it, in
 * the given format. */
HWAV WavOpen(uint32_t flags, void* module, const char* path, HWAVFORMAT format, int32_t reserved1,
             int32_t reserved2, int32_t mode);

/* The audio format of an open file; the caller frees it with WavFormatFree. */
HWAVFORMAT WavGetFormat(HWAV wav, int32_t flags);

/* Appends frames [start, start + length) of src at the end of dst; a length of -1 means to
 * the end of src. Samples in another encoding are converted; a different rate or channel
 * count fails. 0 on success. */
int32_t WavCopy(HWAV src, HWAV dst, int32_t start, int32_t length, WavProgressProc progress,
                int32_t reserved1, int32_t reserved2);

/* Closes the file; a created file is complete and valid afterwards. 0 on success. */
int32_t WavClose(HWAV wav);

int32_t WavFormatFree(HWAVFORMAT format);

#ifdef __cplusplus
}
#endif

#endif
