/*
 * Checks the text form of a GUID: ToString writes upper-case hex inside braces, Parse accepts
 * either case with or without braces and gives an empty optional for malformed text, and printed
 * text parses back to an equal value.
 */
#include <gtest/gtest.h>

#include "platform/com/guid.h"

using pqcom::GUID;

namespace {

constexpr GUID kSample = pqcom::MakeGuid(0x09A8ADF2, 0x5614, 0x448B,
                                         {0x89, 0x19, 0x34, 0x21, 0x16, 0xB8, 0xEF, 0xC3});

TEST(Guid, PrintsUpperCaseWithBracesAndParsesBack) {
  EXPECT_EQ(kSample.ToString(), "{09A8ADF2-5614-448B-8919-342116B8EFC3}");
  EXPECT_EQ(GUID::Parse(kSample.ToString()), kSample);
}

TEST(Guid, ParsesEitherCaseWithOrWithoutBraces) {
  for (const char* text : {"{09a8adf2-5614-448b-8919-342116b8efc3}",
                           "09A8ADF2-5614-448B-8919-342116B8EFC3"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(GUID::Parse(text), kSample);
  }
}

TEST(Guid, RefusesMalformedText) {
  // Apart from the empty text and bare braces, each text here is off in exactly one way, as its
  // comment says, so each refusal checks one rule in Parse.
  for (const char* text : {"", "{}", "09A8ADF2-5614-448B-8919-342116B8EFC",   // one digit short
                           "{09A8ADF2-5614-448B-8919-342116B8EFC3",            // no closing brace
                           "09A8ADF2+5614-448B-8919-342116B8EFC3",             // wrong separator
                           "09A8ADF2-5614-448B-8919-342116B8EFCG",             // not hex
                           "09A8ADF25-614-448B-8919-342116B8EFC3"}) {          // dash misplaced
    SCOPED_TRACE(text);
    EXPECT_FALSE(GUID::Parse(text).has_value());
  }
}

}  // namespace
