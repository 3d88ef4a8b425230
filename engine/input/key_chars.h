#pragma once
// The character each scan code stands for (letters in capitals).

enum { NUM_KEY_CHARACTERS = 256 };

extern unsigned char key_character_table[NUM_KEY_CHARACTERS];

void initialise_key_character_table(void);
int get_key_character(int scan_code);
int get_key_scan_code(int character);

int check_bytes_equal(const void *a, const void *b, int count);
