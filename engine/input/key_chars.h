#pragma once
// The character each scan code stands for (letters in capitals).

enum { NUM_KEY_CHARACTERS = 256 };

extern unsigned char key_character_table[NUM_KEY_CHARACTERS];

void initialise_key_character_table(void);
int get_key_character(int scan_code);
// The character of a key held with shift: ":" (for an address's port) from the key
// beside L, as on the usual layouts; every other key keeps its own.
int get_shifted_key_character(int scan_code);
int get_key_scan_code(int character);

int check_bytes_equal(const void *a, const void *b, int count);
