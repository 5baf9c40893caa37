// The I/O layer's kind of a failure as the data set tells it.
#pragma once

#include <ferrolink/harbor.h>
#include <tidewell/tidewell.h>

namespace tidewell {

// A failure the I/O layer gave no kind for counts as the service's.
TidewellFailureKind KindOfIOFailure(Harbor::FailureKind kind);

}  // namespace tidewell
