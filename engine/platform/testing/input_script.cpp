// The input script player: a platform thread that only injects input and reads the
// presented frames; it never calls the game.

#include "engine/platform/testing/testing.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/input.h"
#include "engine/platform/platform.h"
#include "engine/platform/scan_codes.h"

namespace {

// Plays a text script of input and wait commands against the running program.
// platform_start_input_script reads the settings and starts a detached thread; there
// platform_play_input_script strips each line and hands it to play_command, and the first command
// that fails ends the script. Waiting commands go through wait_for, which keeps testing a
// condition until it holds, time runs out or the process is exiting. The picture conditions read
// the graphic file and the presented frame again at each test, so both may change while the script
// waits.
enum { SCRIPT_POLL_MILLISECONDS = 20 };

struct script_log
{
	FILE *file = nullptr;

	void write(const std::string &line)
	{
		if (!file)
			return;
		std::fprintf(file, "%s\n", line.c_str());
		// Flushed line by line, so that the log can be followed while the script runs and keeps
		// its lines if the process ends abruptly.
		std::fflush(file);
	}
};

// The picture of a converted rgb graphic file; empty when the file is not (yet) whole.
bool read_rgb_graphic(const std::string &path, int *width, int *height, std::vector<std::uint16_t> *pixels)
{
	std::ifstream file(path, std::ios::binary);
	if (!file)
		return false;
	std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	if (bytes.size() < 4)
		return false;
	*width = bytes[0] | bytes[1] << 8;
	*height = bytes[2] | bytes[3] << 8;
	// The header holds width and height as little-endian 16-bit numbers: 640 x 480 is 307200
	// pixels and needs 4 + 614400 bytes. A shorter file counts as not ready, and a waiting command
	// tries it again.
	const std::size_t count = (std::size_t)*width * (std::size_t)*height;
	if (bytes.size() < 4 + count * 2)
		return false;
	pixels->resize(count);
	for (std::size_t i = 0; i < count; i++)
		(*pixels)[i] = (std::uint16_t)(bytes[4 + i * 2] | bytes[5 + i * 2] << 8);
	return true;
}

// Whether the presented frame shows the rectangle (part_x, part_y, part_width x
// part_height) of the picture placed with its corner at (x, y); a part_width of -1 takes
// the whole picture. Black pixels of the picture are not compared.
bool frame_shows_graphic_part(int x, int y, int part_x, int part_y, int part_width, int part_height, const std::string &path)
{
	int width = 0, height = 0, frame_width = 0, frame_height = 0;
	std::vector<std::uint16_t> picture, frame;
	if (!read_rgb_graphic(path, &width, &height, &picture))
		return false;
	if (!platform_read_presented_frame(&frame, &frame_width, &frame_height))
		return false;
	if (part_width < 0)
	{
		part_x = part_y = 0;
		part_width = width;
		part_height = height;
	}
	if (part_x < 0 || part_y < 0 || part_width < 1 || part_height < 1 || part_x + part_width > width || part_y + part_height > height)
		return false;
	// x and y place the picture's corner, not the part's: with the picture at (0, 0), a 100 x 50
	// part at (10, 20) is compared with frame columns 10 to 109 and rows 20 to 69.
	if (x < 0 || y < 0 || x + part_x + part_width > frame_width || y + part_y + part_height > frame_height)
		return false;
	for (int row = part_y; row < part_y + part_height; row++)
		for (int column = part_x; column < part_x + part_width; column++)
		{
			const std::uint16_t p = picture[(std::size_t)row * width + column];
			if (p != 0 && frame[(std::size_t)(y + row) * frame_width + x + column] != p)
				return false;
		}
	return true;
}

bool frame_shows_graphic(int x, int y, const std::string &path)
{
	return frame_shows_graphic_part(x, y, 0, 0, -1, -1, path);
}

// The last presented frame as a binary PPM, for a person to look at.
bool save_presented_frame(const std::string &path)
{
	int width = 0, height = 0;
	std::vector<std::uint16_t> frame;
	if (!platform_read_presented_frame(&frame, &width, &height))
		return false;
	FILE *file = std::fopen(path.c_str(), "wb");
	if (!file)
		return false;
	std::fprintf(file, "P6\n%d %d\n255\n", width, height);
	std::vector<unsigned char> row((std::size_t)width * 3);
	bool written = true;
	for (int y = 0; y < height && written; y++)
	{
		for (int x = 0; x < width; x++)
		{
			const std::uint16_t p = frame[(std::size_t)y * width + x];
			// The 5-6-5 bits are shifted up without filling the low bits, so white, 0xFFFF, is
			// written as 248, 252, 248.
			row[(std::size_t)x * 3] = (unsigned char)((p >> 11) << 3);
			row[(std::size_t)x * 3 + 1] = (unsigned char)(((p >> 5) & 63) << 2);
			row[(std::size_t)x * 3 + 2] = (unsigned char)((p & 31) << 3);
		}
		written = std::fwrite(row.data(), 1, row.size(), file) == row.size();
	}
	// fclose stands first so that the file is closed after a failed write too; its result also
	// catches data lost in the last flush.
	return std::fclose(file) == 0 && written;
}

// The intervals between the presentations of frames first .. first + count.
bool save_frame_intervals(std::uint32_t first, int count, const std::string &path)
{
	FILE *file = std::fopen(path.c_str(), "w");
	if (!file)
		return false;
	bool ok = true;
	std::int64_t previous = 0, now = 0;
	ok = platform_get_presented_frame_time(first, &previous);
	// count intervals need count + 1 frame times. Microseconds become milliseconds, so 16667 is
	// written as 16.667.
	for (int i = 1; i <= count && ok; i++)
	{
		ok = platform_get_presented_frame_time(first + (std::uint32_t)i, &now);
		if (ok)
			std::fprintf(file, "%.3f\n", (double)(now - previous) * 0.001);
		previous = now;
	}
	return std::fclose(file) == 0 && ok;
}

template <typename Condition>
bool wait_for(Condition condition, int timeout_seconds)
{
	const std::uint32_t start = platform_get_milliseconds();
	while (!condition())
	{
		// The condition is tested before the clock, so one that already holds succeeds even with a
		// timeout of 0. The unsigned difference stays right when the counter wraps: from
		// 0xFFFFFFF0 to 0x10 is 32 milliseconds.
		if (platform_is_exiting() || platform_get_milliseconds() - start >= (std::uint32_t)timeout_seconds * 1000u)
			return false;
		platform_sleep_milliseconds(SCRIPT_POLL_MILLISECONDS);
	}
	return true;
}

bool play_command(const std::string &line, int timeout_seconds)
{
	std::istringstream words(line);
	std::string command;
	words >> command;
	if (command == "frames")
	{
		// "+N": N more than are presented now
		std::string text;
		if (!(words >> text) || text.empty())
			return false;
		const bool relative = text[0] == '+';
		char *end = nullptr;
		const unsigned long value = std::strtoul(text.c_str() + (relative ? 1 : 0), &end, 10);
		if (*end != 0 || end == text.c_str() + (relative ? 1 : 0))
			return false;
		// With 100 frames presented, "+30" waits for 130, while a plain "30" is already met.
		const std::uint32_t count = (std::uint32_t)value + (relative ? platform_get_presented_frame_count() : 0);
		return wait_for([&] { return platform_get_presented_frame_count() >= count; }, timeout_seconds);
	}
	if (command == "graphic")
	{
		int x, y;
		std::string path;
		if (!(words >> x >> y >> path))
			return false;
		return wait_for([&] { return frame_shows_graphic(x, y, path); }, timeout_seconds);
	}
	if (command == "part")
	{
		int x, y, width, height;
		std::string path;
		// Sizes below 1 are refused here because frame_shows_graphic_part takes a negative width
		// as the whole picture.
		if (!(words >> x >> y >> width >> height >> path) || width < 1 || height < 1)
			return false;
		return wait_for([&] { return frame_shows_graphic_part(0, 0, x, y, width, height, path); }, timeout_seconds);
	}
	if (command == "key" || command == "button")
	{
		std::string name;
		int down;
		if (!(words >> name >> down))
			return false;
		char *end = nullptr;
		long code = std::strtol(name.c_str(), &end, 10);
		// A key that is not a whole decimal number is looked up by name; a button has no names and
		// must be a number.
		if (command == "key" && (end == name.c_str() || *end != 0))
			code = get_named_scan_code(name.c_str());
		else if (end == name.c_str() || *end != 0)
			return false;
		if (code < 0 || code > 255)
			return false;
		if (command == "key")
			platform_inject_key((int)code, down != 0);
		else
			platform_inject_mouse_button((int)code, down != 0);
		return true;
	}
	if (command == "move")
	{
		int dx, dy;
		if (!(words >> dx >> dy))
			return false;
		platform_inject_mouse_motion(dx, dy);
		return true;
	}
	if (command == "save")
	{
		std::string path;
		return static_cast<bool>(words >> path) && save_presented_frame(path);
	}
	if (command == "times")
	{
		int count;
		std::string path;
		// The times of the last 4096 frames are kept. The limit of 3999 intervals needs 4000
		// times, which leaves 96 further frames before the first one is lost.
		if (!(words >> count >> path) || count < 1 || count >= 4000)
			return false;
		// Measuring starts at the next frame: with 100 presented, "times 10" waits for frame 111
		// and writes the ten intervals from 101 to 111.
		const std::uint32_t first = platform_get_presented_frame_count() + 1;
		if (!wait_for([&] { return platform_get_presented_frame_count() >= first + (std::uint32_t)count; }, timeout_seconds))
			return false;
		return save_frame_intervals(first, count, path);
	}
	if (command == "settle")
	{
		platform_wait_for_injected_input();
		return true;
	}
	if (command == "handled")
	{
		// The input must have become events before the count is read; otherwise steps that ran
		// before it arrived would be counted.
		platform_wait_for_injected_input();
		// the event step running now may have missed the input; the next one takes it,
		// and the one after that starts once its pass has drawn
		const std::uint32_t count = platform_get_input_handled_count() + 3;
		return wait_for([&] { return platform_get_input_handled_count() >= count; }, timeout_seconds);
	}
	if (command == "wait")
	{
		int milliseconds;
		if (!(words >> milliseconds) || milliseconds < 0 || milliseconds > timeout_seconds * 1000)
			return false;
		const std::uint32_t start = platform_get_milliseconds();
		// The extra second lets a wait as long as the whole timeout end by its own condition
		// before wait_for gives up.
		return wait_for([&] { return platform_get_milliseconds() - start >= (std::uint32_t)milliseconds; }, timeout_seconds + 1);
	}
	if (command == "file")
	{
		std::string path;
		if (!(words >> path))
			return false;
		// Being able to open the file is enough; its content may still be growing.
		return wait_for([&] {
			if (FILE *f = std::fopen(path.c_str(), "rb"))
			{
				std::fclose(f);
				return true;
			}
			return false;
		}, timeout_seconds);
	}
	return false;
}

}  // namespace

bool platform_play_input_script(const char *script_path, const char *log_path, int timeout_seconds)
{
	script_log log;
	if (log_path && *log_path)
		log.file = std::fopen(log_path, "w");
	std::ifstream script(script_path);
	bool ok = static_cast<bool>(script);
	if (!ok)
		log.write(std::string("cannot read ") + script_path);
	std::string line;
	while (ok && std::getline(script, line))
	{
		// A '#' anywhere starts a comment, so no argument can contain one: "wait 500  # menu" is
		// played as "wait 500".
		const std::size_t comment = line.find('#');
		if (comment != std::string::npos)
			line.erase(comment);
		const std::size_t end = line.find_last_not_of(" \t\r");
		if (end == std::string::npos)
			continue;
		line.erase(end + 1);
		ok = play_command(line, timeout_seconds);
		// Logged after the command has ended, so during a long wait the last line in the log is
		// the command before it.
		log.write((ok ? "played: " : "failed: ") + line);
	}
	if (ok)
		log.write("done");
	if (log.file)
		std::fclose(log.file);
	return ok;
}

void platform_start_input_script(void)
{
	const char *script = std::getenv("FXDRASK_INPUT_SCRIPT");
	if (!script || !*script)
		return;
	const char *log = std::getenv("FXDRASK_INPUT_LOG");
	const char *timeout = std::getenv("FXDRASK_INPUT_SCRIPT_TIMEOUT");
	// atoi gives 0 for text that is not a number, so such a value gets the default just as an
	// unset, zero or negative one does.
	int seconds = timeout ? std::atoi(timeout) : 0;
	if (seconds <= 0)
		seconds = 60;
	// the script's waits look at the presented frames
	platform_set_frame_read_back(true);
	// The thread outlives this call, so it takes its own copies of the strings instead of keeping
	// pointers into the environment.
	std::thread([path = std::string(script), log_path = std::string(log ? log : ""), seconds] {
		platform_play_input_script(path.c_str(), log_path.c_str(), seconds);
	}).detach();
}
