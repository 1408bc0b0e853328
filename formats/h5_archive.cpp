/*
 * Writes traces into an HDF5 file through the descriptor driver, one group at a time: samples
 * first, then the named values as attributes. An archive is created, given traces and closed, in
 * that order. Failures arrive by two routes, HDF5's own results and the error number the driver
 * stores without telling HDF5, so success needs both to be good.
 */
#include "h5_archive.h"

#include <hdf5.h>

#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "h5_file_driver.h"
#include "sample_values.h"

// The header declares the identifier as a plain 64-bit integer and so does without hdf5.h; this
// stops the build if the two types ever differ.
static_assert(std::is_same_v<hid_t, std::int64_t>, "H5Archive keeps a hid_t");

namespace {

// An identifier closed by the function that goes with its kind.
template <herr_t (*Close)(hid_t)>
class Handle {
public:
    // Takes ownership of the identifier. A negative one is a failed HDF5 call: it is kept so that
    // ok() can report it, and is not closed.
    explicit Handle(hid_t id) : id_(id) {}
    ~Handle() {
        if (id_ >= 0) Close(id_);
    }
    // A copy would close the same identifier twice.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool ok() const { return id_ >= 0; }
    hid_t get() const { return id_; }

private:
    hid_t id_;
};
using Property = Handle<H5Pclose>;
using Space = Handle<H5Sclose>;
using Type = Handle<H5Tclose>;
using Group = Handle<H5Gclose>;
using Dataset = Handle<H5Dclose>;
using Attribute = Handle<H5Aclose>;

bool ValidGroupPath(std::string_view path) {
    if (path.empty()) return false;
    // The bound is <= so that a trailing slash is caught: for "a/" the second round starts at 2,
    // the size, and finds an empty name. For "a" the start becomes 2, past the size of 1, and the
    // loop ends. A leading slash gives an empty first name.
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view name = path.substr(start, end - start);
        if (name.empty() || name == "." || name == "..") return false;
        start = end + 1;
    }
    return true;
}

bool WriteAttribute(hid_t group, const TraceField& field) {
    const Space scalar(H5Screate(H5S_SCALAR));
    if (!scalar.ok()) return false;
    const std::string name(field.name);
    if (field.kind == FieldKind::kText) {
        const Type type(H5Tcopy(H5T_C_S1));
        if (!type.ok() || H5Tset_size(type.get(), H5T_VARIABLE) < 0 ||
            H5Tset_cset(type.get(), H5T_CSET_UTF8) < 0)
            return false;
        const Attribute attribute(H5Acreate2(group, name.c_str(), type.get(), scalar.get(), H5P_DEFAULT, H5P_DEFAULT));
        const std::string text(field.text);
        // For a variable-length string HDF5 reads a pointer to the characters, so the address of
        // value is passed, and text must live until the write is done.
        const char* value = text.c_str();
        return attribute.ok() && H5Awrite(attribute.get(), type.get(), &value) >= 0;
    }
    const bool real = field.kind == FieldKind::kReal;
    // The type given here is the one stored, little-endian on any machine; the writes below name
    // the type in memory and HDF5 converts between them.
    const Attribute attribute(H5Acreate2(group, name.c_str(), real ? H5T_IEEE_F64LE : H5T_STD_I64LE, scalar.get(),
                                         H5P_DEFAULT, H5P_DEFAULT));
    if (!attribute.ok()) return false;
    return real ? H5Awrite(attribute.get(), H5T_NATIVE_DOUBLE, &field.real) >= 0
                : H5Awrite(attribute.get(), H5T_NATIVE_INT64, &field.integer) >= 0;
}

bool WriteSamples(hid_t group, const SampleSpan& samples) {
    const hsize_t dims[1] = {samples.count};
    const Space space(H5Screate_simple(1, dims, nullptr));
    if (!space.ok()) return false;
    std::vector<std::uint16_t> words;
    // Done before the dataset is created, so a failure here leaves no dataset behind.
    if (samples.words && !NativeWords(samples, &words)) return false;
    const Dataset dataset(H5Dcreate2(group, "samples", samples.words ? H5T_STD_U16LE : H5T_STD_U8LE, space.get(),
                                     H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
    if (!dataset.ok()) return false;
    // A trace without samples still gets its dataset, with length 0.
    if (samples.count == 0) return true;
    const void* data = samples.words ? static_cast<const void*>(words.data()) : samples.data;
    return H5Dwrite(dataset.get(), samples.words ? H5T_NATIVE_UINT16 : H5T_NATIVE_UINT8, H5S_ALL, H5S_ALL,
                    H5P_DEFAULT, data) >= 0;
}

bool AddTrace(hid_t file, std::string_view path, const TraceFieldList& fields, const SampleSpan& samples) {
    const Property links(H5Pcreate(H5P_LINK_CREATE));
    // Without this, adding "a/b" would fail while "a" is missing.
    if (!links.ok() || H5Pset_create_intermediate_group(links.get(), 1) < 0) return false;
    // The attributes keep the order of the names for readers that follow it
    // (h5py); HDF5 lists them by name otherwise.
    const Property creation(H5Pcreate(H5P_GROUP_CREATE));
    if (!creation.ok() || H5Pset_attr_creation_order(creation.get(), H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED) < 0)
        return false;
    const Group group(H5Gcreate2(file, std::string(path).c_str(), links.get(), creation.get(), H5P_DEFAULT));
    if (!group.ok() || !WriteSamples(group.get(), samples)) return false;
    for (const TraceField& field : fields) {
        if (!WriteAttribute(group.get(), field)) return false;
    }
    return true;
}

}  // namespace

bool CreateH5Archive(const char* path, H5Archive* archive) {
    archive->file = -1;
    // On the heap because the driver keeps this address while the file is open: it must stay put
    // even if the archive object is moved. The reset frees the former number, so the archive must
    // not have a file open here.
    archive->writeError.reset(new (std::nothrow) int(0));
    if (!archive->writeError) return false;
    // HDF5 copies this struct, so it may be local; only the number it points to has to outlive the
    // file.
    const DescriptorDriverInfo info{archive->writeError.get()};
    H5E_BEGIN_TRY {
        const hid_t driver = DescriptorDriver();
        const Property access(H5Pcreate(H5P_FILE_ACCESS));
        if (driver >= 0 && access.ok() && H5Pset_driver(access.get(), driver, &info) >= 0 &&
            H5Pset_sieve_buf_size(access.get(), 0) >= 0)
            archive->file = H5Fcreate(path, H5F_ACC_TRUNC, H5P_DEFAULT, access.get());
    }
    H5E_END_TRY;
    return archive->file >= 0;
}

bool AddH5Trace(H5Archive* archive, std::string_view group, const TraceFieldList& fields,
                const SampleSpan& samples) {
    // After one failed write the driver skips all later ones, so another trace could not reach the
    // file.
    if (archive->file < 0 || !ValidGroupPath(group) || H5WriteError(*archive) != 0) return false;
    bool added = false;
    H5E_BEGIN_TRY {
        added = AddTrace(archive->file, group, fields, samples);
    }
    H5E_END_TRY;
    // AddTrace can succeed although a write failed, hence the second look. HDF5 may also still
    // hold data in memory, so only the closing settles whether the file is complete.
    return added && H5WriteError(*archive) == 0;
}

bool CloseH5Archive(H5Archive* archive) {
    if (archive->file < 0) return true;
    herr_t closed = -1;
    H5E_BEGIN_TRY {
        closed = H5Fclose(archive->file);
    }
    H5E_END_TRY;
    // Dropped even when closing failed, so that a second call does not close it again.
    archive->file = -1;
    // Read after H5Fclose, which writes out what HDF5 still held and can itself cause the first
    // failure.
    return closed >= 0 && H5WriteError(*archive) == 0;
}
