// Any bytes as a run of backlog operations: appends (long ones well past a
// page's 5000 bytes), commits, tags, recording on and off, page limits,
// clears and lookups. The page being collected never outgrows its buffer,
// kept pages are never empty nor hold a NUL, and lookups never fail for a
// count of 0 or more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/Backlog.h"

using namespace tolv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Backlog b;
    b.recording = true;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t op = data[i];
        const uint8_t arg = i + 1 < size ? data[i + 1] : 0;
        switch (op & 7) {
            case 0:  // a run of bytes: the argument picks its length and byte
                for (int n = 0; n < 64 * (arg & 127) + 1; ++n)
                    b.Append(static_cast<char>(arg & 128 ? 0 : 'a' + n % 26));
                ++i;
                break;
            case 1:
                b.CommitPage();
                break;
            case 2:
                b.AddTag(std::string(arg % 8, 't'));
                ++i;
                break;
            case 3:
                b.recording = !b.recording;
                break;
            case 4:
                b.pageLimit = static_cast<int8_t>(arg);
                ++i;
                break;
            case 5:
                b.Clear();
                break;
            default: {
                const int k = static_cast<int8_t>(arg);
                if (k >= 0 && (!b.Page(k) || !b.Tag(k))) std::abort();
                if (k < 0 && (b.Page(k) || b.Tag(k))) std::abort();
                ++i;
                break;
            }
        }
        if (b.CurrentPage().size() > Backlog::kPageBytes) std::abort();
    }
    for (const std::string& page : b.Pages())
        if (page.empty() || page.find('\0') != std::string::npos) std::abort();
    return 0;
}
