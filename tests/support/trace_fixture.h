// Trace files built in code for the tests: a header text and raw samples.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace fixture {

using Bytes = std::vector<unsigned char>;

inline Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

inline std::string ToString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The fields of a typical header that tests vary. The template below is the
// one header of every test: C++ tests call TraceHeader, scripts and Python
// tests the make-trace program (make_trace.cpp), which uses it.
struct HeaderFields {
    std::string model = "VKT320";
    std::int32_t samples = 4;
    bool words = false;          // a "|CP,1,3,16;" record: 16-bit samples
    std::string sampleRate = "2.0E-07";
    std::string triggerDelay = "8.0E-04";
    std::string clock = "I";     // "I" internal, "E" external
    std::string halfScreen = "5.0";  // volts of half the screen
    std::string offset = "0.5";      // the trace offset in volts
};

// A typical header: accepted, with digitizer, range, name and size records.
// The samples follow the comma that ends the "|CS" record directly.
inline std::string TraceHeader(const HeaderFields& f) {
    std::string header = "|CF,1;|CT,2;";
    header += "|CD,1," + f.sampleRate + ",0," + f.triggerDelay + ",0,0," + f.clock + ";";
    header += "|CR,0,0,0,0,0.0,0.0,0.0,0.0," + f.halfScreen + "," + f.offset + ",;";
    header += "|NL,1," + f.model + ";";
    if (f.words) header += "|CP,1,3,16;";
    header += "|CS,1," + std::to_string(f.samples) + ",";
    return header;
}

inline std::string TraceHeader(std::string_view model = "VKT320", std::int32_t samples = 4,
                               bool words = false) {
    HeaderFields fields;
    fields.model = model;
    fields.samples = samples;
    fields.words = words;
    return TraceHeader(fields);
}

inline Bytes Trace(std::string_view header, const Bytes& samples) {
    Bytes image = ToBytes(header);
    image.insert(image.end(), samples.begin(), samples.end());
    return image;
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// text as one word of a shell command.
inline std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The names in a folder, sorted.
inline std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh empty folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TempDir {
public:
    TempDir() {
        std::random_device device;
        path_ = std::filesystem::temp_directory_path() /
                ("trace-test-" + std::to_string(device()) + std::to_string(device()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace fixture
