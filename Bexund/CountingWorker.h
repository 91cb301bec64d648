#pragma once

// Writes value as decimal text, without leading zeros, into text (at least 12 bytes).
void FormatCount(int value, char* text);

// A slot's worker: every second, the next count as text into its list (the parameter).
unsigned CountingWorker(void* list);
