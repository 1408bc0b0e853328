// What dat2asc prints: one line per failure in input order with the
// system's reason, names quoted where they could forge a line or drive the
// terminal, -v lines with the absolute output path, and on a terminal a
// summary at the end.
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <string>

#include "dat2asc_process.h"
#include "fault_support.h"

namespace fs = std::filesystem;

namespace {

const std::string kMissing = "File Read Error: Error reading file length (No such file or directory)";
const std::string kBadHeader = "File Header Error: The header of the selected file is incompatible with this program";
const std::string kBadLength = "File Error: File length too short or too long";

enum class Content { Good, BadHeader, Empty, Unreadable };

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
     "dat2asc: TR1A.DAT: File Read Error: Error whilst reading file into memory (Permission denied)\n"},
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

        faults::Dat2ascRun run;
        run.workDir = dir.path();
        run.arguments = c.arguments;
        run.inChild = [] {
            if (!faults::DropRoot()) _exit(125);
        };
        const faults::Finished finished = faults::RunDat2asc(run);
        ASSERT_FALSE(finished.hung);
        EXPECT_EQ(faults::HowEnded(finished.status), "exit " + std::to_string(c.exitStatus));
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

const SummaryCase kSummaryCases[] = {
    {"conversions", {"."}, {{"TR1A.DAT", Content::Good}, {"TR2A.DAT", Content::BadHeader}, {"TR3A.DAT", Content::Good}},
     1, {kSecondBad}, R"(dat2asc: 3 files: 2 converted, 1 failed, \d+\.\d s)"},
    {"-q", {"-q", "."}, {{"TR1A.DAT", Content::Good}, {"TR2A.DAT", Content::BadHeader}, {"TR3A.DAT", Content::Good}},
     1, {kSecondBad}, nullptr},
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
        faults::Dat2ascRun run;
        run.workDir = dir.path();
        run.arguments = c.arguments;
        run.onTerminal = true;
        const faults::Finished finished = faults::RunDat2asc(run);
        ASSERT_FALSE(finished.hung);
        EXPECT_EQ(faults::HowEnded(finished.status), "exit " + std::to_string(c.exitStatus));
        std::vector<std::string> screen = faults::Screen(finished.err);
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

// --info stopped by its reader going away says how many it described.
TEST(Report, InfoStoppedByAClosedPipeCountsTheTracesDescribed) {
    fixture::TempDir dir;
    constexpr int kTraces = 3000;  // more lines than a pipe holds
    for (int i = 0; i < kTraces; ++i) Make(dir.path(), {"TR1A" + std::to_string(i) + ".DAT", Content::Good});
    faults::Dat2ascRun run;
    run.workDir = dir.path();
    run.arguments = {"--info", "-j", "2", "."};
    run.watch = [](pid_t, const std::string& out, const std::function<void(char)>&) {
        return out.empty() ? faults::Stdout::Read : faults::Stdout::Close;
    };
    const faults::Finished finished = faults::RunDat2asc(run);
    ASSERT_FALSE(finished.hung);
    EXPECT_EQ(faults::HowEnded(finished.status), "signal " + std::to_string(SIGPIPE));
    EXPECT_TRUE(std::regex_match(finished.err, std::regex(R"(dat2asc: interrupted by SIGPIPE: [1-9]\d* of 3000 files described\n)")))
        << finished.err;
}

}  // namespace
