// dat2asc --catalog end to end: the same inputs, lines and exit status as a
// conversion, no .ASC written, the failures and rows on the page, and the
// page in place whole or not at all.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalog_page.h"
#include "dat2asc_run.h"
#include "expected_messages.h"
#include "trace_fixture.h"
#include "tree_state.h"

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::TempDir;

const std::string kUsageTail = "\nRun with --help for more information.\n";

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// An archive: good traces at the top and in a sub-folder, one with a bad
// header, one that ends early, one with an .ASC beside it.
void MakeArchive(const fs::path& in) {
    const auto put = [&](const fs::path& path, const Bytes& image) {
        fs::create_directories(path.parent_path());
        fixture::WriteFile(path, image);
    };
    put(in / "TR1A.DAT", fixture::Trace(fixture::TraceHeader("VKT320", 4), {1, 2, 3, 4}));
    put(in / "TR2A.DAT", fixture::Trace(fixture::TraceHeader("VKT410", 2, true), {1, 2, 3, 4}));
    put(in / "TR2A.ASC", fixture::ToBytes("old\r\n"));
    put(in / "BAD1.DAT", fixture::ToBytes("|CF,2;|CT|CS,1,4,abcd"));
    put(in / "SHORT.DAT", fixture::Trace(fixture::TraceHeader("VKT320", 10), {1, 2, 3}));
    put(in / "sub" / "TR3A.DAT", fixture::Trace(fixture::TraceHeader("VKT320", 3), {9, 8, 7}));
}

TEST(Catalog, UsageErrorsWriteNothing) {
    const TempDir work;
    MakeArchive(work / "in");
    const fixture::TreeState before = fixture::Tree(work.path());
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"-o", "out"}, "--catalog and -o cannot be used together"},
        {{"-u"}, "--catalog and -u cannot be used together"},
        {{"-c"}, "--catalog and -c cannot be used together"},
        {{"--info"}, "--catalog and --info cannot be used together"},
        {{"--parents"}, "--catalog and --parents cannot be used together"},
        {{"-o", "out", "--parents"}, "--catalog and -o cannot be used together"},
        {{"--format", "csv"}, "--catalog and --format cannot be used together"},
    };
    for (const auto& [options, line] : cases) {
        std::vector<std::string> arguments = {"--catalog", "page.html", "in"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        SCOPED_TRACE(line);
        const fixture::Finished finished = fixture::RunDat2asc(work.path(), arguments);
        EXPECT_EQ(finished.status, 2);
        EXPECT_EQ(finished.err, "dat2asc: " + line + kUsageTail);
        EXPECT_EQ(finished.out, "");
        EXPECT_EQ(fixture::Tree(work.path()), before);
    }
    // The page's name forgotten (`--catalog in/*.DAT`): the first trace
    // would be replaced by the page.
    const fixture::Finished trace = fixture::RunDat2asc(work.path(), {"--catalog", "in/TR1A.DAT", "in/TR2A.DAT"});
    EXPECT_EQ(trace.status, 2);
    EXPECT_EQ(trace.err,
              "dat2asc: --catalog: in/TR1A.DAT ends in .DAT, as traces do: give the page another name" + kUsageTail);
    EXPECT_EQ(fixture::Tree(work.path()), before);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--catalog=", "in"}, std::vector<std::string>{"--catalog"}}) {
        const fixture::Finished finished = fixture::RunDat2asc(work.path(), arguments);
        EXPECT_EQ(finished.status, 2);
        EXPECT_NE(finished.err, "");
        EXPECT_EQ(fixture::Tree(work.path()), before);
    }
}

// The lines and the exit status are a conversion's of the same inputs; the
// page lists each failure with that line, a short trace marked in its row
// (failed with --strict); no .ASC is written; -v prints one line.
TEST(Catalog, LinesAndExitStatusOfAConversionAndTheFailuresOnThePage) {
    struct Case {
        std::vector<std::string> inputs;
        int rows;
        std::vector<std::string> failed;  // as given, in order
        bool shortRow;
    };
    const Case cases[] = {
        {{"-r", "in"}, 4, {"in/BAD1.DAT"}, true},
        {{"--strict", "-r", "in"}, 3, {"in/BAD1.DAT", "in/SHORT.DAT"}, false},
        // in/TR1A.DAT twice: the later fails, as its .ASC would.
        {{"-q", "-j", "3", "in/TR1A.DAT", "in/missing.DAT", "in"}, 3,
         {"in/missing.DAT", "in/BAD1.DAT", "in/TR1A.DAT"}, true},
        {{"in/TR1A.DAT", "in/sub/TR3A.DAT"}, 2, {}, false},
        {{"in/sub/TR3A.DAT", "in/sub"}, 1, {"in/sub/TR3A.DAT"}, false},  // the same .ASC twice
        {{"empty"}, 0, {}, false},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& argument : c.inputs) joined += argument + " ";
        SCOPED_TRACE(joined);
        const TempDir work;
        MakeArchive(work / "in");
        fs::create_directories(work / "empty");
        const TempDir converted;
        MakeArchive(converted / "in");
        fs::create_directories(converted / "empty");
        const fixture::Finished conversion = fixture::RunDat2asc(converted.path(), c.inputs);
        const fixture::TreeState before = fixture::Tree(work.path());

        std::vector<std::string> arguments = {"-v", "--catalog", "page.html"};
        arguments.insert(arguments.end(), c.inputs.begin(), c.inputs.end());
        const fixture::Finished finished = fixture::RunDat2asc(work.path(), arguments);
        EXPECT_EQ(finished.status, conversion.status);
        EXPECT_EQ(finished.err, conversion.err);
        EXPECT_EQ(finished.out, std::to_string(c.rows) + (c.rows == 1 ? " trace" : " traces") + " -> page.html\n");
        // Nothing but the page.
        fixture::TreeState after = fixture::Tree(work.path());
        ASSERT_EQ(after.erase("page.html"), 1u);
        EXPECT_EQ(after, before) << fixture::Differences(before, after);

        const std::string page = fixture::ReadFile(work / "page.html");
        EXPECT_EQ(Count(page, "<tr data-envelope="), static_cast<std::size_t>(c.rows));
        EXPECT_EQ(page.find("class=\"short\"") != std::string::npos, c.shortRow);
        EXPECT_EQ(Count(page, "<li><code>"), c.failed.size());
        std::size_t at = 0;
        for (const std::string& given : c.failed) {
            // Each failure with its path and the line dat2asc printed for it.
            const std::size_t line = conversion.err.find("dat2asc: " + given + ": ");
            ASSERT_NE(line, std::string::npos) << given;
            const std::string text = conversion.err.substr(line, conversion.err.find('\n', line) - line);
            at = page.find("<li><code>" + EscapeHtml(given) + "</code>: " + EscapeHtml(text) + "</li>", at);
            EXPECT_NE(at, std::string::npos) << given;
        }
    }
}

// Each row's path is the one below the FOLDER that found it (a named trace's
// as given); links relative to the page's folder below it, else file: URLs,
// and to the .ASC only where one lies beside the trace.
TEST(Catalog, RowPathsAndLinks) {
    const TempDir work;
    MakeArchive(work / "in");
    fs::create_directories(work / "pages");
    fixture::WriteFile(work / "TR4A.DAT", fixture::Trace(fixture::TraceHeader("VKT320", 1), {5}));
    const fixture::Finished finished =
        fixture::RunDat2asc(work.path(), {"--catalog", "page.html", "-r", "in", "./TR4A.DAT"});
    EXPECT_EQ(finished.status, 1);  // BAD1.DAT
    const std::string page = fixture::ReadFile(work / "page.html");
    const std::map<std::string, std::string> rows = {
        {"TR1A.DAT", "<a href=\"in/TR1A.DAT\">TR1A.DAT</a><td>"},
        {"TR2A.DAT", "<a href=\"in/TR2A.DAT\">TR2A.DAT</a> <a href=\"in/TR2A.ASC\">.ASC</a><td>"},
        {"sub/TR3A.DAT", "<a href=\"in/sub/TR3A.DAT\">sub/TR3A.DAT</a><td>"},
        {"./TR4A.DAT", "<a href=\"TR4A.DAT\">./TR4A.DAT</a><td>"},
    };
    for (const auto& [path, cell] : rows) EXPECT_NE(page.find("\"><td>" + cell), std::string::npos) << path;
    // A page beside the archive links to it with file: URLs.
    ASSERT_EQ(fixture::RunDat2asc(work / "pages", {"--catalog", "page.html", "../in/sub"}).status, 0);
    const std::string outside = fixture::ReadFile(work / "pages" / "page.html");
    const std::string url = "file://" + PercentEncode(fs::canonical(work / "in" / "sub" / "TR3A.DAT").string());
    EXPECT_NE(outside.find("<a href=\"" + url + "\">TR3A.DAT</a>"), std::string::npos) << url;
    // The header values under the one set of names.
    for (const char* name : {"channel", "sample_rate", "timebase", "model_name", "wave_length", "data_offset"}) {
        EXPECT_NE(page.find(std::string(">") + name + "<"), std::string::npos) << name;
    }
}

// The page replaces an old one in one step, and a page that cannot be
// written leaves nothing and fails the run.
TEST(Catalog, PageWrittenWholeOrNotAtAll) {
    const TempDir work;
    MakeArchive(work / "in");
    fixture::WriteFile(work / "page.html", fixture::ToBytes("old page"));
    fs::create_directories(work / "folder.html");
    fixture::TreeState before = fixture::Tree(work.path());
    const fixture::Finished replaced = fixture::RunDat2asc(work.path(), {"--catalog", "page.html", "in/TR1A.DAT"});
    EXPECT_EQ(replaced.status, 0);
    EXPECT_EQ(replaced.err, "");
    EXPECT_TRUE(fixture::ReadFile(work / "page.html").starts_with("<!DOCTYPE html>"));
    fixture::TreeState after = fixture::Tree(work.path());
    after.erase("page.html");
    before.erase("page.html");
    EXPECT_EQ(after, before) << fixture::Differences(before, after);

    before = fixture::Tree(work.path());
    const std::pair<std::string, std::string> failures[] = {
        {"missing/page.html", "dat2asc: missing/page.html: the page cannot be written (No such file or directory)\n"},
        {"folder.html", "dat2asc: folder.html: the page cannot be written (Is a directory)\n"},
    };
    for (const auto& [page, line] : failures) {
        const fixture::Finished failed = fixture::RunDat2asc(work.path(), {"-v", "--catalog", page, "in/TR1A.DAT"});
        EXPECT_EQ(failed.status, 1);
        EXPECT_EQ(failed.err, line);
        EXPECT_EQ(failed.out, "");
        EXPECT_EQ(fixture::Tree(work.path()), before) << fixture::Differences(before, fixture::Tree(work.path()));
    }
}

}  // namespace
