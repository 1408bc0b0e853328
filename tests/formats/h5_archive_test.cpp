#include "h5_archive.h"

#include <cerrno>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "trace_fixture.h"

namespace {

TEST(AddH5Trace, RefusesGroupPathsThatAreNotPlainRelativeNamesAndGroupsAddedTwice) {
    const fixture::TempDir dir;
    const std::string path = (dir / "run.h5").string();
    H5Archive archive;
    ASSERT_TRUE(CreateH5Archive(path.c_str(), &archive));
    const TraceFieldList fields = TraceFields(TRACEINFO{}, {0, 0});
    const SampleSpan none;
    EXPECT_TRUE(AddH5Trace(&archive, "a/b/TR1A.DAT", fields, none));
    EXPECT_TRUE(AddH5Trace(&archive, "a/TR1A.DAT", fields, none));  // beside a group made on the way
    for (const std::string_view group : {"", "/TR1A.DAT", "a//TR2A.DAT", "a/", "./TR2A.DAT", "a/../TR2A.DAT",
                                         "..", "a/b/TR1A.DAT", "a/b"})
        EXPECT_FALSE(AddH5Trace(&archive, group, fields, none)) << group;
    EXPECT_TRUE(CloseH5Archive(&archive));
    EXPECT_TRUE(CloseH5Archive(&archive));  // closed already: nothing to do
    EXPECT_FALSE(AddH5Trace(&archive, "TR3A.DAT", fields, none));
}

TEST(CreateH5Archive, FailsQuietlyWhereNoFileCanBeMade) {
    const fixture::TempDir dir;
    const std::string path = (dir / "missing" / "run.h5").string();
    H5Archive archive;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(CreateH5Archive(path.c_str(), &archive));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // no HDF5 error stack
    EXPECT_TRUE(CloseH5Archive(&archive));
}

// A failed write fails the trace it was made for, every later one and the
// closing, with the system's reason, and leaves HDF5 fit to end the
// process (HDF5 1.10 crashes at exit after a failed H5Fclose).
TEST(CloseH5Archive, FailsWhenAWriteFailed) {
    H5Archive archive;
    const unsigned char samples[] = {1, 2};
    ASSERT_TRUE(CreateH5Archive("/dev/full", &archive));
    EXPECT_EQ(H5WriteError(archive), 0);
    EXPECT_FALSE(AddH5Trace(&archive, "TR1A.DAT", TraceFields(TRACEINFO{}, {0, 2}), {samples, 2, false}));
    EXPECT_EQ(H5WriteError(archive), ENOSPC);
    EXPECT_FALSE(AddH5Trace(&archive, "TR2A.DAT", TraceFields(TRACEINFO{}, {0, 2}), {samples, 2, false}));
    EXPECT_FALSE(CloseH5Archive(&archive));
    EXPECT_EQ(H5WriteError(archive), ENOSPC);
}

}  // namespace
