// libsndfile, loaded the first time a file needs it: the encodings read and written here
// natively never load it, so segjoin starts without it.
#ifndef WAVUTILS_SONALITH_SNDFILE_H
#define WAVUTILS_SONALITH_SNDFILE_H

#include <sndfile.h>

namespace sonalith {

struct SndfileApi {
    decltype(&sf_open) open;
    decltype(&sf_open_virtual) openVirtual;
    decltype(&sf_close) close;
    decltype(&sf_seek) seek;
    decltype(&sf_format_check) formatCheck;
    decltype(&sf_readf_int) readfInt;
    decltype(&sf_writef_int) writefInt;
    decltype(&sf_readf_double) readfDouble;
    decltype(&sf_writef_double) writefDouble;
    decltype(&sf_read_raw) readRaw;
    decltype(&sf_write_raw) writeRaw;
};

// The library's entry points; null when it cannot be loaded.
const SndfileApi* sndfile();

} // namespace sonalith

#endif
