// The conversion cycle as a user meets it: Open dialog, progress dialog,
// message boxes, and the Open dialog again until it is cancelled.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

#include "conversion_job.h"
#include "expected_ascii.h"
#include "expected_messages.h"
#include "quentaro.h"
#include "shell_test_support.h"
#include "trace_fixture.h"

namespace {

using shell_test::EventsFromFirstOpenDialog;
using shell_test::RunProgram;
using Events = std::vector<std::string>;

// Six bytes, the same number that is given to fixture::TraceHeader wherever these samples are
// used; change them together.
const fixture::Bytes kSamples = {0x00, 0x7F, 0x80, 0xFF, 0x10, 0x20};

// The scripted window system is reached through free functions and shared by all tests, so it is
// reset on both sides of each one. The files live in a folder of the test's own.
class ConversionCycle : public ::testing::Test {
protected:
    void SetUp() override { winapi::scripted::Reset(); }
    void TearDown() override { winapi::scripted::Reset(); }

    std::string WriteTrace(const std::string& name, const fixture::Bytes& bytes) {
        const auto path = dir_ / name;
        fixture::WriteFile(path, bytes);
        return path.string();
    }
    std::string GoodTrace(const std::string& name) {
        return WriteTrace(name, fixture::Trace(fixture::TraceHeader("VKT320", 6), kSamples));
    }
    // Composes a name without creating anything, so it also serves for outputs and for a trace
    // that must be missing.
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    fixture::TempDir dir_;
};

// What the library writes for the trace at path.
std::string ExpectedAscii(const std::string& trace) {
    return fixture::ExpectedAscii(fixture::ToBytes(fixture::ReadFile(trace)), trace);
}

TEST_F(ConversionCycle, GoodFileShowsBothPathsThenTheOpenDialogComesBackEmpty) {
    const std::string trace = GoodTrace("TR1.DAT");
    const std::string expected = ExpectedAscii(trace);
    winapi::scripted::QueueOpenAnswer(trace);
    // The cycle asks again after each conversion, so every script of answers ends with a cancel,
    // which leads to WM_QUIT.
    winapi::scripted::QueueOpenCancel();

    EXPECT_EQ(RunProgram(), 0);

    // Compares the complete list, so order counts too: the message that brings the next Open
    // dialog is posted before the progress dialog is destroyed.
    EXPECT_EQ(winapi::scripted::Events(), (Events{
        "CreateWindow QUENTARO hidden",
        "Post WM_USER+1 to QUENTARO",
        "OpenDialog file=''",
        "CreateDialog IDD_CONVERT owner=QUENTARO visible",
        "SetDlgItemText 101 " + trace,
        "SetDlgItemText 102 " + Path("TR1.ASC"),
        "Post WM_USER+1 to QUENTARO",
        "DestroyWindow IDD_CONVERT",
        "OpenDialog file=''",
        "Post WM_QUIT to QUENTARO",
    }));
    EXPECT_EQ(fixture::ReadFile(Path("TR1.ASC")), expected);
    EXPECT_EQ(quentaro::hDlgConvert, nullptr);
}

TEST_F(ConversionCycle, EachFailureIsShownWhileTheProgressDialogExistsAndTheCycleGoesOn) {
    struct Case {
        const char* what;
        std::string trace;
        shown::Message message;
        bool targetShown;
    };
    // Opening DIR1.ASC for writing then fails, although DIR1.DAT itself is a good trace.
    std::filesystem::create_directory(dir_ / "DIR1.ASC");  // the output path is taken by a folder
    const std::vector<Case> cases = {
        {"missing file", Path("GONE1.DAT"), shown::kLengthQuery, false},
        {"empty file", WriteTrace("EMPTY1.DAT", {}), shown::kBadLength, false},
        {"bad header", WriteTrace("BAD1.DAT", fixture::ToBytes("|CF,2;|CT,1;|CS,1,1,\x10")),
         shown::kBadHeader, false},
        {"no .DAT in the name", GoodTrace("TRACE1.TRC"), shown::kBadName, false},
        {"output not created", GoodTrace("DIR1.DAT"), shown::kNotCreated, true},
    };
    // The files were all written while the table was built. Only the scripted state is reset for
    // each case, so events do not carry over from the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        winapi::scripted::Reset();
        winapi::scripted::QueueOpenAnswer(c.trace);
        winapi::scripted::QueueOpenCancel();

        EXPECT_EQ(RunProgram(), 0);

        Events expected = {"OpenDialog file=''", "CreateDialog IDD_CONVERT owner=QUENTARO visible",
                           "SetDlgItemText 101 " + c.trace};
        // The target path appears only once the trace has been accepted and its name turned into
        // an output name. One case gets that far, hence the fixed DIR1.ASC.
        if (c.targetShown) expected.push_back("SetDlgItemText 102 " + Path("DIR1.ASC"));
        // The "while IDD_CONVERT" ending records that the progress dialog still existed when the
        // message box came up.
        expected.push_back("MessageBox owner=QUENTARO style=0x0 caption='" + std::string(c.message.caption) +
                           "' text='" + std::string(c.message.text) + "' while IDD_CONVERT");
        expected.insert(expected.end(), {"Post WM_USER+1 to QUENTARO", "DestroyWindow IDD_CONVERT",
                                         "OpenDialog file=''", "Post WM_QUIT to QUENTARO"});
        // The start-up events are left out here; the first test checks them.
        EXPECT_EQ(EventsFromFirstOpenDialog(), expected);
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "BAD1.ASC"));
}

TEST_F(ConversionCycle, CancellingTheFirstOpenDialogEndsAtOnceWithCodeZero) {
    winapi::scripted::QueueOpenCancel();

    EXPECT_EQ(RunProgram(), 0);

    EXPECT_EQ(winapi::scripted::Events(), (Events{
        "CreateWindow QUENTARO hidden",
        "Post WM_USER+1 to QUENTARO",
        "OpenDialog file=''",
        "Post WM_QUIT to QUENTARO",
    }));
    EXPECT_EQ(winapi::scripted::LiveWindows(), (Events{"QUENTARO"}));  // hidden, never shown
}

TEST_F(ConversionCycle, EveryOpenDialogAsksTheSameQuestionAndStartsEmpty) {
    winapi::scripted::QueueOpenAnswer(GoodTrace("TR1.DAT"));
    // A failure between two good traces shows that an error neither ends the cycle nor changes
    // what the next dialog asks.
    winapi::scripted::QueueOpenAnswer(WriteTrace("BAD2.DAT", fixture::ToBytes("no header")));
    winapi::scripted::QueueOpenAnswer(GoodTrace("TR2.DAT"));
    winapi::scripted::QueueOpenCancel();

    EXPECT_EQ(RunProgram(), 0);

    const auto& requests = winapi::scripted::OpenRequests();
    // Three answers and the cancel. The assertion also keeps the loop from passing on an empty
    // list.
    ASSERT_EQ(requests.size(), 4u);
    for (const auto& request : requests) {
        ASSERT_NE(request.owner, nullptr);
        EXPECT_EQ(request.owner->Label(), "QUENTARO");
        EXPECT_EQ(request.title, "Convert Corvane File into Ascii Format");
        using Filters = std::vector<std::pair<std::string, std::string>>;
        EXPECT_EQ(request.filters, (Filters{{"Corvane Files (*.DAT)", "*.DAT"}, {"All Files (*.*)", "*.*"}}));
        // Filters are counted from 1, so this preselects "*.DAT".
        EXPECT_EQ(request.filterIndex, 1u);
        EXPECT_EQ(request.initialDir, "");
        EXPECT_EQ(request.initialFile, "");
        EXPECT_EQ(request.flags, 0u);
    }
    EXPECT_TRUE(std::filesystem::exists(dir_ / "TR1.ASC"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "TR2.ASC"));
}

TEST_F(ConversionCycle, PathsLongerThanTheOldLimitsAreConverted) {
    std::filesystem::path deep = dir_.path();
    // Six nested folders of 60 letters, each with its separator, add 366 characters. That passes
    // the 360 asserted below, while every single name stays within the usual limit of 255.
    for (int i = 0; i < 6; ++i) deep /= std::string(60, static_cast<char>('a' + i));
    std::filesystem::create_directories(deep);
    const std::string trace = (deep / "TR1.DAT").string();
    ASSERT_GT(trace.size(), 360u);
    fixture::WriteFile(trace, fixture::Trace(fixture::TraceHeader("VKT320", 6), kSamples));
    winapi::scripted::QueueOpenAnswer(trace);
    winapi::scripted::QueueOpenCancel();

    EXPECT_EQ(RunProgram(), 0);

    EXPECT_TRUE(std::filesystem::exists(deep / "TR1.ASC"));
}

// Windows' own settings leave C's numbers alone; GTK sets the locale from the
// environment. The file must not notice.
TEST_F(ConversionCycle, OutputDoesNotDependOnTheLocale) {
    const std::string trace = GoodTrace("TR3.DAT");
    // Taken before the locale changes, so the reference has decimal points. The check for "E+"
    // makes sure that the file holds numbers in exponent form, which a locale could alter.
    const std::string inC = ExpectedAscii(trace);
    ASSERT_NE(inC.find("E+"), std::string::npos);

    // Copied into a string, because a later setlocale call may overwrite the text that the
    // returned pointer refers to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const char* comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) {
        // A locale that is not installed gives null and leaves the current one in force, so the
        // skip below has nothing to restore.
        if (std::setlocale(LC_ALL, name)) {
            comma = name;
            break;
        }
    }
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma is installed";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    winapi::scripted::QueueOpenAnswer(trace);
    winapi::scripted::QueueOpenCancel();

    const int result = RunProgram();
    const std::string converted = fixture::ReadFile(Path("TR3.ASC"));
    // The result and the file are collected first and the locale put back before they are checked,
    // so the comparisons and later tests run under the saved one.
    std::setlocale(LC_ALL, saved.c_str());

    EXPECT_EQ(result, 0);
    EXPECT_EQ(converted, inC) << "under " << comma;
}

}  // namespace
