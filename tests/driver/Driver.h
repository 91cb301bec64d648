#pragma once
// Drives the programs from another process, as a user would. One file for each concern:
//   Processes.h       the launcher, the handles that own processes, and children's pipes
//   ProcessThreads.h  what the system says of another process's threads and handles
//   WindowSearch.h    finding windows and reading what they show
//   Input.h           keys, characters, clicks and list choices
//   Screen.h          pixels on the screen, the icons among them, and when a dialog has painted
//   Files.h           scratch folders, copies of the programs, and the children's reports
//   Wait.h            waiting for what a program leaves behind, and how long for
//   Text.h            the programs' texts as UTF-16
//   DialogProcess.h   a program, its dialog and its boxes, built on the above
//   Closing.h         the ways of closing a dialog
//   Delivery.h        commands sent and posted as an automation tool sends them
//   Seams.h           what the test copies in build\seamed\ take and tell
//   Resources.h       the resources of a built executable
//   LiveView.h        the live view, Vigia, run beside the programs and read
//   LinuxProcesses.h  Linux's own view of the Wine processes, from /proc
// and a page for each program (pages/), with its controls from its resource.h, what a user
// sees of them and what a user does with them.
#include "Closing.h"
#include "Delivery.h"
#include "DialogProcess.h"
#include "Files.h"
#include "Input.h"
#include "LinuxProcesses.h"
#include "LiveView.h"
#include "ProcessThreads.h"
#include "Processes.h"
#include "Resources.h"
#include "Screen.h"
#include "Seams.h"
#include "Text.h"
#include "Wait.h"
#include "WindowSearch.h"
#include "pages/BexundPage.h"
#include "pages/MirdunPage.h"
#include "pages/Programs.h"
#include "pages/VorlamPage.h"
