// Start-up: the class registered by the first instance only, and the two
// start-up failures with their texts and results.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "icon_image.h"
#include "quentaro.h"
#include "shell_test_support.h"
#include "window_system.h"

namespace {

using shell_test::Instance;
using shell_test::RunProgram;
using winapi::backend::Call;
using Events = std::vector<std::string>;

class Startup : public ::testing::Test {
protected:
    void SetUp() override { winapi::scripted::Reset(); }
    void TearDown() override { winapi::scripted::Reset(); }
};

TEST_F(Startup, FailuresShowTheirStringWithTheDefaultCaptionAndIcon) {
    struct Case {
        Call failing;
        int result;
        Events events;
    };
    const std::vector<Case> cases = {
        {Call::RegisterClass, -1,
         {"RegisterClass fails",
          "MessageBox owner=none style=0x30 caption='Error' text='Error registering window class' while none"}},
        {Call::CreateWindow, 2,
         {"RegisterClass", "CreateWindow fails",
          "MessageBox owner=none style=0x30 caption='Error' text='Window creation failed!' while none"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        winapi::scripted::Reset();
        winapi::scripted::SetFailing(c.failing, true);
        winapi::scripted::QueueOpenCancel();

        EXPECT_EQ(RunProgram(), c.result);

        EXPECT_EQ(winapi::scripted::Events(), c.events);
        EXPECT_TRUE(winapi::scripted::LiveWindows().empty());
    }
}

TEST_F(Startup, LaterInstanceUsesTheClassOfTheFirst) {
    quentaro::hInst = Instance(1);
    std::strcpy(quentaro::szAppName, "QUENTARO");
    ASSERT_EQ(quentaro::RegisterMainClass(), 0);  // as the running first instance did
    // Registering again would fail and end the program with -1.
    winapi::scripted::SetFailing(Call::RegisterClass, true);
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

TEST_F(Startup, MainClassCarriesTheModuleIconAndArrowCursor) {
    quentaro::hInst = Instance();
    std::strcpy(quentaro::szAppName, "QUENTARO");
    ASSERT_EQ(quentaro::RegisterMainClass(), 0);

    const winapi::WindowClass* registered = winapi::WindowSystem::Get().FindClass("QUENTARO");
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->wc.style, static_cast<UINT>(CS_BYTEALIGNWINDOW));
    EXPECT_EQ(registered->wc.hbrBackground, reinterpret_cast<HBRUSH>(6));
    EXPECT_EQ(registered->wc.hCursor, LoadCursor(nullptr, IDC_ARROW));
    const winapi::IconImage* icon = winapi::IconImageOf(registered->wc.hIcon);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 32);
    EXPECT_EQ(icon->height, 32);
    EXPECT_EQ(icon->bitsPerPixel, 4);
}

}  // namespace
