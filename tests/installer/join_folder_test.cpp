#include "installer/destination.h"

#include <gtest/gtest.h>

namespace {

struct JoinCase {
  const char* base;
  const char* name;
  const char* joined;
};

class JoinFolderCases : public testing::TestWithParam<JoinCase> {};

TEST_P(JoinFolderCases, AppendsTheFolderOnce) {
  const JoinCase& c = GetParam();
  CQXF_String joined = CDestination::JoinFolder(CQXF_String(c.base), CQXF_String(c.name));
  EXPECT_STREQ(joined.GetBuffer(), c.joined);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, JoinFolderCases,
    testing::Values(JoinCase{"C:\\Program Files", "Foo", "C:\\Program Files\\Foo\\"},
                    JoinCase{"D:\\Tools\\foo\\", "Foo", "D:\\Tools\\foo\\"},
                    JoinCase{"D:\\Tools\\foo", "FOO", "D:\\Tools\\foo\\"},
                    JoinCase{"C:\\", "", "C:\\"}, JoinCase{"C:", "", "C:\\"},
                    JoinCase{"C:\\", "Foo", "C:\\Foo\\"},
                    // Only the whole last folder counts, not a suffix of it.
                    JoinCase{"C:\\BigFoo\\", "Foo", "C:\\BigFoo\\Foo\\"},
                    JoinCase{"C:\\Foo\\Bar\\", "Foo", "C:\\Foo\\Bar\\Foo\\"},
                    // Letters outside a-z are compared as they are.
                    JoinCase{"C:\\\xC9t\xE9\\", "\xE9T\xC9", "C:\\\xC9t\xE9\\\xE9T\xC9\\"}));

}  // namespace
