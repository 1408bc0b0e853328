// What dat2asc prints: one line per failure in input order with the
// system's reason, names quoted where they could forge a line or drive the
// terminal, -v lines with the absolute output path, and on a terminal a
// summary at the end; a list typed there ends at one Ctrl-D.
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <string>

#include "dat2asc_run.h"
#include "expected_messages.h"
#include "fault_support.h"

namespace fs = std::filesystem;

namespace {

const std::string kMissing = shown::Line(shown::kLengthQuery) + " (No such file or directory)";
const std::string kBadHeader = shown::Line(shown::kBadHeader);
const std::string kBadLength = shown::Line(shown::kBadLength);

enum class Content { Good, BadHeader, Empty, Unreadable, EndsEarly };

struct File {
    std::string path;  // below the work folder
    Content content;
};

struct Case {
    const char* what;
    std::vector<File> files;
    std::vector<std::string> arguments;
    int exitStatus;
    std::string out;  // "@" stands for the work folder's absolute path
    std::string err;
};

const Case kCases[] = {
    {"missing file", {}, {"missing.DAT"}, 1, "", "dat2asc: missing.DAT: " + kMissing + "\n"},
    {"unreadable file",
     {{"TR1A.DAT", Content::Unreadable}},
     {"TR1A.DAT"},
     1,
     "",
     "dat2asc: TR1A.DAT: " + shown::Line(shown::kNotRead) + " (Permission denied)\n"},
    {"line break in a name",
     {{"TR1A\nx.DAT", Content::BadHeader}},
     {"TR1A\nx.DAT"},
     1,
     "",
     "dat2asc: 'TR1A'$'\\n''x.DAT': " + kBadHeader + "\n"},
    {"terminal control and bytes that are not UTF-8, found in a folder",
     {{"in/\x1B[2J\xFF.DAT", Content::Empty}},
     {"in"},
     1,
     "",
     "dat2asc: 'in/'$'\\033''[2J'$'\\377''.DAT': " + kBadLength + "\n"},
    {"backslash, an ordinary character here", {{"a\\TR1A.DAT", Content::BadHeader}}, {"a\\TR1A.DAT"}, 1, "",
     "dat2asc: 'a\\TR1A.DAT': " + kBadHeader + "\n"},
    {"input order, files and folders mixed",
     {{"in/TR1A.DAT", Content::Good}, {"in/TR2A.DAT", Content::BadHeader}, {"TR3A.DAT", Content::Empty}},
     {"-j", "4", "z.DAT", "in", "TR3A.DAT", "a.DAT"},
     1,
     "",
     "dat2asc: z.DAT: " + kMissing + "\ndat2asc: in/TR2A.DAT: " + kBadHeader + "\ndat2asc: TR3A.DAT: " + kBadLength +
         "\ndat2asc: a.DAT: " + kMissing + "\n"},
    {"-v: the output absolute and without ., a .. kept (out may be a link)",
     {{"in/TR1A.DAT", Content::Good}},
     {"-v", "-o", "./out/../out/.", "./in/./TR1A.DAT"},
     0,
     "./in/./TR1A.DAT -> @/out/../out/TR1A.ASC\n",
     ""},
    {"-v: both paths quoted",
     {{"in/TR1A\tx.DAT", Content::Good}},
     {"-v", "-o", "out", "in"},
     0,
     "'in/TR1A'$'\\t''x.DAT' -> '@/out/TR1A'$'\\t''x.ASC'\n",
     ""},
};

void Make(const fs::path& dir, const File& file) {
    const fs::path path = dir / file.path;
    fs::create_directories(path.parent_path());
    switch (file.content) {
        case Content::Good: fixture::WriteFile(path, faults::CountingTrace(20)); break;
        case Content::BadHeader: fixture::WriteFile(path, fixture::ToBytes("|CF,2;|CT|CS,1,4,abcd")); break;
        case Content::Empty: fixture::WriteFile(path, {}); break;
        case Content::EndsEarly: {
            fixture::Bytes trace = faults::CountingTrace(20);
            trace.resize(trace.size() - 8);
            fixture::WriteFile(path, trace);
            break;
        }
        case Content::Unreadable:
            fixture::WriteFile(path, faults::CountingTrace(20));
            fs::permissions(path, fs::perms::none);
            break;
    }
}

std::string WithWorkFolder(std::string text, const fs::path& dir) {
    for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, dir.string());
    return text;
}

TEST(Report, OneLinePerFailureWithItsReasonAndEveryNameSafeToShow) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        fixture::TempDir dir;
        for (const File& file : c.files) Make(dir.path(), file);
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::all);
        fs::permissions(dir.path(), fs::perms::all);

        fixture::Dat2ascRun run;
        run.workDir = dir.path();
        run.arguments = c.arguments;
        run.inChild = [] {
            if (!fixture::DropRoot()) _exit(125);
        };
        const fixture::Finished finished = fixture::RunDat2asc(run);
        ASSERT_FALSE(finished.hung);
        EXPECT_EQ(fixture::HowEnded(finished.waitStatus), "exit " + std::to_string(c.exitStatus));
        EXPECT_EQ(finished.out, WithWorkFolder(c.out, dir.path()));
        EXPECT_EQ(finished.err, c.err);
    }
}

// On a terminal, the last line is the summary; -q leaves it out, as it
// leaves out the progress line.
struct SummaryCase {
    const char* what;
    std::vector<std::string> arguments;
    std::vector<File> files;
    int exitStatus;
    std::vector<std::string> errors;
    const char* summary;  // a regular expression; nullptr: none, and no progress line
};

const std::string kSecondBad = "dat2asc: ./TR2A.DAT: " + kBadHeader;
const std::string kThirdShort = "dat2asc: ./TR3A.DAT: 12 of 20 samples: the file ends early";
const std::string kThirdFailed =
    "dat2asc: ./TR3A.DAT: " + shown::Line(shown::kEndsEarly);

const SummaryCase kSummaryCases[] = {
    {"conversions", {"."}, {{"TR1A.DAT", Content::Good}, {"TR2A.DAT", Content::BadHeader}, {"TR3A.DAT", Content::Good}},
     1, {kSecondBad}, R"(dat2asc: 3 files: 2 converted, 1 failed, \d+\.\d s)"},
    {"-q", {"-q", "."}, {{"TR1A.DAT", Content::Good}, {"TR2A.DAT", Content::BadHeader}, {"TR3A.DAT", Content::Good}},
     1, {kSecondBad}, nullptr},
    // A trace that ends early is converted, and counted as short; its
    // warning stays under -q.
    {"a trace that ends early", {"."},
     {{"TR1A.DAT", Content::Good}, {"TR2A.DAT", Content::BadHeader}, {"TR3A.DAT", Content::EndsEarly}}, 1,
     {kSecondBad, kThirdShort}, R"(dat2asc: 3 files: 2 converted \(1 short\), 1 failed, \d+\.\d s)"},
    {"a trace that ends early, -q", {"-q", "."}, {{"TR1A.DAT", Content::Good}, {"TR3A.DAT", Content::EndsEarly}}, 0,
     {kThirdShort}, nullptr},
    {"a trace that ends early, --strict", {"--strict", "."},
     {{"TR1A.DAT", Content::Good}, {"TR3A.DAT", Content::EndsEarly}}, 1, {kThirdFailed},
     R"(dat2asc: 2 files: 1 converted, 1 failed, \d+\.\d s)"},
    // --info converts nothing, however many of its traces fail.
    {"--info", {"--info", "."}, {{"TR1A.DAT", Content::Good}, {"TR2A.DAT", Content::BadHeader}}, 1, {kSecondBad},
     R"(dat2asc: 2 files: 1 described, 1 failed, \d+\.\d s)"},
    {"--info, every trace failing", {"--info", "."}, {{"TR2A.DAT", Content::BadHeader}}, 1, {kSecondBad},
     R"(dat2asc: 1 file: 0 described, 1 failed, \d+\.\d s)"},
};

TEST(Report, SummaryOnATerminalAfterTheProgressLine) {
    for (const SummaryCase& c : kSummaryCases) {
        SCOPED_TRACE(c.what);
        fixture::TempDir dir;
        for (const File& file : c.files) Make(dir.path(), file);
        fixture::Dat2ascRun run;
        run.workDir = dir.path();
        run.arguments = c.arguments;
        run.onTerminal = true;
        const fixture::Finished finished = fixture::RunDat2asc(run);
        ASSERT_FALSE(finished.hung);
        EXPECT_EQ(fixture::HowEnded(finished.waitStatus), "exit " + std::to_string(c.exitStatus));
        std::vector<std::string> screen = fixture::Screen(finished.err);
        if (c.summary == nullptr) {
            std::string expected;
            for (const std::string& line : c.errors) expected += line + "\r\n";
            EXPECT_EQ(finished.err, expected);  // nothing drawn, nothing erased
            continue;
        }
        ASSERT_EQ(screen.size(), c.errors.size() + 1) << finished.err;
        EXPECT_TRUE(std::regex_match(screen.back(), std::regex(c.summary))) << screen.back();
        screen.pop_back();
        EXPECT_EQ(screen, c.errors);
        EXPECT_NE(finished.err.find(" files done"), std::string::npos) << "no progress line drawn";
    }
}

// On a narrow terminal the progress line is cut short of the last column
// (a console wraps as soon as that is written) and follows the window made
// narrower while the run goes on: no redraw ever wraps.
TEST(Report, TheProgressLineFitsTheTerminalAndFollowsAResize) {
    fixture::TempDir dir;
    // More -v lines than a pipe holds: the run cannot end before the
    // terminal is resized, once the first of them has been read.
    constexpr int kTraces = 3000;
    for (int i = 0; i < kTraces; ++i) Make(dir.path(), {"in/T" + std::to_string(i) + ".DAT", Content::Good});
    constexpr unsigned short kWide = 24;
    constexpr unsigned short kNarrow = 16;
    fixture::Dat2ascRun run;
    run.workDir = dir.path();
    run.arguments = {"-v", "-j", "2", "in"};
    run.onTerminal = true;
    run.columns = kWide;
    run.columnsNow = [](const std::string& out) { return out.empty() ? kWide : kNarrow; };
    const fixture::Finished finished = fixture::RunDat2asc(run);
    ASSERT_FALSE(finished.hung);
    EXPECT_EQ(fixture::HowEnded(finished.waitStatus), "exit 0");

    // What each carriage return or line feed starts: the text written
    // without going back to the start of the line.
    std::vector<std::string> stretches(1);
    for (const char c : finished.err) {
        if (c == '\r' || c == '\n') stretches.emplace_back();
        else stretches.back().push_back(c);
    }
    while (!stretches.empty() && stretches.back().empty()) stretches.pop_back();
    // The summary is an ordinary line, wrapped by the terminal as any is.
    ASSERT_FALSE(stretches.empty());
    const std::regex summary(R"(dat2asc: 3000 files: 3000 converted, 0 failed, \d+\.\d s)");
    EXPECT_TRUE(std::regex_match(stretches.back(), summary)) << stretches.back();
    stretches.pop_back();
    // The first that reaches the given number of columns, from the one at from on.
    const auto firstAsWide = [&](std::size_t from, std::size_t columns) {
        const auto wide = std::find_if(stretches.begin() + static_cast<std::ptrdiff_t>(from), stretches.end(),
                                       [&](const std::string& s) { return s.size() >= columns; });
        return wide == stretches.end() ? std::string("(none)") : '"' + *wide + '"';
    };
    EXPECT_EQ(firstAsWide(0, kWide), "(none)");
    const auto drawn = [](const std::string& s) { return s.starts_with("dat2asc: "); };
    const auto first = std::find_if(stretches.begin(), stretches.end(), drawn);
    ASSERT_NE(first, stretches.end());
    EXPECT_EQ(*first, "dat2asc: 0 of 3000 file");
    // From the first redraw at the new width on, everything fits it, up to
    // the last redraw and the blanks that erase it.
    const auto narrow = std::find_if(stretches.begin(), stretches.end(),
                                     [&](const std::string& s) { return drawn(s) && s.size() < kNarrow; });
    ASSERT_NE(narrow, stretches.end());
    EXPECT_EQ(firstAsWide(static_cast<std::size_t>(narrow - stretches.begin()), kNarrow), "(none)");
    EXPECT_EQ(*std::find_if(stretches.rbegin(), stretches.rend(), drawn), "dat2asc: 3000 o");
}

// A list typed at a terminal ends at the first end-of-file, as cat's input
// does: one Ctrl-D on a line of its own.
TEST(Report, AListFromATerminalEndsAtTheFirstEndOfFile) {
    fixture::TempDir dir;
    Make(dir.path(), {"TR1A.DAT", Content::Good});
    fixture::Dat2ascRun run;
    run.workDir = dir.path();
    run.arguments = {"-v", "--files-from", "-"};
    run.onTerminal = true;
    run.timeoutSeconds = 60;
    bool typed = false;
    run.watch = [&](pid_t, const std::string&, const std::function<void(char)>& type) {
        if (!typed) {
            for (const char key : std::string("TR1A.DAT\n\x04")) type(key);
            typed = true;
        }
        return fixture::Stdout::Read;
    };
    const fixture::Finished finished = fixture::RunDat2asc(run);
    ASSERT_FALSE(finished.hung) << "still reading the list after one Ctrl-D";
    EXPECT_EQ(fixture::HowEnded(finished.waitStatus), "exit 0");
    EXPECT_EQ(finished.out, "TR1A.DAT -> " + (dir / "TR1A.ASC").string() + "\n");
}

// --info stopped by its reader going away says how many it described.
TEST(Report, InfoStoppedByAClosedPipeCountsTheTracesDescribed) {
    fixture::TempDir dir;
    constexpr int kTraces = 3000;  // more lines than a pipe holds
    for (int i = 0; i < kTraces; ++i) Make(dir.path(), {"TR1A" + std::to_string(i) + ".DAT", Content::Good});
    fixture::Dat2ascRun run;
    run.workDir = dir.path();
    run.arguments = {"--info", "-j", "2", "."};
    run.watch = [](pid_t, const std::string& out, const std::function<void(char)>&) {
        return out.empty() ? fixture::Stdout::Read : fixture::Stdout::Close;
    };
    const fixture::Finished finished = fixture::RunDat2asc(run);
    ASSERT_FALSE(finished.hung);
    EXPECT_EQ(fixture::HowEnded(finished.waitStatus), "signal " + std::to_string(SIGPIPE));
    EXPECT_TRUE(std::regex_match(finished.err, std::regex(R"(dat2asc: interrupted by SIGPIPE: [1-9]\d* of 3000 files described\n)")))
        << finished.err;
}

}  // namespace
