#pragma once
// What every figure measures with: a clock, and the median and spread of repeated runs.
#include <vector>

// Milliseconds from an arbitrary start, at the performance counter's resolution.
double Now();

struct Stats {
    double median, low, high;
};

// The median, lowest and highest value; all 0 for none.
Stats Summary(std::vector<double> values);

// The value below which the fraction p of the values lie; 0 for none.
double Percentile(std::vector<double> values, double p);
