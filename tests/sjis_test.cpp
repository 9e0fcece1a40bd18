/*
 * A single check that sjis::is_lead accepts the byte 0x83.
 */
#include <gtest/gtest.h>
#include "extract/sjis.h"
TEST(Sjis, Placeholder) { EXPECT_TRUE(tovrik::sjis::is_lead(0x83)); }
