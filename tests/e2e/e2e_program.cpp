/*
 * Tests call install_program before a run to lay out the demo data with the executable, and
 * afterwards load saved frames with read_picture to measure them with mean_difference or
 * count_colours. No state is kept between calls. The measuring functions do no bounds checks, so
 * the rectangle must lie inside each picture.
 */
#include "tests/e2e/e2e_program.h"

#include <cstdlib>
#include <fstream>

#include "tests/support/demo_installation.h"
#include "tests/support/platform/platform_test_support.h"

picture read_picture(const std::string &path)
{
	picture p;
	std::ifstream file(path, std::ios::binary);
	std::string magic;
	int maximum = 0;
	if (!(file >> magic >> p.width >> p.height >> maximum) || magic != "P6" || maximum != 255)
		return {};
	// Exactly one whitespace byte ends the header; skipping more could swallow pixel bytes that
	// happen to look like whitespace.
	file.get();
	p.rgb.resize((std::size_t)p.width * p.height * 3);
	if (!file.read(reinterpret_cast<char *>(p.rgb.data()), (std::streamsize)p.rgb.size()))
		return {};
	return p;
}

double mean_difference(const picture &a, const picture &b, int x1, int y1, int x2, int y2)
{
	double sum = 0;
	for (int y = y1; y < y2; y++)
		for (int x = x1; x < x2; x++)
			for (int c = 0; c < 3; c++)
				sum += std::abs((int)a.at(x, y)[c] - (int)b.at(x, y)[c]);
	return sum / ((double)(y2 - y1) * (x2 - x1) * 3);
}

int count_colours(const picture &p, int x1, int y1, int x2, int y2)
{
	std::vector<int> seen;
	// At 300 colours the inner loop stops, and later rows read nothing. A 640 x 480 rectangle
	// gives at most 92 x 69 samples.
	for (int y = y1; y < y2; y += 7)
		for (int x = x1; x < x2 && seen.size() < 300; x += 7)
		{
			const unsigned char *c = p.at(x, y);
			const int value = c[0] << 16 | c[1] << 8 | c[2];
			bool known = false;
			for (int s : seen)
				known = known || s == value;
			if (!known)
				seen.push_back(value);
		}
	return (int)seen.size();
}

bool install_program(const std::string &folder, std::string *error)
{
	if (!copy_demo_installation(folder, {}, error))
		return false;
	const std::string program = folder + "/fxdrask";
	// Hard links cannot cross file systems, hence the fallback to a copy.
	if (run_command(std::string("ln -f ") + FXDRASK_EXECUTABLE + " " + program + "/fxdrask 2>/dev/null || cp " + FXDRASK_EXECUTABLE + " " + program +
			"/fxdrask") != 0)
	{
		*error = "the program could not be put into " + program;
		return false;
	}
	return true;
}

std::string test_video_driver(void)
{
	const char *driver = std::getenv("FX_TEST_VIDEO_DRIVER");
	// A variable set to an empty string counts as unset.
	return driver && *driver ? driver : "dummy";
}
