/*
 * Maps each failure kind of the I/O layer onto the data set's own kind.
 */
#include "sync_pass/failure_kind.h"

namespace tidewell {

TidewellFailureKind KindOfIOFailure(Harbor::FailureKind kind) {
    switch (kind) {
        case Harbor::FailureKind::Unreachable:
            return kTidewellUnreachable;
        case Harbor::FailureKind::CredentialsRefused:
            return kTidewellCredentialsRefused;
        case Harbor::FailureKind::CertificateUntrusted:
            return kTidewellCertificateUntrusted;
        case Harbor::FailureKind::LocalError:
            return kTidewellLocalError;
        case Harbor::FailureKind::Stopped:
            return kTidewellStopped;
        // None and ServiceError fall through to the service-error result below, as does any value
        // the switch does not name.
        case Harbor::FailureKind::None:
        case Harbor::FailureKind::ServiceError:
            break;
    }
    return kTidewellServiceError;
}

}  // namespace tidewell
