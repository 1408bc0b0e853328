#include "mat_file.h"

#include <string>

#include <gtest/gtest.h>

#include "trace_fixture.h"

namespace {

TEST(WriteMatFile, FailsWhereNoFileCanBeMade) {
    const fixture::TempDir dir;
    const std::string path = (dir / "missing" / "TR1A.mat").string();
    const unsigned char samples[] = {1, 2};
    EXPECT_FALSE(WriteMatFile(path.c_str(), TraceFields(TRACEINFO{}, {0, 2}), {samples, 2, false}));
    EXPECT_TRUE(fixture::NamesIn(dir.path()).empty());
}

TEST(WriteMatFile, FailsWhenAWriteFails) {
    const unsigned char samples[] = {1, 2};
    EXPECT_FALSE(WriteMatFile("/dev/full", TraceFields(TRACEINFO{}, {0, 2}), {samples, 2, false}));
}

}  // namespace
