// dat2asc's console handler on Windows: which console events stop a batch,
// and under which signal's name. The whole path, from a console's Ctrl-C to
// the interruption line, is tested by dat2asc-interrupted-under-wine; this
// covers the events a console under test cannot always be made to send.
#include "interruption.h"

#include <windows.h>

#include <csignal>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(ConsoleEvent, StopsABatchAsItsSignalWouldAndPassesOnTheRest) {
    struct Case {
        const char* name;
        DWORD event;
        bool converting;
        bool taken;
        int signal;  // what EndConversions reports
    };
    const Case cases[] = {
        {"Ctrl-C", CTRL_C_EVENT, true, true, SIGINT},
        {"Ctrl-Break", CTRL_BREAK_EVENT, true, true, SIGBREAK},
        {"the console closed", CTRL_CLOSE_EVENT, true, false, 0},
        {"Ctrl-C before the conversions", CTRL_C_EVENT, false, false, 0},
        {"Ctrl-Break before the conversions", CTRL_BREAK_EVENT, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.converting) interruption::BeginConversions();
        EXPECT_EQ(interruption::TakeConsoleEvent(c.event), c.taken);
        EXPECT_EQ(interruption::Requested(), c.taken);
        EXPECT_EQ(interruption::EndConversions(), c.signal);
        EXPECT_FALSE(interruption::Requested());
    }
    EXPECT_EQ(std::string(interruption::SignalName(SIGBREAK)), "SIGBREAK");
}

TEST(ConsoleEvent, ASecondEventDuringAStopIsTakenAndTheFirstNamesIt) {
    interruption::BeginConversions();
    EXPECT_TRUE(interruption::TakeConsoleEvent(CTRL_BREAK_EVENT));
    // Taken too: passing it on would end the process before the stopped
    // batch has cleaned up and said how far it got.
    EXPECT_TRUE(interruption::TakeConsoleEvent(CTRL_C_EVENT));
    EXPECT_EQ(interruption::EndConversions(), SIGBREAK);
}

}  // namespace
