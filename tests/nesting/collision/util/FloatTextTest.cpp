#include "nesting/collision/util/FloatText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using quorrin::util::float_text;
using quorrin::util::float_text_3;
using quorrin::util::float_text_point;

TEST(FloatTextTest, FixedForms)
{
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(float_text(0.0f), "0");
    EXPECT_EQ(float_text(1.0f), "1");
    EXPECT_EQ(float_text(-1.5f), "-1.5");
    EXPECT_EQ(float_text(0.1f), "0.1");
    EXPECT_EQ(float_text(-0.0f), "-0");
    EXPECT_EQ(float_text(1.5e-7f), "0.00000015");
    EXPECT_EQ(float_text(123456.79f), "123456.79");
    EXPECT_EQ(float_text(1e20f), "100000000000000000000");
    EXPECT_EQ(float_text(std::numeric_limits<float>::quiet_NaN()), "NaN");
    EXPECT_EQ(float_text(inf), "inf");
    EXPECT_EQ(float_text(-inf), "-inf");
    EXPECT_EQ(float_text_point(1.0f), "1.0");
    EXPECT_EQ(float_text_point(inf), "inf");
    EXPECT_EQ(float_text_3(16.6666667f), "16.667");
    EXPECT_EQ(float_text_3(-16.6666667f), "-16.667");
}

// numpy prints a float32 in its shortest round-trip form; in the range where
// it uses no exponent the texts must agree digit for digit.
TEST(FloatTextTest, MatchesNumpyOnRandomFloats)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> mantissa(1.0f, 10.0f);
    std::uniform_int_distribution<int> exponent(-3, 12);
    std::vector<float> values;
    for (int i = 0; i < 2000; ++i) {
        float v = mantissa(rng) * std::pow(10.0f, static_cast<float>(exponent(rng)));
        if (i % 3 == 0)
            v = -v;
        if (i % 7 == 0)
            v = std::round(v);
        values.push_back(v);
    }
    std::ostringstream script;
    script << "import sys\ntry:\n import numpy as np\nexcept ImportError:\n print('MISSING')\n "
              "sys.exit(0)\n"
              "for w in sys.stdin.read().split():\n"
              " print(repr(np.frombuffer(int(w).to_bytes(4,'little'),dtype=np.float32)[0]))\n";
    std::string bits;
    for (float v : values)
        bits += std::to_string(std::bit_cast<std::uint32_t>(v)) + "\n";
    char scriptPath[] = "/tmp/floattextXXXXXX";
    const int fd = mkstemp(scriptPath);
    ASSERT_GE(fd, 0);
    FILE *scriptFile = fdopen(fd, "w");
    std::fputs(script.str().c_str(), scriptFile);
    std::fclose(scriptFile);
    char inputPath[] = "/tmp/floatbitsXXXXXX";
    const int inFd = mkstemp(inputPath);
    ASSERT_GE(inFd, 0);
    FILE *inputFile = fdopen(inFd, "w");
    std::fputs(bits.c_str(), inputFile);
    std::fclose(inputFile);
    const std::string command = std::string("/usr/bin/python3 ") + scriptPath + " < " + inputPath;
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr) << "python3 is needed: install the Debian package python3";
    std::vector<std::string> lines;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        lines.push_back(text);
    }
    const int status = pclose(pipe);
    std::remove(scriptPath);
    std::remove(inputPath);
    ASSERT_EQ(status, 0) << "python3 is needed: install the Debian package python3";
    ASSERT_FALSE(!lines.empty() && lines[0] == "MISSING")
        << "numpy is needed: install the Debian package python3-numpy";
    ASSERT_EQ(lines.size(), values.size());
    int compared = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (lines[i].find('e') != std::string::npos)
            continue; // numpy switches to an exponent above 1e16
        EXPECT_EQ(float_text_point(values[i]), lines[i])
            << "bits " << std::bit_cast<std::uint32_t>(values[i]);
        ++compared;
    }
    EXPECT_GT(compared, 1900);
}
