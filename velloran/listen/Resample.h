// Sample-rate conversion to the decoder's 8000 Hz.
#pragma once

#include <vector>

namespace listen {

// Resamples from sourceRate to 8000 Hz with a windowed-sinc low-pass below the lower of the
// two Nyquist frequencies, so that nothing above 4 kHz folds into the tone band.
std::vector<float> resampleTo8k(std::vector<float> samples, int sourceRate);

} // namespace listen
