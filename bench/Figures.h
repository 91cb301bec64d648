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
