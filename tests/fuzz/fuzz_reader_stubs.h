#pragma once
// What a reader built alone needs of the rest of the program: a fatal error (the reader
// refusing its input, which is its right) ends the run of one input as fuzz_refused,
// and allocations are bounded so a reader that trusts a size it read is caught.

struct fuzz_refused
{
};
