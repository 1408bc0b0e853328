// Start-up: the class registered by the first instance only, and the two
// start-up failures with their texts and results.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "quentaro.h"
#include "shell_test_support.h"

namespace {

using shell_test::Instance;
using shell_test::RunProgram;
using Events = std::vector<std::string>;

class Startup : public ::testing::Test {
protected:
    void SetUp() override { winapi::scripted::Reset(); }
    void TearDown() override { winapi::scripted::Reset(); }
};

LRESULT CALLBACK RefusingProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_CREATE ? -1 : 0; }

// Registers the class QUENTARO as another instance would have, with `proc`.
void RegisterAsAnotherInstance(WNDPROC proc) {
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = Instance(1);
    wc.lpszClassName = "QUENTARO";
    ASSERT_NE(RegisterClass(&wc), 0);
}

// The class registered already (so that registering it fails), and a main
// window that refuses to be created.
TEST_F(Startup, FailuresShowTheirStringWithTheDefaultCaptionAndIcon) {
    struct Case {
        const char* what;
        HINSTANCE previous;
        int result;
        Events events;
    };
    const std::vector<Case> cases = {
        {"class taken", nullptr, -1,
         {"MessageBox owner=none style=0x30 caption='Error' text='Error registering window class' while none"}},
        {"window refused", Instance(1), 2,
         {"CreateWindow QUENTARO hidden", "DestroyWindow QUENTARO",
          "MessageBox owner=none style=0x30 caption='Error' text='Window creation failed!' while none"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        winapi::scripted::Reset();
        RegisterAsAnotherInstance(RefusingProc);
        winapi::scripted::QueueOpenCancel();

        EXPECT_EQ(RunProgram(c.previous, Instance(1)), c.result);

        EXPECT_EQ(winapi::scripted::Events(), c.events);
        EXPECT_TRUE(winapi::scripted::LiveWindows().empty());
    }
}

TEST_F(Startup, LaterInstanceUsesTheClassOfTheFirst) {
    quentaro::hInst = Instance(1);
    std::strcpy(quentaro::szAppName, "QUENTARO");
    ASSERT_EQ(quentaro::RegisterMainClass(), 0);  // as the running first instance did
    // Registering again would fail and end the program with -1.
    winapi::scripted::QueueOpenCancel();
    const auto before = winapi::scripted::Events().size();

    EXPECT_EQ(RunProgram(Instance(1), Instance(2)), 0);

    const Events& events = winapi::scripted::Events();
    EXPECT_EQ(Events(events.begin() + static_cast<long>(before), events.end()), (Events{
        "CreateWindow QUENTARO hidden",
        "Post WM_USER+1 to QUENTARO",
        "OpenDialog file=''",
        "Post WM_QUIT to QUENTARO",
    }));
}

}  // namespace
