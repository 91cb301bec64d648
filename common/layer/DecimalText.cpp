/*
 * Takes digits off the magnitude lowest first, then writes them out in reverse.
 */
#include "DecimalText.h"

void FormatDecimal(int value, char (&text)[kDecimalTextSize]) {
    char digits[10];
    int n = 0;
    // Negating as unsigned keeps -2147483648 from overflowing: it gives 2147483648.
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    int at = 0;
    if (value < 0) text[at++] = '-';
    while (n) text[at++] = digits[--n];
    text[at] = '\0';
}
