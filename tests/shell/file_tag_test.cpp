/*
 * Runs the tag file readers and writers over temporary files and compares what comes back with
 * literal text. A case gives a file's text and a list of reader names; read_with calls those
 * readers on one shared stream, so each starts where the one before stopped. The fatal cases use
 * the same helper, and the writing test feeds its own output back through it. The last test works
 * on a registry of named integers kept outside it, which it empties before use and again at the
 * end.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "source/misc/file_tag.h"
#include "tests/support/test_support.h"

namespace {

// A text as a file to read, rewound to its start.
struct text_file
{
	FILE *file;
	explicit text_file(const std::string &text) : file(std::tmpfile())
	{
		// The size is passed, so no terminating zero reaches the file. The rewind is required: a
		// stream that was written has to be repositioned before it is read.
		std::fwrite(text.data(), 1, text.size(), file);
		std::rewind(file);
	}
	~text_file() { std::fclose(file); }
	// The struct owns the stream; a copy would close it a second time.
	text_file(const text_file &) = delete;
	text_file &operator=(const text_file &) = delete;
};

// Reads pass 2 as the last index, so "NUM_COLOURS" closes the table but is refused as a value.
const char *colour_names[] = {"RED", "GREEN", "BLUE", "NUM_COLOURS"};

// Runs the readers named in ops ("tag", "int", "word8", "string5", ...) one after
// another and gives their results joined by '|'.
std::string read_with(FILE *file, const std::string &ops)
{
	std::istringstream words(ops);
	std::string op, result;
	while (words >> op)
	{
		if (!result.empty())
			result += "|";
		if (op == "tag")
			result += file_tag_names[get_next_file_tag(file)];
		else if (op == "check")
			result += std::string("?") + file_tag_names[check_next_file_tag(file)];
		else if (op == "int")
			result += std::to_string(get_next_file_int(file));
		else if (op == "float")
		{
			char text[32];
			std::snprintf(text, sizeof(text), "%.3f", get_next_file_float(file));
			result += text;
		}
		else if (op == "enum")
			result += colour_names[get_next_file_enum(file, colour_names, 2)];
		else if (op.rfind("word", 0) == 0 || op.rfind("string", 0) == 0)
		{
			bool word = op[0] == 'w';
			// The number follows the reader's name: "word128" skips 4 letters and gives 128,
			// "string5" skips 6 and gives 5.
			int size = std::stoi(op.substr(word ? 4 : 6));
			char buffer[300];
			// The filling makes an overrun visible: with size 5 the reader may use bytes 0 to 4,
			// and byte 5 has to stay '#'. At size 0 there is no terminated text to print.
			std::memset(buffer, '#', sizeof(buffer));
			int got = word ? get_next_file_word(file, buffer, size) : get_next_file_string(file, buffer, size);
			result += std::to_string(got) + "'" + (size > 0 ? buffer : "") + "'";
			if (size > 0 && size < 300)
			{
				EXPECT_EQ(buffer[size], '#') << "wrote past the buffer";
			}
		}
		else
			ADD_FAILURE() << "no reader " << op;
	}
	return result;
}

TEST(file_tag_reading, ReadersTakeTheirValues)
{
	// The digit before a quoted text is the reader's return value, 0 once the file is spent, and
	// '?' marks a tag that was looked at without being taken: ":END" read by "check tag tag" gives
	// ?END, then END, then UNKNOWN. A 5 byte string buffer takes "abcdefg" as abc, def and g, and
	// the next call starts on the following line.
	struct read_case { const char *what; std::string text; const char *ops; const char *expected; } cases[] = {
		{"tag and values", "\n:COUNT 3 \n:NAME Alpha ", "tag int tag word128", "COUNT|3|NAME|1'Alpha'"},
		{"lower case name ended by =", ":count=7 ", "tag int", "COUNT|7"},
		{"colon in a comment", "// not a :COUNT here\n:END ", "tag tag", "END|UNKNOWN"},
		{"slash that is not a comment", "a/b :END ", "tag", "END"},
		{"comment longer than 256", "//" + std::string(300, 'x') + " :COUNT x\n:END\n", "tag", "END"},
		{"end of file while looking", "nothing here", "tag", "UNKNOWN"},
		{"empty file", "", "tag check", "UNKNOWN|?UNKNOWN"},
		{"unknown name is not the end", ":NOSUCH 1 :END", "tag tag", "UNKNOWN|END"},
		{"tag at the very end", ":END", "check tag tag", "?END|END|UNKNOWN"},
		{"check at the start of the file", ":TITLE x", "check check tag", "?TITLE|?TITLE|TITLE"},
		{"check after values and a comment", ":INT 5 // :FLOAT\n:COUNT 2", "tag int check tag int", "INT|5|?COUNT|COUNT|2"},
		{"floats", "-12.50,3\n+2.5 ", "float float float", "-12.500|3.000|2.500"},
		{"float skips to its digits", "x=  7.25 ", "float", "7.250"},
		{"float at the end", "", "float", "0.000"},
		{"int ends at a point", "42.7 ", "int int", "42|7"},
		{"int signs and commas", "-8,+9,x ", "int int int", "-8|9|0"},
		{"int too large", "99999999999 ", "int", "2147483647"},
		{"words end at commas", "red,Green blue\n", "word16 word16 word16", "1'red'|1'Green'|1'blue'"},
		{"a long word is cut to its buffer", "abcdefghij next", "word5 word5", "1'abcd'|1'next'"},
		{"enumeration names", "red Blue\n\n", "enum enum enum", "RED|BLUE|RED"},
		{"strings are the rest of the line", "first line\nsecond\n", "string64 string64 string64", "1'first line'|1'second'|0''"},
		{"a string longer than its buffer continues", "abcdefg\nhi", "string5 string5 string5 string5", "1'abc'|1'def'|1'g'|1'hi'"},
		{"a string that just fits takes its line end", "abc\nxyz", "string5 string5", "1'abc'|1'xyz'"},
		{"no room passes the line over", "abc\ndef\nghi\nz", "string2 string1 string0 string64", "1''|1''|1''|1'z'"},
		{"CR LF line ends", ":NAME Alpha\r\n:COUNT 4\r\n:TITLE\r\nHello world\r\n", "tag word32 tag int tag string64", "NAME|1'Alpha'|COUNT|4|TITLE|1'Hello world'"},
		{"CR LF after numbers", "1.5\r\n2\r\nthird\r\n", "float int string64", "1.500|2|1'third'"},
		{"a lone CR stays in a string", "a\rb\n", "string64", "1'a\rb'"},
		{"tag of the longest name", ":" + std::string(260, 'Q') + " :END", "tag tag", "UNKNOWN|END"},
	};
	for (const read_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		text_file f(c.text);
		EXPECT_EQ(read_with(f.file, c.ops), c.expected);
	}
}

TEST(file_tag_reading, OverlongAndUnknownValuesAreFatal)
{
	// A name of 260 letters is still read as an unknown tag in the table above; 261 are fatal
	// here, for checking as well as for taking a tag.
	struct fatal_case { std::string text; const char *ops; const char *message; } cases[] = {
		{":" + std::string(261, 'Q') + " ", "tag", "FILE_TAG: tag too long QQQ"},
		{":" + std::string(261, 'Q') + " ", "check", "FILE_TAG: check tag too long"},
		{std::string(257, '1') + " ", "int", "FILE_TAG: get next int too long"},
		{std::string(257, 'R') + " ", "enum", "FILE_TAG: get next enum too long"},
		{"purple ", "enum", "FILE_TAG: unrecognised tag purple"},
		{"NUM_COLOURS ", "enum", "FILE_TAG: unrecognised tag NUM_COLOURS"},   // past the last index
	};
	for (const fatal_case &c : cases)
	{
		text_file f(c.text);
		EXPECT_FATAL(read_with(f.file, c.ops), c.message);
	}
}

TEST(file_tag_reading, TagIndexFromText)
{
	// The leading colon is part of the text and the whole name has to match, in either case of
	// letters. ":UNKNOWN" gives the same index as a name that is not in the table.
	struct index_case { const char *text; int tag; } cases[] = {
		{":COUNT", FILE_TAG_COUNT},
		{":zoom", FILE_TAG_ZOOM},
		{":INVALID", FILE_TAG_INVALID},
		{"COUNT", FILE_TAG_UNKNOWN},
		{":COUNTS", FILE_TAG_UNKNOWN},
		{":", FILE_TAG_UNKNOWN},
		{":UNKNOWN", FILE_TAG_UNKNOWN},
	};
	for (const index_case &c : cases)
		EXPECT_EQ(get_file_tag_index(c.text), c.tag) << c.text;
	EXPECT_STREQ(file_tag_names[NUM_FILE_TAGS], "NUM_FILE_TAGS");
}

TEST(file_tag_writing, WritersFormAndReadersReadBack)
{
	FILE *file = std::tmpfile();
	write_file_tag(file, FILE_TAG_COUNT);
	write_file_int(file, -5);
	write_file_float(file, 2.5f);
	write_file_enum(file, colour_names, 1);
	write_file_comment(file, "a :NAME in a comment");
	write_file_tag(file, FILE_TAG_TITLE);
	write_file_new_lines(file, 1);
	write_file_string(file, "The long text");
	write_file_new_lines(file, 2);
	std::rewind(file);

	char text[256] = {};
	text[std::fread(text, 1, sizeof(text) - 1, file)] = 0;
	// A tag and a comment each begin their own line and neither ends it, so a value written
	// straight after a comment would become part of that comment.
	EXPECT_STREQ(text, "\n:COUNT -5 2.50 GREEN \n//a :NAME in a comment\n:TITLE \nThe long text\n\n");

	std::rewind(file);
	// The first string64 takes what is left of the :TITLE line, which is empty, so a second is
	// needed to reach the long text.
	EXPECT_EQ(read_with(file, "tag int float enum tag string64 string64"), "COUNT|-5|2.500|GREEN|TITLE|1''|1'The long text'");
	std::fclose(file);
}

TEST(file_tag_writing, NullFileIsFatal)
{
	EXPECT_FATAL(write_file_int(nullptr, 1), "ASSERT file_ptr");
	EXPECT_FATAL(write_file_tag(nullptr, FILE_TAG_END), "ASSERT file_ptr");
}

TEST(file_tag_variables, NamedIntegers)
{
	clear_file_tag_variables();
	// The registry hands back these very addresses, so the names have to be gone before the locals
	// are.
	int training = 3, other = 9;
	register_file_tag_variable("TRAINING1_LEVEL", &training);
	register_file_tag_variable("training1_level", &other);   // the name is taken already

	EXPECT_EQ(get_file_tag_variable("Training1_Level"), &training);
	EXPECT_EQ(get_file_tag_variable("TRAINING2_LEVEL"), nullptr);

	// "=" and "==" compare alike; "<" gives 0 though 3 is below 4, and a name that is not
	// registered gives 0 even against the value 0.
	struct check_case { const char *name; const char *op; int value; int result; } cases[] = {
		{"TRAINING1_LEVEL", "=", 3, 1},
		{"TRAINING1_LEVEL", "==", 3, 1},
		{"TRAINING1_LEVEL", "=", 4, 0},
		{"TRAINING1_LEVEL", "<", 4, 0},
		{"TRAINING2_LEVEL", "=", 0, 0},
	};
	for (const check_case &c : cases)
		EXPECT_EQ(check_file_tag_variable(c.name, c.op, c.value), c.result) << c.op << c.value;

	EXPECT_EQ(set_file_tag_variable("training1_level", 5), 1);
	EXPECT_EQ(training, 5);
	EXPECT_EQ(set_file_tag_variable("TRAINING2_LEVEL", 5), 0);

	unregister_file_tag_variable("TRAINING1_LEVEL");
	EXPECT_EQ(get_file_tag_variable("TRAINING1_LEVEL"), nullptr);

	register_file_tag_variable("A", &training);
	register_file_tag_variable("B", &other);
	clear_file_tag_variables();
	EXPECT_EQ(get_file_tag_variable("A"), nullptr);
	EXPECT_EQ(get_file_tag_variable("B"), nullptr);
}

}  // namespace
