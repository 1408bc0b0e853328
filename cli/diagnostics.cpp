#include "diagnostics.h"

#include <cstring>

#include "path_rules.h"
#include "platform.h"
#include "utf8.h"

namespace {

// The length of the character at text[at] when it prints as itself:
// well-formed UTF-8 and no control character (C0, DEL or C1); 0 otherwise.
std::size_t PrintableLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return lead >= 0x20 && lead < 0x7F ? 1 : 0;
    const std::size_t length = Utf8SequenceLength(text, at);
    // The C1 controls, U+0080 to U+009F, are C2 80 to C2 9F.
    if (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) <= 0x9F) return 0;
    return length;
}

bool NeedsQuoting(std::string_view text) {
    if (text.empty()) return true;  // '': an empty name still shows as one
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == '\\' && !IsFolderSeparator('\\')) return true;
        const std::size_t length = PrintableLength(text, at);
        if (length == 0) return true;
        at += length;
    }
    return false;
}

// A byte inside $'...': the shell's letter where it has one, else three octal digits.
void AppendEscape(std::string& out, unsigned char byte) {
    constexpr std::string_view kLetters = "abtnvfr";  // 7 to 13
    out.push_back('\\');
    if (byte >= 7 && byte <= 13) {
        out.push_back(kLetters[byte - 7]);
        return;
    }
    out.push_back(static_cast<char>('0' + (byte >> 6)));
    out.push_back(static_cast<char>('0' + ((byte >> 3) & 7)));
    out.push_back(static_cast<char>('0' + (byte & 7)));
}

}  // namespace

std::string ShellEscaped(std::string_view path) {
    if (!NeedsQuoting(path)) return std::string(path);
    // Plain characters go inside '...', the others inside $'...'; a quote
    // closes either and is written as \'.
    std::string out(1, '\'');
    bool inEscapes = false;
    for (std::size_t at = 0; at < path.size();) {
        if (path[at] == '\'') {
            out.append("'\\''");
            inEscapes = false;
            ++at;
            continue;
        }
        const std::size_t length = PrintableLength(path, at);
        if (length > 0) {
            if (inEscapes) out.append("''");
            inEscapes = false;
            out.append(path.substr(at, length));
            at += length;
        } else {
            if (!inEscapes) out.append("'$'");
            inEscapes = true;
            AppendEscape(out, static_cast<unsigned char>(path[at]));
            ++at;
        }
    }
    out.push_back('\'');
    return out;
}

std::string SystemReason(int error) {
    std::string text = platform::ErrorText(error);
    if (text.empty()) return "error " + std::to_string(error);
    return text;
}

std::string ErrorLine(std::string_view path, std::string_view detail, int systemError) {
    std::string line = "dat2asc: ";
    line.append(ShellEscaped(path)).append(": ").append(detail);
    if (systemError != 0) line.append(" (").append(SystemReason(systemError)).append(")");
    line.push_back('\n');
    return line;
}

std::string EndsEarlyLine(std::string_view path, std::size_t sampleCount, std::int32_t waveLength) {
    const std::string detail = std::to_string(sampleCount) + " of " + std::to_string(waveLength) +
                               " samples: the file ends early";
    return ErrorLine(path, detail);
}

std::string FailureLine(std::string_view path, const ConversionFailure& failure) {
    const Message message = DetailedMessageOf(failure.failure);
    std::string detail(message.caption);
    if (!detail.empty()) detail.append(": ");
    detail.append(message.text);
    return ErrorLine(path, detail, failure.systemError);
}
