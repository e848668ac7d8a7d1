// The analyser's advice texts: one row per delay and class (class 1, good,
// has none).
#include "tools/core/BusAnalyzer.h"

namespace {
struct AdviceRow {
    int delay;  // 0 falling, 1 rising, 2 ACK falling, 3 ACK rising
    int delayClass;
    const char* text;
};

// clang-format off
const AdviceRow kAdvice[] = {
    {0, 0, "No falling edges detected.  Check shorted bus.\n"},
    {0, 2, "Slow falling edges.  Check cabling.\n"},
    {0, 3, "Very slow falling edges.  Check cabling.\n"},
    {1, 0, "No rising edges detected.  Check cabling\n"},
    {1, 2, "Slow rising edges.  Check termination.\n"},
    {1, 3, "Very slow rising edges.  Check termination.\n"},
    {2, 0, "No ACK seen.  Are other devices connected?\n"},
    {2, 2, "Slow ACK pulse.  Check bus length.\n"},
    {2, 3, "Very slow ACK pulse.  Check bus length.\n"},
    {3, 0, "No ACK rising edges seen.  Check cabling & termination.\n"},
    {3, 2, "Slow ACK rising edge.  Check bus length & termination.\n"},
    {3, 3, "Very slow ACK rising edge.  Check bus length & termination.\n"},
};
// clang-format on

const char* adviceFor(int delay, int delayClass) {
    for (const AdviceRow& row : kAdvice)
        if (row.delay == delay && row.delayClass == delayClass) return row.text;
    return "";
}
}  // namespace

wxString BusAnalyzer::advice(const int classes[4], int unexpectedEdges) {
    wxString text;
    for (int delay = 0; delay < 3; ++delay) text += adviceFor(delay, classes[delay]);
    // The ACK's rising edge says something only after a good ACK pulse.
    if (classes[2] == 1) text += adviceFor(3, classes[3]);
    if (unexpectedEdges > 0)
        text += wxString::Format("Detected %d unexpected receive edges.  Check for long stubs.",
                                 unexpectedEdges);
    if (text.empty()) text = "Looks good";
    return text;
}
