#pragma once
// Page texts: a page is the run of non-empty lines closed by an empty line;
// page p is closed by the p-th empty line.

#include <QString>
#include <algorithm>
#include <optional>

namespace zpb::reading {

struct PageText {
    QString text;   // the verses joined by an empty line
    bool found = false;
};

// Cuts page `page` out of lines[1..count] (index 0 unused). When the page is
// not closed, `found` is false and `text` holds what had been gathered.
template <typename Lines>
PageText cutPage(const Lines& lines, int count, int page)
{
    PageText p;
    int closed = 0;
    const int n = std::min<int>(count, int(lines.size()) - 1);
    for (int i = 1; i <= n; ++i) {
        const QString& line = lines[i];
        if (!line.isEmpty()) {
            if (p.text.isEmpty())
                p.text = line;
            else
                p.text += QStringLiteral("\r\n\r\n") + line;
        } else {
            ++closed;
            if (closed == page) {
                p.found = true;
                return p;
            }
            p.text.clear();
        }
    }
    return p;
}

} // namespace zpb::reading
