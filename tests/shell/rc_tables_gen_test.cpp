// rc_tables_gen on small resource scripts: what it makes of each statement
// it knows, and where it stops, with the file and line, on what it does not.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "trace_fixture.h"

namespace {

// One run of the generator in a folder of its own. The flag succeeds also picks the file that is
// searched for the texts in found: tables.cpp when the run should work, err.txt when it should
// stop.
struct Case {
    const char* what;
    std::string script;             // quentaro.rc
    std::string header;             // ids.h beside it, when not empty
    bool succeeds;
    // Each text must occur somewhere in that file; their order and whatever lies between them go
    // unchecked.
    std::vector<std::string> found;  // in the generated tables, or in the message on failure
};

TEST(ResourceScript, EachStatementBecomesItsTableRowOrStopsTheBuild) {
    // Expected rows hold evaluated values. In the dialog, 0x28 becomes 40, and WS_POPUP,
    // WS_VISIBLE and DS_SETFONT combine to 0x80000000 + 0x10000000 + 0x40 = 0x90000040. In strings
    // a tab comes out as \011 and the UTF-8 bytes c3 a9 as \303\251.
    const std::vector<Case> cases = {
        {"dialog: style names, numbers, a negative id, a header's identifiers",
         "#include <windows.h>\n#include \"ids.h\"\n"
         "/* a comment */\nD1 DIALOG 1, 2, 30, 0x28\nSTYLE WS_POPUP | WS_VISIBLE | DS_SETFONT\n"
         "CAPTION \"A \"\"quoted\"\" caption\"\nFONT 8, \"Helv\"\nBEGIN\n"
         "    CONTROL \"Text\", -1, \"STATIC\", SS_LEFT | WS_CHILD, 3, 4, 5, 6\n"
         "    CONTROL \"\", IDC_ONE, \"STATIC\", WS_GROUP, 7, 8, 9, 10\nEND\n",
         "#define IDC_ONE 101\n#define IDS_TWO (2)\n", true,
         {"{\"D1\", 0x90000040u, 1, 2, 30, 40, \"A \\\"quoted\\\" caption\", \"Helv\", 8, kControls0},",
          "{\"Text\", -1, \"STATIC\", 0x40000000u, 3, 4, 5, 6},", "{\"\", 101, \"STATIC\", 0x00020000u, 7, 8, 9, 10},"}},
        {"string table: named and numbered, escapes kept",
         "#include \"ids.h\"\nSTRINGTABLE\nBEGIN\n    IDS_TWO, \"two\\tlines\\n\"\n    7 \"\\\"caf\xc3\xa9\\\"\"\nEND\n",
         "#define IDS_TWO (2)\n", true, {"{2, \"two\\011lines\\012\"},", "{7, \"\\\"caf\\303\\251\\\"\"},"}},
        {"icon: the file's bytes under the upper-case name", "small ICON \"tiny.ico\"\n", "", true,
         {"const unsigned char kIcon0[] = {\n    0, 1, 255,\n};", "{\"SMALL\", kIcon0},"}},
        {"a statement it does not know", "/* one */\n\nM1 MENU\n", "", false,
         {"quentaro.rc:3: unsupported statement MENU"}},
        {"an identifier nobody defines", "STRINGTABLE\nBEGIN\n  IDS_NONE, \"x\"\nEND\n", "", false,
         {"quentaro.rc:3: unknown value IDS_NONE"}},
        {"a header that is not there", "#include \"nowhere.h\"\n", "", false,
         {"quentaro.rc:1: cannot find nowhere.h"}},
        {"a string left open", "STRINGTABLE\nBEGIN\n  1, \"open\nEND\n", "", false,
         {"quentaro.rc:3: unterminated string"}},
        {"a string table left open", "STRINGTABLE\nBEGIN\n  1, \"one\"\n", "", false, {"END expected"}},
        {"an icon file that is not there", "I ICON \"gone.ico\"\n", "", false, {"gone.ico: cannot open"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made inside the loop, so that a header or table left by one case cannot satisfy the
        // next.
        fixture::TempDir dir;
        fixture::WriteFile(dir.path() / "quentaro.rc", fixture::ToBytes(c.script));
        if (!c.header.empty()) fixture::WriteFile(dir.path() / "ids.h", fixture::ToBytes(c.header));
        // Present in each case, though one script alone names it. The files gone.ico and nowhere.h
        // are never written, which the two missing-file cases depend on.
        fixture::WriteFile(dir.path() / "tiny.ico", {0, 1, 255});
        const auto out = dir.path() / "tables.cpp", err = dir.path() / "err.txt";
        const std::string command = std::string("'") + RC_TABLES_GEN + "' '" + (dir.path() / "quentaro.rc").string() +
                                    "' '" + out.string() + "' -I '" + WINAPI_INCLUDE + "' 2>'" + err.string() + "'";

        // Non-zero also covers a generator that could not be started, so a failing case proves
        // something only together with the message looked for below.
        const int status = std::system(command.c_str());

        // An unexpected failure prints the generator's own message.
        EXPECT_EQ(status == 0, c.succeeds) << fixture::ReadFile(err);
        const std::string text = fixture::ReadFile(c.succeeds ? out : err);
        for (const std::string& expected : c.found) EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin:\n" << text;
    }
}

}  // namespace
