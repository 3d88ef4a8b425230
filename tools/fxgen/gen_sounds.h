#pragma once
// The samples' generator. Speech is spoken by espeak-ng where the machine has it;
// without it each speech sample is made here from the sounds of its text's letters.

#include <string>
#include <vector>

// Speech-like sound of the text at the rate: a buzz at the voice's pitch (falling over
// the phrase) through two formants that glide from vowel to vowel, a hiss for the
// fricatives, a burst for the stops and a pause for each space; peak 0.8.
std::vector<float> synthesise_placeholder_speech(const std::string &text, int rate, int pitch);
