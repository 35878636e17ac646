/*
 * Finds the rate and encoding of a folder's segment set by running the set through the decoder.
 * The lead-in, the shift and the 26 letters are joined into one run of samples, and the encoding
 * is gathered file by file on the way. A rate is kept only if the decoded text is the alphabet.
 * The two text functions at the end work from the filled status alone and read no files.
 */
#include "AlphabetStatus.h"

#include "Errors.h"
#include "FileLookup.h"
#include "Listen.h"
#include "ProgramFolder.h"
#include "Rates.h"

#include <cctype>

namespace alphabet {
namespace {

constexpr const char* kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

std::string encodingName(const std::string& encoding) {
    if (encoding == "pcm16")
        return "16-bit PCM";
    if (encoding == "pcm8")
        return "8-bit PCM";
    if (encoding == "pcm24")
        return "24-bit PCM";
    if (encoding == "pcm32")
        return "32-bit PCM";
    if (encoding == "ulaw")
        return "µ-law";
    if (encoding == "alaw")
        return "A-law";
    // A name not in the list is shown as it came.
    return encoding;
}

listen::Audio readSegment(const std::string& folder, const std::string& name) {
    const std::string path = platform::resolveFileNoCase(folder + "/" + name);
    try {
        return listen::readWav(path);
    } catch (const platform::RuntimeError& e) {
        // Which error is raised depends on whether the path exists once the read has failed: a
        // file that is there gives an access error, a missing one not found.
        throw platform::RuntimeError(platform::fileExists(path) ? platform::err::PathFileAccessError
                                                                : platform::err::FileNotFound,
                                     e.detail());
    }
}

} // namespace

AlphabetStatus ReadAlphabetStatus(const std::string& folder) {
    AlphabetStatus status;
    status.folder = folder;
    // The lead-in's steady mark lets the decoder lock on before the first start bit.
    std::vector<float> samples = readSegment(folder, "smallsilence.wav").samples;
    std::string encoding;
    auto append = [&](const std::string& name) {
        listen::Audio audio = readSegment(folder, name);
        // The first file sets the encoding and a differing one turns it to "mixed", which then
        // stays: pcm16, ulaw, ulaw ends as "mixed". The lead-in is not counted.
        if (encoding.empty())
            encoding = audio.encoding;
        else if (audio.encoding != encoding)
            encoding = "mixed";
        samples.insert(samples.end(), audio.samples.begin(), audio.samples.end());
    };
    append("LTRS.wav");
    for (const char* c = kLetters; *c; ++c)
        append(std::string(1, static_cast<char>(std::tolower(*c))) + ".wav");
    status.encoding = encoding == "mixed" ? encoding : encodingName(encoding);

    const listen::Decoded decoded = listen::decode(samples);
    std::string letters;
    for (char c : decoded.text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            letters += c;
    // A rate with no match in the table is kept as measured.
    if (letters == kLetters && decoded.rate > 0)
        status.rate = tty::nearestRate(decoded.rate, tty::kRates).value_or(decoded.rate);
    return status;
}

std::string RateCaption(const AlphabetStatus& status) {
    return status.rate ? tty::rateText(*status.rate) + " baud" : "unknown rate";
}

std::string StatusLine(const AlphabetStatus& status) {
    return "Alphabet: " + RateCaption(status) + ", " + status.encoding + " (" + status.folder + ")";
}

} // namespace alphabet
