#pragma once
// Decimal text of a signed 32-bit number, written by hand: no C runtime, so that a worker may
// call it anywhere (no lock) and no program carries the runtime's printf.

constexpr int kDecimalTextSize = 12;  // a sign, ten digits and the terminating zero

// Writes value as decimal text, without leading zeros, into text.
void FormatDecimal(int value, char (&text)[kDecimalTextSize]);
