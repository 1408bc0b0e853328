// Fuzzes the ASCII writer. Input: the raw bytes of every TRACEINFO field (so
// the reals take every bit pattern: NaN, infinities, subnormals), a double
// for FormatReal, a 16-bit data offset, then the trace image. Missing bytes
// count as zero.
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "ascii_writer.h"
#include "fuzz_check.h"
#include "trace_header.h"

namespace {

// A read cursor over the fuzzer's input, which it borrows and doesn't copy. used_ never passes
// size_, because Take advances by at most what is left, so the subtractions in Take and restSize
// can't wrap.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    template <typename T>
    T Take() {
        // Zeroed first, so a value cut short by the end of the input is filled up with zero bytes:
        // with 3 bytes left, a float takes those 3 and one zero, and later calls return zero. The
        // bytes keep the machine's own order, as Put in make_fuzz_seeds.cpp writes them.
        std::array<unsigned char, sizeof(T)> raw{};
        const std::size_t n = std::min(sizeof(T), size_ - used_);
        std::memcpy(raw.data(), data_ + used_, n);
        used_ += n;
        return std::bit_cast<T>(raw);
    }
    const std::uint8_t* rest() const { return data_ + used_; }
    std::size_t restSize() const { return size_ - used_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t used_ = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "d.ddddE±ddd": the five digits as one number and the exponent.
bool ParseShape(std::string_view text, long* mantissa, int* exponent) {
    // The length is tested first, so the fixed positions below exist. "1.2347E+004" gives mantissa
    // 12347 and exponent 4.
    if (text.size() != 11 || !IsDigit(text[0]) || text[1] != '.' || text[6] != 'E' ||
        (text[7] != '+' && text[7] != '-'))
        return false;
    // With these positions known to be digits, std::stol and std::stoi below can't throw.
    for (std::size_t i : {2u, 3u, 4u, 5u, 8u, 9u, 10u})
        if (!IsDigit(text[i])) return false;
    *mantissa = (text[0] - '0') * 10000L + std::stol(std::string(text.substr(2, 4)));
    *exponent = std::stoi(std::string(text.substr(8, 3))) * (text[7] == '-' ? -1 : 1);
    return true;
}

// Checks FormatReal in three ways: the shape of the text, its distance from the value when read
// back, and the C library's digits. The first two alone would let a tie round either way.
void CheckReal(double value) {
    const std::string text = FormatReal(value);
    if (std::isnan(value)) {
        FUZZ_CHECK(text == "NAN");
        return;
    }
    if (std::isinf(value)) {
        FUZZ_CHECK(text == (value < 0 ? "-INF" : "INF"));
        return;
    }
    // signbit, not a comparison with zero, so that -0.0 must keep its minus sign.
    const bool negative = std::signbit(value);
    FUZZ_CHECK(negative == (!text.empty() && text[0] == '-'));
    const std::string_view unsigned_text = std::string_view(text).substr(negative ? 1 : 0);
    long mantissa = 0;
    int exponent = 0;
    FUZZ_CHECK(ParseShape(unsigned_text, &mantissa, &exponent));
    const double magnitude = std::fabs(value);
    if (magnitude == 0.0) {
        FUZZ_CHECK(mantissa == 0 && exponent == 0);
        return;
    }
    // The first digit of a nonzero value is never 0, so each value has just one accepted spelling.
    FUZZ_CHECK(mantissa >= 10000);

    // Read back, the value lies within half a unit of the fifth digit.
    if (magnitude > 1e-300 && magnitude < 1e300) {
        // The extremes are left out because the arithmetic fails there: the largest double rounds
        // to 1.7977E+308, which is itself out of range, and for the smallest values the unit below
        // would underflow to zero.
        double back = 0.0;
        const auto result = std::from_chars(unsigned_text.data(),
                                            unsigned_text.data() + unsigned_text.size(), back);
        FUZZ_CHECK(result.ec == std::errc{});
        const double unit = std::pow(10.0, exponent - 4);
        // 12346.5 written as 1.2347E+004 has a unit of 1 and is off by exactly 0.5. The extra 1e-9
        // absorbs the rounding errors of pow and of the read-back.
        FUZZ_CHECK(std::fabs(back - magnitude) <= unit * (0.5 + 1e-9));
    }

    // Against the C library's "%.4E" (half to even on the exact value): the
    // two agree except on an exact tie, which rounds up here.
    char reference[32];
    std::snprintf(reference, sizeof reference, "%.4E", magnitude);
    const std::string_view ref(reference);
    const std::size_t e = ref.find('E');
    long refMantissa = (ref[0] - '0') * 10000L + std::stol(std::string(ref.substr(2, 4)));
    // The C library writes two exponent digits or three, so the exponent is taken from the E to
    // the end, not at fixed positions.
    int refExponent = std::stoi(std::string(ref.substr(e + 1)));
    if (refMantissa == mantissa && refExponent == exponent) return;
    // A step up from 99999 carries: the mantissa becomes 10000 and the exponent grows by one.
    const bool oneUnitUp = (mantissa == refMantissa + 1 && exponent == refExponent) ||
                           (refMantissa == 99999 && mantissa == 10000 && exponent == refExponent + 1);
    FUZZ_CHECK(oneUnitUp);
    static char exact[1100];
    // A double has at most 767 significant digits, so 1001 of them show its exact value and the
    // zero test below is conclusive.
    std::snprintf(exact, sizeof exact, "%.1000E", magnitude);
    const std::string_view digits(exact + 6, 995);  // from the sixth significant digit on
    // A tie is a 5 followed by nothing but zeros: 1/256 is 3.90625E-03, which the C library rounds
    // to 3.9062 and FormatReal to 3.9063.
    FUZZ_CHECK(digits[0] == '5');
    FUZZ_CHECK(digits.substr(1).find_first_not_of('0') == std::string_view::npos);
}

// Expects text at the cursor and moves past it.
void Expect(std::string_view& text, std::string_view what) {
    // substr clips at the end of the text, so a text that is too short fails the check, and
    // remove_prefix runs only when enough is there.
    FUZZ_CHECK(text.substr(0, what.size()) == what);
    text.remove_prefix(what.size());
}

void ExpectLine(std::string_view& text, std::string_view label, std::string_view value) {
    Expect(text, label);
    Expect(text, "\t");
    Expect(text, value);
    Expect(text, "\r\n");
}

// Walks the header from front to back, so a missing, extra or reordered line fails at its place.
// The reals are compared with FormatReal's own text; their digits are proved by CheckReal.
void CheckHeader(const TRACEINFO& info) {
    const std::string header = FormatAsciiHeader(info);
    FUZZ_CHECK(header.size() < 400);
    std::string_view text = header;
    const bool known = info.nModel >= 0 && info.nModel < kModelCount;
    ExpectLine(text, "Title", known ? kModelTable[info.nModel] : "");
    ExpectLine(text, "WaveLength", std::to_string(info.lWaveLength));
    // The casts keep the low byte, so odd field values can give any character, even NUL; hence the
    // view with an explicit length. Channel 0 and letter 12 give "1M" and a tab.
    const char channel[] = {static_cast<char>(info.nChannel + '1'),
                            static_cast<char>(info.nTraceLetter + 'A'), '\t'};
    ExpectLine(text, "Channel Number", std::string_view(channel, 3));
    ExpectLine(text, "Sample Rate", FormatReal(info.fSampleRate));
    ExpectLine(text, "Timebase", FormatReal(info.fTimebase));
    ExpectLine(text, "Trigger Delay", FormatReal(info.fTriggerDelay));
    ExpectLine(text, "Volts per division", FormatReal(info.fVoltsPerDiv));
    // Doubled as a double: the largest float doubled in single precision would become infinity.
    ExpectLine(text, "Volts Full Screen", FormatReal(2.0 * double{info.fHalfScreenVolts}));
    ExpectLine(text, "Trace Offset in Volts", FormatReal(info.fOffsetVolts));
    ExpectLine(text, "Trace Offset in Divs", FormatReal(info.fOffsetDivs));
    ExpectLine(text, "Trace Offset in Levels", std::to_string(info.nOffsetLevels));
    Expect(text, "Data\r\n");
    FUZZ_CHECK(text.empty());
}

void CheckSamples(const TRACEINFO& info, const unsigned char* image, std::size_t size,
                  std::uint16_t offset) {
    const auto length = static_cast<std::int32_t>(size);
    // Text already in the string shows that the writer appends and leaves what was there alone.
    std::string out = "prefix";
    AppendTraceSamples(out, image, length, offset, info);
    std::string_view text = out;
    Expect(text, "prefix");

    const bool words = info.bWordSamples != 0;
    // An offset at or past the end leaves no bytes; the bare subtraction would wrap to a huge
    // count.
    const std::size_t bytesLeft = offset < size ? size - offset : 0;
    // An odd last byte is no sample. With 9 bytes, offset 3 and word samples, 6 bytes make 3
    // samples, even if lWaveLength asks for 5.
    const std::size_t whole = words ? bytesLeft / 2 : bytesLeft;
    const std::size_t wanted = info.lWaveLength > 0 ? static_cast<std::size_t>(info.lWaveLength) : 0;
    const std::size_t count = std::min(whole, wanted);
    for (std::size_t i = 0; i < count; ++i) {
        // Words have the high byte first: 0x12 0x34 is 4660.
        const unsigned value = words ? image[offset + 2 * i] * 256u + image[offset + 2 * i + 1]
                                     : image[offset + i];
        Expect(text, std::to_string(value));
        Expect(text, "\r\n");
    }
    FUZZ_CHECK(text.empty());
}

}  // namespace

// The order and widths of these reads are the input format, 52 bytes before the image, and must
// match WriterInput in make_fuzz_seeds.cpp. A change on one side only would shift every later
// field of the seeds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes bytes(data, size);
    TRACEINFO info;
    info.nChannel = bytes.Take<std::int16_t>();
    info.nTraceLetter = bytes.Take<std::int16_t>();
    info.fSampleRate = bytes.Take<float>();
    info.fTimebase = bytes.Take<float>();
    info.fTriggerDelay = bytes.Take<float>();
    info.fVoltsPerDiv = bytes.Take<float>();
    info.fHalfScreenVolts = bytes.Take<float>();
    info.fOffsetDivs = bytes.Take<float>();
    info.fOffsetVolts = bytes.Take<float>();
    info.nOffsetLevels = bytes.Take<std::int16_t>();
    info.lWaveLength = bytes.Take<std::int32_t>();
    info.nModel = bytes.Take<std::int16_t>();
    info.bWordSamples = bytes.Take<std::uint16_t>();
    const double real = bytes.Take<double>();
    const auto offset = bytes.Take<std::uint16_t>();

    CheckReal(real);
    for (float f : {info.fSampleRate, info.fTimebase, info.fTriggerDelay, info.fVoltsPerDiv,
                    info.fHalfScreenVolts, info.fOffsetDivs, info.fOffsetVolts})
        CheckReal(f);
    CheckHeader(info);
    if (bytes.restSize() <= static_cast<std::size_t>(kMaxTraceFileLength))
        CheckSamples(info, bytes.rest(), bytes.restSize(), offset);
    return 0;
}
