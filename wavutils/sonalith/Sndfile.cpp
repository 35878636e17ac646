/*
 * Fills one table with libsndfile's functions on the first call of sndfile().
 */
#include "Sndfile.h"

#include <dlfcn.h>

namespace sonalith {
namespace {

template <typename F> bool bind(void* library, const char* name, F& out) {
    // The type of out supplies the signature, since dlsym returns an untyped pointer.
    out = reinterpret_cast<F>(::dlsym(library, name));
    return out != nullptr;
}

SndfileApi* load() {
    void* library = ::dlopen("libsndfile.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    static SndfileApi api;
    // One missing name makes the whole table unavailable, so callers need not check single
    // pointers.
    const bool complete =
        bind(library, "sf_open", api.open) && bind(library, "sf_open_virtual", api.openVirtual) &&
        bind(library, "sf_close", api.close) && bind(library, "sf_seek", api.seek) &&
        bind(library, "sf_format_check", api.formatCheck) &&
        bind(library, "sf_readf_int", api.readfInt) &&
        bind(library, "sf_writef_int", api.writefInt) &&
        bind(library, "sf_readf_double", api.readfDouble) &&
        bind(library, "sf_writef_double", api.writefDouble) &&
        bind(library, "sf_read_raw", api.readRaw) && bind(library, "sf_write_raw", api.writeRaw);
    return complete ? &api : nullptr;
}

} // namespace

const SndfileApi* sndfile() {
    // Initialized once, even across threads; a failed load stays null and is not retried.
    static const SndfileApi* api = load();
    return api;
}

} // namespace sonalith
