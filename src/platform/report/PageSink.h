#pragma once

#include "PreparedPage.h"

namespace qrep {

// Receives the pages of a run as they are finished, in order: the preview's job, a printer, an
// export writer or a list.
class PageSink {
public:
    virtual ~PageSink() = default;
    virtual void addPage(PreparedPage page) = 0;
};

} // namespace qrep
