// The messages and captions the programs show for each failure, written out
// here and not taken from the library's table, so that a wrong text in the
// library fails the tests. The Python tests read them from here too
// (tests/support/expected_messages.py).
#pragma once

#include <string>
#include <string_view>

namespace shown {

struct Message {
    std::string_view text;
    std::string_view caption;
};

inline constexpr Message kLengthQuery{"Error reading file length", "File Read Error"};
inline constexpr Message kBadLength{"File length too short or too long", "File Error"};
inline constexpr Message kNoMemory{"Unable to allocate enough memory to read file", "Memory Error"};
inline constexpr Message kNotRead{"Error whilst reading file into memory", "File Read Error"};
inline constexpr Message kBadHeader{"The header of the selected file is incompatible with this program",
                                    "File Header Error"};
inline constexpr Message kBadName{"Corvane trace files should use the .dat extension", "File Name Error"};
inline constexpr Message kNotCreated{"Unable to open a new file", "File Error"};
inline constexpr Message kNotWritten{"Error whilst writing the output file", "File Write Error"};
inline constexpr Message kEndsEarly{"The file ends before the last sample its header gives", "File Read Error"};
// The texts of dat2asc and the Python module alone, with no caption.
inline constexpr Message kChangedWhileRead{"the file changed while it was read", ""};
inline constexpr Message kFolderNotMade{"the folder cannot be made", "File Error"};

// "CAPTION: TEXT", as dat2asc prints a failure and the tests' observers
// record one.
inline std::string Line(const Message& message) {
    return std::string(message.caption) + ": " + std::string(message.text);
}

}  // namespace shown
