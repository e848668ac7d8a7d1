// Arbitrary filter expression text. The first input byte picks how many
// elements are defined (0 to 20); the rest is the text, one character per
// byte. Every text must either give a tree that answers for any frame, or be
// refused with a DraveloError of code 16: no crash, no stack overflow, no
// other exception.
#include <wx/init.h>
#include <wx/string.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "capture/DraveloError.h"
#include "filters/FilterParser.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wxInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    ElementTable elements;
    const int count = data[0] % (kFilterElementCapacity + 1);
    for (int i = 0; i < count; ++i) elements.append(ElementMask{1u << i, 1u << i});
    const wxString text(reinterpret_cast<const char*>(data + 1), wxConvISO8859_1, size - 1);

    FilterParser parser(elements);
    try {
        const std::unique_ptr<FilterLogic> tree = parser.parseFilter(text);
        if (!tree) abort();
        CanFrame frame;
        for (uint32_t id : {0u, 0x1u, 0x2u, 0xFFFFFu, 0x2AAAAu}) {
            frame.id = id;
            tree->match(&frame, elements);
        }
        // The letters resolve against any list, including an emptier one.
        elements.remove(0);
        tree->match(&frame, elements);
    } catch (const DraveloError& e) {
        if (e.getCode() != 16 || e.message().empty()) {
            fprintf(stderr, "refused with code %d\n", e.getCode());
            abort();
        }
    }
    return 0;
}
