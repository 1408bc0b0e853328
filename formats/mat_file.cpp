#include "mat_file.h"

#include <matio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sample_values.h"

namespace {

struct VarFree {
    void operator()(matvar_t* var) const { Mat_VarFree(var); }
};
using Var = std::unique_ptr<matvar_t, VarFree>;

// A struct field's value (matio copies data given without
// MAT_F_DONT_COPY_DATA, and a field's variable has no name).
Var FieldValue(const TraceField& field) {
    if (field.kind == FieldKind::kText) {
        std::size_t dims[2] = {1, field.text.size()};
        std::string text(field.text);
        return Var(Mat_VarCreate(nullptr, MAT_C_CHAR, MAT_T_UINT8, 2, dims, text.data(), 0));
    }
    double number = field.kind == FieldKind::kReal ? field.real : static_cast<double>(field.integer);
    std::size_t dims[2] = {1, 1};
    return Var(Mat_VarCreate(nullptr, MAT_C_DOUBLE, MAT_T_DOUBLE, 2, dims, &number, 0));
}

Var Header(const TraceFieldList& fields) {
    std::array<const char*, kTraceFieldCount + 1> names{};
    std::array<std::string, kTraceFieldCount> owned;
    for (std::size_t i = 0; i < kTraceFieldCount; ++i) {
        owned[i] = fields[i].name;
        names[i] = owned[i].c_str();
    }
    const std::size_t dims[2] = {1, 1};
    Var header(Mat_VarCreateStruct2("header", 2, dims, names.data()));
    if (!header) return header;
    for (std::size_t i = 0; i < kTraceFieldCount; ++i) {
        Var value = FieldValue(fields[i]);
        if (!value) return nullptr;
        // The struct owns the field's variable once it is set (a new struct
        // has no previous one to give back).
        Mat_VarSetStructFieldByIndex(header.get(), i, 0, value.release());
    }
    return header;
}

Var Samples(const SampleSpan& samples, std::vector<std::uint16_t>* words) {
    std::size_t dims[2] = {samples.count, 1};
    if (!samples.words) {
        void* data = const_cast<unsigned char*>(samples.data);
        return Var(Mat_VarCreate("samples", MAT_C_UINT8, MAT_T_UINT8, 2, dims, data, MAT_F_DONT_COPY_DATA));
    }
    if (!NativeWords(samples, words)) return nullptr;
    return Var(Mat_VarCreate("samples", MAT_C_UINT16, MAT_T_UINT16, 2, dims, words->data(), MAT_F_DONT_COPY_DATA));
}

// libmatio's Mat_Close reports no failed write (a full disk gives a short
// file and success), so the file is read back: both variables whole, the
// samples those written.
bool ReadsBack(const char* path, const matvar_t& samples) {
    mat_t* mat = Mat_Open(path, MAT_ACC_RDONLY);
    if (mat == nullptr) return false;
    const Var readSamples(Mat_VarRead(mat, "samples"));
    const Var readHeader(Mat_VarRead(mat, "header"));
    Mat_Close(mat);
    return readSamples && readHeader && readSamples->nbytes == samples.nbytes &&
           (samples.nbytes == 0 || std::memcmp(readSamples->data, samples.data, samples.nbytes) == 0) &&
           Mat_VarGetNumberOfFields(readHeader.get()) == kTraceFieldCount;
}

}  // namespace

bool WriteMatFile(const char* path, const TraceFieldList& fields, const SampleSpan& samples) {
    std::vector<std::uint16_t> words;
    const Var samplesVar = Samples(samples, &words);
    const Var headerVar = Header(fields);
    if (!samplesVar || !headerVar) return false;
    mat_t* mat = Mat_CreateVer(path, nullptr, MAT_FT_MAT5);
    if (mat == nullptr) return false;
    const bool written = Mat_VarWrite(mat, samplesVar.get(), MAT_COMPRESSION_NONE) == 0 &&
                         Mat_VarWrite(mat, headerVar.get(), MAT_COMPRESSION_NONE) == 0;
    return Mat_Close(mat) == 0 && written && ReadsBack(path, *samplesVar);
}
