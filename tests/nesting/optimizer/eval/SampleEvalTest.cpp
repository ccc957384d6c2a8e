#include "nesting/optimizer/eval/SampleEval.h"

#include "nesting/collision/util/FatalError.h"

#include <gtest/gtest.h>

#include <cmath>

using pellwick::eval::SampleEval;

TEST(SampleEvalTest, KindsThenTolerantLosses)
{
    EXPECT_LT(SampleEval::clear(1000.0f), SampleEval::collision(0.001f));
    EXPECT_LT(SampleEval::collision(1e9f), SampleEval::invalid());
    EXPECT_EQ(SampleEval::clear(5.0f), SampleEval::clear(5.0000005f));
    EXPECT_LT(SampleEval::collision(1.0f), SampleEval::collision(1.001f));
    EXPECT_EQ(SampleEval::invalid(), SampleEval::invalid());
    EXPECT_THROW((void)(SampleEval::clear(NAN) < SampleEval::clear(1.0f)),
                 quorrin::util::FatalError);
    // Kinds decide before a NaN loss is looked at.
    EXPECT_LT(SampleEval::clear(NAN), SampleEval::collision(1.0f));
}
