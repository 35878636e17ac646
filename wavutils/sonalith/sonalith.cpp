// The WAV layer on libsndfile.
#include "sonalith.h"

#include "FileLookup.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sndfile.h>
#include <vector>

struct SonalithWav {
    SNDFILE* file; // null when the RIFF/WAVE file's audio format could not be read
    SF_INFO info;
    bool writing;
    sf_count_t framesWritten; // of a file being written
};

struct SonalithFormat {
    int samplerate;
    int channels;
    int format; // libsndfile format word, container and sample encoding
};

namespace {

const sf_count_t kBlockFrames = 4096;

uint32_t le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}

enum class Container { NotWave, Wave, Damaged };

// A RIFF/WAVE container, and whether its data chunk holds as much audio as its header
// claims: a file cut short must not pass as a shorter recording.
Container examine(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return Container::NotWave;
    unsigned char head[12] = {};
    Container result = Container::NotWave;
    if (std::fread(head, 1, sizeof head, f) == sizeof head && std::memcmp(head, "RIFF", 4) == 0 &&
        std::memcmp(head + 8, "WAVE", 4) == 0) {
        result = Container::Wave;
        std::fseek(f, 0, SEEK_END);
        const long long size = std::ftell(f);
        long long pos = 12;
        unsigned char chunk[8];
        while (pos + 8 <= size && std::fseek(f, static_cast<long>(pos), SEEK_SET) == 0 &&
               std::fread(chunk, 1, 8, f) == 8) {
            const long long length = le32(chunk + 4);
            if (std::memcmp(chunk, "data", 4) == 0) {
                if (length > size - (pos + 8))
                    result = Container::Damaged;
                break;
            }
            pos += 8 + length + (length & 1);
        }
    }
    std::fclose(f);
    return result;
}

// Bytes a sample takes in the encodings whose size is fixed; 0 for the others.
int bytesPerSample(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return 1;
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4;
    case SF_FORMAT_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

// A RIFF/WAVE file holds at most 4 GB: its sizes are 32-bit. Audio that would take the
// destination past that cannot be stored, and a header whose sizes wrap would lie.
constexpr long long kLargestWave = 0xFFFFFFFFLL - 4096;

bool isFloatEncoding(int format) {
    int sub = format & SF_FORMAT_SUBMASK;
    return sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE;
}

// Copies frames through a buffer of T: int keeps every PCM width sample-exact, double
// carries floating-point audio, and char carries a frame's bytes (unitsPerFrame of them).
template <typename T, typename Read, typename Write>
bool copyFrames(HWAV src, HWAV dst, sf_count_t frames, WavProgressProc progress, Read readf,
                Write writef, int unitsPerFrame = 0) {
    const int units = unitsPerFrame > 0 ? unitsPerFrame : src->info.channels;
    // Segment files are short: size the buffer for the copy, not for the largest block.
    std::vector<T> buffer(static_cast<size_t>(std::min(kBlockFrames, frames) * units));
    sf_count_t done = 0;
    int lastPercent = -1;
    auto report = [&] {
        int percent = frames > 0 ? static_cast<int>(done * 100 / frames) : 100;
        if (progress && percent != lastPercent)
            progress(static_cast<uint32_t>(done), static_cast<uint32_t>(percent));
        lastPercent = percent;
    };
    while (done < frames) {
        sf_count_t want = std::min(kBlockFrames, frames - done);
        sf_count_t got = readf(src->file, buffer.data(), want);
        if (got <= 0)
            return false;
        if (writef(dst->file, buffer.data(), got) != got)
            return false;
        dst->framesWritten += got;
        done += got;
        report();
    }
    if (lastPercent < 0)
        report(); // an empty source still reports completion once
    return true;
}

} // namespace

extern "C" {

HWAV WavOpen(uint32_t, void*, const char* path, HWAVFORMAT format, int32_t, int32_t, int32_t mode) {
    if (!path)
        return nullptr;
    if (mode == WAV_MODE_READ) {
        std::string name = platform::resolveFileNoCase(path);
        if (examine(name) != Container::Wave)
            return nullptr;
        auto* w = new SonalithWav{};
        w->file = sf_open(name.c_str(), SFM_READ, &w->info);
        return w;
    }
    if (mode == WAV_MODE_CREATE) {
        if (!format)
            return nullptr;
        auto* w = new SonalithWav{};
        w->writing = true;
        w->info.samplerate = format->samplerate;
        w->info.channels = format->channels;
        w->info.format = SF_FORMAT_WAV | (format->format & SF_FORMAT_SUBMASK);
        if (!sf_format_check(&w->info) || !(w->file = sf_open(path, SFM_WRITE, &w->info))) {
            delete w;
            return nullptr;
        }
        return w;
    }
    return nullptr;
}

HWAVFORMAT WavGetFormat(HWAV wav, int32_t) {
    if (!wav || !wav->file)
        return nullptr;
    return new SonalithFormat{wav->info.samplerate, wav->info.channels, wav->info.format};
}

int32_t WavCopy(HWAV src, HWAV dst, int32_t start, int32_t length, WavProgressProc progress,
                int32_t, int32_t) {
    if (!src || !dst || !src->file || !dst->file || src->writing || !dst->writing)
        return -1;
    if (src->info.samplerate != dst->info.samplerate || src->info.channels != dst->info.channels)
        return -1;
    if (start < 0 || start > src->info.frames)
        return -1;
    sf_count_t frames = src->info.frames - start;
    if (length >= 0)
        frames = std::min<sf_count_t>(frames, length);
    if (sf_seek(src->file, start, SEEK_SET) < 0)
        return -1;
    if (const int bytes = bytesPerSample(dst->info.format); bytes > 0) {
        if ((dst->framesWritten + frames) * dst->info.channels * bytes > kLargestWave)
            return -1;
    }

    // Audio in the same encoding travels as the file's own bytes, untouched; any other pair
    // is converted through samples.
    const int frameBytes = bytesPerSample(src->info.format) * src->info.channels;
    const bool sameEncoding = (src->info.format & (SF_FORMAT_SUBMASK | SF_FORMAT_ENDMASK)) ==
                              (dst->info.format & (SF_FORMAT_SUBMASK | SF_FORMAT_ENDMASK));
    auto readRaw = [frameBytes](SNDFILE* f, char* buffer, sf_count_t n) {
        return sf_read_raw(f, buffer, n * frameBytes) / frameBytes;
    };
    auto writeRaw = [frameBytes](SNDFILE* f, const char* buffer, sf_count_t n) {
        return sf_write_raw(f, buffer, n * frameBytes) / frameBytes;
    };
    bool ok =
        sameEncoding && frameBytes > 0
            ? copyFrames<char>(src, dst, frames, progress, readRaw, writeRaw, frameBytes)
        : isFloatEncoding(dst->info.format) || isFloatEncoding(src->info.format)
            ? copyFrames<double>(src, dst, frames, progress, sf_readf_double, sf_writef_double)
            : copyFrames<int>(src, dst, frames, progress, sf_readf_int, sf_writef_int);
    return ok ? 0 : -1;
}

int32_t WavClose(HWAV wav) {
    if (!wav)
        return -1;
    int rc = wav->file ? sf_close(wav->file) : 0;
    delete wav;
    return rc == 0 ? 0 : -1;
}

int32_t WavFormatFree(HWAVFORMAT format) {
    if (!format)
        return -1;
    delete format;
    return 0;
}

} // extern "C"
