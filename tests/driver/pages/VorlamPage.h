#pragma once
// Vorlam as its user meets it: its controls, taken from its resource.h, its boxes' texts, and the
// steps a test takes with it.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "DialogProcess.h"
#include "Files.h"
#include "Vorlam/resource.h"

namespace vorlam {

inline constexpr char kName[] = "Vorlam";

inline constexpr int kCommandLine = IDC_COMMAND_LINE;   // the "Processo:" field
inline constexpr int kCreate = IDC_CREATE_PROCESS;      // "&Cria Processo"
inline constexpr int kTerminate = IDC_TERMINATE_PROCESS;  // "&Termina Processo"
inline constexpr int kWait = IDC_WAIT_FOR_PROCESS;      // "&Espera Processo Terminar"
// Every control, in tab order.
inline constexpr int kControls[] = {kCommandLine, kCreate, kTerminate, kWait};

// The boxes' texts, in Windows-1252; a failure's text goes on with ": " and the error number
// (FailureText in Programs.h).
inline constexpr char kEnded[] = "Processo terminado!";
inline constexpr char kCreateFailed[] = "Erro ao criar processo";
inline constexpr char kTerminateFailed[] = "Erro ao tentar terminar processo";
inline constexpr char kWaitFailed[] = "Erro ao tentar esperar pelo t\xE9rmino do processo";

// Empties the "Processo:" field.
void ClearCommandLine(const DialogProcess& app);
// Empties the field, types the command line into it (nothing for an empty one) and presses
// "Cria Processo"; a failure when the text does not show or the button takes no click.
::testing::AssertionResult Create(DialogProcess& app, const std::string& commandLine);
// Creates a child of one of the helper programs, which report to `reports`, and returns its
// process id once it has reported, adding it to `seen`; 0 when none came.
DWORD CreateChild(DialogProcess& app, const std::string& commandLine, const ReportFolder& reports,
                  std::set<DWORD>& seen);

}  // namespace vorlam
