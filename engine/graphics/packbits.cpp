#include "engine/graphics/packbits.h"

int encode_packbits_row(const std::uint8_t *data, std::uint8_t *out, int count)
{
	int written = 0;
	int i = 0;
	while (i < count)
	{
		int left = count - i;
		if (left == 1)
		{
			out[written++] = 0;
			out[written++] = data[i];
			i += 1;
		}
		else if (left == 2)
		{
			if (data[i] == data[i + 1])
			{
				out[written++] = 0xff;
				out[written++] = data[i];
			}
			else
			{
				out[written++] = 1;
				out[written++] = data[i];
				out[written++] = data[i + 1];
			}
			i += 2;
		}
		else if (data[i] == data[i + 1])
		{
			int run = 2;
			while (run < 128 && i + run < count && data[i + run] == data[i])
				run++;
			out[written++] = (std::uint8_t)(1 - run);
			out[written++] = data[i];
			i += run;
		}
		else
		{
			// a literal stops before a pair that starts a run (or ends the row)
			int length = 2;
			while (length < 128 && i + length < count)
			{
				int j = i + length;
				if (data[j] == data[j - 1] && (j + 1 == count || data[j + 1] == data[j]))
				{
					length--;
					break;
				}
				length++;
			}
			out[written++] = (std::uint8_t)(length - 1);
			for (int k = 0; k < length; k++)
				out[written++] = data[i + k];
			i += length;
		}
	}
	return written;
}

int decode_packbits_row(const std::uint8_t **source, const std::uint8_t *end, std::uint8_t *out, int count, int step)
{
	const std::uint8_t *p = *source;
	int written = 0;
	while (written < count)
	{
		if (p >= end)
		{
			*source = p;
			return 0;
		}
		int header = (std::int8_t)*p++;
		if (header >= 0)
		{
			int n = header + 1;
			if (n > count - written || end - p < n)
			{
				*source = p;
				return 0;
			}
			for (int k = 0; k < n; k++)
				out[(std::size_t)(written + k) * step] = p[k];
			p += n;
			written += n;
		}
		else if (header != -128)
		{
			int n = 1 - header;
			if (n > count - written || p >= end)
			{
				*source = p;
				return 0;
			}
			std::uint8_t value = *p++;
			for (int k = 0; k < n; k++)
				out[(std::size_t)(written + k) * step] = value;
			written += n;
		}
	}
	*source = p;
	return 1;
}
