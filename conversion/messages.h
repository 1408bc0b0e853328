// The failures of a conversion and the message and caption each is shown
// with. Every front end, the fuzz target and the manual-page check take the
// texts from kMessages, so they are written down once.
#pragma once

#include <cstddef>
#include <string_view>

enum class Failure {
    None,          // converted
    LengthQuery,   // the file system could not say how long the file is
    BadLength,     // 0 bytes, or more than kMaxTraceFileLength
    NoMemory,      // any allocation inside the conversion failed
    NotReadWhole,  // the file could not be opened, or fewer bytes came back
    Changed,       // its size or a time differed between before and after the read
    BadHeader,     // no "|CF,1;|CT", or samples claimed with no data offset
    BadName,       // the file name does not end in ".DAT"
    NotCreated,    // the output file could not be created
    NotWritten,    // writing, closing or putting the output in place failed
    EndsEarly,     // asked for whole traces only: fewer samples than the header gives
    Cancelled,     // ConversionObserver::Cancelled said so; nothing is shown
};

struct Message {
    std::string_view text;
    std::string_view caption;
};

// By Failure, in the order above. None and Cancelled have no message.
// Keep one entry per line: the manual-page check reads them from here.
inline constexpr Message kMessages[] = {
    {"", ""},
    {"Error reading file length", "File Read Error"},
    {"File length too short or too long", "File Error"},
    {"Unable to allocate enough memory to read file", "Memory Error"},
    {"Error whilst reading file into memory", "File Read Error"},
    {"Error whilst reading file into memory", "File Read Error"},
    {"The header of the selected file is incompatible with this program", "File Header Error"},
    {"Corvane trace files should use the .dat extension", "File Name Error"},
    {"Unable to open a new file", "File Error"},
    {"Error whilst writing the output file", "File Write Error"},
    {"The file ends before the last sample its header gives", "File Read Error"},
    {"", ""},
};

inline constexpr std::size_t kFailureCount = sizeof kMessages / sizeof kMessages[0];
static_assert(kFailureCount == static_cast<std::size_t>(Failure::Cancelled) + 1);

constexpr const Message& MessageOf(Failure failure) { return kMessages[static_cast<std::size_t>(failure)]; }

// Whether the failure is one that is shown to the user.
constexpr bool HasMessage(Failure failure) { return !MessageOf(failure).text.empty(); }

// The message of a front end that writes its own lines (dat2asc, the Python
// module): that of kMessages, except where the table, fixed by the desktop
// program, cannot tell one failure from another. A trace that changed while
// it was read has a text of its own there and no caption.
inline constexpr std::string_view kChangedWhileRead = "the file changed while it was read";

constexpr Message DetailedMessageOf(Failure failure) {
    if (failure == Failure::Changed) return Message{kChangedWhileRead, {}};
    return MessageOf(failure);
}

// What the front ends that make output folders (dat2asc -o, the Python
// module's convert) say of one that cannot be made, before the reason.
inline constexpr std::string_view kFolderNotMade = "the folder cannot be made";

// What went wrong, and the system's error number behind it (errno on POSIX;
// 0 when the failure is not the system's, as a header that is not accepted).
struct ConversionFailure {
    Failure failure = Failure::None;
    int systemError = 0;
};
