// How dat2asc prints paths and the system's reasons in its lines.
#include <cerrno>
#include <gtest/gtest.h>
#include <string>

#include "diagnostics.h"

namespace {

struct QuotingCase {
    std::string path;
    std::string printed;
};

// The quoted forms are those of `ls --quoting-style=shell-escape` in a
// UTF-8 locale.
const QuotingCase kQuoting[] = {
    {"", "''"},  // as the shell reads an empty word back
    {"traces/TR1A.DAT", "traces/TR1A.DAT"},
    {"my traces/it's $HOME*.DAT", "my traces/it's $HOME*.DAT"},  // the shell's own specials print as they are
    {"caf\xC3\xA9/\xF0\x9F\x98\x80.DAT", "caf\xC3\xA9/\xF0\x9F\x98\x80.DAT"},
    {"\xC2\xA0\xEF\xBB\xBF\xE2\x80\xAE", "\xC2\xA0\xEF\xBB\xBF\xE2\x80\xAE"},  // printable, if unusual
    {"TR1A\nx.DAT", "'TR1A'$'\\n''x.DAT'"},
    {"\x1B[31mred.DAT", "''$'\\033''[31mred.DAT'"},
    {"tab\there", "'tab'$'\\t''here'"},
    {"\a\b\f\r\v\x1F\x7F", "''$'\\a\\b\\f\\r\\v\\037\\177'"},
    {"x\n", "'x'$'\\n'"},
    {"\xC2\x9B" "1m", "''$'\\302\\233''1m'"},  // C1 control
    {"\xC2\x80\xC2\x9F\xC2\xA0", "''$'\\302\\200\\302\\237''\xC2\xA0'"},
    {"\xFF.DAT", "''$'\\377''.DAT'"},
    {"\xC3", "''$'\\303'"},                             // cut short at the end
    {"\xE2\x80" "a", "''$'\\342\\200''a'"},             // cut short before a plain one
    {"\xC0\xAF", "''$'\\300\\257'"},                    // overlong
    {"\xE0\x9F\xBF", "''$'\\340\\237\\277'"},           // overlong
    {"\xF0\x8F\xBF\xBF", "''$'\\360\\217\\277\\277'"},  // overlong
    {"\xED\xA0\x80", "''$'\\355\\240\\200'"},           // surrogate
    {"\xF4\x90\x80\x80", "''$'\\364\\220\\200\\200'"},  // beyond U+10FFFF
    {"\xF5\x80\x80\x80", "''$'\\365\\200\\200\\200'"},
    {"a\n\xC3\xA9", "'a'$'\\n''\xC3\xA9'"},
    {"'\n", "''\\'''$'\\n'"},
    {"a'\nb", "'a'\\'''$'\\n''b'"},
    {"a\n'b", "'a'$'\\n'\\''b'"},
    {"\nit's", "''$'\\n''it'\\''s'"},
    {"'\x01", "''\\'''$'\\001'"},
    {"x\x01'", "'x'$'\\001'\\'''"},
    // Where ls, having met a quote, rescans with stale state ('''it'\''s'$'\n'
    // and the wrong '\n'\''a'$'\n'), these are the forms it means.
    {"it's\n", "'it'\\''s'$'\\n'"},
    {"\n'a\n", "''$'\\n'\\''a'$'\\n'"},
#ifdef _WIN32
    {"C:\\traces\\TR1A.DAT", "C:\\traces\\TR1A.DAT"},
#else
    {"a\\b", "'a\\b'"},
    {"d\\TR1A.DAT", "'d\\TR1A.DAT'"},
    {"a\\\nb", "'a\\'$'\\n''b'"},
    {"it's\\", "'it'\\''s\\'"},
#endif
};

TEST(ShellEscaped, QuotesOnlyWhatCouldForgeALineOrDriveTheTerminal) {
    for (const QuotingCase& c : kQuoting) {
        EXPECT_EQ(ShellEscaped(c.path), c.printed) << "path: " << ::testing::PrintToString(c.path);
    }
}

TEST(ErrorLine, AddsTheSystemsReasonWhenThereIsOne) {
    EXPECT_EQ(ErrorLine("missing.DAT", "File Read Error: Error reading file length", ENOENT),
              "dat2asc: missing.DAT: File Read Error: Error reading file length (No such file or directory)\n");
    EXPECT_EQ(ErrorLine("TR1A\n.DAT", "File Error: File length too short or too long"),
              "dat2asc: 'TR1A'$'\\n''.DAT': File Error: File length too short or too long\n");
    EXPECT_EQ(SystemReason(EACCES), "Permission denied");
}

}  // namespace
