#pragma once

// The bus load of every port index 0-255 in percent, for the whole process:
// a capture writes its port's entry, status polls on other threads read it.
// Entries start at 0; indexes outside 0-255 are never stored and read as 0.
void setBusLoadEntry(int portIndex, double percent);
double busLoadEntry(int portIndex);
