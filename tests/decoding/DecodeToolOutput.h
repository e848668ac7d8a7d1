#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunProgram.h"

// The rows that the decode test tool prints for a log file, read back:
// "INDEX\tTIME\tID\tSUMMARY\tKIND[\trelated=A,B,...]", each followed with
// --detail by its fragment lines "\tLINE.POS\tFIRST\tCOUNT\tSTYLE\tTEXT".
struct DecodedRow {
    int index = -1;
    std::string id;
    std::string summary;
    int kind = 0;
    std::vector<int> related;
    std::vector<std::string> texts;  // fragment texts in order
};

inline std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> cells;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return cells;
        start = tab + 1;
    }
}

struct DecodeToolRun {
    int status = -1;
    std::string err;  // what the tool wrote to standard error (the error log)
    std::vector<DecodedRow> rows;
};

// Runs the tool in CANopen mode with --related and --detail.
inline DecodeToolRun decodeWithTool(const std::string& file) {
    const ProgramResult result =
        runProgram(DRAVELO_BINARY_DIR "/dravelo-decode",
                   {"--mode", "canopen", "--related", "--detail", file});
    DecodeToolRun run;
    run.status = result.status;
    run.err = result.err;
    std::vector<DecodedRow>& rows = run.rows;
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line)) {
        const std::vector<std::string> cells = splitTabs(line);
        if (!line.empty() && line[0] == '\t') {
            if (!rows.empty() && cells.size() >= 6) rows.back().texts.push_back(cells[5]);
            continue;
        }
        if (cells.size() < 6) continue;
        DecodedRow row;
        row.index = std::atoi(cells[0].c_str());
        row.id = cells[2];
        row.summary = cells[3];
        row.kind = std::atoi(cells[4].c_str());
        const std::string prefix = "related=";
        if (cells[5].compare(0, prefix.size(), prefix) == 0) {
            std::istringstream list(cells[5].substr(prefix.size()));
            std::string item;
            while (std::getline(list, item, ',')) row.related.push_back(std::atoi(item.c_str()));
        }
        rows.push_back(row);
    }
    return run;
}
