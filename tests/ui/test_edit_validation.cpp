/*
 * Checks isEditTextValid() against a table of texts, each with the type and limits to judge it by
 * and the expected answer. INSTANTIATE_TEST_SUITE_P turns every row into a test of its own, and
 * the single TEST_P body runs that row, so a failing row does not hide the ones after it. The rows
 * share no state, and a new case needs just a new row.
 */
#include <gtest/gtest.h>

#include "ui/edit_validation.h"
#include "ui/widget.h"

namespace topo {
namespace {

struct Case {
  uint8_t type;
  // These matter for types 1 and 2; the rows of the other types pass 0 for both. For type 2 they
  // are in hundredths: with 10 and 500 the text "0.1" is accepted and "5.01" refused.
  int32_t minimum, maximum;
  const char* text;
  bool valid;
};

class EditValidation : public ::testing::TestWithParam<Case> {};

TEST_P(EditValidation, MatchesTheTypesSyntaxAndLimits) {
  const Case& c = GetParam();
  // The cast prints the type as a number, since a uint8_t goes to the stream as a character. The
  // text is quoted so that an empty one or a leading space shows.
  EXPECT_EQ(isEditTextValid(c.type, c.minimum, c.maximum, c.text), c.valid)
      << "type " << int(c.type) << " text \"" << c.text << "\"";
}

// Numeric rows sit on both sides of their limits. "-5.001" is refused where -5 is the lowest
// value, so digits past the hundredths count, and a run of digits too long for 32 bits must be
// refused, not wrapped.
INSTANTIATE_TEST_SUITE_P(
    AllTypes, EditValidation,
    ::testing::Values(
        // 0: anything
        Case{0, 0, 0, "", true}, Case{0, 0, 0, "any text !", true},
        // 1: integers within the limits
        Case{1, 100, 2000, "99", false}, Case{1, 100, 2000, "999", true},
        Case{1, 100, 2000, "100", true}, Case{1, 100, 2000, "2000", true},
        Case{1, 100, 2000, "2001", false}, Case{1, -50, 50, "-50", true},
        Case{1, -50, 50, "-51", false}, Case{1, 0, 10, "", false}, Case{1, 0, 10, "-", false},
        Case{1, 0, 10, "5a", false}, Case{1, 0, 10, "+5", false}, Case{1, 0, 10, " 5", false},
        Case{1, 0, 2147483647, "99999999999999999999999", false},
        Case{1, -2147483647 - 1, 2147483647, "-2147483648", true},
        // 2: decimals within minimum/100 .. maximum/100
        Case{2, 10, 500, "0.1", true}, Case{2, 10, 500, "5", true}, Case{2, 10, 500, "5.01", false},
        Case{2, 10, 500, "5.00", true}, Case{2, 10, 500, "0.09", false},
        Case{2, 10, 500, "0.10000", true}, Case{2, 10, 500, "4.999", true},
        Case{2, 10, 500, "5.", false}, Case{2, 10, 500, ".5", false},
        Case{2, -500, -10, "-0.1", true}, Case{2, -500, -10, "-5.001", false},
        Case{2, -500, -10, "-0.09", false}, Case{2, -500, 500, "1e3", false},
        // 3: IPv4 with an optional prefix
        Case{3, 0, 0, "192.168.1.1", true}, Case{3, 0, 0, "10.0.0.0/8", true},
        Case{3, 0, 0, "0.0.0.0/0", true}, Case{3, 0, 0, "255.255.255.255/32", true},
        Case{3, 0, 0, "256.1.1.1", false}, Case{3, 0, 0, "1.1.1", false},
        Case{3, 0, 0, "1.1.1.1/33", false}, Case{3, 0, 0, "1.1.1.1/", false},
        Case{3, 0, 0, "1.1.1.1.1", false}, Case{3, 0, 0, "a.b.c.d", false},
        Case{3, 0, 0, "1..1.1", false},
        // 4: IPv6 with "::" and an optional prefix
        Case{4, 0, 0, "::", true}, Case{4, 0, 0, "::1", true}, Case{4, 0, 0, "fe80::1/64", true},
        Case{4, 0, 0, "2001:DB8:0:0:0:0:0:1", true}, Case{4, 0, 0, "2001:db8::/128", true},
        Case{4, 0, 0, "1:2:3:4:5:6:7", false}, Case{4, 0, 0, "1::2::3", false},
        Case{4, 0, 0, "12345::", false}, Case{4, 0, 0, "::1/129", false},
        Case{4, 0, 0, "1:2:3:4:5:6:7:8:9", false}, Case{4, 0, 0, "g::1", false},
        Case{4, 0, 0, "1:", false}, Case{4, 0, 0, ":1::", false},
        // 5: IS-IS area address
        Case{5, 0, 0, "49.0001", true}, Case{5, 0, 0, "49.0001.0002.0003.0004.0005.0006", true},
        Case{5, 0, 0, "49.0001.0002.0003.0004.0005.0006.0007", false},
        Case{5, 0, 0, "49", false}, Case{5, 0, 0, "4.0001", false}, Case{5, 0, 0, "49.001", false},
        Case{5, 0, 0, "ab.CDef", true},
        // 6: IS-IS system identifier
        Case{6, 0, 0, "1270.0000.0001", true}, Case{6, 0, 0, "1270.0000.001", false},
        Case{6, 0, 0, "1270.0000.0001.", false}, Case{6, 0, 0, "12700.000.0001", false},
        Case{6, 0, 0, "abcd.EF01.2345", true}));

}  // namespace
}  // namespace topo
