/*
 * Plays scripted presses, each with a position and a time in milliseconds, into a click counter
 * and checks whether each one counts as plain, double or triple. Presses runs a whole script on
 * one fresh ClickSequence, so state carries from press to press within a script but not into the
 * next. The double-click time is 500 throughout.
 */
#include "window/click_sequence.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Kind = qxwin::ClickSequence::Kind;

struct Press {
  int32_t x, y;
  uint32_t time;
  Kind want;
};

void Presses(const char* name, const std::vector<Press>& presses) {
  qxwin::ClickSequence sequence;
  for (size_t i = 0; i < presses.size(); ++i) {
    const Press& p = presses[i];
    EXPECT_EQ(int{sequence.Press(p.x, p.y, p.time, 500)}, int{p.want}) << name << ", press " << i;
  }
}

TEST(ClickSequence, DoubleTripleAndStartingOver) {
  Presses("300 ms apart", {{10, 10, 10000, Kind::kPlain},
                       {10, 10, 10300, Kind::kDouble},
                       {12, 11, 10600, Kind::kTriple},
                       {12, 11, 10900, Kind::kPlain},
                       {12, 11, 11000, Kind::kDouble}});
  // The interval has to be strictly shorter than 500: 10500 - 10000 = 500 is plain, while 10999 -
  // 10500 = 499 is double.
  Presses("too slow", {{10, 10, 10000, Kind::kPlain}, {10, 10, 10500, Kind::kPlain},
                   {10, 10, 10999, Kind::kDouble}});
  // Distance is judged on each axis by itself: (10, 10) to (14, 6) is 4 on both and still near,
  // though the diagonal is longer than 5.
  Presses("4 pixels is near, 5 is not", {{10, 10, 10000, Kind::kPlain},
                                     {14, 6, 10100, Kind::kDouble},
                                     {19, 6, 10200, Kind::kPlain},
                                     {19, 1, 10300, Kind::kPlain}});
  Presses("a far press ends a double click", {{10, 10, 10000, Kind::kPlain},
                                          {10, 10, 10100, Kind::kDouble},
                                          {50, 10, 10200, Kind::kPlain},
                                          {50, 10, 10300, Kind::kDouble}});
  // The first press of all is plain even at the very start of the clock and
  // right at the position that stands for "no press yet".
  Presses("clock near zero", {{-32000, -32000, 0, Kind::kPlain},
                          {-32000, -32000, 100, Kind::kDouble},
                          {-32000, -32000, 200, Kind::kTriple},
                          {-32000, -32000, 300, Kind::kPlain}});
}

TEST(ClickSequence, TheClockWrappingAroundStillCountsTheRealInterval) {
  // In 32-bit unsigned arithmetic 0x00000010 - 0xFFFFFF00 is 0x110, that is 272 ms, so the second
  // press is in time although its clock value is smaller.
  Presses("wrap", {{0, 0, 0xFFFFFF00u, Kind::kPlain}, {0, 0, 0x00000010u, Kind::kDouble}});
}

}  // namespace
