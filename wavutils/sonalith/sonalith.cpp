// The WAV layer. Plain PCM, float, µ-law and A-law RIFF/WAVE files are read, written and
// joined here, as their own bytes where the encodings agree; other encodings, and conversions
// between encodings, go through libsndfile, which is loaded only when a file needs it.
#include "sonalith.h"

#include "Errors.h"
#include "FileLookup.h"
#include "Sndfile.h"
#include "WaveFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <vector>

using sonalith::bytesPerSample;
using sonalith::WaveKind;
using sonalith::WaveSource;

struct SonalithWav {
    std::string path;
    bool writing = false;
    SF_INFO info{}; // rate, channels, libsndfile format word, frames of a source
    bool formatKnown = false;
    sf_count_t framesWritten = 0; // of a file being written

    std::unique_ptr<WaveSource> source;  // a source read natively
    std::unique_ptr<wav::Writer> writer; // a destination written natively
    bool writeFailed = false;            // a write to it failed: it cannot be finished
    // libsndfile's handle of a file only it reads or writes, or of a native source opened
    // again to convert its samples.
    SNDFILE* file = nullptr;
    // Feeds samples that libsndfile converted into the native writer.
    SNDFILE* sink = nullptr;
    sf_count_t sinkPosition = 0;
};

struct SonalithFormat {
    int samplerate;
    int channels;
    int format; // libsndfile format word, container and sample encoding
};

namespace {

const sf_count_t kBlockFrames = 4096;

// A RIFF/WAVE file holds at most 4 GB: its sizes are 32-bit. Audio that would take the
// destination past that cannot be stored, and a header whose sizes wrap would lie.
constexpr long long kLargestWave = 0xFFFFFFFFLL - 4096;

bool isFloatEncoding(int format) {
    int sub = format & SF_FORMAT_SUBMASK;
    return sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE;
}

// Reports the percentage whenever it changes, and completion once for an empty copy.
class Progress {
  public:
    Progress(WavProgressProc proc, sf_count_t frames) : proc_(proc), frames_(frames) {}
    void at(sf_count_t done) {
        const int percent = frames_ > 0 ? static_cast<int>(done * 100 / frames_) : 100;
        if (proc_ && percent != last_)
            proc_(static_cast<uint32_t>(done), static_cast<uint32_t>(percent));
        last_ = percent;
    }
    void finish(sf_count_t done) {
        if (last_ < 0)
            at(done);
    }

  private:
    WavProgressProc proc_;
    sf_count_t frames_;
    int last_ = -1;
};

// Copies frames through a buffer of T: int keeps every PCM width sample-exact, double
// carries floating-point audio, and char carries a frame's bytes (unitsPerFrame of them).
template <typename T, typename Read, typename Write>
bool copyFrames(SNDFILE* in, SNDFILE* out, HWAV dst, int channels, sf_count_t frames,
                Progress& progress, Read readf, Write writef, int unitsPerFrame = 0) {
    const int units = unitsPerFrame > 0 ? unitsPerFrame : channels;
    // Segment files are short: size the buffer for the copy, not for the largest block.
    std::vector<T> buffer(static_cast<size_t>(std::min(kBlockFrames, frames) * units));
    sf_count_t done = 0;
    while (done < frames) {
        sf_count_t want = std::min(kBlockFrames, frames - done);
        sf_count_t got = readf(in, buffer.data(), want);
        if (got <= 0)
            return false;
        if (writef(out, buffer.data(), got) != got)
            return false;
        dst->framesWritten += got;
        done += got;
        progress.at(done);
    }
    progress.finish(done);
    return true;
}

// Audio of a native source into a native destination of the same encoding: its bytes, from
// memory or straight from the file.
bool copyBytes(HWAV src, HWAV dst, sf_count_t start, sf_count_t frames, Progress& progress) {
    const sonalith::WaveLayout& layout = src->source->layout();
    const uint64_t frameBytes = static_cast<uint64_t>(layout.frameBytes);
    const uint64_t offset = layout.dataOffset + static_cast<uint64_t>(start) * frameBytes;
    const unsigned char* memory =
        src->source->inMemory(offset, static_cast<uint64_t>(frames) * frameBytes);
    // From a file, large blocks keep the system calls few.
    const sf_count_t block =
        memory ? kBlockFrames : std::max<sf_count_t>(1, (1 << 20) / layout.frameBytes);
    sf_count_t done = 0;
    while (done < frames) {
        const sf_count_t n = std::min(block, frames - done);
        const uint64_t at = static_cast<uint64_t>(done) * frameBytes;
        const uint64_t bytes = static_cast<uint64_t>(n) * frameBytes;
        try {
            if (memory)
                dst->writer->append(memory + at, bytes);
            else
                dst->writer->appendFrom(src->source->descriptor(), offset + at, bytes, src->path);
        } catch (const platform::RuntimeError&) {
            dst->writeFailed = true;
            return false;
        }
        dst->framesWritten += n;
        done += n;
        progress.at(done);
    }
    progress.finish(done);
    return true;
}

// The destination end of libsndfile's raw stream into a native writer.
sf_count_t sinkLength(void* user) {
    return static_cast<HWAV>(user)->sinkPosition;
}
sf_count_t sinkSeek(sf_count_t offset, int whence, void* user) {
    HWAV w = static_cast<HWAV>(user);
    // The stream's end is where it stands, so SEEK_CUR and SEEK_END agree.
    const sf_count_t target = whence == SEEK_SET ? offset : w->sinkPosition + offset;
    return target == w->sinkPosition ? target : -1; // the stream only grows at its end
}
sf_count_t sinkRead(void*, sf_count_t, void*) {
    return 0;
}
sf_count_t sinkWrite(const void* bytes, sf_count_t count, void* user) {
    HWAV w = static_cast<HWAV>(user);
    if (count < 0 || w->writeFailed)
        return 0;
    try {
        w->writer->append(bytes, static_cast<size_t>(count));
    } catch (const platform::RuntimeError&) {
        w->writeFailed = true;
        return 0;
    }
    w->sinkPosition += count;
    return count;
}
sf_count_t sinkTell(void* user) {
    return static_cast<HWAV>(user)->sinkPosition;
}

// Where converted samples for the destination go.
SNDFILE* outputFor(HWAV dst, const sonalith::SndfileApi& api) {
    if (!dst->writer)
        return dst->file;
    if (!dst->sink) {
        static SF_VIRTUAL_IO io{sinkLength, sinkSeek, sinkRead, sinkWrite, sinkTell};
        SF_INFO info{};
        info.samplerate = dst->info.samplerate;
        info.channels = dst->info.channels;
        info.format = SF_FORMAT_RAW | (dst->info.format & SF_FORMAT_SUBMASK) | SF_ENDIAN_LITTLE;
        dst->sink = api.openVirtual(&io, SFM_WRITE, &info, dst);
    }
    return dst->sink;
}

// libsndfile's reading handle of the source, opened on first need for a native one.
SNDFILE* inputFor(HWAV src, const sonalith::SndfileApi& api) {
    if (!src->file && src->source) {
        SF_INFO info{};
        src->file = api.open(src->path.c_str(), SFM_READ, &info);
        if (src->file && (info.samplerate != src->info.samplerate ||
                          info.channels != src->info.channels || info.frames != src->info.frames)) {
            api.close(src->file);
            src->file = nullptr;
        }
    }
    return src->file;
}

} // namespace

extern "C" {

HWAV WavOpen(uint32_t, void*, const char* path, HWAVFORMAT format, int32_t, int32_t, int32_t mode) {
    if (!path)
        return nullptr;
    if (mode == WAV_MODE_READ) {
        std::string name = path;
        WaveKind kind;
        auto source = WaveSource::open(name, kind);
        if (!source) {
            // The exact name first; then the name in whatever letter case it exists.
            const std::string resolved = platform::resolveFileNoCase(path);
            if (resolved != name) {
                name = resolved;
                source = WaveSource::open(name, kind);
            }
        }
        if (!source || kind == WaveKind::NotWave || kind == WaveKind::Damaged)
            return nullptr;
        auto* w = new SonalithWav{};
        w->path = name;
        if (kind == WaveKind::Native) {
            const sonalith::WaveLayout& layout = source->layout();
            w->info.samplerate = layout.sampleRate;
            w->info.channels = layout.channels;
            w->info.format = (layout.extensible ? SF_FORMAT_WAVEX : SF_FORMAT_WAV) | layout.subtype;
            w->info.frames = static_cast<sf_count_t>(layout.frames);
            w->formatKnown = true;
            w->source = std::move(source);
        } else if (const sonalith::SndfileApi* api = sonalith::sndfile()) {
            source.reset();
            w->file = api->open(name.c_str(), SFM_READ, &w->info);
            w->formatKnown = w->file != nullptr;
        }
        return w;
    }
    if (mode == WAV_MODE_CREATE) {
        if (!format)
            return nullptr;
        auto* w = new SonalithWav{};
        w->path = path;
        w->writing = true;
        w->info.samplerate = format->samplerate;
        w->info.channels = format->channels;
        w->info.format = SF_FORMAT_WAV | (format->format & SF_FORMAT_SUBMASK);
        const int subtype = format->format & SF_FORMAT_SUBMASK;
        if (sonalith::writesNatively(subtype)) {
            if (format->channels >= 1 && format->channels <= 1024 && format->samplerate >= 1) {
                platform::UniqueFd fd(
                    ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666));
                if (fd)
                    w->writer = std::make_unique<wav::Writer>(
                        std::move(fd), path,
                        wav::WriteFormat{sonalith::encodingOf(subtype),
                                         static_cast<uint16_t>(format->channels),
                                         static_cast<uint32_t>(format->samplerate)});
            }
        } else if (const sonalith::SndfileApi* api = sonalith::sndfile()) {
            if (api->formatCheck(&w->info))
                w->file = api->open(path, SFM_WRITE, &w->info);
        }
        if (!w->writer && !w->file) {
            delete w;
            return nullptr;
        }
        w->formatKnown = true;
        return w;
    }
    return nullptr;
}

HWAVFORMAT WavGetFormat(HWAV wav, int32_t) {
    if (!wav || !wav->formatKnown)
        return nullptr;
    return new SonalithFormat{wav->info.samplerate, wav->info.channels, wav->info.format};
}

int32_t WavCopy(HWAV src, HWAV dst, int32_t start, int32_t length, WavProgressProc progress,
                int32_t, int32_t) {
    if (!src || !dst || !src->formatKnown || src->writing || !dst->writing || dst->writeFailed)
        return -1;
    if (src->info.samplerate != dst->info.samplerate || src->info.channels != dst->info.channels)
        return -1;
    if (start < 0 || start > src->info.frames)
        return -1;
    sf_count_t frames = src->info.frames - start;
    if (length >= 0)
        frames = std::min<sf_count_t>(frames, length);
    if (const int bytes = bytesPerSample(dst->info.format); bytes > 0) {
        if ((dst->framesWritten + frames) * dst->info.channels * bytes > kLargestWave)
            return -1;
    }
    Progress report(progress, frames);

    // Audio in the same encoding travels as the file's own bytes, untouched; any other pair
    // is converted through samples.
    const bool sameEncoding = (src->info.format & (SF_FORMAT_SUBMASK | SF_FORMAT_ENDMASK)) ==
                              (dst->info.format & (SF_FORMAT_SUBMASK | SF_FORMAT_ENDMASK));
    if (sameEncoding && src->source && dst->writer)
        return copyBytes(src, dst, start, frames, report) ? 0 : -1;

    const sonalith::SndfileApi* api = sonalith::sndfile();
    if (!api)
        return -1;
    SNDFILE* in = inputFor(src, *api);
    SNDFILE* out = outputFor(dst, *api);
    if (!in || !out || api->seek(in, start, SEEK_SET) < 0)
        return -1;
    const int frameBytes = bytesPerSample(src->info.format) * src->info.channels;
    auto readRaw = [api, frameBytes](SNDFILE* f, char* buffer, sf_count_t n) {
        return api->readRaw(f, buffer, n * frameBytes) / frameBytes;
    };
    auto writeRaw = [api, frameBytes](SNDFILE* f, const char* buffer, sf_count_t n) {
        return api->writeRaw(f, buffer, n * frameBytes) / frameBytes;
    };
    const int channels = src->info.channels;
    bool ok = sameEncoding && frameBytes > 0
                  ? copyFrames<char>(in, out, dst, channels, frames, report, readRaw, writeRaw,
                                     frameBytes)
              : isFloatEncoding(dst->info.format) || isFloatEncoding(src->info.format)
                  ? copyFrames<double>(in, out, dst, channels, frames, report, api->readfDouble,
                                       api->writefDouble)
                  : copyFrames<int>(in, out, dst, channels, frames, report, api->readfInt,
                                    api->writefInt);
    return ok ? 0 : -1;
}

int32_t WavClose(HWAV wav) {
    if (!wav)
        return -1;
    int rc = 0;
    // A libsndfile handle exists only when the library was loaded.
    if (wav->sink && sonalith::sndfile()->close(wav->sink) != 0)
        rc = -1;
    if (wav->file && sonalith::sndfile()->close(wav->file) != 0)
        rc = -1;
    if (wav->writer) {
        // A destination that lost audio is not finished: its header would vouch for it.
        try {
            if (wav->writeFailed)
                rc = -1;
            else
                wav->writer->finish();
        } catch (const platform::RuntimeError&) {
            rc = -1;
        }
    }
    delete wav;
    return rc;
}

int32_t WavFormatFree(HWAVFORMAT format) {
    if (!format)
        return -1;
    delete format;
    return 0;
}

} // extern "C"
