#pragma once

// A slot's worker: every second, the next count as text into its list (the parameter).
unsigned CountingWorker(void* parameter);
