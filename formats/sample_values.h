// The samples as the binary formats store them: bytes as they are, words
// as native 16-bit numbers.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "ascii_writer.h"  // SampleSpan, WordSampleValue

// The word samples of samples in native order; false when memory runs out.
inline bool NativeWords(const SampleSpan& samples, std::vector<std::uint16_t>* words) {
    try {
        words->resize(samples.count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::size_t i = 0; i < samples.count; ++i) {
        (*words)[i] = static_cast<std::uint16_t>(WordSampleValue(samples.data, i));
    }
    return true;
}
