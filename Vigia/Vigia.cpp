// Vigia [--once] [--tsv] [process number ...]: a table of each running Vorlam, Bexund and Mirdun
// (or of the processes given), their threads and Vorlam's children, refreshed in place a few
// times a second; with --tsv, the same readings as tab-separated records for scripts. It only
// reads: every handle it opens asks for query rights alone.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ConsoleOutput.h"
#include "RecordText.h"
#include "TableText.h"
#include "Watch.h"

namespace {

constexpr DWORD kRefreshMs = 250;

enum ExitCode { kShown = 0, kNothingToShow = 1, kBadArguments = 2, kWriteFailed = 3 };

const char kUsage[] =
    "Uso: Vigia [--once] [--tsv] [n\xFAmero de processo ...]\n"
    "Mostra as threads de cada Vorlam, Bexund e Mirdun em execu\xE7\xE3o (ou dos processos dados),\n"
    "4 vezes por segundo, at\xE9 Ctrl+C. --once mostra uma tabela e termina.\n"
    "--tsv escreve as leituras em linhas separadas por tabula\xE7\xF5" "es, para scripts.";

// A line on the error stream with the system's error number: nobody may read the output.
int WriteFailed(const ConsoleOutput& output) {
    std::wstring number;  // not std::to_wstring, whose formatting would add 12 KiB
    for (DWORD n = output.Error(); number.empty() || n; n /= 10) number.insert(number.begin(), L"0123456789"[n % 10]);
    ConsoleOutput(STD_ERROR_HANDLE)
        .Append({From1252("Vigia: a sa\xED" "da n\xE3o p\xF4" "de ser escrita (erro ") + number + L")"});
    return kWriteFailed;
}

// The usage, after `first` when it is given (the line that says what was wrong).
int ShowUsage(DWORD standardHandle, const std::wstring& first = L"") {
    std::vector<std::wstring> lines;
    if (!first.empty()) lines.push_back(first);
    for (const char* line = kUsage; *line;) {
        const char* end = std::strchr(line, '\n');
        if (!end) end = line + std::strlen(line);
        lines.push_back(From1252(std::string(line, end).c_str()));
        line = *end ? end + 1 : end;
    }
    ConsoleOutput output(standardHandle);
    return output.Show(lines) ? kShown : WriteFailed(output);
}

// A process number: decimal digits only, not 0.
bool ParseProcessId(const char* text, DWORD* id) {
    if (!*text || std::strlen(text) > 10) return false;
    ULONGLONG value = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
        value = value * 10 + static_cast<ULONGLONG>(*c - '0');
    }
    if (value == 0 || value > 0xFFFFFFFFULL) return false;
    *id = static_cast<DWORD>(value);
    return true;
}

// The line that names an argument given in the system's code page, as the command line gave it.
std::wstring BadArgumentLine(const char* argument) {
    int length = static_cast<int>(std::strlen(argument));
    std::wstring text(length, L'\0');  // a character takes at least a byte
    int n = length ? MultiByteToWideChar(CP_ACP, 0, argument, length, text.data(), length) : 0;
    text.resize(n > 0 ? n : 0);
    return From1252("Vigia: argumento inv\xE1lido: \"") + text + L"\"";
}

bool ShowsAProcess(const Frame& frame) {
    for (const ProcessRow& p : frame.processes)
        if (p.state != ProcessState::Missing) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    bool once = false, records = false;
    std::vector<DWORD> processIds;
    for (int i = 1; i < argc; ++i) {
        DWORD id = 0;
        if (std::strcmp(argv[i], "--once") == 0) {
            once = true;
        } else if (std::strcmp(argv[i], "--tsv") == 0) {
            records = true;
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "/?") == 0) {
            return ShowUsage(STD_OUTPUT_HANDLE);
        } else if (ParseProcessId(argv[i], &id)) {
            processIds.push_back(id);
        } else {
            ShowUsage(STD_ERROR_HANDLE, BadArgumentLine(argv[i]));
            return kBadArguments;
        }
    }
    Watch watch(processIds);
    ConsoleOutput output;
    watch.Refresh();  // the start of the first interval
    if (records && !output.Append({RecordHeader()})) return WriteFailed(output);
    for (;;) {
        Sleep(kRefreshMs);
        Frame frame = watch.Refresh();
        if (!(records ? output.Append(RecordLines(frame)) : output.Show(TableLines(frame)))) return WriteFailed(output);
        if (once) return ShowsAProcess(frame) ? kShown : kNothingToShow;
    }
}
