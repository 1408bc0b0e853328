// The path rules: where a file name starts, the .DAT rule, the channel
// character's place, the output path and when two outputs are the same.
#include "trace_paths.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "file_system.h"
#include "trace_fixture.h"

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

TEST(TidyPath, DropsDotsAndDoubledSeparatorsWithoutLookingAtTheDisk) {
    struct Case {
        std::string_view in;
        std::string_view out;
    } const cases[] = {
        {"/a/b/c", "/a/b/c"},
        {"/a/./b//c/", "/a/b/c"},
        {"/..", "/"},
        {"./a", "a"},
        {".", "."},
        {"", "."},
        {"a/./", "a"},
#ifdef _WIN32
        {"C:\\a\\.\\b\\..\\c", "C:\\a\\c"},  // Windows itself takes "b\.." away
        {"C:\\..\\a", "C:\\a"},
        {"C:a\\..\\b", "C:b"},
        {"a/../..", ".."},
#else
        {"//a", "/a"},
        {"/a/b/../c", "/a/b/../c"},  // b may be a link: its target's parent is meant
        {"/../a/./../b", "/a/../b"},
        {"a/../..", "a/../.."},
        {"/a\\b/./c", "/a\\b/c"},  // "a\b" is one name
#endif
    };
    for (const auto& c : cases) EXPECT_EQ(TidyPath(c.in), c.out) << c.in;
}

TEST(OutputPathFor, AbsoluteAndTidy) {
    const std::string here = files::AbsolutePath("");
    ASSERT_FALSE(here.empty());
#ifdef _WIN32
    const std::string expected = here + "\\out\\TR1A.ASC";
#else
    const std::string expected = here + "/out/TR1A.ASC";
#endif
    for (const std::string_view input : {"d1/TR1A.DAT", "./d1//TR1A.DAT"})
        EXPECT_EQ(OutputPathFor(input, "out/."), expected);
    EXPECT_EQ(OutputPathFor("notes.txt"), "");
}

// Two output paths have one key exactly when they name one file: the same
// name in the same folder, the folder known by its identity, or for one
// not made yet by its nearest existing folder and the rest of its path.
TEST(OutputKeyOf, SameFileSameKey) {
    const fixture::TempDir dir;
    const std::string root = dir.path().string() + "/";
    for (const char* folder : {"d1", "d2", "x", "real/sub"}) std::filesystem::create_directories(dir / folder);
#ifndef _WIN32
    std::filesystem::create_directory_symlink("real/sub", dir / "link");
    std::filesystem::create_directory_symlink("d1", dir / "d1link");
#endif
    struct Case {
        std::string_view a;
        std::string_view b;
        bool same;
    } const cases[] = {
        {"d1/TR1A.ASC", "d1/./TR1A.ASC", true},
        {"d1/TR1A.ASC", "x/../d1//TR1A.ASC", true},
        {"d1/TR1A.ASC", "d2/TR1A.ASC", false},
        {"d1/TR1A.ASC", "d1/TR2A.ASC", false},
        {"new/sub/TR1A.ASC", "new/./sub//TR1A.ASC", true},  // not made yet: the same rest below the same folder
        {"new/sub/TR1A.ASC", "new/other/TR1A.ASC", false},
        {"d1/new/TR1A.ASC", "x/../d1/new/TR1A.ASC", true},
#ifdef _WIN32
        {"D1\\tr1a.ASC", "d1/TR1A.ASC", true},  // letter case does not count
        {"NEW\\SUB\\tr1a.asc", "new/sub/TR1A.ASC", true},
#else
        {"d1/TR1A.ASC", "d1/TR1A.asc", false},
        {"d1/a\\TR1A.ASC", "d1/TR1A.ASC", false},  // two names in one folder
        {"new/TR1A.ASC", "NEW/TR1A.ASC", false},
        {"link/../TR1A.ASC", "TR1A.ASC", false},  // link/.. is real
        {"link/../TR1A.ASC", "real/TR1A.ASC", true},
        {"d1link/TR1A.ASC", "d1/TR1A.ASC", true},
        {"d1link/new/TR1A.ASC", "d1/new/TR1A.ASC", true},
#endif
    };
    for (const auto& c : cases) {
        const std::string a = root + std::string(c.a);
        const std::string b = root + std::string(c.b);
        EXPECT_EQ(OutputKeyOf(a) == OutputKeyOf(b), c.same) << a << " / " << b;
    }
    // The identity is the system's: one folder in two spellings, not two.
    files::FolderIdentity d1;
    files::FolderIdentity other;
    ASSERT_EQ(files::IdentifyFolder(root + "d1", &d1), 0);
    ASSERT_EQ(files::IdentifyFolder(root + "x/../d1/", &other), 0);
    EXPECT_EQ(other, d1);
    ASSERT_EQ(files::IdentifyFolder(root + "d2", &other), 0);
    EXPECT_NE(other, d1);
    EXPECT_EQ(files::IdentifyFolder(root + "new", &other), ENOENT);
    // The name alone, added to a folder's key, gives the same key.
    EXPECT_EQ(OutputKeyIn(FolderKeyOf(root + "d1"), "TR1A.ASC"), OutputKeyOf(root + "d1/TR1A.ASC"));
}

}  // namespace
