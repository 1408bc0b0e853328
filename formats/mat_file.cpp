#include "mat_file.h"

#include <matio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "sample_values.h"

namespace {

struct VarFree {
    void operator()(matvar_t* var) const { Mat_VarFree(var); }
};
using Var = std::unique_ptr<matvar_t, VarFree>;

double NumberOf(const TraceField& field) {
    return field.kind == FieldKind::kReal ? field.real : static_cast<double>(field.integer);
}

// A struct field's value (matio copies data given without
// MAT_F_DONT_COPY_DATA, and a field's variable has no name).
Var FieldValue(const TraceField& field) {
    if (field.kind == FieldKind::kText) {
        std::size_t dims[2] = {1, field.text.size()};
        std::string text(field.text);
        return Var(Mat_VarCreate(nullptr, MAT_C_CHAR, MAT_T_UINT8, 2, dims, text.data(), 0));
    }
    double number = NumberOf(field);
    std::size_t dims[2] = {1, 1};
    return Var(Mat_VarCreate(nullptr, MAT_C_DOUBLE, MAT_T_DOUBLE, 2, dims, &number, 0));
}

// Whether the field's variable already holds its value; a number is put
// into it in place (a double's data is its own 8 bytes).
bool UpdatedInPlace(matvar_t& var, const TraceField& field) {
    if (field.kind == FieldKind::kText) {
        return var.class_type == MAT_C_CHAR && var.data_type == MAT_T_UINT8 && var.nbytes == field.text.size() &&
               (var.nbytes == 0 || std::memcmp(var.data, field.text.data(), var.nbytes) == 0);
    }
    if (var.class_type != MAT_C_DOUBLE || var.data_type != MAT_T_DOUBLE || var.nbytes != sizeof(double))
        return false;
    const double number = NumberOf(field);
    std::memcpy(var.data, &number, sizeof number);
    return true;
}

bool NamesAre(const matvar_t& header, const TraceFieldList& fields) {
    char* const* names = Mat_VarGetStructFieldnames(&header);
    for (std::size_t i = 0; i < kTraceFieldCount; ++i) {
        if (names == nullptr || names[i] == nullptr || fields[i].name != names[i]) return false;
    }
    return true;
}

// The struct "header" of these values. Each worker keeps its own from one
// trace to the next and puts the new values into it: made anew, its 18
// variables and their names are about a hundred small allocations, for
// which the workers would wait on each other in the one allocation arena.
matvar_t* Header(Var* kept, const TraceFieldList& fields) {
    if (!*kept || Mat_VarGetNumberOfFields(kept->get()) != kTraceFieldCount || !NamesAre(**kept, fields)) {
        std::array<const char*, kTraceFieldCount + 1> names{};
        std::array<std::string, kTraceFieldCount> owned;
        for (std::size_t i = 0; i < kTraceFieldCount; ++i) {
            owned[i] = fields[i].name;
            names[i] = owned[i].c_str();
        }
        const std::size_t dims[2] = {1, 1};
        kept->reset(Mat_VarCreateStruct2("header", 2, dims, names.data()));
        if (!*kept) return nullptr;
    }
    matvar_t* header = kept->get();
    for (std::size_t i = 0; i < kTraceFieldCount; ++i) {
        matvar_t* current = Mat_VarGetStructFieldByIndex(header, i, 0);
        if (current != nullptr && UpdatedInPlace(*current, fields[i])) continue;
        Var value = FieldValue(fields[i]);
        if (!value) {
            kept->reset();
            return nullptr;
        }
        // The struct owns the field's variable once it is set, and gives
        // back the one it replaces.
        Var(Mat_VarSetStructFieldByIndex(header, i, 0, value.release()));
    }
    return header;
}

// The variable "samples" over these samples (not copied; word samples in
// *words, in native order). Each worker keeps it for the next trace of the
// same sample width and points it at the new samples, as libmatio's own
// variable over data it does not own.
matvar_t* Samples(Var* kept, const SampleSpan& samples, std::vector<std::uint16_t>* words) {
    void* data = const_cast<unsigned char*>(samples.data);
    if (samples.words) {
        if (!NativeWords(samples, words)) return nullptr;
        data = words->data();
    }
    const matio_classes classType = samples.words ? MAT_C_UINT16 : MAT_C_UINT8;
    const matio_types dataType = samples.words ? MAT_T_UINT16 : MAT_T_UINT8;
    if (*kept && (*kept)->class_type == classType && (*kept)->rank == 2 && (*kept)->mem_conserve == 1) {
        matvar_t& var = **kept;
        var.dims[0] = samples.count;
        var.nbytes = samples.count * static_cast<std::size_t>(var.data_size);
        var.data = data;
        return &var;
    }
    std::size_t dims[2] = {samples.count, 1};
    kept->reset(Mat_VarCreate("samples", classType, dataType, 2, dims, data, MAT_F_DONT_COPY_DATA));
    return kept->get();
}

// The in-memory file libmatio writes into: one per thread, so that the
// workers share nothing, and made anew in a child after fork, which would
// otherwise write into its parent's (the inherited descriptor is left
// alone: the child may have closed it and opened another under its
// number). libmatio truncates the file when it opens it for the next one.
class MemoryFile {
public:
    MemoryFile() = default;
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    ~MemoryFile() { Forget(); }

    // The path libmatio opens it by; empty when none can be made.
    const std::string& Path() {
        if (descriptor_ >= 0 && process_ == getpid()) return path_;
        Forget();
        descriptor_ = memfd_create("corvane-mat", MFD_CLOEXEC);
        if (descriptor_ >= 0) {
            process_ = getpid();
            path_ = "/proc/self/fd/" + std::to_string(descriptor_);
        }
        return path_;
    }

    // What the file holds into *bytes.
    bool Read(std::string* bytes) const {
        struct stat status {};
        if (fstat(descriptor_, &status) != 0) return false;
        bytes->resize(static_cast<std::size_t>(status.st_size));
        std::size_t done = 0;
        while (done < bytes->size()) {
            const ssize_t got = pread(descriptor_, bytes->data() + done, bytes->size() - done, static_cast<off_t>(done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    // Closes the descriptor when it is this process's own.
    void Forget() {
        if (descriptor_ >= 0 && process_ == getpid()) close(descriptor_);
        descriptor_ = -1;
        path_.clear();
    }

    int descriptor_ = -1;
    pid_t process_ = 0;
    std::string path_;
};

// libmatio's descriptive text at the start of a file names the second it
// was written (with ctime, which reads the time zone file again each time,
// under a lock that every thread takes). Within one second, each worker
// gives libmatio the text that libmatio wrote first in that second.
class DescriptiveText {
public:
    // The text for a file begun at now; null for libmatio's own.
    const char* For(std::time_t now) const { return now == second_ && !text_.empty() ? text_.c_str() : nullptr; }

    // Keeps the text of a file that libmatio began at now, when the clock
    // still says now (its own reading of the clock came between).
    void Keep(std::string_view file, std::time_t now) {
        if (std::time(nullptr) != now) return;
        const std::string_view area = file.substr(0, kTextSize);
        text_.assign(area.substr(0, area.find('\0')));
        second_ = now;
    }

private:
    static constexpr std::size_t kTextSize = 116;
    std::string text_;
    std::time_t second_ = 0;
};

// The Level 5 codes that libmatio writes for these variables.
enum : std::uint32_t { kInt8 = 1, kUint8 = 2, kUint16 = 4, kInt32 = 5, kUint32 = 6, kDouble = 9, kMatrix = 14, kUtf8 = 16 };
enum : std::uint32_t { kStructClass = 2, kCharClass = 4, kDoubleClass = 6, kUint8Class = 9, kUint16Class = 11 };
constexpr std::size_t kFileHeaderSize = 128;

std::uint32_t Load32(std::string_view bytes, std::size_t at) {
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

bool AllZero(std::string_view bytes) { return bytes.find_first_not_of('\0') == std::string_view::npos; }

// Reads the elements of a file or of a matrix element's contents, each in
// the byte order of this machine (libmatio writes that order, and the file
// header says so).
class Elements {
public:
    explicit Elements(std::string_view bytes) : bytes_(bytes) {}

    // The next element, of this type, its contents into *data; false when
    // there is none whole, of another type, or with padding that is not zero.
    bool Next(std::uint32_t type, std::string_view* data) {
        const std::string_view rest = bytes_.substr(at_);
        if (rest.size() < 8) return false;
        const std::uint32_t first = Load32(rest, 0);
        std::size_t size = first >> 16;
        std::size_t start = 4;  // the small form: size and type in one word, data in the next
        std::size_t padded = 4;
        if (size == 0) {
            size = Load32(rest, 4);
            start = 8;
            padded = (size + 7) / 8 * 8;
            if (padded < size || rest.size() - start < padded) return false;
        } else if (size > 4) {
            return false;
        }
        if ((first & 0xffffu) != type) return false;
        *data = rest.substr(start, size);
        at_ += start + padded;
        return AllZero(rest.substr(start + size, padded - size));
    }

    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

// The contents of a matrix element after its flags, dimensions and name,
// when those are these.
bool MatrixOf(std::string_view matrix, std::uint32_t classType, std::uint32_t rows, std::uint32_t columns,
              std::string_view name, Elements* rest) {
    Elements elements(matrix);
    std::string_view flags, dims, named;
    if (!elements.Next(kUint32, &flags) || flags.size() != 8 || Load32(flags, 0) != classType ||
        Load32(flags, 4) != 0)
        return false;
    if (!elements.Next(kInt32, &dims) || dims.size() != 8 || Load32(dims, 0) != rows || Load32(dims, 4) != columns)
        return false;
    if (!elements.Next(kInt8, &named) || named != name) return false;
    *rest = elements;
    return true;
}

bool SamplesAre(std::string_view matrix, const SampleSpan& samples) {
    Elements rest(matrix);
    std::string_view data;
    const auto count = static_cast<std::uint32_t>(samples.count);
    if (count != samples.count ||
        !MatrixOf(matrix, samples.words ? kUint16Class : kUint8Class, count, 1, "samples", &rest) ||
        !rest.Next(samples.words ? kUint16 : kUint8, &data) || !rest.AtEnd())
        return false;
    if (!samples.words) return data == std::string_view(reinterpret_cast<const char*>(samples.data), samples.count);
    if (data.size() != 2 * samples.count) return false;
    for (std::size_t i = 0; i < samples.count; ++i) {
        std::uint16_t word;
        std::memcpy(&word, data.data() + 2 * i, sizeof word);
        if (word != WordSampleValue(samples.data, i)) return false;
    }
    return true;
}

bool FieldIs(std::string_view matrix, const TraceField& field) {
    Elements rest(matrix);
    std::string_view data;
    if (field.kind == FieldKind::kText) {
        const auto length = static_cast<std::uint32_t>(field.text.size());
        return length == field.text.size() && MatrixOf(matrix, kCharClass, 1, length, "", &rest) &&
               rest.Next(kUtf8, &data) && rest.AtEnd() && data == field.text;
    }
    const double number = NumberOf(field);
    return MatrixOf(matrix, kDoubleClass, 1, 1, "", &rest) && rest.Next(kDouble, &data) && rest.AtEnd() &&
           data.size() == sizeof number && std::memcmp(data.data(), &number, sizeof number) == 0;
}

bool HeaderIs(std::string_view matrix, const TraceFieldList& fields) {
    Elements rest(matrix);
    std::string_view nameLength, names;
    if (!MatrixOf(matrix, kStructClass, 1, 1, "header", &rest) || !rest.Next(kInt32, &nameLength) ||
        nameLength.size() != 4)
        return false;
    const std::size_t length = Load32(nameLength, 0);
    if (length == 0 || !rest.Next(kInt8, &names) || names.size() != length * kTraceFieldCount) return false;
    for (std::size_t i = 0; i < kTraceFieldCount; ++i) {
        const std::string_view name = names.substr(i * length, length);
        const std::string_view wanted = fields[i].name;
        // Each name padded with NUL bytes to the longest and one more.
        if (wanted.size() >= length || name.substr(0, wanted.size()) != wanted || !AllZero(name.substr(wanted.size())))
            return false;
        std::string_view value;
        if (!rest.Next(kMatrix, &value) || !FieldIs(value, fields[i])) return false;
    }
    return rest.AtEnd();
}

}  // namespace

bool IsMatFileOf(std::string_view bytes, const TraceFieldList& fields, const SampleSpan& samples) {
    constexpr std::string_view kText = "MATLAB 5.0 MAT-file";
    if (bytes.size() < kFileHeaderSize || !bytes.starts_with(kText)) return false;
    std::uint16_t version, endian;
    std::memcpy(&version, bytes.data() + 124, sizeof version);
    std::memcpy(&endian, bytes.data() + 126, sizeof endian);
    if (version != 0x0100 || endian != ('M' << 8 | 'I')) return false;
    Elements elements(bytes.substr(kFileHeaderSize));
    std::string_view samplesMatrix, headerMatrix;
    return elements.Next(kMatrix, &samplesMatrix) && SamplesAre(samplesMatrix, samples) &&
           elements.Next(kMatrix, &headerMatrix) && HeaderIs(headerMatrix, fields) && elements.AtEnd();
}

bool MatFileBytes(const TraceFieldList& fields, const SampleSpan& samples, std::string* bytes) try {
    // What each thread keeps from one file to the next (see above).
    struct Kept {
        MemoryFile memory;
        Var samples;
        Var header;
        std::vector<std::uint16_t> words;
        DescriptiveText text;
    };
    thread_local Kept kept;
    matvar_t* samplesVar = Samples(&kept.samples, samples, &kept.words);
    matvar_t* headerVar = Header(&kept.header, fields);
    if (samplesVar == nullptr || headerVar == nullptr) return false;
    const std::string& path = kept.memory.Path();
    if (path.empty()) return false;
    const std::time_t now = std::time(nullptr);
    const char* text = kept.text.For(now);
    mat_t* mat = Mat_CreateVer(path.c_str(), text, MAT_FT_MAT5);
    if (mat == nullptr) return false;
    const bool written = Mat_VarWrite(mat, samplesVar, MAT_COMPRESSION_NONE) == 0 &&
                         Mat_VarWrite(mat, headerVar, MAT_COMPRESSION_NONE) == 0;
    if (Mat_Close(mat) != 0 || !written || !kept.memory.Read(bytes) || !IsMatFileOf(*bytes, fields, samples))
        return false;
    if (text == nullptr) kept.text.Keep(*bytes, now);
    return true;
} catch (const std::bad_alloc&) {
    return false;
}
