// The path rules: where a file name starts, the .DAT rule, the channel
// character's place, the output path and when two outputs are the same.
#include "trace_paths.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "file_system.h"

namespace {

TEST(MakeAsciiName, ReplacesTheDatThatEndsTheFileName) {
    struct Case {
        std::string_view in;
        std::string_view out;  // empty: refused, path unchanged
    } const cases[] = {
        {"/lab/traces/A1.DAT", "/lab/traces/A1.ASC"},
        {"/lab/traces/TR2A.dat", "/lab/traces/TR2A.asc"},
        {"/lab/traces/TR2A.Dat", "/lab/traces/TR2A.Asc"},
        {"/lab/traces/TR2A.dAt", "/lab/traces/TR2A.aSc"},
        {"A1.DAT", "A1.ASC"},
        {".DAT", ".ASC"},
        {"/lab/.DAT", "/lab/.ASC"},
        {"/lab/DAT", ""},
        // Only the last four characters count: no two of these share an output.
        {"shot.data1.DAT", "shot.data1.ASC"},
        {"shot.data2.DAT", "shot.data2.ASC"},
        {"A1.DAT.dat", "A1.DAT.asc"},
        {"/run.DAT/A1.DAT", "/run.DAT/A1.ASC"},
        {"TR5A.DAT.bak", ""},
        {"TR2A.DATA", ""},
        {"TR2A.DA", ""},
        {"TR2ADAT", ""},
        {"/run.DAT/readme.txt", ""},
        {"/run.DAT/", ""},
        {"/run.DAT", "/run.ASC"},
        {"", ""},
#ifdef _WIN32
        {"C:\\RUN.DAT\\A1.DAT", "C:\\RUN.DAT\\A1.ASC"},
        {"C:\\RUN.DAT\\", ""},
        {"C:.DAT", "C:.ASC"},
#else
        {"a\\TR1A.DAT", "a\\TR1A.ASC"},  // one name: "\" is an ordinary character here
#endif
    };
    for (const auto& c : cases) {
        std::string path(c.in);
        const bool made = MakeAsciiName(path);
        EXPECT_EQ(made, !c.out.empty()) << c.in;
        EXPECT_EQ(path, c.out.empty() ? c.in : c.out) << c.in;
        EXPECT_EQ(HasTraceExtension(c.in), made) << c.in;
    }
}

TEST(FileNameStart, FollowsThePlatformsSeparators) {
    struct Case {
        std::string_view path;
        std::string_view name;     // FileNameOf
        std::string_view channel;  // ChannelNameOf
    } const cases[] = {
        {"/lab/TR2A.DAT", "TR2A.DAT", "/TR2A.DAT"},
        {"TR2A.DAT", "TR2A.DAT", "TR2A.DAT"},
        {"/TR2A.DAT", "TR2A.DAT", "/TR2A.DAT"},
        {"lab/", "", "/"},
        {"", "", ""},
#ifdef _WIN32
        {"C:\\lab\\TR2A.DAT", "TR2A.DAT", "\\TR2A.DAT"},
        {"C:\\lab/TR2A.DAT", "TR2A.DAT", "/TR2A.DAT"},
        {"C:/lab\\TR2A.DAT", "TR2A.DAT", "\\TR2A.DAT"},
        {"C:TR2A.DAT", "TR2A.DAT", ":TR2A.DAT"},
#else
        {"lab\\TR2A.DAT", "lab\\TR2A.DAT", "lab\\TR2A.DAT"},
        {"/x/lab\\TR2A.DAT", "lab\\TR2A.DAT", "/lab\\TR2A.DAT"},
        {"C:TR2A.DAT", "C:TR2A.DAT", "C:TR2A.DAT"},
#endif
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
        EXPECT_EQ(ChannelNameOf(c.path), c.channel) << c.path;
    }
}

TEST(AsciiPathFor, BesideTheInputOrUnderTheSameNameInTheOutputFolder) {
    struct Case {
        std::string_view input;
        std::string_view outputDir;
        std::string_view output;
    } const cases[] = {
        {"/in/TR1A.DAT", "", "/in/TR1A.ASC"},
        {"/in/TR1A.DAT", "/out/", "/out/TR1A.ASC"},
        {"/in/notes.txt", "/out", ""},
#ifdef _WIN32
        {"C:\\in\\TR1A.DAT", "D:\\out", "D:\\out\\TR1A.ASC"},
        {"/in/TR1A.DAT", "/out", "/out\\TR1A.ASC"},  // the platform's own separator is added
        {"C:TR1A.DAT", "D:", "D:TR1A.ASC"},
#else
        {"/in/TR1A.DAT", "/out", "/out/TR1A.ASC"},
        {"/in/TR1A.dat", "out", "out/TR1A.asc"},
        {"TR1A.DAT", "/out", "/out/TR1A.ASC"},
        {"/in/a\\TR1A.DAT", "/out", "/out/a\\TR1A.ASC"},
#endif
    };
    for (const auto& c : cases) EXPECT_EQ(AsciiPathFor(c.input, c.outputDir), c.output) << c.input;
}

TEST(LexicallyNormal, DropsDotsAndDoubledSeparatorsWithoutLookingAtTheDisk) {
    struct Case {
        std::string_view in;
        std::string_view out;
    } const cases[] = {
        {"/a/b/c", "/a/b/c"},
        {"/a/./b//c/", "/a/b/c"},
        {"/a/b/../c", "/a/c"},
        {"/a/../../c", "/c"},
        {"/..", "/"},
        {"a/../..", ".."},
        {"./a", "a"},
        {".", "."},
        {"", "."},
        {"a/./", "a"},
#ifdef _WIN32
        {"C:\\a\\.\\b\\..\\c", "C:\\a\\c"},
        {"C:\\..\\a", "C:\\a"},
        {"C:a\\..\\b", "C:b"},
#else
        {"//a", "/a"},
        {"/a\\b/../c", "/c"},  // "a\b" is one name
#endif
    };
    for (const auto& c : cases) EXPECT_EQ(LexicallyNormal(c.in), c.out) << c.in;
}

// Inputs that write one file give equal output paths, and only those.
TEST(OutputPathFor, SameFileSameTextAbsolute) {
    const std::string here = files::AbsolutePath("");
    ASSERT_FALSE(here.empty());
    const std::string absoluteInput = files::AbsolutePath("d1/TR1A.DAT");
    struct Case {
        std::string_view a;
        std::string_view aDir;
        std::string_view b;
        std::string_view bDir;
        bool same;
    } const cases[] = {
        {"d1/TR1A.DAT", "out", "d2/TR1A.DAT", "out", true},
        {"d1/TR1A.DAT", "out", "d2/TR1A.DAT", "./out/", true},
        {"d1/TR1A.DAT", "", "d1/./TR1A.DAT", "", true},
        {"d1/TR1A.DAT", "", "x/../d1/TR1A.DAT", "", true},
        {"d1/TR1A.DAT", "", "d2/TR1A.DAT", "", false},
        {"d1/TR1A.DAT", "", absoluteInput, "", true},
        {"shot.data1.DAT", "", "shot.data2.DAT", "", false},
#ifdef _WIN32
        {"d1\\TR1A.DAT", "", "d1/TR1A.DAT", "", true},
        {"D1\\tr1a.DAT", "", "d1\\TR1A.DAT", "", true},  // letter case does not count
        {"d1/TR1A.DAT", "", "d1/TR1A.dat", "", true},
        {"d1\\TR1A.DAT", "OUT", "d2\\TR1A.DAT", "out", true},
#else
        {"a\\TR1A.DAT", "", "TR1A.DAT", "", false},  // two names in one folder
        {"d1/TR1A.DAT", "", "d1/TR1A.dat", "", false},  // TR1A.ASC and TR1A.asc
        {"d1/TR1A.DAT", "out", "d2/TR1A.DAT", "OUT", false},
#endif
    };
    for (const auto& c : cases) {
        const std::string a = OutputPathFor(c.a, c.aDir);
        const std::string b = OutputPathFor(c.b, c.bDir);
        EXPECT_EQ(SameOutputPath(a, b), c.same) << a << " / " << b;
        EXPECT_EQ(a, LexicallyNormal(a));
        EXPECT_EQ(a.substr(0, here.size()), here) << a;
    }
    EXPECT_EQ(OutputPathFor("notes.txt"), "");
}

}  // namespace
