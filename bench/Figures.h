#pragma once
// The measuring function of each figure, one file each; BenchMain.cpp's table names their
// targets and repetitions.
#include "Figure.h"

void RacePass(const FigureRun& run);          // RacePass.cpp
void IdleCost(const FigureRun& run);          // IdleCost.cpp
void StartUp(const FigureRun& run);           // StartUp.cpp
void CountingPeriod(const FigureRun& run);    // CountingPeriod.cpp
void Responsiveness(const FigureRun& run);    // Responsiveness.cpp
void WaitDetection(const FigureRun& run);     // WaitDetection.cpp
void Imports(const FigureRun& run);           // Footprint.cpp
void PrivateMemory(const FigureRun& run);     // Footprint.cpp
void ReleaseFileSize(const FigureRun& run);   // ReleaseFileSize.cpp
void ViewProcessorTime(const FigureRun& run); // ViewCost.cpp
void RaceWithView(const FigureRun& run);      // ViewCost.cpp
void RaceOrderApart(const FigureRun& run);    // LinuxPriorities.cpp
void RaceOrderEqual(const FigureRun& run);    // LinuxPriorities.cpp
void RaceOrderChanged(const FigureRun& run);  // LinuxPriorities.cpp
void PriorityDelay(const FigureRun& run);     // LinuxPriorities.cpp
void BridgeProcessorTime(const FigureRun& run);  // LinuxPriorities.cpp
void RaceWithBridge(const FigureRun& run);    // LinuxPriorities.cpp
