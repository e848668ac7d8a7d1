/*
 * Builds the exact messages a failed save reports, each starting with the same "Error writing log
 * file: " prefix and path, so tests compare against one source of the wording.
 */
#pragma once

#include <cstdint>
#include <string>

// What a save that did not end well says, for the file at path.
inline std::string writeErrorReport(const std::string& path) {
    return "Error writing log file: " + path;
}
inline std::string givenUpReport(const std::string& path) {
    return writeErrorReport(path) +
           ": the file took no data for a second; the save was given up and the file is "
           "incomplete";
}
inline std::string abandonedReport(const std::string& path) {
    return writeErrorReport(path) + ": the save was abandoned; the file is incomplete";
}
inline std::string closeNotAwaitedReport(const std::string& path) {
    return writeErrorReport(path) +
           ": the program stopped waiting for the file to be closed; it may be incomplete";
}
inline std::string missingReport(const std::string& path, uint64_t missing) {
    // For example, the path /tmp/a.log with 3 missing gives "Error writing log file: /tmp/a.log: 3
    // frames were overwritten…".
    return writeErrorReport(path) + ": " + std::to_string(missing) +
           " frames were overwritten before they could be written; they are missing from the file";
}
